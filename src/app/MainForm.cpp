// The main window: components, menu, start-up, key routing, views and the
// general commands.

#include "app/MainForm.h"

#include "app/Dialogs.h"
#include "app/InfoForm.h"
#include "app/MenuDispatch.h"
#include "app/SettingsFile.h"
#include "app/SettingsForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The pane font: covers the whole Greek Extended block (U+1F00-U+1FFF).
const QString kPaneFontFamily = QStringLiteral("DejaVu Sans");
constexpr int kPaneFontPoints = 14;  // about 19 pixels on a 96 dpi screen
constexpr int kMinFontPoints = 6;
constexpr int kMaxFontPoints = 72;

// Builders for key combinations; plain() carries no modifier at all, as used for F9 and F10.
QKeyCombination ctrl(Qt::Key k) { return QKeyCombination(Qt::ControlModifier, k); }
QKeyCombination ctrlAlt(Qt::Key k) { return QKeyCombination(Qt::ControlModifier | Qt::AltModifier, k); }
QKeyCombination shift(Qt::Key k) { return QKeyCombination(Qt::ShiftModifier, k); }
QKeyCombination plain(Qt::Key k) { return QKeyCombination(Qt::NoModifier, k); }

// A shortcut matched by key combination, together with its display label.
TShortcut key(QKeyCombination k, const char *label) { return TShortcut::byKey(k, QString::fromUtf8(label)); }
// A shortcut matched by the character typed, whatever key produced it. The label only describes
// the key, as '(' with Maiusc+8.
TShortcut mark(char16_t c, const char *label) { return TShortcut::byChar(QChar(c), QString::fromUtf8(label)); }

}  // namespace

// Every folder ends with '/', so file names are appended directly. With no writable generic config
// location, the config folder falls back to ~/.config, giving /home/u/.config/punctilla/ for home
// /home/u. programFolderWritable tells whether the executable's folder accepts writes.
TProgramPlaces TProgramPlaces::ofRunningProgram()
{
    TProgramPlaces p;
    p.programFolder = QDir(QCoreApplication::applicationDirPath()).absolutePath() + u'/';
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    p.userConfigFolder = config + QStringLiteral("/punctilla/");
    p.workingFolder = QDir::currentPath() + u'/';
    p.programFolderWritable = QFileInfo(p.programFolder).isWritable();
    return p;
}

// Components are built before the menu, the filter and FormCreate, so all three find every widget
// and menu item in place. The filter sits on qApp, so it sees the events of every widget in the
// program, not just this window's.
TForm1::TForm1(TAppState &state, CharacterTables &tables, TDialogs &dialogs,
               const TProgramPlaces &places, QWidget *parent)
    : QMainWindow(parent), st(state), tables_(tables), dialogs_(dialogs), places_(places)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Punctilla"));
    setAccessibleName(QStringLiteral("Punctilla"));
    buildComponents();
    buildMenu();
    qApp->installEventFilter(this);
    FormCreate();
}

TForm1::~TForm1()
{
    // Undoes the application-wide filter installed by the constructor.
    qApp->removeEventFilter(this);
}

// ---------------------------------------------------------------- components

void TForm1::buildComponents()
{
    // The client widget gets no layout here, so its children keep whatever geometry they are given
    // directly.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    resize(914, 655);

    const QFont paneFont(kPaneFontFamily, kPaneFontPoints);
    // The 8-dot pane is a QTextEdit type, so its document's default font is set as well. The 6-dot
    // pane below is a QPlainTextEdit.
    RichEdit1 = new TUnicodePane(client);
    RichEdit1->setFont(paneFont);
    RichEdit1->document()->setDefaultFont(paneFont);
    RichEdit1->setAccessibleName(QStringLiteral("Braille 8 punti"));
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit1->setUndoRedoEnabled(false);
    // Tab moves the focus (to the other pane in double view), as in a text
    // pane that does not take tabs.
    RichEdit1->setTabChangesFocus(true);

    RichEdit2 = new TSixDotPane(client);
    RichEdit2->setFont(paneFont);
    RichEdit2->setAccessibleName(QStringLiteral("Braille 6 punti"));
    RichEdit2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    RichEdit2->setUndoRedoEnabled(false);
    RichEdit2->setTabChangesFocus(true);

    // RichEdit3Format is only a character format carrying the pane font; no third pane is created
    // here.
    RichEdit3Format.setFontFamilies({kPaneFontFamily});
    RichEdit3Format.setFontPointSize(kPaneFontPoints);

    // Both lists start hidden. ListBox1 asks for a custom context menu and gets double-click and
    // context handlers; ListBox2 gets no handlers.
    ListBox1 = new QListWidget(client);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("Elenco caratteri"));
    QFont listFont(kPaneFontFamily);
    listFont.setPixelSize(11);
    listFont.setBold(true);
    ListBox1->setFont(listFont);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListBox1->hide();
    // Lambdas wrap the handlers, so their signatures need not match the signals.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this] { ListBox1ContextPopup(); });
    ListBox2 = new QListWidget(client);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->hide();

    // About panel.
    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAccessibleName(QStringLiteral("Informazioni"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    // Panel1 is in no layout, so this size holds until it is changed elsewhere. The panel starts
    // hidden.
    Panel1->resize(417, 324);
    QFont panelFont;
    panelFont.setPixelSize(11);
    panelFont.setBold(true);
    Label5 = new QLabel(Panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignCenter);
    QFont titleFont = panelFont;
    titleFont.setPixelSize(13);
    Label5->setFont(titleFont);
    Label5->setWordWrap(true);
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFont(panelFont);
    Memo1->setAccessibleName(QStringLiteral("Crediti"));
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #800000; }"));
    Memo1->setPlainText(QStringLiteral(
        "Punctilla, editor di greco antico per studenti non vedenti.\n"
        "Realizzato da Velmont, con il centro Tarsis.\n"
        "\n"
        "Attenzione: per usare questo programma deve essere gi\u00e0 installato sul computer "
        "un lettore di schermo con sintesi vocale."));
    // Mouse tracking makes MouseMove arrive without a pressed button, and background filling lets
    // the palette colour show. eventFilter uses both for the hover highlight and turns a button
    // release into Label2Click or Label4Click.
    auto linkLabel = [&](const QString &caption, const QString &name) {
        auto *link = new QLabel(caption, Panel1);
        link->setObjectName(name);
        link->setFont(panelFont);
        link->setAutoFillBackground(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setMouseTracking(true);
        return link;
    };
    Label2 = linkLabel(QStringLiteral("Sito di Velmont"), QStringLiteral("Label2"));
    Label4 = linkLabel(QStringLiteral("Sito del centro Tarsis"), QStringLiteral("Label4"));
    Button2 = new QPushButton(QStringLiteral("Ok"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(Label5);
    panelLayout->addWidget(Memo1, 1);
    panelLayout->addWidget(Label2);
    panelLayout->addWidget(Label4);
    panelLayout->addWidget(Button2, 0, Qt::AlignHCenter);
    Panel1->hide();
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 fires once, 150 ms after each start; nothing starts it here.
    Timer1->setSingleShot(true);
    Timer1->setInterval(150);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    // Timer3 repeats every 2 s, started right away and kept running.
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(2000);
    connect(Timer3, &QTimer::timeout, this, &TForm1::Timer3Timer);
    Timer3->start();

    // textChanged also fires for changes made by code, so the change handlers run for those too.
    connect(RichEdit1, &QTextEdit::textChanged, this, &TForm1::RichEdit1Change);
    connect(RichEdit2, &QPlainTextEdit::textChanged, this, &TForm1::RichEdit2Change);
}

void TForm1::buildMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The bar is drawn inside the window rather than as a platform menu bar.
    MainMenu1->setNativeMenuBar(false);

    // item() adds to the menu last made by top(). Every item call must follow a top() with
    // withItems true, or current or its subMenu is null.
    TMenuItem *current = nullptr;  // menu being filled
    auto top = [&](TMenuItem *&member, const char *name, const char *caption, TShortcut sc, bool withItems,
                   std::function<void()> handler = {}) {
        // Items are created with this window as their Qt parent, which owns them.
        member = new TMenuItem(QString::fromUtf8(name), QString::fromUtf8(caption), std::move(sc), this);
        member->onClick = std::move(handler);
        if (withItems) {
            // Submenus are parented to this window, so belongsTo reaches the form from inside an
            // open menu.
            member->subMenu = new QMenu(this);
            member->subMenu->setObjectName(QString::fromUtf8(name) + QStringLiteral("Menu"));
            member->setMenu(member->subMenu);
        }
        MainMenu1->addAction(member);
        // menuRoots_ keeps the top items in menu order. FindShortcutItem searches it both for
        // dispatch and for ShortcutOverride.
        menuRoots_.push_back(member);
        current = member;
    };
    auto item = [&](TMenuItem *&member, const char *name, const char *caption, TShortcut sc,
                    std::function<void()> handler) {
        member = new TMenuItem(QString::fromUtf8(name), QString::fromUtf8(caption), std::move(sc), this);
        member->onClick = std::move(handler);
        member->parentItem = current;
        current->items.push_back(member);
        current->subMenu->addAction(member);
    };
    auto none = TShortcut::none();

    top(File1, "File1", "File", none, true);
    item(Nuovo1, "Nuovo1", "Nuovo", key(ctrl(Qt::Key_N), "Ctrl+N"), [this] { Nuovo1Click(); });
    item(ApriUnicode1, "ApriUnicode1", "Apri", key(ctrl(Qt::Key_F12), "Ctrl+F12"), [this] { ApriUnicode1Click(); });
    item(Salva1, "Salva1", "Salva", key(shift(Qt::Key_F12), "Maiusc+F12"), [this] { Salva1Click(); });
    item(Salvacolnome1, "Salvacolnome1", "Salva col nome", none, [this] { Salvacolnome1Click(); });
    item(SavainformatoBraille6p1, "SavainformatoBraille6p1", "Salva come html", none,
         [this] { Salvacomehtml1click(); });
    item(Impostapagina1, "Impostapagina1", "Imposta pagina", none, [this] { Impostapagina1Click(); });
    item(Stampa1, "Stampa1", "Stampa", key(ctrl(Qt::Key_P), "Ctrl+P"), [this] { Stampa1Click(); });
    item(Stampasufile1, "Stampasufile1", "Stampa su file", key(ctrl(Qt::Key_F), "Ctrl+F"),
         [this] { Stampasufile1Click(); });
    item(Esci1, "Esci1", "Esci", key(ctrlAlt(Qt::Key_X), "Ctrl+Alt+X"), [this] { Esci1Click(); });

    top(Modifica1, "Modifica1", "Modifica", none, true);
    item(Taglia1, "Taglia1", "Taglia", key(ctrl(Qt::Key_X), "Ctrl+X"), [this] { Taglia1Click(); });
    item(Copia1, "Copia1", "Copia", key(ctrl(Qt::Key_C), "Ctrl+C"), [this] { Copia1Click(); });
    item(Incolla1, "Incolla1", "Incolla", key(ctrl(Qt::Key_V), "Ctrl+V"), [this] { Incolla1Click(); });
    item(Seleziona, "Seleziona", "Seleziona tutto", key(ctrlAlt(Qt::Key_T), "Ctrl+Alt+T"),
         [this] { SelezionaClick(); });
    item(trova1, "trova1", "Trova", key(ctrl(Qt::Key_T), "Ctrl+T"), [this] { trova1Click(); });
    item(Sostituisci1, "Sostituisci1", "Sostituisci", key(ctrl(Qt::Key_R), "Ctrl+R"),
         [this] { Sostituisci1Click(); });
    item(Elimina1, "Elimina1", "Elimina", key(shift(Qt::Key_Delete), "Maiusc+Canc"), [this] { Elimina1Click(); });
    item(Acapoautomatico1, "Acapoautomatico1", "A capo automatico", key(ctrl(Qt::Key_F3), "Ctrl+F3"),
         [this] { Acapoautomatico1Click(); });
    item(Aumentacarattere1, "Aumentacarattere1", "Aumenta carattere", key(ctrl(Qt::Key_F4), "Ctrl+F4"),
         [this] { Aumentacarattere1Click(); });
    item(Diminuiscicarattere1, "Diminuiscicarattere1", "Diminuisci carattere", key(ctrl(Qt::Key_F5), "Ctrl+F5"),
         [this] { Diminuiscicarattere1Click(); });
    item(C1, "C1", "Carattere Grassetto", key(ctrl(Qt::Key_B), "Ctrl+B"), [this] { Inserisci1Click(); });
    item(C2, "C2", "Carattere  Corsivo", key(ctrl(Qt::Key_H), "Ctrl+H"), [this] { Inserisci2Click(); });
    item(C3, "C3", "Carattere Sottolineato", key(ctrl(Qt::Key_U), "Ctrl+U"), [this] { Inserisci3Click(); });

    top(Tastiera1, "Tastiera1", "Tastiera", none, true);
    item(Dattilobraille1, "Dattilobraille1", "Imposta Dattilobraille 6p", key(ctrl(Qt::Key_D), "Ctrl+D"),
         [this] { Dattilobraille1Click(); });
    item(Dattilobraille2, "Dattilobraille2", "Imposta Dattilobraille 8p", key(ctrl(Qt::Key_W), "Ctrl+W"),
         [this] { Dattilobraille2Click(); });
    item(Qwerty1, "Qwerty1", "Imposta Qwerty", key(ctrl(Qt::Key_Q), "Ctrl+Q"), [this] { Qwerty1Click(); });

    top(attiva2, "attiva2", "Testo attivo:", none, true);
    item(Unicode2, "Unicode2", "Attiva Braille 8 punti", key(ctrl(Qt::Key_8), "Ctrl+8"), [this] { Unicode1Click(); });
    item(AttivaBraille6punti2, "AttivaBraille6punti2", "Attiva Braille 6 punti", key(ctrl(Qt::Key_6), "Ctrl+6"),
         [this] { TestoBraille6punti1Click(); });

    // Lingua1 carries a shortcut of its own besides its submenu.
    top(Lingua1, "Lingua1", "Lingua", key(ctrl(Qt::Key_2), "Ctrl+2"), true);
    item(Italiano1, "Italiano1", "Italiano", key(ctrl(Qt::Key_I), "Ctrl+I"), [this] { Italiano1Click(); });
    item(Greco1, "Greco1", "Greco", key(ctrl(Qt::Key_G), "Ctrl+G"), [this] { Greco1Click(); });
    item(controlla1, "controlla1", "controlla", key(ctrl(Qt::Key_L), "Ctrl+L"), [this] { controlla1Click(); });

    // A top item without a submenu acts as a command through its onClick handler. Modalit1 is
    // hidden at the end of buildMenu.
    top(Modalit1, "Modalit1", "Modalit\u00e0", key(ctrl(Qt::Key_M), "Ctrl+M"), false, [this] { Modalit1Click(); });

    top(Accentiediacritici1, "Accentiediacritici1", "Accenti e diacritici", none, true,
        [this] { Accentiediacritici1Click(); });
    // The same handler runs both as the item's click and each time its submenu is about to open.
    connect(Accentiediacritici1->subMenu, &QMenu::aboutToShow, this, [this] { Accentiediacritici1Click(); });
    // The accent items match by typed character, so they answer the mark however the keyboard
    // layout produces it.
    item(spiritoaspro1, "spiritoaspro1", "( spirito aspro", mark(u'(', "Maiusc+8"), [this] { spiritoaspro1Click(); });
    item(conspiritodolce1, "conspiritodolce1", ") spirito dolce", mark(u')', "Maiusc+9"),
         [this] { conspiritodolce1Click(); });
    item(conaccentoacuto1, "conaccentoacuto1", "/ accento acuto", mark(u'/', "Maiusc+7"),
         [this] { conaccentoacuto1Click(); });
    item(conaccentocirconflesso1, "conaccentocirconflesso1", "= accento circonflesso", mark(u'=', "Maiusc+0"),
         [this] { conaccentocirconflesso1Click(); });
    item(conaccentograve1, "conaccentograve1", "\\ accento grave", mark(u'\\', "\\"),
         [this] { conaccentograve1Click(); });
    item(coniotasottoscritto1, "coniotasottoscritto1", "| iota sottoscritto", mark(u'|', "Maiusc+\\"),
         [this] { coniotasottoscritto1Click(); });
    // Same caption as coniotasottoscritto1, but this item answers the '*' character.
    item(iotasottoscritto1, "iotasottoscritto1", "| iota sottoscritto", mark(u'*', "Maiusc++"),
         [this] { iotasottoscritto1Click(); });
    item(condieresi1, "condieresi1", "dieresi", mark(u'+', "+"), [this] { condieresi1Click(); });
    item(vocalelunga1, "vocalelunga1", "vocale lunga", key(ctrl(Qt::Key_L), "Ctrl+L"), [this] { vocalelunga1Click(); });
    item(vocalebreve1, "vocalebreve1", "vocale breve", key(ctrl(Qt::Key_B), "Ctrl+B"), [this] { vocalebreve1Click(); });
    item(eliminaacc1, "eliminaacc1", "elimina accenti e diacritici", key(ctrl(Qt::Key_Delete), "Ctrl+Canc"),
         [this] { eliminaacc1Click(); });

    top(Showcar, "Showcar", "Mostra caratteri ", key(ctrl(Qt::Key_F1), "Ctrl+F1"), true);
    item(Mostra1, "Mostra1", "Mostra tutto", key(plain(Qt::Key_F9), "F9"), [this] { Mostra1Click(); });
    item(Soloaccentiediacritici1, "Soloaccentiediacritici1", "Solo accenti e diacritici",
         key(plain(Qt::Key_F10), "F10"), [this] { Soloaccentiediacritici1Click(); });

    top(Font1, "Font1", "Font", none, false, [this] { Font1Click(); });

    top(Sintesivocale1, "Sintesivocale1", "Sintesi vocale on", none, true);
    // Attiva1's handler is empty, so choosing it runs nothing from here.
    item(Attiva1, "Attiva1", "Disattiva", key(ctrl(Qt::Key_Z), "Ctrl+Z"), {});
    item(Sincronizza1, "Sincronizza1", "Sincronizza voce", key(ctrl(Qt::Key_S), "Ctrl+S"),
         [this] { Sincronizza1Click(); });

    top(Opzioni1, "Opzioni1", "Opzioni", key(ctrl(Qt::Key_O), "Ctrl+O"), false, [this] { Opzioni1Click(); });

    top(Visualizza1, "Visualizza1", "Visualizza ", none, true);
    item(testosingolo1, "testosingolo1", "Testo singolo", key(ctrlAlt(Qt::Key_1), "Ctrl+Alt+1"),
         [this] { testosingolo1Click(); });
    item(testodoppio1, "testodoppio1", "Testo doppio", key(ctrlAlt(Qt::Key_2), "Ctrl+Alt+2"),
         [this] { testodoppio1Click(); });

    top(Allineamentotesti1, "Allineamentotesti1", "Allineamento testi", none, true);
    item(Contestuale1, "Contestuale1", "Contestuale", none, [this] { Contestuale1Click(); });
    item(Acomando1, "Acomando1", "A comando", none, [this] { Acomando1Click(); });
    // Ctrl+T is also trova1's shortcut, as Ctrl+L and Ctrl+B are each given to two items above.
    // Which item answers is decided by FindShortcutItem's search of menuRoots_.
    item(Allinea1, "Allinea1", "Allinea", key(ctrl(Qt::Key_T), "Ctrl+T"), [this] { Allinea1Click(); });

    top(TSpeach1, "TSpeach1", "TTSpeach", key(ctrl(Qt::Key_A), "Ctrl+A"), false, [this] { TSpeach1Click(); });

    top(esp, "esp", "?", none, true);
    item(Aiuto1, "Aiuto1", "Aiuto", none, [this] { aiuto1Click(); });
    item(Informazioni1, "Informazioni1", "Informazioni", none, [this] { Informazioni1Click(); });

    // States the window starts with (before the start-up sequence).
    Acapoautomatico1->setCheckable(true);
    // Word wrap starts checked but hidden, like controlla1 and Modalit1; printing to a file starts
    // disabled.
    Acapoautomatico1->setChecked(true);
    Acapoautomatico1->setVisible(false);
    controlla1->setVisible(false);
    Modalit1->setVisible(false);
    Stampasufile1->setEnabled(false);
}

// ---------------------------------------------------------------- key routing

static bool belongsTo(QWidget *w, TForm1 *form)
{
    // The walk returns true on reaching this window and false at the first other top-level window.
    // Menus are popup windows and are passed through, so keys in this window's open menus count. A
    // dialog with no parent, such as the information viewer, stops the walk.
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (p == form)
            return true;
        if (p->isWindow() && !qobject_cast<QMenu *>(p))
            return false;
    }
    return false;
}

// The character a key event types, as the handlers see it (0 = none).
static QChar typedChar(const QKeyEvent *e)
{
    const auto mods = e->modifiers();
    // Backspace, Enter and Escape give their control codes 8, 13 and 27. Shift+8 typing '(' gives
    // '(', while Ctrl+C gives none.
    switch (e->key()) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return {};  // moves the focus, types nothing
    default: break;
    }
    // Ctrl and Alt combinations type nothing, so they never reach the character handlers.
    if (mods & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    const QString text = e->text();
    if (text.isEmpty())
        return {};
    const QChar c = text.at(0);
    // Any other control character, and DEL, also counts as none.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return {};
    return c;
}

bool TForm1::dispatchMenuShortcut(QKeyEvent *event)
{
    TMenuItem *target = FindShortcutItem(menuRoots_, TMenuKey::of(event));
    if (!target)
        return false;
    // An open menu closes first, as a chosen command closes it.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // Popups are already closed before the item runs.
    RunShortcutWalk(target);
    return true;
}

void TForm1::deliverToWidget(QWidget *target, QKeyEvent *event)
{
    // delivering_ keeps the application filter from handling a re-sent event a second time. Saving
    // and restoring the old value lets deliveries nest.
    const bool was = delivering_;
    delivering_ = true;
    QCoreApplication::sendEvent(target, event);
    delivering_ = was;
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Menu shortcuts are answered by the menu, not by Qt's shortcut map
        // nor by the focused widget's own key bindings.
        auto *w = qobject_cast<QWidget *>(watched);
        // Accepting ShortcutOverride makes Qt send the combination on as an ordinary KeyPress
        // instead of firing a shortcut. That KeyPress returns here and goes to
        // dispatchMenuShortcut.
        if (!delivering_ && w && belongsTo(w, this)
            && FindShortcutItem(menuRoots_, TMenuKey::of(static_cast<QKeyEvent *>(event)))) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        // Handling order: menu shortcuts first, then an open menu keeps its own keys, the panes
        // get full handling, and other widgets go through FormKeyPress and, for ListBox1,
        // ListBox1KeyPress. A handler that clears ch consumes the key; otherwise the widget
        // receives it normally.
        if (delivering_)
            break;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !belongsTo(w, this))
            break;
        // Only the first receiver: the event also passes here again when it
        // is handed on to the parents of the focused control.
        QWidget *focus = QApplication::focusWidget();
        if (focus && w != focus && w->isAncestorOf(focus))
            break;
        auto *ke = static_cast<QKeyEvent *>(event);
        if (dispatchMenuShortcut(ke))
            return true;
        // Inside an open menu, keys that are not shortcuts stay with the menu for navigation.
        if (qobject_cast<QMenu *>(w))
            break;
        // handlePaneKeyPress always returns true, so a pane receives key presses only through
        // deliverToWidget.
        if (w == RichEdit1 || w == RichEdit2)
            return handlePaneKeyPress(w, ke);
        QChar ch = typedChar(ke);
        if (!ch.isNull()) {
            FormKeyPress(ch);
            if (ch.isNull())
                return true;
        }
        if (w == ListBox1 && !ch.isNull()) {
            ListBox1KeyPress(ch);
            if (ch.isNull())
                return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        if (delivering_)
            break;
        auto *ke = static_cast<QKeyEvent *>(event);
        // Auto-repeat releases are left to the widget, so the KeyUp handlers see one release per
        // physical key release.
        if (ke->isAutoRepeat())
            break;
        if (watched == RichEdit1 || watched == RichEdit2)
            return handlePaneKeyRelease(static_cast<QWidget *>(watched), ke);
        break;
    }
    case QEvent::FocusIn:
        // A pane gaining focus calls its Enter handler; the FocusIn event is not consumed.
        if (watched == RichEdit1)
            RichEdit1Enter();
        else if (watched == RichEdit2)
            RichEdit2Enter();
        break;
    default:
        break;
    }
    // A button release on a link label counts as its click and is consumed, whichever button was
    // released.
    if (event->type() == QEvent::MouseButtonRelease && (watched == Label2 || watched == Label4)) {
        if (watched == Label2)
            Label2Click();
        else
            Label4Click();
        return true;
    }
    // Hovering paints the label background red, and leaving restores the panel's palette.
    if ((event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        && (watched == Label2 || watched == Label4)) {
        auto *label = static_cast<QLabel *>(watched);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, Qt::red);
        label->setPalette(p);
    } else if (event->type() == QEvent::Leave && (watched == Label2 || watched == Label4)) {
        auto *label = static_cast<QLabel *>(watched);
        label->setPalette(Panel1->palette());
    }
    // Events not consumed above, including every FocusIn and hover event, continue to the base
    // filter and then to their widget.
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::handlePaneKeyPress(QWidget *pane, QKeyEvent *ke)
{
    const bool unicode = pane == RichEdit1;
    // The KeyDown handler receives k and may set it to 0, which swallows the key before any text
    // handling or delivery.
    int k = ke->key();
    if (unicode)
        RichEdit1KeyDown(k, ke->modifiers());
    else
        RichEdit2KeyDown(k, ke->modifiers());
    if (k == 0)
        return true;

    QChar ch = typedChar(ke);
    // Keys that type nothing, such as arrows, Tab or Ctrl combinations, go to the pane unchanged.
    if (ch.isNull()) {
        deliverToWidget(pane, ke);
        return true;
    }
    FormKeyPress(ch);
    if (ch.isNull())
        return true;
    auto keyPress = [&](QChar &c) {
        if (unicode)
            RichEdit1KeyPress(c);
        else
            RichEdit2KeyPress(c);
    };
    // For Backspace and Enter the pane acts first, so the handler sees the text after the deletion
    // or line break. Clearing ch can no longer stop them.
    if (ch.unicode() == 8 || ch.unicode() == 13) {
        // The pane deletes or breaks the line first; the handler sees the result.
        deliverToWidget(pane, ke);
        keyPress(ch);
        return true;
    }
    const QChar typed = ch;
    // The KeyPress handler may clear ch to swallow the key, or keep it so the original event is
    // delivered, or replace it.
    keyPress(ch);
    if (ch.isNull())
        return true;
    if (ch == typed) {
        deliverToWidget(pane, ke);
    } else {
        // If the handler changes 'a' into 'b', the pane gets a synthetic press with key 0, no
        // modifiers and text 'b'.
        QKeyEvent changed(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        deliverToWidget(pane, &changed);
    }
    return true;
}

bool TForm1::handlePaneKeyRelease(QWidget *pane, QKeyEvent *ke)
{
    // The pane gets the release before the KeyUp handler. A change the handler makes to k has no
    // effect here.
    deliverToWidget(pane, ke);
    int k = ke->key();
    if (pane == RichEdit1)
        RichEdit1KeyUp(k, ke->modifiers());
    else
        RichEdit2KeyUp(k, ke->modifiers());
    return true;
}

// ---------------------------------------------------------------- window events

void TForm1::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // The window is activated before it is first painted, whichever of the
    // two the window system reports first.
    firstActivation();
    FormPaint();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Form activation runs when the window is first shown and after the
    // program's own modal windows (settings, information viewer) close, never
    // when coming back from a message box, a standard dialog or another
    // application: the focus stays where the user left it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        firstActivation();
}

void TForm1::firstActivation()
{
    // While firstActivationDone_ is true these calls do nothing.
    if (firstActivationDone_)
        return;
    // The flag is set before FormActivate runs, so a paint or activation raised inside
    // FormActivate does not run it again.
    firstActivationDone_ = true;
    FormActivate();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    // FormCloseQuery may clear canClose to keep the window open; FormClose runs only when the
    // close goes ahead.
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}
