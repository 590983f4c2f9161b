// The main window's start-up sequence, first paint, activation, close, the
// settings file and the information surfaces.

#include "app/MainForm.h"

#include "app/InfoForm.h"
#include "app/SettingsFile.h"
#include "app/SettingsForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include "tables/CodePage.h"

namespace {

// Passes the table loader's messages on to the dialog service as message boxes over the main
// window.
class TMessageBoxTableMessages : public ITableMessages {
public:
    TMessageBoxTableMessages(TDialogs &dialogs, QWidget *parent) : dialogs_(dialogs), parent_(parent) {}
    void Report(const std::u16string &message) override
    {
        dialogs_.message(parent_, QString::fromStdU16String(message));
    }
private:
    TDialogs &dialogs_;
    QWidget *parent_;
};

// Returns an empty string for a file that cannot be opened. Trailing CR and LF are stripped and
// the bytes are decoded as Windows-1252.
QString firstLineOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromStdU16String(DecodeWindows1252(std::string_view(line.constData(), size_t(line.size()))));
}

}  // namespace

// Used when the settings file records a language; the caption is passed in by the caller.
void TForm1::setLanguageMenuGreek(const QString &linguaCaption)
{
    st.language = 1;
    Lingua1->setText(linguaCaption);
    Greco1->setEnabled(false);
    Italiano1->setEnabled(true);
    Showcar->setEnabled(true);
    Dattilobraille2->setEnabled(true);
    Accentiediacritici1->setVisible(true);
}

void TForm1::FormCreate()
{
    // 1. Attributes of new text in the Unicode pane.
    QTextCharFormat start;
    // The family is set in the current character format so typed text uses the pane's font family.
    start.setFontFamilies({RichEdit1->font().family()});
    RichEdit1->mergeCurrentCharFormat(start);

    // 2. State.
    st.language = 1;
    st.keyboardMode = 0;
    st.unicodeCaret = 0;
    st.sixDotCaret = 0;
    st.italianPassageOpen = false;
    st.fontChanging = false;
    st.firstPaintDone = false;
    st.alignOnCommand = false;
    st.insertCharMode = false;
    st.documentName.clear();
    st.documentPath.clear();

    // 3. Menu.
    Italiano1->setEnabled(true);
    Greco1->setEnabled(false);
    Contestuale1->setEnabled(false);
    Acomando1->setEnabled(true);
    Attiva1->setEnabled(false);
    Lingua1->setText(QStringLiteral("Lingua: Greco"));
    Qwerty1->setEnabled(false);
    Showcar->setEnabled(true);

    // 4. Program folder.
    st.programFolder = places_.programFolder;

    // 5. Tables.
    TMessageBoxTableMessages messages(dialogs_, this);
    // If the tables fail to load, the settings, timer, active-window, view and about-panel steps
    // are all skipped, and the start-up ends here.
    tablesOk_ = LoadCharacterTables(QDir(st.programFolder).filesystemAbsolutePath(), tables_, messages);
    if (!tablesOk_)
        return;

    // 6. Settings.
    ReadSettings();

    // 7. Chord timer.
    Timer1->setInterval(st.timerInterval);

    // 8. Active window.
    if (st.activeWindow == 2) {
        Lingua1->setVisible(false);
        RichEdit1->setReadOnly(true);
        RichEdit2->setReadOnly(false);
        AttivaBraille6punti2->setEnabled(false);
        attiva2->setText(QStringLiteral("Testo attivo: Braille 6 punti"));
        Accentiediacritici1->setVisible(false);
        Showcar->setEnabled(false);
    } else {
        RichEdit2->setReadOnly(true);
        Unicode2->setEnabled(false);
        attiva2->setText(QStringLiteral("Testo attivo: Braille 8 punti"));
    }
    if (st.viewMode == QLatin1String("2")) {
        RichEdit1->show();
        RichEdit2->show();
    } else {
        // In single view only the pane of the active window is visible.
        RichEdit1->setVisible(st.activeWindow != 2);
        RichEdit2->setVisible(st.activeWindow == 2);
    }
    // Runs after the visibility is decided, so its show call matches the active pane.
    FormResize();

    // 9. Version line and caption.
    st.versionTitle = VersionTitle(firstLineOf(st.programFolder + QStringLiteral("ifv.ver")));
    // The window title starts as "senza nome" (untitled) followed by the version title from the
    // first line of ifv.ver.
    setWindowTitle(QStringLiteral("senza nome  -  ") + st.versionTitle);

    // 10. About panel for two seconds.
    Panel1->move(width() / 2 - Panel1->width() / 2, height() / 2 - Panel1->height() / 2 - 20);
    Label5->setText(st.versionTitle);
    Panel1->show();
    Panel1->raise();
    Timer3->start(2000);
}

void TForm1::FormPaint()
{
    // Acts only on the first paint: it gives the focus to the active pane and sets firstPaintDone,
    // after which focus changes switch panes.
    if (st.firstPaintDone)
        return;
    if (st.activeWindow == 1)
        RichEdit1->setFocus();
    else
        RichEdit2->setFocus();
    // The 6-dot pane has just been given the focus exactly when it is active.
    Stampasufile1->setEnabled(st.activeWindow != 1);
    st.firstPaintDone = true;
}

void TForm1::FormActivate()
{
    // In single view with the 6-dot pane active, the Unicode pane is hidden and the focus stays
    // where it was.
    if (RichEdit1->isVisible())
        RichEdit1->setFocus();
}

void TForm1::FormCloseQuery(bool &canClose)
{
    const QString name = st.documentPath.isEmpty() ? QStringLiteral("senza nome") : st.documentPath;
    bool cancelled = false;
    bool unsaved = false;
    // A pane is asked about only when it was modified and is not empty. Both panes are asked in
    // turn, and either Yes calls Salva1Click.
    auto ask = [&](QTextDocument *doc, const QString &question) {
        if (!doc->isModified() || doc->isEmpty())
            return;
        switch (dialogs_.question(this, question, true)) {
        case TDialogs::Yes:
            // A save that did not happen (dialog cancelled, write failed)
            // keeps the window open: closing would lose the text.
            if (!Salva1Click())
                unsaved = true;
            break;
        case TDialogs::Cancel: cancelled = true; break;
        case TDialogs::No: break;
        }
    };
    ask(RichEdit1->document(), QStringLiteral("Il testo Braille 8 punti di ") + name
                                   + QStringLiteral(" \u00e8 cambiato.\r Salvare ? "));
    ask(RichEdit2->document(), QStringLiteral("Il testo Braille di ") + name
                                   + QStringLiteral(" \u00e8 cambiato.\r Salvare ? "));
    // The close goes ahead only when no question was cancelled and every Yes led to a written
    // file.
    canClose = !cancelled && !unsaved;
}

void TForm1::FormClose()
{
    SaveSettings();
}

// ---------------------------------------------------------------- settings

QString TForm1::settingsFilePath() const
{
    // The program folder is used when the file is already there or the folder is writable;
    // otherwise the user configuration folder is used.
    const QString inProgram = places_.programFolder + QStringLiteral("punctilla.ini");
    if (QFileInfo::exists(inProgram) || places_.programFolderWritable)
        return inProgram;
    return places_.userConfigFolder + QStringLiteral("punctilla.ini");
}

void TForm1::ReadSettings()
{
    const QString path = settingsFilePath();
    // Values a file lacks take the no-file defaults.
    TSettings s;
    s.dataDirectory = st.programFolder;
    s.timerInterval = 150;
    s.speechRate = 50;
    s.unicodeFontName = RichEdit1->font().family();
    s.unicodeFontSize = QString::number(RichEdit1->font().pointSize());
    s.sixDotFontName = RichEdit2->font().family();
    s.sixDotFontSize = QString::number(RichEdit2->font().pointSize());
    s.viewMode = QStringLiteral("1");
    s.activeWindow = 1;
    s.charsPerLine.clear();
    s.linesPerPage.clear();

    QFile file(path);
    // A file that exists but cannot be opened is treated like a missing one, and defaults are
    // written in its place.
    const bool exists = file.exists() && file.open(QIODevice::ReadOnly);
    if (exists)
        ReadSettingsText(file.readAll(), s);

    st.dataDirectory = s.dataDirectory;
    st.timerInterval = s.timerInterval;
    st.speechRate = s.speechRate;
    st.unicodeFontName = s.unicodeFontName;
    st.unicodeFontSize = s.unicodeFontSize;
    st.sixDotFontName = s.sixDotFontName;
    st.sixDotFontSize = s.sixDotFontSize;
    st.viewMode = s.viewMode;
    // Any stored value other than 2 selects the Unicode pane.
    st.activeWindow = s.activeWindow == 2 ? 2 : 1;
    st.charsPerLine = s.charsPerLine;
    st.linesPerPage = s.linesPerPage;

    // Without a file the defaults are saved and the function returns. In that case fonts, language
    // and window placement keep what the window already has.
    if (!exists) {
        SaveSettings();
        return;
    }
    // Fonts at once.
    auto applyFont = [](QWidget *pane, const QString &name, const QString &size) {
        // An empty family name keeps the pane's family, and a size ReadNumber turns into 0 or less
        // keeps the pane's size.
        QFont f = pane->font();
        if (!name.isEmpty())
            f.setFamily(name);
        const int points = ReadNumber(size);
        if (points > 0)
            f.setPointSize(points);
        pane->setFont(f);
    };
    applyFont(RichEdit1, st.unicodeFontName, st.unicodeFontSize);
    // The document's default font is set as well, so text without its own format uses the loaded
    // font.
    RichEdit1->document()->setDefaultFont(RichEdit1->font());
    RichEdit3Format.setFontPointSize(RichEdit1->font().pointSize());
    applyFont(RichEdit2, st.sixDotFontName, st.sixDotFontSize);
    if (s.languageRead)
        setLanguageMenuGreek(QStringLiteral("Lingua : Greco"));
    if (s.placeRead) {
        move(s.left, s.top);
        resize(s.width, s.height);
    }
}

bool TForm1::SaveSettings()
{
    // Font fields are refreshed from the panes first, so sizes changed with the menu commands are
    // saved.
    st.unicodeFontName = RichEdit1->font().family();
    st.unicodeFontSize = QString::number(RichEdit1->font().pointSize());
    st.sixDotFontName = RichEdit2->font().family();
    st.sixDotFontSize = QString::number(RichEdit2->font().pointSize());
    TSettings s;
    s.dataDirectory = st.dataDirectory;
    s.timerInterval = st.timerInterval;
    s.speechRate = st.speechRate;
    s.unicodeFontName = st.unicodeFontName;
    s.unicodeFontSize = st.unicodeFontSize;
    s.sixDotFontName = st.sixDotFontName;
    s.sixDotFontSize = st.sixDotFontSize;
    s.viewMode = st.viewMode;
    s.activeWindow = st.activeWindow;
    s.top = y();
    s.left = x();
    s.width = width();
    s.height = height();
    s.charsPerLine = st.charsPerLine;
    s.linesPerPage = st.linesPerPage;

    const QString path = settingsFilePath();
    // The folder is created first, because the user configuration folder may not exist yet.
    // QSaveFile replaces the file only on a successful commit, so a failed write keeps the old
    // settings file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(SettingsFileBytes(s));
        if (file.commit())
            return true;
    }
    reportSettingsWriteFailure(path);
    return false;
}

void TForm1::reportSettingsWriteFailure(const QString &path)
{
    // Reported once; neither the start nor the close stops for it.
    if (settingsFailureReported_)
        return;
    settingsFailureReported_ = true;
    dialogs_.message(this, QStringLiteral("Impossibile scrivere il file delle impostazioni ") + path);
}

void TForm1::Opzioni1Click()
{
    if (!settingsDialog_)
        return;
    settingsDialog_->move(pos() + QPoint(100, 100));
    // Any closing other than Accepted leaves the settings unchanged.
    const bool accepted = dialogs_.exec(settingsDialog_) == QDialog::Accepted;
    // The main window is active again once the dialog has closed.
    FormActivate();
    if (!accepted)
        return;
    st.dataDirectory = settingsDialog_->Edit1->text();
    bool ok = false;
    // A timer or rate field that is not a whole number keeps the previous value.
    const int timer = settingsDialog_->timerEdit->text().toInt(&ok);
    if (ok)
        st.timerInterval = timer;
    const int rate = settingsDialog_->rateEdit->text().toInt(&ok);
    if (ok)
        st.speechRate = rate;
    // The interval is applied to the chord timer at once, not only at the next start.
    Timer1->setInterval(st.timerInterval);
    st.charsPerLine = settingsDialog_->charsEdit->text();
    st.linesPerPage = settingsDialog_->linesEdit->text();
}

// ---------------------------------------------------------------- information

void TForm1::aiuto1Click()
{
    // The information window is shown only when ifv.ver is present in the program folder.
    const QString path = st.programFolder + QStringLiteral("ifv.ver");
    if (!QFileInfo::exists(path)) {
        dialogs_.message(this, QStringLiteral("File ifv.ver non trovato"));
        return;
    }
    if (!infoWindow_)
        return;
    infoWindow_->move(pos() + QPoint(100, 100));
    infoWindow_->Edit1->setText(st.programFolder);
    dialogs_.exec(infoWindow_);
    FormActivate();
}

void TForm1::Informazioni1Click()
{
    // Same position as the start-up panel, but with no timer: the panel stays until Button2 closes
    // it.
    Panel1->move(width() / 2 - Panel1->width() / 2, height() / 2 - Panel1->height() / 2 - 20);
    Label5->setText(st.versionTitle);
    Panel1->show();
    Panel1->raise();
    Button2->setFocus();
}

void TForm1::Button2Click()
{
    // Hides the about panel and returns the focus to the active pane.
    Panel1->hide();
    if (st.activeWindow == 1)
        RichEdit1->setFocus();
    else if (st.activeWindow == 2)
        RichEdit2->setFocus();
}

void TForm1::Timer3Timer()
{
    Button2Click();
    // Stopped after the first tick so the about panel is hidden only once.
    Timer3->stop();
}

// The address of an Internet shortcut file: the URL= line of its
// [InternetShortcut] section.
static QString internetShortcutUrl(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromStdU16String(DecodeWindows1252(file.readAll().toStdString()));
    bool inSection = false;
    // Lines are trimmed. Each section header switches inSection on or off, so only a URL= line
    // inside [InternetShortcut] counts, compared case-insensitively. The first such line wins, and
    // a file without one gives an empty string.
    for (QString line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            inSection = line.compare(QLatin1String("[InternetShortcut]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && line.startsWith(QLatin1String("URL="), Qt::CaseInsensitive))
            return line.mid(4).trimmed();
    }
    return {};
}

void TForm1::openShortcutFile(const QString &fileName)
{
    const QString path = places_.workingFolder + fileName;
    // A missing shortcut file is passed over silently.
    if (!QFileInfo::exists(path))
        return;
    // Only a web address is handed to the desktop; the file itself is never run.
    const QUrl url(internetShortcutUrl(path), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An invalid address, a scheme other than http or https, or a failed opening all lead to the
    // same error message.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || !QDesktopServices::openUrl(url))
        dialogs_.message(this, QStringLiteral("Errore caricamento programma"));
}

void TForm1::Label2Click() { openShortcutFile(QStringLiteral("velmont.url")); }
void TForm1::Label4Click() { openShortcutFile(QStringLiteral("tarsis.url")); }
