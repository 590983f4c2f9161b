// The main window's start-up sequence, first paint, activation, close, the
// settings file and the information surfaces.

#include "app/MainWindow.h"

#include "input/Typist.h"

#include "app/InfoViewer.h"
#include "app/ReadableFile.h"
#include "app/SettingsFile.h"
#include "app/SettingsDialog.h"
#include "app/WindowPlace.h"
#include "docs/BraillePrint.h"

#include <QApplication>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QDir>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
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
#include "tables/DataFolder.h"

namespace {

class MessageBoxTableMessages : public ITableMessages {
public:
    MessageBoxTableMessages(DialogService &dialogs, QWidget *parent) : dialogs_(dialogs), parent_(parent) {}
    void Report(const std::u16string &message) override
    {
        dialogs_.message(parent_, QString::fromStdU16String(message));
    }
private:
    DialogService &dialogs_;
    QWidget *parent_;
};

QString firstLineOf(const QString &path)
{
    QFile file;
    if (!OpenForReading(file, path))
        return {};
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromStdU16String(DecodeWindows1252(std::string_view(line.constData(), size_t(line.size()))));
}

// The free areas of the screens, the primary one first.
QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    return areas;
}

}  // namespace

void MainWindow::setLanguageMenuGreek(const QString &linguaCaption)
{
    st.language = 1;
    languageMenu->setText(linguaCaption);
    greekAction->setEnabled(false);
    italianAction->setEnabled(true);
    characterListMenu->setEnabled(true);
    eightDotChordsAction->setEnabled(true);
    marksMenu->setVisible(true);
}

void MainWindow::startUp()
{
    // 1. Attributes of new text in the Unicode pane.
    QTextCharFormat start;
    start.setFontFamilies({unicodePane->font().family()});
    unicodePane->mergeCurrentCharFormat(start);

    // 2. State.
    st.language = 1;
    typist_->typingState.keyboardMode = 0;
    st.unicodeCaret = 0;
    st.sixDotCaret = 0;
    st.italianPassageOpen = false;
    st.fontChanging = false;
    st.firstPaintDone = false;
    st.alignOnCommand = false;
    typist_->typingState.insertCharMode = false;
    st.documentName.clear();
    st.documentPath.clear();

    // 3. Menu.
    italianAction->setEnabled(true);
    greekAction->setEnabled(false);
    alignAsYouTypeAction->setEnabled(false);
    alignOnCommandAction->setEnabled(true);
    speechOffAction->setEnabled(false);
    languageMenu->setText(QStringLiteral("Lingua: Greco"));
    qwertyAction->setEnabled(false);
    characterListMenu->setEnabled(true);

    // 4. Program folder, and the folder of the tables and ifv.ver (the same
    // one in the build tree, the shared data folder when installed).
    st.programFolder = places_.programFolder;
    const DataFolder data = FindDataFolder(QDir(st.programFolder).filesystemAbsolutePath());
    st.dataFolder = QDir(data.folder).absolutePath() + u'/';

    // 5. Tables.
    MessageBoxTableMessages messages(dialogs_, this);
    if (data.writableByOthers) {
        // Tables anyone could have put there are not read: the program does
        // not start, and says why.
        messages.Report(WritableDataFolderMessage(data.folder));
        tablesOk_ = false;
        return;
    }
    tablesOk_ = LoadCharacterTables(data.folder, tables_, messages);
    if (!tablesOk_) {
        // Nothing the program converts could be trusted: it does not start,
        // and the settings, never read, are left as they are.
        dialogs_.message(this, QStringLiteral("Punctilla non pu\u00f2 partire perch\u00e9 la tabella dei caratteri greci "
                                              "\u00e8 danneggiata: reinstallare il programma. "
                                              "Le impostazioni non sono state modificate."));
        return;
    }

    // 6. Settings.
    readSettings();

    // 7. Chord timer.
    typist_->chordTimer->setInterval(st.timerInterval);

    // 8. Active window.
    if (st.activeWindow == 2) {
        languageMenu->setVisible(false);
        unicodePane->setReadOnly(true);
        sixDotPane->setReadOnly(false);
        activateSixDotAction->setEnabled(false);
        activePaneMenu->setText(QStringLiteral("Testo attivo: Braille 6 punti"));
        marksMenu->setVisible(false);
        characterListMenu->setEnabled(false);
    } else {
        sixDotPane->setReadOnly(true);
        activateUnicodeAction->setEnabled(false);
        activePaneMenu->setText(QStringLiteral("Testo attivo: Braille 8 punti"));
    }
    if (st.viewMode == QLatin1String("2")) {
        unicodePane->show();
        sixDotPane->show();
    } else {
        unicodePane->setVisible(st.activeWindow != 2);
        sixDotPane->setVisible(st.activeWindow == 2);
    }
    layoutPanes();

    // 9. Version line and caption.
    st.versionTitle = VersionTitle(firstLineOf(st.dataFolder + QStringLiteral("ifv.ver")));
    setWindowTitle(QStringLiteral("senza nome  -  ") + st.versionTitle);

    // 10. About panel for two seconds.
    aboutPanel->move(width() / 2 - aboutPanel->width() / 2, height() / 2 - aboutPanel->height() / 2 - 20);
    aboutTitle->setText(st.versionTitle);
    aboutPanel->show();
    aboutPanel->raise();
    aboutTimer->start(2000);
}

void MainWindow::firstPaint()
{
    if (st.firstPaintDone)
        return;
    if (st.activeWindow == 1)
        unicodePane->setFocus();
    else
        sixDotPane->setFocus();
    // The 6-dot pane has just been given the focus exactly when it is active.
    printBrailleFileAction->setEnabled(st.activeWindow != 1);
    st.firstPaintDone = true;
}

void MainWindow::restoreFocus()
{
    if (unicodePane->isVisible())
        unicodePane->setFocus();
}

void MainWindow::queryClose(bool &canClose)
{
    const QString name = st.documentPath.isEmpty() ? QStringLiteral("senza nome") : st.documentPath;
    bool cancelled = false;
    bool unsaved = false;
    auto ask = [&](QTextDocument *doc, const QString &question) {
        // An emptied pane of a document with a file is a change too: the
        // file still holds the text.
        if (!doc->isModified() || (doc->isEmpty() && st.documentPath.isEmpty()))
            return;
        switch (dialogs_.question(this, question, true)) {
        case DialogService::Yes:
            // A save that did not happen (dialog cancelled, write failed)
            // keeps the window open: closing would lose the text.
            if (!documents_->fileSave())
                unsaved = true;
            break;
        case DialogService::Cancel: cancelled = true; break;
        case DialogService::No: break;
        }
    };
    ask(unicodePane->document(), QStringLiteral("Il testo Braille 8 punti di ") + name
                                   + QStringLiteral(" \u00e8 cambiato.\r Salvare ? "));
    ask(sixDotPane->document(), QStringLiteral("Il testo Braille di ") + name
                                   + QStringLiteral(" \u00e8 cambiato.\r Salvare ? "));
    canClose = !cancelled && !unsaved;
}

void MainWindow::finishClose()
{
    saveSettings();
}

// ---------------------------------------------------------------- settings

QString MainWindow::settingsFilePath() const
{
    const QString inProgram = places_.programFolder + QStringLiteral("punctilla.ini");
    if (QFileInfo::exists(inProgram) || places_.programFolderWritable)
        return inProgram;
    return places_.userConfigFolder + QStringLiteral("punctilla.ini");
}

void MainWindow::readSettings()
{
    const QString path = settingsFilePath();
    // Values a file lacks take the no-file defaults.
    Settings s;
    s.dataDirectory = st.programFolder;
    s.timerInterval = 150;
    s.speechRate = 50;
    s.unicodeFontName = unicodePane->font().family();
    s.unicodeFontSize = QString::number(unicodePane->font().pointSize());
    s.sixDotFontName = sixDotPane->font().family();
    s.sixDotFontSize = QString::number(sixDotPane->font().pointSize());
    s.viewMode = QStringLiteral("1");
    s.activeWindow = 1;
    s.charsPerLine = QString::number(punctilla::docs::kDefaultCharsPerLine);
    s.linesPerPage = QString::number(punctilla::docs::kDefaultLinesPerPage);

    QFile file;
    QString why;
    const bool exists = QFileInfo::exists(path);
    if (exists) {
        if (!OpenForReading(file, path, &why)) {
            // Settings that cannot be read (a named pipe, a folder, no
            // permission) are not written over either, nor waited on.
            dialogs_.message(this, QStringLiteral("Impossibile leggere il file delle impostazioni ") + path
                                       + QStringLiteral(" (") + why
                                       + QStringLiteral("): si usano le impostazioni iniziali, che non verranno salvate."));
            placeWindow(s);
            return;
        }
        ReadSettingsText(file.readAll(), s);
    }
    settingsRead_ = true;

    st.dataDirectory = s.dataDirectory;
    st.timerInterval = s.timerInterval;
    st.speechRate = s.speechRate;
    st.unicodeFontName = s.unicodeFontName;
    st.unicodeFontSize = s.unicodeFontSize;
    st.sixDotFontName = s.sixDotFontName;
    st.sixDotFontSize = s.sixDotFontSize;
    st.viewMode = s.viewMode;
    st.activeWindow = s.activeWindow == 2 ? 2 : 1;
    st.charsPerLine = s.charsPerLine;
    st.linesPerPage = s.linesPerPage;

    placeWindow(s);
    if (!exists) {
        saveSettings();
        return;
    }
    // Fonts at once.
    auto applyFont = [](QWidget *pane, const QString &name, const QString &size) {
        QFont f = pane->font();
        if (!name.isEmpty())
            f.setFamily(name);
        const int points = ReadNumber(size);
        if (points > 0)
            f.setPointSize(points);
        pane->setFont(f);
    };
    applyFont(unicodePane, st.unicodeFontName, st.unicodeFontSize);
    unicodePane->document()->setDefaultFont(unicodePane->font());
    typist_->insertionFormat.setFontPointSize(unicodePane->font().pointSize());
    applyFont(sixDotPane, st.sixDotFontName, st.sixDotFontSize);
    if (s.languageRead)
        setLanguageMenuGreek(QStringLiteral("Lingua : Greco"));
}

void MainWindow::placeWindow(const Settings &s)
{
    // The place read from the file (when its top is above 0), else the
    // window's own; always on a screen at a usable size. The place is the
    // frame's, the size the inside's (as saveSettings writes them): the
    // frame, once the system has made the window, is put on the screen too.
    winId();
    const QSize frame = frameGeometry().size() - size();
    const QSize wanted = (s.placeRead ? QSize(s.width, s.height) : size()).boundedTo(QSize(1 << 24, 1 << 24));
    const QRect placed = PlaceWindow(s.placeRead ? QPoint(s.left, s.top) : pos(), wanted + frame,
                                     AvailableScreenAreas(), MinimumWindowSize + frame, size() + frame);
    if (s.placeRead)
        move(placed.topLeft());
    resize(placed.size() - frame);
}

bool MainWindow::saveSettings()
{
    // Only settings that were read (or made at the first start) are written:
    // anything else would put defaults over the user's own.
    if (!settingsRead_)
        return false;
    st.unicodeFontName = unicodePane->font().family();
    st.unicodeFontSize = QString::number(unicodePane->font().pointSize());
    st.sixDotFontName = sixDotPane->font().family();
    st.sixDotFontSize = QString::number(sixDotPane->font().pointSize());
    Settings s;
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

void MainWindow::reportSettingsWriteFailure(const QString &path)
{
    // Reported once; neither the start nor the close stops for it.
    if (settingsFailureReported_)
        return;
    settingsFailureReported_ = true;
    dialogs_.message(this, QStringLiteral("Impossibile scrivere il file delle impostazioni ") + path);
}

void MainWindow::editSettings()
{
    if (!settingsDialog_)
        return;
    settingsDialog_->move(pos() + QPoint(100, 100));
    const bool accepted = dialogs_.exec(settingsDialog_) == QDialog::Accepted;
    // The main window is active again once the dialog has closed.
    restoreFocus();
    if (!accepted)
        return;
    st.dataDirectory = settingsDialog_->folderEdit->text();
    bool ok = false;
    const int timer = settingsDialog_->timerEdit->text().toInt(&ok);
    if (ok)
        st.timerInterval = timer;
    const int rate = settingsDialog_->rateEdit->text().toInt(&ok);
    if (ok)
        st.speechRate = rate;
    typist_->chordTimer->setInterval(st.timerInterval);
    st.charsPerLine = settingsDialog_->charsEdit->text();
    st.linesPerPage = settingsDialog_->linesEdit->text();
}

// ---------------------------------------------------------------- information

void MainWindow::showHelp()
{
    const QString path = st.dataFolder + QStringLiteral("ifv.ver");
    if (!QFileInfo::exists(path)) {
        dialogs_.message(this, QStringLiteral("File ifv.ver non trovato"));
        return;
    }
    if (!infoWindow_)
        return;
    infoWindow_->move(pos() + QPoint(100, 100));
    infoWindow_->folderEdit->setText(st.dataFolder);
    dialogs_.exec(infoWindow_);
    restoreFocus();
}

void MainWindow::showAbout()
{
    aboutPanel->move(width() / 2 - aboutPanel->width() / 2, height() / 2 - aboutPanel->height() / 2 - 20);
    aboutTitle->setText(st.versionTitle);
    aboutPanel->show();
    aboutPanel->raise();
    aboutOkButton->setFocus();
}

void MainWindow::closeAbout()
{
    aboutPanel->hide();
    if (st.activeWindow == 1)
        unicodePane->setFocus();
    else if (st.activeWindow == 2)
        sixDotPane->setFocus();
}

void MainWindow::aboutTimeout()
{
    closeAbout();
    aboutTimer->stop();
}

// The address of an Internet shortcut file: the URL= line of its
// [InternetShortcut] section.
static QString internetShortcutUrl(const QString &path)
{
    QFile file;
    if (!OpenForReading(file, path))
        return {};
    const QString text = QString::fromStdU16String(DecodeWindows1252(file.readAll().toStdString()));
    bool inSection = false;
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

void MainWindow::openShortcutFile(const QString &fileName)
{
    const QString path = places_.workingFolder + fileName;
    if (!QFileInfo::exists(path))
        return;
    // Only a web address is handed to the desktop; the file itself is never run.
    const QUrl url(internetShortcutUrl(path), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || !QDesktopServices::openUrl(url))
        dialogs_.message(this, QStringLiteral("Errore caricamento programma"));
}

void MainWindow::openVelmontSite() { openShortcutFile(QStringLiteral("velmont.url")); }
void MainWindow::openTarsisSite() { openShortcutFile(QStringLiteral("tarsis.url")); }
