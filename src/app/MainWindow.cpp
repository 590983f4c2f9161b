// The main window: components, menu, start-up, key routing, views and the
// general commands.

#include "app/MainWindow.h"

#include "editor/PaneAlignment.h"
#include "input/Typist.h"
#include "input/FieldTyping.h"

#include "editor/DialogService.h"
#include "docs/gui/DocumentRecovery.h"
#include "app/InfoViewer.h"
#include "app/AboutPanel.h"
#include "app/MenuDispatch.h"
#include "app/SettingsFile.h"
#include "app/SettingsDialog.h"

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
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The pane font: covers the whole Greek Extended block (U+1F00-U+1FFF).
const QString kPaneFontFamily = QStringLiteral("DejaVu Sans");
constexpr int kPaneFontPoints = 14;  // about 19 pixels on a 96 dpi screen
constexpr int kMinFontPoints = 6;
constexpr int kMaxFontPoints = 72;

// Short builders for the key combinations used in the menu tables below, so each shortcut reads as
// modifier plus key.
QKeyCombination ctrl(Qt::Key k) { return QKeyCombination(Qt::ControlModifier, k); }
QKeyCombination ctrlAlt(Qt::Key k) { return QKeyCombination(Qt::ControlModifier | Qt::AltModifier, k); }
QKeyCombination shift(Qt::Key k) { return QKeyCombination(Qt::ShiftModifier, k); }
QKeyCombination plain(Qt::Key k) { return QKeyCombination(Qt::NoModifier, k); }

// key makes a shortcut matched by key combination; mark makes one built from a character through
// MenuShortcut::byChar. In both, the label is only the key name shown in the menu.
MenuShortcut key(QKeyCombination k, const char *label) { return MenuShortcut::byKey(k, QString::fromUtf8(label)); }
MenuShortcut mark(char16_t c, const char *label) { return MenuShortcut::byChar(QChar(c), QString::fromUtf8(label)); }
MenuShortcut noShortcut() { return MenuShortcut::none(); }

}  // namespace

// Builds every folder path with a trailing '/', so callers can append a file name directly.
ProgramPlaces ProgramPlaces::ofRunningProgram()
{
    ProgramPlaces p;
    p.programFolder = QDir(QCoreApplication::applicationDirPath()).absolutePath() + u'/';
    // When QStandardPaths gives no writable config location, the folder falls back to the home
    // folder; for example, "/home/u" gives "/home/u/.config/punctilla/".
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    p.userConfigFolder = config + QStringLiteral("/punctilla/");
    p.workingFolder = QDir::currentPath() + u'/';
    // Records whether the program's own folder can be written, as QFileInfo reports it at
    // start-up.
    p.programFolderWritable = QFileInfo(p.programFolder).isWritable();
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The same fallback as for the config folder, here under ".local/share" in the home folder.
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    p.recoveryFolder = data + QStringLiteral("/punctilla/");
    return p;
}

// The build steps depend on one another in this order. The panes and lists must exist before the
// menu handlers are used. buildTypist copies pointers to widgets and menu actions made by the
// first two steps. buildDocumentCommands needs typist_ for its search-field typing.
MainWindow::MainWindow(AppState &state, CharacterTables &tables, DialogService &dialogs,
               const ProgramPlaces &places, QWidget *parent)
    : QMainWindow(parent), st(state), tables_(tables), dialogs_(dialogs), places_(places)
{
    setObjectName(QStringLiteral("mainWindow"));
    // No fixed accessible name: a window without one is named by its caption,
    // which carries the document's name after Open and Save As.
    setWindowTitle(QStringLiteral("Punctilla"));
    buildComponents();
    buildMenu();
    buildTypist();
    buildDocumentCommands();
    // The filter sits on the whole application, so every key, focus and mouse event of every
    // widget passes through eventFilter before its target sees it.
    qApp->installEventFilter(this);
    // Runs only after all components, menus and helpers exist.
    startUp();
}

MainWindow::~MainWindow()
{
    // Takes the application-wide filter off, so qApp no longer calls eventFilter on a window being
    // destroyed.
    qApp->removeEventFilter(this);
}

// ---------------------------------------------------------------- components

void MainWindow::buildComponents()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    // Starting size of the window; the panes are placed by layoutPanes on each resize.
    resize(914, 655);

    const QFont paneFont(kPaneFontFamily, kPaneFontPoints);
    unicodePane = new UnicodePane(client);
    unicodePane->setFont(paneFont);
    // The document gets the font as well as the widget, so text added later is set in the pane
    // font and not in the document's own default.
    unicodePane->document()->setDefaultFont(paneFont);
    unicodePane->setAccessibleName(QStringLiteral("Braille 8 punti"));
    unicodePane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    unicodePane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    unicodePane->setLineWrapMode(QTextEdit::WidgetWidth);
    // Undo is off in both panes. The reading code in eventFilter relies on this: a key pressed
    // during a reading is never let through to type over the selection.
    unicodePane->setUndoRedoEnabled(false);
    // Tab moves the focus (to the other pane in double view), as in a text
    // pane that does not take tabs.
    unicodePane->setTabChangesFocus(true);

    sixDotPane = new SixDotPane(client);
    sixDotPane->setFont(paneFont);
    sixDotPane->setAccessibleName(QStringLiteral("Braille 6 punti"));
    sixDotPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sixDotPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sixDotPane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    sixDotPane->setUndoRedoEnabled(false);
    sixDotPane->setTabChangesFocus(true);
    // A paste that would make a paragraph too long for the panes is refused.
    const auto tellRefusal = [this](const QString &text) { dialogs_.message(this, text); };
    // Both panes report refusals through the same lambda, which shows the refusal text in a
    // message with this window as parent.
    connect(unicodePane, &UnicodePane::insertionRefused, this, tellRefusal);
    connect(sixDotPane, &SixDotPane::insertionRefused, this, tellRefusal);

    characterList = new QListWidget(client);
    characterList->setObjectName(QStringLiteral("characterList"));
    characterList->setAccessibleName(QStringLiteral("Elenco caratteri"));
    QFont listFont(kPaneFontFamily);
    listFont.setPixelSize(11);
    listFont.setBold(true);
    characterList->setFont(listFont);
    characterList->setContextMenuPolicy(Qt::CustomContextMenu);
    characterList->hide();
    // Double-clicking a listed character inserts it. A context-menu request (right button or menu
    // key) speaks it instead of opening a menu.
    connect(characterList, &QListWidget::itemDoubleClicked, this, [this] { typist_->insertListedCharacter(); });
    connect(characterList, &QWidget::customContextMenuRequested, this, [this] { typist_->speakListedCharacter(); });
    characterDetails = new QListWidget(client);
    characterDetails->setObjectName(QStringLiteral("characterDetails"));
    characterDetails->hide();

    // About panel.
    auto *panel = new AboutPanel(client);
    // The panel is kept as an AboutPanel pointer in panel, because setDefaultButton below is an
    // AboutPanel call.
    aboutPanel = panel;
    aboutPanel->setObjectName(QStringLiteral("aboutPanel"));
    aboutPanel->setAccessibleName(QStringLiteral("Informazioni"));
    aboutPanel->setFrameShape(QFrame::Panel);
    aboutPanel->setFrameShadow(QFrame::Raised);
    aboutPanel->setAutoFillBackground(true);
    aboutPanel->resize(417, 324);
    QFont panelFont;
    panelFont.setPixelSize(11);
    panelFont.setBold(true);
    aboutTitle = new QLabel(aboutPanel);
    aboutTitle->setObjectName(QStringLiteral("aboutTitle"));
    aboutTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = panelFont;
    titleFont.setPixelSize(13);
    aboutTitle->setFont(titleFont);
    aboutTitle->setWordWrap(true);
    // The version line and the credits can be reached and read from the keyboard.
    aboutTitle->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A selectable label does not take focus by default. StrongFocus puts it in the Tab order, so
    // a keyboard user can reach it.
    aboutTitle->setFocusPolicy(Qt::StrongFocus);
    creditsText = new QPlainTextEdit(aboutPanel);
    creditsText->setObjectName(QStringLiteral("creditsText"));
    creditsText->setReadOnly(true);
    // Without this, Tab would be typed into the read-only credits instead of moving on to the
    // links.
    creditsText->setTabChangesFocus(true);
    creditsText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    creditsText->setFont(panelFont);
    creditsText->setAccessibleName(QStringLiteral("Crediti"));
    creditsText->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #800000; }"));
    creditsText->setPlainText(QStringLiteral(
        "Punctilla, editor di greco antico per studenti non vedenti.\n"
        "Realizzato da Velmont, con il centro Tarsis.\n"
        "\n"
        "Attenzione: per usare questo programma deve essere gi\u00e0 installato sul computer "
        "un lettore di schermo con sintesi vocale."));
    // Captures panelFont by reference, so all links share the font set above. It returns the link
    // as a LinkLabel so its signal can be connected.
    auto linkLabel = [&](const QString &caption, const QString &name) {
        auto *link = new LinkLabel(caption, aboutPanel);
        link->setObjectName(name);
        link->setFont(panelFont);
        link->setAutoFillBackground(true);
        link->setCursor(Qt::PointingHandCursor);
        // Mouse tracking makes MouseMove events arrive without a pressed button. eventFilter uses
        // them to paint the hovered link red. The filled background is what shows that palette
        // colour.
        link->setMouseTracking(true);
        return link;
    };
    velmontLink = linkLabel(QStringLiteral("Sito di Velmont"), QStringLiteral("velmontLink"));
    tarsisLink = linkLabel(QStringLiteral("Sito del centro Tarsis"), QStringLiteral("tarsisLink"));
    aboutOkButton = new QPushButton(QStringLiteral("Ok"), aboutPanel);
    aboutOkButton->setObjectName(QStringLiteral("aboutOkButton"));
    aboutOkButton->setAutoDefault(true);
    panel->setDefaultButton(aboutOkButton);
    auto *panelLayout = new QVBoxLayout(aboutPanel);
    panelLayout->addWidget(aboutTitle);
    panelLayout->addWidget(creditsText, 1);
    panelLayout->addWidget(velmontLink);
    panelLayout->addWidget(tarsisLink);
    panelLayout->addWidget(aboutOkButton, 0, Qt::AlignHCenter);
    aboutPanel->hide();
    connect(aboutOkButton, &QPushButton::clicked, this, &MainWindow::closeAbout);
    // The members hold the links as plain labels, so they are cast back to LinkLabel to reach the
    // activated signal.
    connect(static_cast<LinkLabel *>(velmontLink), &LinkLabel::activated, this, &MainWindow::openVelmontSite);
    connect(static_cast<LinkLabel *>(tarsisLink), &LinkLabel::activated, this, &MainWindow::openTarsisSite);

    aboutTimer = new QTimer(this);
    aboutTimer->setObjectName(QStringLiteral("aboutTimer"));
    // A repeating timer that calls aboutTimeout every 2000 ms from start-up on.
    aboutTimer->setInterval(2000);
    connect(aboutTimer, &QTimer::timeout, this, &MainWindow::aboutTimeout);
    aboutTimer->start();

    // Made last, once both panes it links exist.
    alignment_ = new PaneAlignment(unicodePane, sixDotPane, st, tables_, this);
}

void MainWindow::buildMenu()
{
    mainMenu = menuBar();
    mainMenu->setObjectName(QStringLiteral("mainMenu"));
    // Keeps the bar as a Qt widget inside the window on every platform. The overflow button looked
    // up at the end of buildMenu is then a child of this bar.
    mainMenu->setNativeMenuBar(false);

    // The menus in the bar's order: the first item in that order wins a
    // shared shortcut (MenuDispatch.h).
    buildFileMenu();
    buildEditMenu();
    buildKeyboardMenu();
    buildActivePaneMenu();
    buildLanguageMenu();
    // A top-level entry without items: choosing it, or pressing Ctrl+M, runs the handler directly.
    addMenu(tellActivePaneAction, "tellActivePaneAction", "Modalit\u00e0", key(ctrl(Qt::Key_M), "Ctrl+M"), false, [this] { tellActivePane(); });
    buildMarksMenu();
    buildCharacterListMenu();
    addMenu(fontAction, "fontAction", "Font", noShortcut(), false, [this] { selectFont(); });
    buildSpeechMenu();
    addMenu(settingsAction, "settingsAction", "Opzioni", key(ctrl(Qt::Key_O), "Ctrl+O"), false, [this] { editSettings(); });
    buildViewMenu();
    buildAlignmentMenu();
    // Ctrl+A starts a reading. dispatchMenuShortcut tracks this item's key so that holding or
    // releasing it does not interrupt the reading.
    addMenu(readGreekAction, "readGreekAction", "TTSpeach", key(ctrl(Qt::Key_A), "Ctrl+A"), false, [this] { readGreek(); });
    buildHelpMenu();

    // States the window starts with (before the start-up sequence).
    wordWrapAction->setCheckable(true);
    // Checked at start to match the panes, which are built wrapping at the widget width.
    wordWrapAction->setChecked(true);
    wordWrapAction->setVisible(false);
    tellLanguageAction->setVisible(false);
    tellActivePaneAction->setVisible(false);
    // This comes after the connection made in buildFileMenu, so the BRF and PEF exports start
    // disabled as well. If the overflow button is not found, it keeps Qt's default accessible
    // name.
    printBrailleFileAction->setEnabled(false);
    // The button that shows the menus that do not fit in the bar.
    if (auto *more = mainMenu->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button")))
        more->setAccessibleName(QStringLiteral("Altri menu"));
}

// A top-level entry of the menu bar; with items, a menu that the following
// addItem calls fill.
void MainWindow::addMenu(MenuCommand *&member, const char *name, const char *caption, MenuShortcut shortcut,
                         bool withItems, std::function<void()> handler)
{
    // member is a reference to the window's own pointer field, so the field is filled in here.
    member = new MenuCommand(QString::fromUtf8(name), QString::fromUtf8(caption), std::move(shortcut), this);
    member->onClick = std::move(handler);
    if (withItems) {
        member->subMenu = new QMenu(this);
        member->subMenu->setObjectName(QString::fromUtf8(name) + QStringLiteral("Menu"));
        // The submenu's object name is the entry name plus "Menu"; for example, "fileMenu" gives
        // "fileMenuMenu".
        member->setMenu(member->subMenu);
    }
    mainMenu->addAction(member);
    // menuRoots_ is the list searched by FindShortcutItem, in bar order.
    menuRoots_.push_back(member);
    // Precondition for addItem: the last addMenu call must have been made with withItems true,
    // since addItem adds to this entry's subMenu.
    menuBeingFilled_ = member;
}

// An item of the menu last added by addMenu.
void MainWindow::addItem(MenuCommand *&member, const char *name, const char *caption, MenuShortcut shortcut,
                         std::function<void()> handler)
{
    member = new MenuCommand(QString::fromUtf8(name), QString::fromUtf8(caption), std::move(shortcut), this);
    member->onClick = std::move(handler);
    // Each item keeps a link to its menu as well as being listed in it, so the tree can be walked
    // both ways.
    member->parentItem = menuBeingFilled_;
    menuBeingFilled_->items.push_back(member);
    menuBeingFilled_->subMenu->addAction(member);
}

void MainWindow::buildFileMenu()
{
    addMenu(fileMenu, "fileMenu", "File", noShortcut(), true);
    // The handlers read documents_ and typist_ only when chosen. Those objects are created after
    // the menus, in buildTypist and buildDocumentCommands.
    addItem(newAction, "newAction", "Nuovo", key(ctrl(Qt::Key_N), "Ctrl+N"), [this] { documents_->fileNew(); });
    addItem(openAction, "openAction", "Apri", key(ctrl(Qt::Key_F12), "Ctrl+F12"), [this] { documents_->fileOpen(); });
    addItem(saveAction, "saveAction", "Salva", key(shift(Qt::Key_F12), "Maiusc+F12"), [this] { documents_->fileSave(); });
    addItem(saveAsAction, "saveAsAction", "Salva col nome", noShortcut(), [this] { documents_->fileSaveAs(); });
    addItem(saveAsHtmlAction, "saveAsHtmlAction", "Salva come html", noShortcut(),
            [this] { documents_->fileSaveAsHtml(); });
    addItem(exportOdtAction, "exportOdtAction", "Esporta ODT", noShortcut(), [this] { documents_->fileExportOdt(); });
    addItem(pageSetupAction, "pageSetupAction", "Imposta pagina", noShortcut(), [this] { documents_->filePageSetup(); });
    addItem(printAction, "printAction", "Stampa", key(ctrl(Qt::Key_P), "Ctrl+P"), [this] { documents_->filePrint(); });
    addItem(printBrailleFileAction, "printBrailleFileAction", "Stampa su file", key(ctrl(Qt::Key_F), "Ctrl+F"),
            [this] { documents_->filePrintBrailleFile(); });
    addItem(exportBrfAction, "exportBrfAction", "Esporta BRF", noShortcut(), [this] { documents_->fileExportBrf(); });
    addItem(exportPefAction, "exportPefAction", "Esporta PEF", noShortcut(), [this] { documents_->fileExportPef(); });
    // The braille files are made from the 6-dot pane, as the print file is.
    connect(printBrailleFileAction, &QAction::changed, this, [this] {
        // Runs on every change of the print-file action, enabling or disabling both braille
        // exports with it.
        exportBrfAction->setEnabled(printBrailleFileAction->isEnabled());
        exportPefAction->setEnabled(printBrailleFileAction->isEnabled());
    });
    // Ctrl+Alt+X, because Ctrl+X is already taken by cut.
    addItem(exitAction, "exitAction", "Esci", key(ctrlAlt(Qt::Key_X), "Ctrl+Alt+X"), [this] { fileExit(); });
}

void MainWindow::buildEditMenu()
{
    addMenu(editMenu, "editMenu", "Modifica", noShortcut(), true);
    addItem(cutAction, "cutAction", "Taglia", key(ctrl(Qt::Key_X), "Ctrl+X"), [this] { editCut(); });
    addItem(copyAction, "copyAction", "Copia", key(ctrl(Qt::Key_C), "Ctrl+C"), [this] { editCopy(); });
    addItem(pasteAction, "pasteAction", "Incolla", key(ctrl(Qt::Key_V), "Ctrl+V"), [this] { editPaste(); });
    addItem(selectAllAction, "selectAllAction", "selectAllAction tutto", key(ctrlAlt(Qt::Key_T), "Ctrl+Alt+T"),
            [this] { editSelectAll(); });
    // Ctrl+T is also alignAction's key in the alignment menu, which comes later in the bar.
    addItem(findAction, "findAction", "Trova", key(ctrl(Qt::Key_T), "Ctrl+T"), [this] { documents_->editFind(); });
    addItem(replaceAction, "replaceAction", "Sostituisci", key(ctrl(Qt::Key_R), "Ctrl+R"),
            [this] { documents_->editReplace(); });
    addItem(deleteAction, "deleteAction", "Elimina", key(shift(Qt::Key_Delete), "Maiusc+Canc"), [this] { editDelete(); });
    addItem(wordWrapAction, "wordWrapAction", "A capo automatico", key(ctrl(Qt::Key_F3), "Ctrl+F3"),
            [this] { toggleWordWrap(); });
    addItem(enlargeFontAction, "enlargeFontAction", "Aumenta carattere", key(ctrl(Qt::Key_F4), "Ctrl+F4"),
            [this] { enlargeFont(); });
    addItem(shrinkFontAction, "shrinkFontAction", "Diminuisci carattere", key(ctrl(Qt::Key_F5), "Ctrl+F5"),
            [this] { shrinkFont(); });
    // Ctrl+B is also shortVowelAction's key in the marks menu, which comes later in the bar.
    addItem(boldAction, "boldAction", "Carattere Grassetto", key(ctrl(Qt::Key_B), "Ctrl+B"), [this] { toggleBold(); });
    addItem(italicAction, "italicAction", "Carattere  Corsivo", key(ctrl(Qt::Key_H), "Ctrl+H"), [this] { toggleItalic(); });
    addItem(underlineAction, "underlineAction", "Carattere Sottolineato", key(ctrl(Qt::Key_U), "Ctrl+U"), [this] { toggleUnderline(); });
}

void MainWindow::buildKeyboardMenu()
{
    addMenu(keyboardMenu, "keyboardMenu", "Tastiera", noShortcut(), true);
    // Each keyboard item asks the typist to switch input mode.
    addItem(sixDotChordsAction, "sixDotChordsAction", "Imposta Dattilobraille 6p", key(ctrl(Qt::Key_D), "Ctrl+D"),
            [this] { typist_->useSixDotChords(); });
    addItem(eightDotChordsAction, "eightDotChordsAction", "Imposta Dattilobraille 8p", key(ctrl(Qt::Key_W), "Ctrl+W"),
            [this] { typist_->useEightDotChords(); });
    addItem(qwertyAction, "qwertyAction", "Imposta Qwerty", key(ctrl(Qt::Key_Q), "Ctrl+Q"), [this] { typist_->useQwerty(); });
    addItem(brailleDisplayAction, "brailleDisplayAction", "Imposta Barra braille", key(ctrl(Qt::Key_K), "Ctrl+K"),
            [this] { typist_->useBrailleDisplay(); });
}

void MainWindow::buildActivePaneMenu()
{
    addMenu(activePaneMenu, "activePaneMenu", "Testo attivo:", noShortcut(), true);
    addItem(activateUnicodeAction, "activateUnicodeAction", "Attiva Braille 8 punti", key(ctrl(Qt::Key_8), "Ctrl+8"), [this] { activateUnicodePane(); });
    addItem(activateSixDotAction, "activateSixDotAction", "Attiva Braille 6 punti", key(ctrl(Qt::Key_6), "Ctrl+6"),
            [this] { activateSixDotPane(); });
    // Plain F12 works next to Ctrl+F12 (open) and Shift+F12 (save) in the File menu, because the
    // modifiers are part of each combination.
    addItem(samePlaceAction, "samePlaceAction", "Attiva l'altro testo allo stesso punto", key(plain(Qt::Key_F12), "F12"),
            [this] { activateOtherPaneAtSamePlace(); });
}

void MainWindow::buildLanguageMenu()
{
    // This top-level entry has its own shortcut, Ctrl+2. That is distinct from Ctrl+Alt+2 for
    // double view.
    addMenu(languageMenu, "languageMenu", "Lingua", key(ctrl(Qt::Key_2), "Ctrl+2"), true);
    addItem(italianAction, "italianAction", "Italiano", key(ctrl(Qt::Key_I), "Ctrl+I"), [this] { useItalian(); });
    addItem(greekAction, "greekAction", "Greco", key(ctrl(Qt::Key_G), "Ctrl+G"), [this] { useGreek(); });
    // Ctrl+L is also longVowelAction's key in the marks menu, later in the bar. This item starts
    // hidden (buildMenu).
    addItem(tellLanguageAction, "tellLanguageAction", "controlla", key(ctrl(Qt::Key_L), "Ctrl+L"), [this] { tellLanguage(); });
}

void MainWindow::buildMarksMenu()
{
    // The typist refreshes the marks menu both when the entry is chosen and, through aboutToShow,
    // whenever the submenu opens.
    addMenu(marksMenu, "marksMenu", "Accenti e diacritici", noShortcut(), true,
            [this] { typist_->updateMarksMenu(); });
    connect(marksMenu->subMenu, &QMenu::aboutToShow, this, [this] { typist_->updateMarksMenu(); });
    // Each mark item is built from the character it stands for, through mark(), rather than from a
    // key combination; the second argument is only the key name shown in the menu.
    addItem(roughBreathingAction, "roughBreathingAction", "( spirito aspro", mark(u'(', "Maiusc+8"), [this] { typist_->applyRoughBreathing(); });
    addItem(smoothBreathingAction, "smoothBreathingAction", ") spirito dolce", mark(u')', "Maiusc+9"),
            [this] { typist_->applySmoothBreathing(); });
    addItem(acuteAction, "acuteAction", "/ accento acuto", mark(u'/', "Maiusc+7"),
            [this] { typist_->applyAcute(); });
    addItem(circumflexAction, "circumflexAction", "= accento circonflesso", mark(u'=', "Maiusc+0"),
            [this] { typist_->applyCircumflex(); });
    addItem(graveAction, "graveAction", "\\ accento grave", mark(u'\\', "\\"),
            [this] { typist_->applyGrave(); });
    addItem(iotaSubscriptAction, "iotaSubscriptAction", "| iota sottoscritto", mark(u'|', "Maiusc+\\"),
            [this] { typist_->applyIotaSubscript(); });
    addItem(iotaSubscriptStarAction, "iotaSubscriptStarAction", "| iota sottoscritto", mark(u'*', "Maiusc++"),
            [this] { typist_->applyIotaSubscriptStar(); });
    addItem(diaeresisAction, "diaeresisAction", "dieresi", mark(u'+', "+"), [this] { typist_->applyDiaeresis(); });
    addItem(longVowelAction, "longVowelAction", "vocale lunga", key(ctrl(Qt::Key_L), "Ctrl+L"), [this] { typist_->markLongVowel(); });
    addItem(shortVowelAction, "shortVowelAction", "vocale breve", key(ctrl(Qt::Key_B), "Ctrl+B"), [this] { typist_->markShortVowel(); });
    addItem(removeMarksAction, "removeMarksAction", "elimina accenti e diacritici", key(ctrl(Qt::Key_Delete), "Ctrl+Canc"),
            [this] { typist_->removeMarks(); });
}

void MainWindow::buildCharacterListMenu()
{
    addMenu(characterListMenu, "characterListMenu", "Mostra caratteri ", key(ctrl(Qt::Key_F1), "Ctrl+F1"), true);
    addItem(showAllCharactersAction, "showAllCharactersAction", "Mostra tutto", key(plain(Qt::Key_F9), "F9"), [this] { typist_->showAllCharacters(); });
    addItem(showMarksOnlyAction, "showMarksOnlyAction", "Solo accenti e diacritici",
            key(plain(Qt::Key_F10), "F10"), [this] { typist_->showMarksOnly(); });
}

void MainWindow::buildSpeechMenu()
{
    addMenu(speechMenu, "speechMenu", "Sintesi vocale on", noShortcut(), true);
    addItem(speechOffAction, "speechOffAction", "Disattiva", key(ctrl(Qt::Key_Z), "Ctrl+Z"), {});
    addItem(synchronizeSpeechAction, "synchronizeSpeechAction", "Sincronizza voce", key(ctrl(Qt::Key_S), "Ctrl+S"),
            [this] { synchronizeSpeech(); });
}

void MainWindow::buildViewMenu()
{
    addMenu(viewMenu, "viewMenu", "Visualizza ", noShortcut(), true);
    // Ctrl+Alt+1 and Ctrl+Alt+2 switch between one pane and two.
    addItem(singleViewAction, "singleViewAction", "Testo singolo", key(ctrlAlt(Qt::Key_1), "Ctrl+Alt+1"),
            [this] { showSingleView(); });
    addItem(doubleViewAction, "doubleViewAction", "Testo doppio", key(ctrlAlt(Qt::Key_2), "Ctrl+Alt+2"),
            [this] { showDoubleView(); });
}

void MainWindow::buildAlignmentMenu()
{
    addMenu(alignmentMenu, "alignmentMenu", "Allineamento testi", noShortcut(), true);
    addItem(alignAsYouTypeAction, "alignAsYouTypeAction", "Contestuale", noShortcut(), [this] { setAlignAsYouType(); });
    addItem(alignOnCommandAction, "alignOnCommandAction", "A comando", noShortcut(), [this] { setAlignOnCommand(); });
    // Shares Ctrl+T with findAction in the Edit menu, which comes earlier in the bar.
    addItem(alignAction, "alignAction", "Allinea", key(ctrl(Qt::Key_T), "Ctrl+T"), [this] { alignPanes(); });
}

void MainWindow::buildHelpMenu()
{
    addMenu(helpMenu, "helpMenu", "?", noShortcut(), true);
    addItem(helpAction, "helpAction", "Aiuto", noShortcut(), [this] { showHelp(); });
    addItem(aboutAction, "aboutAction", "Informazioni", noShortcut(), [this] { showAbout(); });
}

void MainWindow::buildTypist()
{
    // Gathers the panes, lists, keyboard and marks menus and their items into one bundle. This
    // must run after buildComponents and buildMenu, or these pointers would still be unset.
    TypingControls c;
    c.window = this;
    c.unicodePane = unicodePane;
    c.sixDotPane = sixDotPane;
    c.characterList = characterList;
    c.characterDetails = characterDetails;
    c.keyboardMenu = keyboardMenu;
    c.sixDotChordsAction = sixDotChordsAction;
    c.eightDotChordsAction = eightDotChordsAction;
    c.qwertyAction = qwertyAction;
    c.brailleDisplayAction = brailleDisplayAction;
    c.marksMenu = marksMenu;
    c.roughBreathingAction = roughBreathingAction;
    c.smoothBreathingAction = smoothBreathingAction;
    c.acuteAction = acuteAction;
    c.circumflexAction = circumflexAction;
    c.graveAction = graveAction;
    c.iotaSubscriptAction = iotaSubscriptAction;
    c.iotaSubscriptStarAction = iotaSubscriptStarAction;
    c.diaeresisAction = diaeresisAction;
    c.longVowelAction = longVowelAction;
    c.shortVowelAction = shortVowelAction;
    c.removeMarksAction = removeMarksAction;
    c.showAllCharactersAction = showAllCharactersAction;
    c.showMarksOnlyAction = showMarksOnlyAction;
    // The typist gets the shared state, tables, dialogs and speaker, with this window as its Qt
    // parent.
    typist_ = new Typist(c, st, tables_, dialogs_, speaker_, this);
}

void MainWindow::buildDocumentCommands()
{
    documents_ = new DocumentCommands(this, unicodePane, sixDotPane, st, dialogs_, *this, this);
    // The search fields are typed through the same typist, so typist_ must exist before this line.
    documents_->searchFieldTyping = new FieldTyping(*typist_, this);
    documents_->braille6 = &tables_.braille6;
    documents_->tables = &tables_;
    documents_->speaker = &speaker_;
    // Recovery is set up only when a recovery folder is known. It is keyed by this process's id.
    if (!places_.recoveryFolder.isEmpty())
        recovery_ = new DocumentRecovery(*documents_, places_.recoveryFolder, QCoreApplication::applicationPid(), this);
    // Text to be spoken by the classroom importer goes through the window's speak.
    documents_->classroomImporter.speak = [this](const QString &text) { speak(text); };
}

// ---------------------------------------------------------------- key routing

static bool belongsTo(QWidget *w, MainWindow *form)
{
    // Walks up from w through its parents. It answers true on reaching this window. It answers
    // false at the first other top-level window, such as a dialog.
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (p == form)
            return true;
        // Menus are windows of their own but are parented to this window, so the walk goes on
        // through them. Keys in an open menu still count as the window's.
        if (p->isWindow() && !qobject_cast<QMenu *>(p))
            return false;
    }
    return false;
}

// Keys that only change what the next key means.
static bool isModifierKey(int key)
{
    // Used so that a modifier pressed alone does not count as the key that stops a reading.
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// The character a key event types, as the handlers see it (0 = none).
static QChar typedChar(const QKeyEvent *e)
{
    const auto mods = e->modifiers();
    switch (e->key()) {
    // These three give fixed control codes whatever modifiers are held: Backspace 8, Enter 13, Esc
    // 27.
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return {};  // moves the focus, types nothing
    default: break;
    }
    // With Ctrl or Alt held, the key is treated as a command and types nothing.
    if (mods & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    const QString text = e->text();
    if (text.isEmpty())
        return {};
    // Only the first character of the event text is used. For example, a key whose text is "("
    // gives '('.
    const QChar c = text.at(0);
    // Other control characters and DEL count as typing nothing.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return {};
    return c;
}

bool MainWindow::dispatchMenuShortcut(QKeyEvent *event)
{
    // Looks the key up in every menu, in bar order. A key with no menu item is left for the
    // caller's own handling.
    MenuCommand *target = FindShortcutItem(menuRoots_, MenuKey::of(event));
    if (!target)
        return false;
    // An open menu closes first, as a chosen command closes it.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // The pane asked for is the active one already (its item is disabled, as
    // after a start that restores it): the user, who cannot see the caption,
    // still hears which pane has the keyboard. Its caret stays where it is.
    if ((target == activateSixDotAction || target == activateUnicodeAction) && !target->isEnabled()) {
        // An activeWindow of 2 is taken as the six-dot pane; any other value is taken as the
        // Unicode pane.
        const bool sixDot = st.activeWindow == 2;
        announceActivePane(sixDot);
        (sixDot ? static_cast<QWidget *>(sixDotPane) : unicodePane)->setFocus();
        return true;
    }
    // The reading runs until this returns: the key that started it is held
    // as the one that ends a reading is, its repeats and its release neither
    // stopping the reading nor starting it again.
    if (target == readGreekAction) {
        // While the reading key is held, its repeats are swallowed instead of starting new
        // readings.
        if (event->isAutoRepeat())
            return true;
        // Remembered so that eventFilter swallows this key's later repeats and its release.
        readingKey_ = event->key();
    }
    // A matched item is always reported as handled, whether or not running it did anything.
    RunShortcutWalk(target);
    return true;
}

void MainWindow::deliverToWidget(QWidget *target, QKeyEvent *event)
{
    // The previous value is restored, not cleared, so nested deliveries leave the outer one's flag
    // set.
    const bool was = delivering_;
    delivering_ = true;
    // sendEvent runs the target's handler now. While delivering_ is set, eventFilter lets the
    // re-sent event through untouched, so it is not routed a second time.
    QCoreApplication::sendEvent(target, event);
    delivering_ = was;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Menu shortcuts are answered by the menu, not by Qt's shortcut map
        // nor by the focused widget's own key bindings.
        auto *w = qobject_cast<QWidget *>(watched);
        // Accepting the override tells Qt the widget wants the key. Qt's own shortcuts do not
        // fire, and the key comes back as a KeyPress that this filter routes to the menu.
        if (!delivering_ && w && belongsTo(w, this)
            && FindShortcutItem(menuRoots_, MenuKey::of(static_cast<QKeyEvent *>(event)))) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        // An event being handed on by deliverToWidget passes straight to its target.
        if (delivering_)
            break;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !belongsTo(w, this))
            break;
        // Only the first receiver: the event also passes here again when it
        // is handed on to the parents of the focused control.
        QWidget *focus = QApplication::focusWidget();
        // The application filter sees the event again at each parent it bubbles up to. It is
        // handled only at the focused widget, or at a widget that does not contain the focus.
        if (focus && w != focus && w->isAncestorOf(focus))
            break;
        auto *ke = static_cast<QKeyEvent *>(event);
        // Repeats of the key that started or stopped a reading are swallowed.
        if (readingKey_ && ke->isAutoRepeat() && ke->key() == readingKey_)
            return true;
        // A key during a reading is taken as "stop", never as typing over
        // the selection read (undo is off); its echo follows the silence.
        // Ctrl, Shift and the like alone are the first half of a key: Ctrl
        // pressed a moment before A is the stop given by Ctrl+A. A repeat is
        // a key held since before the reading, not one pressed during it.
        if (!ke->isAutoRepeat() && !isModifierKey(ke->key()) && onStopReading && onStopReading()) {
            readingKey_ = ke->key();
            typist_->speakKeyName(typedChar(ke));
            return true;
        }
        // Menu shortcuts are tried before any typing, so a shortcut key never reaches a pane as
        // text.
        if (dispatchMenuShortcut(ke))
            return true;
        // A key with no shortcut in an open menu goes to the menu itself, for its own navigation.
        if (qobject_cast<QMenu *>(w))
            break;
        // Pane keys are routed in full by handlePaneKeyPress, which always reports them handled.
        if (w == unicodePane || w == sixDotPane)
            return handlePaneKeyPress(w, ke);
        // Other controls in the window, such as search fields, get a preview of the typed
        // character first.
        QChar ch = typedChar(ke);
        if (!ch.isNull()) {
            typist_->previewKey(ch);
            // A character that comes back null from the preview means the key is consumed and the
            // control does not see it.
            if (ch.isNull())
                return true;
        }
        // In the character list, the typist gets the character next; a null result again swallows
        // the key.
        if (w == characterList && !ch.isNull()) {
            typist_->characterListKeyPress(ch);
            if (ch.isNull())
                return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        if (delivering_)
            break;
        auto *ke = static_cast<QKeyEvent *>(event);
        // Releases caused by auto-repeat are not routed.
        if (ke->isAutoRepeat())
            break;
        // The reading key's release ends its tracking and is not passed on.
        if (readingKey_ && ke->key() == readingKey_) {
            readingKey_ = 0;
            return true;
        }
        // Pane releases are delivered to the pane and then reported to the typist.
        if (watched == unicodePane || watched == sixDotPane)
            return handlePaneKeyRelease(static_cast<QWidget *>(watched), ke);
        break;
    }
    // Focus entering either pane is reported, whichever way the focus arrived.
    case QEvent::FocusIn:
        if (watched == unicodePane)
            unicodePaneFocused();
        else if (watched == sixDotPane)
            sixDotPaneFocused();
        break;
    default:
        break;
    }
    // These link checks run only for events the switch above did not return from. A mouse release
    // on a link opens its site and is not passed on.
    if (event->type() == QEvent::MouseButtonRelease && (watched == velmontLink || watched == tarsisLink)) {
        if (watched == velmontLink)
            openVelmontSite();
        else
            openTarsisSite();
        return true;
    }
    // Hovering a link paints its background red. Leaving restores the panel's palette.
    if ((event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        && (watched == velmontLink || watched == tarsisLink)) {
        auto *label = static_cast<QLabel *>(watched);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, Qt::red);
        label->setPalette(p);
    } else if (event->type() == QEvent::Leave && (watched == velmontLink || watched == tarsisLink)) {
        auto *label = static_cast<QLabel *>(watched);
        label->setPalette(aboutPanel->palette());
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::handlePaneKeyPress(QWidget *pane, QKeyEvent *ke)
{
    // The key code is passed to the pane's key-down handler. A key code that comes back zero means
    // the typist took the key, and the pane never sees it.
    const bool unicode = pane == unicodePane;
    int k = ke->key();
    if (unicode)
        typist_->unicodeKeyDown(k, ke->modifiers());
    else
        typist_->sixDotKeyDown(k, ke->modifiers());
    if (k == 0)
        return true;

    // Keys that type nothing (arrows, Tab, Ctrl combinations) reach the pane unchanged.
    QChar ch = typedChar(ke);
    if (ch.isNull()) {
        deliverToWidget(pane, ke);
        return true;
    }
    typist_->previewKey(ch);
    if (ch.isNull())
        return true;
    auto keyPress = [&](QChar &c) {
        if (unicode)
            typist_->unicodeKeyPress(c);
        else
            typist_->sixDotKeyPress(c);
    };
    // Backspace and Enter are typed into the pane before the handler runs.
    if (ch.unicode() == 8 || ch.unicode() == 13) {
        // The pane deletes or breaks the line first; the handler sees the result.
        deliverToWidget(pane, ke);
        keyPress(ch);
        return true;
    }
    // The typed character is kept so a replacement by the handler can be detected.
    const QChar typed = ch;
    keyPress(ch);
    if (ch.isNull())
        return true;
    // An unchanged character is delivered as the original event, modifiers and all.
    if (ch == typed) {
        deliverToWidget(pane, ke);
    } else {
        // A replaced character is sent as a new event with no key code and no modifiers, carrying
        // only the new text. For example, if the handler turns 'a' into another letter, the pane
        // receives just that letter.
        QKeyEvent changed(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        deliverToWidget(pane, &changed);
    }
    // Always true: the pane receives keys only through deliverToWidget, never directly.
    return true;
}

bool MainWindow::handlePaneKeyRelease(QWidget *pane, QKeyEvent *ke)
{
    // The pane sees the release before the typist's key-up handler runs.
    deliverToWidget(pane, ke);
    int k = ke->key();
    if (pane == unicodePane)
        typist_->unicodeKeyUp(k, ke->modifiers());
    else
        typist_->sixDotKeyUp(k, ke->modifiers());
    return true;
}

// ---------------------------------------------------------------- window events

void MainWindow::paintEvent(QPaintEvent *event)
{
    // The base painting runs first, then the start-up hooks.
    QMainWindow::paintEvent(event);
    // The window is activated before it is first painted, whichever of the
    // two the window system reports first.
    firstActivation();
    // After firstActivation, so the focus is restored before the first-paint work runs.
    firstPaint();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The panes are placed again on every size change.
    layoutPanes();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Form activation runs when the window is first shown and after the
    // program's own modal windows (settings, information viewer) close, never
    // when coming back from a message box, a standard dialog or another
    // application: the focus stays where the user left it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        firstActivation();
}

void MainWindow::firstActivation()
{
    // restoreFocus runs only while firstActivationDone_ is false. Once set, the repeated paints
    // and activations that call this do nothing while the flag stays set.
    if (firstActivationDone_)
        return;
    firstActivationDone_ = true;
    restoreFocus();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    // queryClose can clear canClose through its reference, for example when the user cancels a
    // question about unsaved work.
    queryClose(canClose);
    // A refused close leaves the window open. The recovery data is kept.
    if (!canClose) {
        event->ignore();
        return;
    }
    // Every question answered: nothing is left to recover.
    if (recovery_)
        recovery_->discard();
    // Runs only once every question has been answered; the close is then accepted.
    finishClose();
    event->accept();
}
