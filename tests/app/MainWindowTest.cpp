// The main window through real key events: start-up, the menu shortcut rule,
// active window switching, alignment, language commands, insertion echo,
// views, close questions and the information surfaces.

#include "AppFixture.h"

#include "app/InfoViewer.h"
#include "app/MenuDispatch.h"
#include "app/SettingsDialog.h"
#include "convert/Convert.h"

#include <algorithm>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <QTimer>
#include <QItemSelectionModel>
#include <QTextEdit>
#include <QMenuBar>
#include <QFileInfo>
#include <QComboBox>
#include <QTreeView>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kVersion = QStringLiteral("Punctilla - versione 1.1 del 15 dic. 2026");

// Every item of the menu, depth first.
void collect(const std::vector<MenuCommand *> &items, std::vector<MenuCommand *> &out)
{
    // Pre-order walk: each item is appended before its own sub-items, so the list comes out in the
    // same menu order that the shortcut dispatch walks. The depth of the recursion equals the
    // depth of the menu tree.
    for (MenuCommand *i : items) {
        out.push_back(i);
        collect(i->items, out);
    }
}

// Replaces every click handler by one that records the item's name.
QStringList *recordClicks(MainWindow &form)
{
    // The log lives on the heap and every new handler captures the raw pointer, so the caller owns
    // it. Callers hold it in a unique_ptr or delete it themselves.
    auto *log = new QStringList;
    std::vector<MenuCommand *> all;
    collect(form.menuRoots(), all);
    for (MenuCommand *i : all) {
        const QString name = i->name();
        // The name is captured by value for each item. Because a menu and its item both get
        // recorders, the log shows the order in which dispatch ran the handlers: the enclosing
        // menu's name comes first, then the item's.
        i->onClick = [log, name] { log->append(name); };
    }
    return log;
}


// Receives the URLs that QDesktopServices::openUrl would otherwise hand to the desktop. It is
// installed per scheme with setUrlHandler and the slot name "open", and it keeps each URL in the
// order it arrived.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Must be a real slot, because setUrlHandler calls it by name through the meta-object system.
    // That is why Q_OBJECT and the moc include at the end of the file are needed.
    void open(const QUrl &url) { urls << url; }
};

}  // namespace

// QTest runs these private slots in the order they are declared, and each slot with a _data suffix
// feeds rows to the slot of the same name. Every test builds its own AppFixture. Process-wide
// things still carry over from one test to the next: the clipboard, URL handlers and translations.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startWithoutSettingsFile();
    void startWithSixDotPaneActive();
    void startInDoubleViewWithSixDotPaneActive_data();
    void startInDoubleViewWithSixDotPaneActive();
    void startWithoutInformationFileOrWithBadTable();
    void settingsGoToUserFolderWhenProgramFolderIsReadOnly();
    void settingsFileThatIsNoFileNeverStopsStartOrClose_data();
    void settingsFileThatIsNoFileNeverStopsStartOrClose();
    void unwritableSettingsNeverStopTheClose();
    void pipesInTheProgramFolderNeverStopTheStart();
    void settingsWrittenAtCloseAreReadAtNextStart();
    void shortcutRuleReachesFirstItemInMenuOrder_data();
    void shortcutRuleReachesFirstItemInMenuOrder();
    void disabledItemOrMenuConsumesTheKey();
    void hiddenItemsAnswerThroughTheRealWindow();
    void switchingPanesRestoresCarets();
    void activePaneKeyOnActivePaneSaysIt_data();
    void activePaneKeyOnActivePaneSaysIt();
    void focusEnteringTheOtherPaneSwitches();
    void samePlaceInTheOtherPane_data();
    void samePlaceInTheOtherPane();
    void samePlaceAfterAnEditInTheOtherPane();
    void contextualAlignmentFollowsEveryChange();
    void sixDotPaneIsTheSourceWhenActive();
    void latinLetterTypedInTheSixDotPaneStaysInBothPanes();
    void alignmentOnCommand();
    void languageCommandsPutMarksInSixDotPane();
    void insertionEcho();
    void viewsAndLayout();
    void fontAndStyleCommands();
    void rebuiltUnicodePaneIsPlainAfterStyleCommands();
    void deleteCommand();
    void pasteIsNormalised();
    void clipboardCommandsActOnTheActivePane_data();
    void clipboardCommandsActOnTheActivePane();
    void closeQuestions();
    void closeStaysOpenWhenYesDoesNotSave();
    void settingsDialog();
    void settingsFolderBrowserReadsItsNames();
    void inactivePaneSendsNoCaretEvents_data();
    void inactivePaneSendsNoCaretEvents();
    void printCountsHoldTheirRangesWhenTyped_data();
    void printCountsHoldTheirRangesWhenTyped();
    void returningToTheWindowKeepsTheActivePane();
    void informationViewerAndAboutPanel();
    void linkLabelsOpenOnlyWebAddresses();
    void aboutPanelIsAKeyboardDialog();
    void italianAndAccessible();
};

// With no settings file the start uses its defaults and writes a new settings file into the
// program folder, while saying nothing.
void MainWindowTest::startWithoutSettingsFile()
{
    AppFixture app;
    MainWindow &f = app.form();
    // Nothing may be spoken while the main window starts.
    QVERIFY(app.spoken().isEmpty());
    // The data folder falls back to the program folder itself.
    QCOMPARE(app.state().dataDirectory, app.programFolder());
    QCOMPARE(app.state().timerInterval, 150);
    QCOMPARE(app.state().speechRate, 50);
    QCOMPARE(app.state().viewMode, QStringLiteral("1"));
    QCOMPARE(app.state().activeWindow, 1);
    QCOMPARE(app.state().versionTitle, kVersion);
    QCOMPARE(f.windowTitle(), QStringLiteral("senza nome  -  ") + kVersion);
    // The chord timer takes its interval from the timer setting. The settings tests below check
    // that it follows each later change too.
    QCOMPARE(f.typist().chordTimer->interval(), 150);
    QVERIFY(QFile::exists(app.settingsPathInProgramFolder()));
    QFile ini(app.settingsPathInProgramFolder());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    // The file has ten CRLF-ended lines. The accented letter is stored as the single byte 0xE0
    // (Latin-1), not as UTF-8, so a reader of this file must use the same byte encoding.
    QCOMPARE(bytes.count("\r\n"), 10);
    QVERIFY(bytes.contains("velocit\xe0 sintesi vocale = 50\r\n"));
    QVERIFY(bytes.contains("visualizzazione = 1,1\r\n"));

    // Menu at start.
    QVERIFY(f.italianAction->isEnabled());
    QVERIFY(!f.greekAction->isEnabled());
    QVERIFY(!f.alignAsYouTypeAction->isEnabled());
    QVERIFY(f.alignOnCommandAction->isEnabled());
    QVERIFY(!f.speechOffAction->isEnabled());
    QCOMPARE(f.languageMenu->text(), QStringLiteral("Lingua: Greco"));
    QVERIFY(!f.qwertyAction->isEnabled());
    QVERIFY(f.characterListMenu->isEnabled());
    QVERIFY(!f.activateUnicodeAction->isEnabled());
    // "Braille 8 punti" names the Unicode pane, as its accessible name at the end of this file
    // shows. So activeWindow 1 is the Unicode pane and 2 is the 6-dot pane.
    QCOMPARE(f.activePaneMenu->text(), QStringLiteral("Testo attivo: Braille 8 punti"));
    // Only the active pane can be edited; each switch of pane swaps the two read-only flags.
    QVERIFY(f.sixDotPane->isReadOnly());
    QVERIFY(!f.unicodePane->isReadOnly());
    QVERIFY(!f.printBrailleFileAction->isEnabled());
    // These items are hidden but still reachable by their shortcuts, as
    // hiddenItemsAnswerThroughTheRealWindow shows.
    QVERIFY(!f.tellLanguageAction->isVisible() && !f.tellActivePaneAction->isVisible() && !f.wordWrapAction->isVisible());
    QCOMPARE(f.characterListMenu->text(), QStringLiteral("Mostra caratteri "));
    QCOMPARE(f.viewMenu->text(), QStringLiteral("Visualizza "));
    QCOMPARE(f.italicAction->text(), QStringLiteral("Carattere  Corsivo"));

    // View mode "1" is the single view: only the active pane is shown, and it gets the focus.
    app.show();
    QVERIFY(f.unicodePane->isVisible());
    QVERIFY(!f.sixDotPane->isVisible());
    QCOMPARE(QApplication::focusWidget(), f.unicodePane);
    QVERIFY(app.state().firstPaintDone);
    // The about panel shows the version line and goes after two seconds.
    QVERIFY(f.aboutPanel->isVisible());
    QCOMPARE(f.aboutTitle->text(), kVersion);
    QTRY_VERIFY_WITH_TIMEOUT(!f.aboutPanel->isVisible(), 4000);
    QVERIFY(!f.aboutTimer->isActive());
}

void MainWindowTest::startWithSixDotPaneActive()
{
    // "visualizzazione = 1,2" holds the view mode first and the active pane second: here a single
    // view with the 6-dot pane active. The default "1,1" is a single view with the Unicode pane.
    AppFixtureOptions o;
    o.settings = SettingsBytes({"data directory = /tmp", "timer interval = 220", "velocit\u00e0 sintesi vocale = 61",
                                "visualizzazione = 1,2", "lingua = 0", "n.caratteri per riga = 32",
                                "n.righe per pagina = 25"});
    AppFixture app(o);
    MainWindow &f = app.form();
    QCOMPARE(app.state().activeWindow, 2);
    QCOMPARE(app.state().timerInterval, 220);
    QCOMPARE(f.typist().chordTimer->interval(), 220);
    QCOMPARE(app.state().speechRate, 61);
    QCOMPARE(app.state().dataDirectory, QStringLiteral("/tmp"));
    // The print counts are kept as strings, exactly as they were read.
    QCOMPARE(app.state().charsPerLine, QStringLiteral("32"));
    QCOMPARE(app.state().linesPerPage, QStringLiteral("25"));
    QCOMPARE(app.state().language, 1);  // the language line is not applied
    QVERIFY(!f.sixDotPane->isReadOnly());
    QVERIFY(f.unicodePane->isReadOnly());
    // With the 6-dot pane active at start the language and marks menus are hidden and the
    // character list is disabled. Bold and readGreek stay visible, unlike after a Ctrl+6 switch in
    // switchingPanesRestoresCarets.
    QVERIFY(!f.languageMenu->isVisible());
    QVERIFY(!f.marksMenu->isVisible());
    QVERIFY(!f.characterListMenu->isEnabled());
    QVERIFY(!f.activateSixDotAction->isEnabled());
    QVERIFY(f.boldAction->isVisible() && f.readGreekAction->isVisible());
    QCOMPARE(f.activePaneMenu->text(), QStringLiteral("Testo attivo: Braille 6 punti"));
    // Missing keys take the no-file defaults.
    QCOMPARE(app.state().unicodeFontName, f.unicodePane->font().family());
    app.show();
    QVERIFY(!f.unicodePane->isVisible());
    QVERIFY(f.sixDotPane->isVisible());
    QCOMPARE(QApplication::focusWidget(), f.sixDotPane);
    // Printing a Braille file is enabled only while the 6-dot pane is the active one.
    QVERIFY(f.printBrailleFileAction->isEnabled());
    // The focus the start gave does not switch windows.
    QCOMPARE(app.state().activeWindow, 2);
}

void MainWindowTest::startInDoubleViewWithSixDotPaneActive_data()
{
    // A true value renders the window before show(), so the first paint comes before the first
    // activation; a false value lets show() do both in its own order.
    QTest::addColumn<bool>("paintedBeforeActivation");
    QTest::newRow("activated, then painted") << false;
    QTest::newRow("painted, then activated") << true;
}

// In double view the first activation puts the focus into the Unicode pane
// before the first paint gives it to the active pane: nothing switches,
// whichever of the two the window system reports first.
void MainWindowTest::startInDoubleViewWithSixDotPaneActive()
{
    QFETCH(bool, paintedBeforeActivation);
    AppFixtureOptions o;
    o.settings = SettingsBytes({"visualizzazione = 2,2"});
    AppFixture app(o);
    MainWindow &f = app.form();
    if (paintedBeforeActivation) {
        // Rendering into a pixmap paints the form off-screen, which sets firstPaintDone before the
        // window is ever shown or activated.
        QPixmap pixmap(f.size());
        f.render(&pixmap);
        QVERIFY(app.state().firstPaintDone);
    }
    app.show();
    QVERIFY(f.unicodePane->isVisible() && f.sixDotPane->isVisible());
    // Even if the Unicode pane took the focus first, it ends on the active 6-dot pane.
    QCOMPARE(QApplication::focusWidget(), f.sixDotPane);
    QCOMPARE(app.state().activeWindow, 2);
    QVERIFY(f.unicodePane->isReadOnly() && !f.sixDotPane->isReadOnly());
    // No "Attivata finestra" line was spoken, so no switch of pane happened along the way.
    QVERIFY(app.spoken().isEmpty());
}

void MainWindowTest::startWithoutInformationFileOrWithBadTable()
{
    {
        AppFixtureOptions o;
        // Without the information file the version line keeps only its fixed frame, and nothing is
        // reported at start.
        o.informationFile = false;
        AppFixture app(o);
        QCOMPARE(app.state().versionTitle, QStringLiteral("Punctilla - versione 1. del "));
        QVERIFY(app.dialogs.messages.isEmpty());
        // The missing file is reported only when help is asked for, as one message, and no viewer
        // dialog is run.
        app.form().showHelp();
        QCOMPARE(app.dialogs.messages, QStringList{QStringLiteral("File ifv.ver non trovato")});
        QCOMPARE(app.dialogs.execs, 0);
    }
    {
        AppFixtureOptions o;
        // prepare runs on the program folder before the start. Here it writes a table whose second
        // line has no tab separator.
        o.prepare = [](const QString &folder) {
            QFile f(folder + "grecunic.tab");
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write("alfa&a\tU+03B1\t1\nriga senza separatore\n");
        };
        AppFixture app(o);
        // The start stops at the tables: no settings, no caption, no panel.
        QCOMPARE(app.form().windowTitle(), QStringLiteral("Punctilla"));
        QVERIFY(!QFile::exists(app.settingsPathInProgramFolder()));
        QVERIFY(!app.form().aboutPanel->isVisibleTo(&app.form()));
        QVERIFY(!app.dialogs.messages.isEmpty());
    }
}

void MainWindowTest::settingsGoToUserFolderWhenProgramFolderIsReadOnly()
{
    AppFixtureOptions o;
    // A read-only program folder sends the settings file to the user folder, without any message.
    o.programFolderWritable = false;
    AppFixture app(o);
    QVERIFY(!QFile::exists(app.settingsPathInProgramFolder()));
    QVERIFY(QFile::exists(app.settingsPathInUserFolder()));
    QVERIFY(app.dialogs.messages.isEmpty());
}

void MainWindowTest::settingsFileThatIsNoFileNeverStopsStartOrClose_data()
{
    QTest::addColumn<bool>("pipe");  // a named pipe, else a folder
    QTest::addColumn<QString>("reason");
    // Each reason string is spliced into the message between parentheses.
    QTest::newRow("a folder") << false << QStringLiteral("è una cartella, non un file");
    QTest::newRow("a named pipe") << true << QStringLiteral("è una pipe con nome (FIFO), non un file");
}

// Something that is no file where the settings file should be: it can be
// neither read (a pipe would keep the start waiting for ever) nor written
// over. The start goes on with the defaults, says so once, and leaves it.
void MainWindowTest::settingsFileThatIsNoFileNeverStopsStartOrClose()
{
    QFETCH(bool, pipe);
    QFETCH(QString, reason);
    AppFixtureOptions o;
    // Puts a FIFO or a directory where the settings file would be. The settings file is named
    // punctilla.ini in the program folder.
    o.prepare = [pipe](const QString &folder) {
        const QString path = folder + QStringLiteral("punctilla.ini");
        if (pipe)
            ::mkfifo(QFile::encodeName(path).constData(), 0600);
        else
            QDir(folder).mkdir(QStringLiteral("punctilla.ini"));
    };
    ::alarm(60);  // a start that waits on the pipe ends the test program
    AppFixture app(o);
    ::alarm(0);
    // Exactly one message at start: the path, the reason, and that the defaults will not be saved.
    QCOMPARE(app.dialogs.messages,
             QStringList{QStringLiteral("Impossibile leggere il file delle impostazioni ") +
                         app.settingsPathInProgramFolder() + QStringLiteral(" (") + reason +
                         QStringLiteral("): si usano le impostazioni iniziali, che non verranno salvate.")});
    // The start went on to the end.
    QCOMPARE(app.form().windowTitle(), QStringLiteral("senza nome  -  ") + kVersion);
    QCOMPARE(app.state().timerInterval, 150);
    app.show();
    // The close still succeeds and does not try to write over the object, so no second message
    // appears.
    QVERIFY(app.form().close());
    QCOMPARE(app.dialogs.messages.size(), 1);  // said once
    const QFileInfo left(app.settingsPathInProgramFolder());
    // The object left behind is untouched: a pipe still exists and is not a regular file, and a
    // folder is still a folder.
    QVERIFY(pipe ? !left.isFile() && left.exists() : left.isDir());
}

// A settings file that cannot be written at the close is reported, once; the
// window still closes.
void MainWindowTest::unwritableSettingsNeverStopTheClose()
{
    AppFixture app;
    app.show();
    // After a normal start the settings file exists. Replacing it with a directory of the same
    // name makes the write at close fail.
    QVERIFY(QFile::remove(app.settingsPathInProgramFolder()));
    QVERIFY(QDir(app.programFolder()).mkdir(QStringLiteral("punctilla.ini")));
    QVERIFY(app.form().close());
    QCOMPARE(app.dialogs.messages,
             QStringList{QStringLiteral("Impossibile scrivere il file delle impostazioni ") +
                         app.settingsPathInProgramFolder()});
    // A second save in the same session adds no message, so the write failure is reported only
    // once.
    app.form().saveSettings();
    QCOMPARE(app.dialogs.messages.size(), 1);
}

// Named pipes in the place of the program's own files (a table, ifv.ver):
// the start goes on without them, and "Aiuto" never waits on one either.
void MainWindowTest::pipesInTheProgramFolderNeverStopTheStart()
{
    AppFixtureOptions o;
    o.prepare = [](const QString &folder) {
        // Both files are replaced by FIFOs. Only the table is reported, with its reason; the
        // missing version line shows that ifv.ver was skipped without a message.
        for (const char *name : {"ifv.ver", "braille8.tab"}) {
            QFile::remove(folder + QLatin1String(name));
            ::mkfifo(QFile::encodeName(folder + QLatin1String(name)).constData(), 0600);
        }
    };
    ::alarm(60);
    AppFixture app(o);
    QCOMPARE(app.dialogs.messages,
             QStringList{QStringLiteral("Tabella ") + app.programFolder() +
                         QStringLiteral("braille8.tab è una pipe con nome (FIFO), non un file ")});
    QCOMPARE(app.form().windowTitle(), QStringLiteral("senza nome  -  Punctilla - versione 1. del "));
    app.show();
    // The fixture's exec hook returns at once without running the viewer.
    app.dialogs.onExec = [](QDialog *) { return int(QDialog::Accepted); };
    app.form().showHelp();
    ::alarm(0);
    // One exec means "Aiuto" reached the viewer instead of blocking on the pipe; the alarm set
    // above bounds any wait.
    QCOMPARE(app.dialogs.execs, 1);
}

void MainWindowTest::settingsWrittenAtCloseAreReadAtNextStart()
{
    // Holds the bytes that the first session wrote at close; they become the second session's
    // settings file.
    QByteArray written;
    {
        AppFixture app;
        app.show();
        MainWindow &f = app.form();
        QTest::keyClick(f.unicodePane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);  // double view
        QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);                    // 6-dot pane
        QTest::keyClick(f.sixDotPane, Qt::Key_F4, Qt::ControlModifier);                   // its font + 1
        // State fields set directly are written at close like those changed through the window.
        // The accented letter in the path checks that it survives the file's encoding.
        app.state().dataDirectory = QStringLiteral("/home/studente/Testi \u00e0");
        app.state().timerInterval = 260;
        app.state().speechRate = 72;
        app.state().charsPerLine = QStringLiteral("30");
        app.state().linesPerPage = QStringLiteral("27");
        // Position and size are saved at close as well.
        f.move(40, 50);
        f.resize(620, 510);
        QVERIFY(f.close());
        QFile ini(app.settingsPathInProgramFolder());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        written = ini.readAll();
    }
    AppFixtureOptions o;
    o.settings = written;
    AppFixture again(o);
    MainWindow &f = again.form();
    QCOMPARE(again.state().dataDirectory, QStringLiteral("/home/studente/Testi \u00e0"));
    QCOMPARE(again.state().timerInterval, 260);
    QCOMPARE(again.state().speechRate, 72);
    QCOMPARE(again.state().viewMode, QStringLiteral("2"));
    QCOMPARE(again.state().activeWindow, 2);
    QCOMPARE(again.state().charsPerLine, QStringLiteral("30"));
    QCOMPARE(again.state().linesPerPage, QStringLiteral("27"));
    // The Ctrl+F4 in the first session made the 6-dot font one point larger than the Unicode font,
    // and that difference survives the restart.
    QCOMPARE(f.sixDotPane->font().pointSize(), f.unicodePane->font().pointSize() + 1);
    QCOMPARE(f.size(), QSize(620, 510));
    QCOMPARE(f.pos(), QPoint(40, 50));
    QCOMPARE(again.state().language, 1);
    // The text compared here has a space before the colon, unlike the "Lingua: Greco" of a start
    // without a settings file.
    QCOMPARE(f.languageMenu->text(), QStringLiteral("Lingua : Greco"));
    again.show();
    QVERIFY(f.unicodePane->isVisible() && f.sixDotPane->isVisible());
    // Double view with the 6-dot pane active gives that pane the focus again.
    QCOMPARE(f.focusWidget(), f.sixDotPane);
}

void MainWindowTest::shortcutRuleReachesFirstItemInMenuOrder_data()
{
    // key and modifiers are stored as ints so that they can be ORed; text is the character the key
    // produces (empty for Ctrl combinations); walk lists the handlers run, in order, with an empty
    // list meaning no item was reached.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("walk");
    const int C = Qt::ControlModifier, A = Qt::AltModifier, S = Qt::ShiftModifier, N = Qt::NoModifier;
    // When two items share a key combination, only the first one in menu order is reached, as each
    // of these row names says.
    QTest::newRow("Ctrl+T is Trova, never Allinea") << int(Qt::Key_T) << C << "" << QStringList{"editMenu", "findAction"};
    QTest::newRow("Ctrl+B is bold, never short vowel") << int(Qt::Key_B) << C << "" << QStringList{"editMenu", "boldAction"};
    QTest::newRow("Ctrl+L is controlla, never long vowel")
        << int(Qt::Key_L) << C << "" << QStringList{"languageMenu", "tellLanguageAction"};
    // A top-level item has no enclosing menu, so its own name is the whole walk.
    QTest::newRow("Ctrl+M hidden top-level item") << int(Qt::Key_M) << C << "" << QStringList{"tellActivePaneAction"};
    QTest::newRow("Ctrl+Alt+T select all") << int(Qt::Key_T) << (C | A) << "" << QStringList{"editMenu", "selectAllAction"};
    QTest::newRow("Ctrl+Alt+1 single view") << int(Qt::Key_1) << (C | A) << "" << QStringList{"viewMenu", "singleViewAction"};
    QTest::newRow("Shift+F12 save") << int(Qt::Key_F12) << S << "" << QStringList{"fileMenu", "saveAction"};
    QTest::newRow("Ctrl+F12 open") << int(Qt::Key_F12) << C << "" << QStringList{"fileMenu", "openAction"};
    QTest::newRow("Shift+Del delete") << int(Qt::Key_Delete) << S << "" << QStringList{"editMenu", "deleteAction"};
    QTest::newRow("Ctrl+Del removes marks")
        << int(Qt::Key_Delete) << C << "" << QStringList{"marksMenu", "removeMarksAction"};
    QTest::newRow("F9 character list") << int(Qt::Key_F9) << N << "" << QStringList{"characterListMenu", "showAllCharactersAction"};
    QTest::newRow("Ctrl+S synchronise") << int(Qt::Key_S) << C << "" << QStringList{"speechMenu", "synchronizeSpeechAction"};
    // Marks by the character produced: Italian Shift+8 and a US key giving "(".
    QTest::newRow("Italian Shift+8 gives (")
        << int(Qt::Key_8) << S << "(" << QStringList{"marksMenu", "roughBreathingAction"};
    // A different key code that produces the same character reaches the same item, because the
    // marks are matched by the text of the key event.
    QTest::newRow("US ( key") << int(Qt::Key_ParenLeft) << S << "("
                              << QStringList{"marksMenu", "roughBreathingAction"};
    QTest::newRow(") smooth") << int(Qt::Key_9) << S << ")" << QStringList{"marksMenu", "smoothBreathingAction"};
    QTest::newRow("/ acute") << int(Qt::Key_7) << S << "/" << QStringList{"marksMenu", "acuteAction"};
    QTest::newRow("= circumflex")
        << int(Qt::Key_0) << S << "=" << QStringList{"marksMenu", "circumflexAction"};
    QTest::newRow("\\ grave") << int(Qt::Key_Backslash) << N << "\\"
                              << QStringList{"marksMenu", "graveAction"};
    QTest::newRow("| iota subscript")
        << int(Qt::Key_Bar) << S << "|" << QStringList{"marksMenu", "iotaSubscriptAction"};
    // With Shift the plus key produces "*", which selects another item than the plain "+" of the
    // next row.
    QTest::newRow("Shift and + gives *")
        << int(Qt::Key_Plus) << S << "*" << QStringList{"marksMenu", "iotaSubscriptStarAction"};
    QTest::newRow("+ diaeresis") << int(Qt::Key_Plus) << N << "+" << QStringList{"marksMenu", "diaeresisAction"};
    // An empty walk: the letter goes into the pane as ordinary typing.
    QTest::newRow("plain letter is no shortcut") << int(Qt::Key_A) << N << "a" << QStringList{};
    // Control together with a mark character is not taken as a mark key.
    QTest::newRow("Ctrl with a mark character is no mark")
        << int(Qt::Key_8) << (C | S) << "(" << QStringList{};
}

void MainWindowTest::shortcutRuleReachesFirstItemInMenuOrder()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QStringList, walk);
    AppFixture app;
    app.show();
    std::unique_ptr<QStringList> log(recordClicks(app.form()));
    // The pane holds one α with the caret after it, so any insertion would change the text.
    setText(app.form().unicodePane, QStringLiteral("\u03b1"), 1);
    // The text is passed explicitly, so the character the key produces comes from the row and not
    // from the keyboard layout of the machine.
    QTest::sendKeyEvent(QTest::Click, app.form().unicodePane, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(*log, walk);
    // Rows with an empty walk leave the pane free to type the character, so only rows that reached
    // an item check that the text is unchanged.
    if (!walk.isEmpty())  // a shortcut never reaches the pane
        QCOMPARE(app.unicodeText(), QStringLiteral("\u03b1"));
}

void MainWindowTest::disabledItemOrMenuConsumesTheKey()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    std::unique_ptr<QStringList> log(recordClicks(f));
    setText(f.unicodePane, QStringLiteral("\u03b1\u03b2"), 2);

    // Disabled item: the enclosing menu's handler runs, the item's does not.
    QTest::keyClick(f.unicodePane, Qt::Key_Z, Qt::ControlModifier);
    // Only speechMenu is logged: the item bound to Ctrl+Z sits in that menu and is disabled at
    // start, and the key does not fall through to the pane.
    QCOMPARE(*log, QStringList{"speechMenu"});
    log->clear();

    // A menu's click handler that disables the item stops the walk there.
    f.marksMenu->onClick = [&] {
        log->append("marksMenu");
        f.roughBreathingAction->setEnabled(false);
    };
    QTest::sendKeyEvent(QTest::Click, f.unicodePane, Qt::Key_8, "(", Qt::ShiftModifier);
    QCOMPARE(*log, QStringList{"marksMenu"});
    // The "(" was consumed, not typed.
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b1\u03b2"));
    log->clear();

    // A disabled menu stops the walk before its own handler; key consumed.
    f.marksMenu->setEnabled(false);
    QTest::sendKeyEvent(QTest::Click, f.unicodePane, Qt::Key_7, "/", Qt::ShiftModifier);
    // The disabled menu ran no handler at all, yet the "/" still did not reach the pane.
    QVERIFY(log->isEmpty());
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b1\u03b2"));

    // Hidden and enabled still answers.
    f.marksMenu->setEnabled(true);
    // Visibility plays no part in the walk; only the enabled state does.
    f.marksMenu->setVisible(false);
    f.marksMenu->onClick = [&] { log->append("marksMenu"); };
    QTest::sendKeyEvent(QTest::Click, f.unicodePane, Qt::Key_Plus, "+", Qt::NoModifier);
    // The extra parentheses keep the commas of the braced list from being read as macro arguments.
    QCOMPARE(*log, (QStringList{"marksMenu", "diaeresisAction"}));
}

void MainWindowTest::hiddenItemsAnswerThroughTheRealWindow()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    app.clearSpoken();
    QTest::keyClick(f.unicodePane, Qt::Key_M, Qt::ControlModifier);
    QTest::keyClick(f.unicodePane, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(f.unicodePane, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(f.unicodePane, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(app.spoken(), (QStringList{"modalit\u00e0 attiva Braille 8 punti", "la lingua attiva \u00e8 il greco",
                                        "Attivata lingua italiana", "la lingua attiva \u00e8 l'italiano"}));
    // Language 0 is Italian and 1 is Greek.
    QCOMPARE(app.state().language, 0);
    QVERIFY(!f.italianAction->isEnabled() && f.greekAction->isEnabled());
    QCOMPARE(f.languageMenu->text(), QStringLiteral("Lingua: Italiano"));
    // Italian disables the character list and the eight-dot chords and hides the marks menu.
    QVERIFY(!f.characterListMenu->isEnabled() && !f.eightDotChordsAction->isEnabled() && !f.marksMenu->isVisible());
    // With the Unicode pane active no marks are put anywhere.
    QVERIFY(app.sixDotText().isEmpty());
    QVERIFY(!app.state().italianPassageOpen);
}

void MainWindowTest::switchingPanesRestoresCarets()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // Six characters with the caret at offset 3, just before the space.
    setText(f.unicodePane, QStringLiteral("\u03b1\u03b2\u03b3 \u03b4\u03b5\u03b6"), 3);
    app.clearSpoken();

    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QCOMPARE(app.state().activeWindow, 2);
    QCOMPARE(app.spoken(), QStringList{"Attivata finestra Braille 6 punti"});
    // The Unicode caret is saved in the state at the moment of the switch.
    QCOMPARE(app.state().unicodeCaret, 3);
    QCOMPARE(f.sixDotPane->textCursor().position(), 0);  // first visit
    QVERIFY(f.unicodePane->isReadOnly() && !f.sixDotPane->isReadOnly());
    QVERIFY(!f.unicodePane->isVisible() && f.sixDotPane->isVisible());  // single view
    QVERIFY(f.activateUnicodeAction->isEnabled() && !f.activateSixDotAction->isEnabled());
    QVERIFY(!f.languageMenu->isVisible() && !f.marksMenu->isVisible() && !f.boldAction->isVisible()
            && !f.italicAction->isVisible() && !f.underlineAction->isVisible() && !f.readGreekAction->isVisible());
    QVERIFY(!f.characterListMenu->isEnabled() && f.printBrailleFileAction->isEnabled());
    QCOMPARE(QApplication::focusWidget(), f.sixDotPane);
    // Switching converts nothing.
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b1\u03b2\u03b3 \u03b4\u03b5\u03b6"));

    // This caret is saved at the switch back and given back on the next visit, as the check two
    // keys later shows.
    setCaret(f.sixDotPane, 2);
    app.clearSpoken();
    QTest::keyClick(f.sixDotPane, Qt::Key_8, Qt::ControlModifier);
    QCOMPARE(app.state().activeWindow, 1);
    QCOMPARE(app.spoken(), QStringList{"Attivata finestra Braille 8 punti"});
    // The saved offset 3 is given back to the Unicode pane.
    QCOMPARE(f.unicodePane->textCursor().position(), 3);
    QVERIFY(f.languageMenu->isVisible() && f.marksMenu->isVisible() && f.boldAction->isVisible());
    QVERIFY(!f.printBrailleFileAction->isEnabled());

    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QCOMPARE(f.sixDotPane->textCursor().position(), 2);

    // Italian while the Unicode pane is active, then the 6-dot pane: Greek
    // again without touching the language menu.
    QTest::keyClick(f.sixDotPane, Qt::Key_8, Qt::ControlModifier);
    QTest::keyClick(f.unicodePane, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    // Language is Greek again, because the 6-dot pane has no Italian state without an open
    // passage.
    QCOMPARE(app.state().language, 1);
    QVERIFY(f.greekAction->isEnabled());
    // Back to the Unicode pane: the diacritics menu is shown even in Italian.
    QTest::keyClick(f.sixDotPane, Qt::Key_8, Qt::ControlModifier);
    QVERIFY(f.marksMenu->isVisible());
}

void MainWindowTest::activePaneKeyOnActivePaneSaysIt_data()
{
    // settings is one line of the settings file; key is the pane key pressed; spoken is the line
    // expected each time.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("spoken");
    // As a start finds the pane the last session ended on.
    QTest::newRow("Ctrl+6, 6-dot pane kept by the settings")
        << "visualizzazione = 1,2" << int(Qt::Key_6) << "Attivata finestra Braille 6 punti";
    QTest::newRow("Ctrl+8, Unicode pane kept by the settings")
        << "visualizzazione = 1,1" << int(Qt::Key_8) << "Attivata finestra Braille 8 punti";
    // Double view with the 6-dot pane active gets the same answer.
    QTest::newRow("Ctrl+6, double view") << "visualizzazione = 2,2" << int(Qt::Key_6) << "Attivata finestra Braille 6 punti";
}

// The key of the pane that is active already is answered all the same: a
// user who cannot see the caption hears where the keyboard is, and nothing
// else changes.
void MainWindowTest::activePaneKeyOnActivePaneSaysIt()
{
    QFETCH(QString, settings);
    QFETCH(int, key);
    QFETCH(QString, spoken);
    AppFixtureOptions o;
    o.settings = SettingsBytes({settings});
    AppFixture app(o);
    app.show();
    MainWindow &f = app.form();
    // The active pane comes from the settings line of the row.
    const int active = app.state().activeWindow;
    // The generic parameter takes either pane's widget type, since both offer textCursor and
    // toPlainText.
    auto check = [&](auto *pane) {
        setText(pane, QStringLiteral("abc"), 2);
        // The key is pressed twice to show that a second press acts exactly like the first and
        // toggles nothing.
        for (int time = 0; time < 2; ++time) {
            app.clearSpoken();
            // The key goes to whatever holds the focus, so it travels the real shortcut route.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);
            QCOMPARE(app.spoken(), QStringList{spoken});
            QCOMPARE(app.state().activeWindow, active);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pane));
            QCOMPARE(pane->textCursor().position(), 2);
            QCOMPARE(pane->toPlainText(), QStringLiteral("abc"));
            // The item for the pane that is already active stays disabled while its key is still
            // answered.
            QVERIFY(!(active == 2 ? f.activateSixDotAction : f.activateUnicodeAction)->isEnabled());
        }
    };
    if (active == 2)
        check(f.sixDotPane);
    else
        check(f.unicodePane);
}

namespace {
// Types Beta Code into a pane with real keys ("\n" is Enter).
void typeText(QWidget *pane, const QString &typed)
{
    // One key click for each character, so the conversion runs once per keystroke, as it does for
    // real typing. A newline is sent as the Return key.
    for (const QChar c : typed) {
        if (c == u'\n')
            QTest::keyClick(pane, Qt::Key_Return);
        else
            QTest::keyClicks(pane, QString(c));
    }
}
}  // namespace

void MainWindowTest::samePlaceInTheOtherPane_data()
{
    QTest::addColumn<QString>("view");          // Ctrl+Alt+1 or 2
    QTest::addColumn<QString>("typed");         // Beta Code typed into the Unicode pane
    QTest::addColumn<QString>("pasted");        // or Unicode text put there whole
    QTest::addColumn<int>("unicodeCaret");
    QTest::addColumn<QString>("unicodeAtCaret");  // the Unicode text from the caret
    QTest::addColumn<QString>("sixDotAtCaret");   // the 6-dot text from the caret there

    // "kai " is four characters long, so offset 4 is just before the λ of the second word, and the
    // expected rest of the row starts there.
    QTest::newRow("start of a word") << "1" << "kai logos pros" << "" << 4
                                     << QStringLiteral("λογος προσ") << QStringLiteral("logo\u00df pro#03c3");
    // (a medial σ at the end of the row is written as its escape: the conversion back would make it final)
    QTest::newRow("inside a word") << "1" << "kai logos pros" << "" << 6 << QStringLiteral("γος προσ")
                                   << QStringLiteral("go\u00df pro#03c3");
    // Offset 9 is the end of "kai logos" (nine characters), so both rests are empty.
    QTest::newRow("end of the line") << "1" << "kai logos" << "" << 9 << QString() << QString();
    // In "αβ\nγδ" offset 4 lies after γ on the second line; the 6-dot rest is just the letter for
    // δ.
    QTest::newRow("second line") << "1" << "ab\ngd" << "" << 4 << QStringLiteral("δ") << "d";
    // In double view offset 3 is the start of the second line.
    QTest::newRow("second line, double view") << "2" << "ab\ngd" << "" << 3 << QStringLiteral("γδ") << "gd";
    // Text put in whole with setPlainText, without keystrokes. In "ὁ λόγος" offset 3 is on ό, and
    // its 6-dot rest starts with the accent sign before the o.
    QTest::newRow("accented letter: its accent comes first")
        << "1" << "" << QStringLiteral("ὁ λόγος") << 3 << QStringLiteral("όγος") << QStringLiteral("\u00b4ogo\u00df");
    // Offset 4 is just after ό, so the accent no longer appears in the rest.
    QTest::newRow("after an accented letter") << "1" << "" << QStringLiteral("ὁ λόγος") << 4 << QStringLiteral("γος")
                                              << QStringLiteral("go\u00df");
    // "Ἀχιλλεύς " is nine characters, so offset 9 is on ἔ. Only the emptiness of the 6-dot rest is
    // compared here.
    QTest::newRow("capital") << "1" << "" << QStringLiteral("Ἀχιλλεύς ἔφη") << 9 << QStringLiteral("ἔφη")
                             << QString();
}

// F12 activates the other pane with its caret on the same character, and back.
void MainWindowTest::samePlaceInTheOtherPane()
{
    QFETCH(QString, view);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(int, unicodeCaret);
    QFETCH(QString, unicodeAtCaret);
    QFETCH(QString, sixDotAtCaret);
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // Ctrl+Alt+1 or Ctrl+Alt+2 picks the view before any text goes in.
    QTest::keyClick(f.unicodePane, view == "1" ? Qt::Key_1 : Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    if (!typed.isEmpty())
        typeText(f.unicodePane, typed);
    else
        f.unicodePane->setPlainText(pasted);
    // Whether the text was typed or set whole, the 6-dot pane equals a full conversion of the
    // Unicode pane.
    QCOMPARE(app.sixDotText(), app.fullSixDotConversion());
    setCaret(f.unicodePane, unicodeCaret);
    // Checks the row's own Unicode rest: the text from the caret to the end of that line.
    QCOMPARE(app.unicodeText().mid(unicodeCaret).section(u'\n', 0, 0), unicodeAtCaret);

    app.clearSpoken();
    // F12 is the "same place" switch: it moves the caret by mapping characters, not by plain
    // offsets.
    QTest::keyClick(f.unicodePane, Qt::Key_F12);
    QCOMPARE(app.state().activeWindow, 2);
    QCOMPARE(QApplication::focusWidget(), f.sixDotPane);
    QCOMPARE(app.spoken(), QStringList{"Attivata finestra Braille 6 punti"});
    const int sixDotCaret = f.sixDotPane->textCursor().position();
    const QString fromSixDotCaret = app.sixDotText().mid(sixDotCaret).section(u'\n', 0, 0);
    if (sixDotAtCaret.isEmpty())  // the rest of the row is the conversion of the Unicode row's rest
        QVERIFY2(fromSixDotCaret.isEmpty() == unicodeAtCaret.isEmpty(), qPrintable(fromSixDotCaret));
    else
        QCOMPARE(fromSixDotCaret, sixDotAtCaret);
    // Both carets are on the same row.
    QCOMPARE(app.sixDotText().left(sixDotCaret).count(u'\n'), app.unicodeText().left(unicodeCaret).count(u'\n'));

    // Back: the caret returns to the same character of the Unicode pane.
    setCaret(f.unicodePane, 0);
    app.clearSpoken();
    // The Unicode caret was moved to 0 first, so landing back on unicodeCaret proves that F12
    // mapped the 6-dot caret back rather than reusing an old position.
    QTest::keyClick(f.sixDotPane, Qt::Key_F12);
    QCOMPARE(app.state().activeWindow, 1);
    QCOMPARE(QApplication::focusWidget(), f.unicodePane);
    QCOMPARE(app.spoken(), QStringList{"Attivata finestra Braille 8 punti"});
    QCOMPARE(f.unicodePane->textCursor().position(), unicodeCaret);
    // Nothing was converted.
    QCOMPARE(app.sixDotText(), app.fullSixDotConversion());
}

// The plain switch keeps each pane's own offset (which an edit of the other
// pane may leave on another character); F12 finds the same character.
void MainWindowTest::samePlaceAfterAnEditInTheOtherPane()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // Types "βγ\nγδ"; Home on the second line puts the caret at offset 3, before its γ.
    typeText(f.unicodePane, QStringLiteral("bg\ngd"));
    QTest::keyClick(f.unicodePane, Qt::Key_Home);
    QCOMPARE(f.unicodePane->textCursor().position(), 3);
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    // The 6-dot caret is at 0 on its first visit, so "xy" goes in at the start. The rebuilt
    // Unicode text then ends each row with a newline.
    typeText(f.sixDotPane, QStringLiteral("xy"));
    QCOMPARE(app.unicodeText(), QStringLiteral("ξψβγ\nγδ\n"));
    QTest::keyClick(f.sixDotPane, Qt::Key_8, Qt::ControlModifier);
    // The plain switch gives back offset 3, which now falls between β and γ of the longer first
    // row.
    QCOMPARE(f.unicodePane->textCursor().position(), 3);  // now between β and γ

    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QCOMPARE(f.sixDotPane->textCursor().position(), 2);  // on "b"
    app.clearSpoken();
    QTest::keyClick(f.sixDotPane, Qt::Key_F12);
    QCOMPARE(app.spoken(), QStringList{"Attivata finestra Braille 8 punti"});
    // F12 maps the 6-dot caret (after "xy", on b) to the Unicode offset of β, which is 2.
    QCOMPARE(f.unicodePane->textCursor().position(), 2);  // on β
    QVERIFY(!f.samePlaceAction->text().isEmpty() && f.samePlaceAction->isEnabled());
}

void MainWindowTest::focusEnteringTheOtherPaneSwitches()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(f.unicodePane->isVisible() && f.sixDotPane->isVisible());
    app.clearSpoken();
    // A mouse click moves the focus into the other pane, and that alone switches the active pane
    // and announces it.
    QTest::mouseClick(f.sixDotPane->viewport(), Qt::LeftButton);
    QCOMPARE(app.state().activeWindow, 2);
    QCOMPARE(app.spoken(), QStringList{"Attivata finestra Braille 6 punti"});
    QVERIFY(f.unicodePane->isVisible());  // double view keeps both
    app.clearSpoken();
    QTest::mouseClick(f.unicodePane->viewport(), Qt::LeftButton);
    QCOMPARE(app.state().activeWindow, 1);
    QCOMPARE(app.spoken(), QStringList{"Attivata finestra Braille 8 punti"});
}

void MainWindowTest::contextualAlignmentFollowsEveryChange()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);  // double view

    QTextCursor c = f.unicodePane->textCursor();
    // Inserted through a text cursor, not by keys, yet as-you-type alignment still follows.
    c.insertText(QStringLiteral("\u1f00\u03bb\u03bb\u1f70 12 \u03b8\u03b5\u03ac\n\u03bc\u1fc6\u03bd\u03b9\u03bd"));
    QCOMPARE(app.sixDotText(), app.fullSixDotConversion());
    // The digits come out in the 6-dot text between pairs of backslashes, with spaces around them.
    QVERIFY(app.sixDotText().contains(QStringLiteral(" \\\\12 \\\\ ")));
    // Each 6-dot row ends with a newline, so one newline in the source gives two in the 6-dot
    // text.
    QVERIFY(app.sixDotText().endsWith(u'\n'));
    QCOMPARE(app.sixDotText().count(u'\n'), 2);

    // Each keystroke aligns; both carets keep their offsets in double view.
    setCaret(f.sixDotPane, 5);
    setText(f.unicodePane, app.unicodeText(), 4);
    f.unicodePane->setFocus();
    QTest::keyClick(f.unicodePane, Qt::Key_Space);
    QCOMPARE(app.sixDotText(), app.fullSixDotConversion());
    QCOMPARE(f.unicodePane->textCursor().position(), 5);
    QCOMPARE(f.sixDotPane->textCursor().position(), 5);

    // A caret offset beyond the rebuilt text ends at its end.
    setCaret(f.sixDotPane, app.sixDotText().size());
    f.unicodePane->setFocus();
    QTest::keyClick(f.unicodePane, Qt::Key_Backspace);
    QVERIFY(f.sixDotPane->textCursor().position() <= app.sixDotText().size());

    // Emptying the source empties the other pane at once.
    f.unicodePane->selectAll();
    QTest::keyClick(f.unicodePane, Qt::Key_Delete);
    QCOMPARE(app.unicodeText(), QString());
    QCOMPARE(app.sixDotText(), QString());
}

void MainWindowTest::sixDotPaneIsTheSourceWhenActive()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    // Typed into the 6-dot pane after Ctrl+6, so this pane is the source of the conversion.
    QTest::keyClicks(f.sixDotPane, QStringLiteral("als"));
    // Word-initial α takes the smooth breathing and the final σ becomes ς.
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f00\u03bb\u03c2\n"));
    // The Unicode pane's changes (by the conversion) convert nothing back.
    QCOMPARE(app.sixDotText(), QStringLiteral("als"));
    // Emptying the 6-dot pane empties the Unicode pane too.
    f.sixDotPane->selectAll();
    QTest::keyClick(f.sixDotPane, Qt::Key_Backspace);
    QCOMPARE(app.unicodeText(), QString());
}

void MainWindowTest::latinLetterTypedInTheSixDotPaneStaysInBothPanes()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    app.clearSpoken();
    // Each key speaks its character name; the Latin c is named as a Latin letter and kept as it
    // is.
    QTest::keyClicks(f.sixDotPane, QStringLiteral("bcb"));
    QCOMPARE(app.spoken(), (QStringList{"beta", "c lettera latina", "beta"}));
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b2c\u03b2\n"));
    // A key in the Unicode pane rebuilds the 6-dot row: the c is still there,
    // in a passage of its own, and comes back as it is.
    QTest::keyClick(f.sixDotPane, Qt::Key_8, Qt::ControlModifier);
    QTest::keyClick(f.unicodePane, Qt::Key_End);
    // Typing in the Unicode pane rebuilds the 6-dot row from the Unicode text, the Latin c
    // included.
    QTest::keyClicks(f.unicodePane, QStringLiteral("a"));
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b2c\u03b2\u03b1\n"));
    QVERIFY2(app.sixDotText().contains(u'c'), qPrintable(app.sixDotText()));
    f.alignPanes();  // "Allinea", from the Unicode pane
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b2c\u03b2\u03b1\n"));
}

void MainWindowTest::alignmentOnCommand()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // Switches to alignment on command: the current mode's item becomes disabled, and "Allinea"
    // becomes enabled.
    f.alignOnCommandAction->trigger();
    QVERIFY(app.state().alignOnCommand);
    QVERIFY(f.alignAsYouTypeAction->isEnabled() && !f.alignOnCommandAction->isEnabled() && f.alignAction->isEnabled());
    // An insertion no longer converts anything; the 6-dot pane stays empty until an explicit
    // alignment.
    f.unicodePane->textCursor().insertText(QStringLiteral("\u03b2\u03b1"));
    QCOMPARE(app.sixDotText(), QString());
    // Ctrl+T still goes to "Trova".
    std::unique_ptr<QStringList> log(recordClicks(f));
    QTest::keyClick(f.unicodePane, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(*log, (QStringList{"editMenu", "findAction"}));
    delete recordClicks(f);  // handlers stay recorders
    app.clearSpoken();
    f.alignPanes();
    // "βα" aligns to "ba\n". The 6-dot caret ends at 3, the end of the rebuilt text including its
    // newline.
    QCOMPARE(app.sixDotText(), QStringLiteral("ba\n"));
    QCOMPARE(f.sixDotPane->textCursor().position(), 3);
    // An alignment started directly speaks nothing.
    QVERIFY(app.spoken().isEmpty());
}

void MainWindowTest::languageCommandsPutMarksInSixDotPane()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    // Two letters, so the mark inserted next starts at offset 2.
    QTest::keyClicks(f.sixDotPane, QStringLiteral("ab"));
    app.clearSpoken();
    QTest::keyClick(f.sixDotPane, Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(app.sixDotText(), QStringLiteral("ab \\\\ "));
    QCOMPARE(f.sixDotPane->textCursor().position(), 6);
    QVERIFY(app.state().italianPassageOpen);
    QCOMPARE(app.state().language, 0);
    // The language is announced first, then the echo of the inserted characters: the space by
    // name, then a further line.
    QCOMPARE(app.spoken(), (QStringList{"Attivata lingua italiana", "spazio", "\u00ae"}));
    QCOMPARE(app.typing().currentCharName, QString());  // reset by the Unicode insertion

    app.clearSpoken();
    QTest::keyClick(f.sixDotPane, Qt::Key_G, Qt::ControlModifier);
    // Ctrl+G adds a space and the closing marks, giving ten characters with the caret at 10, and
    // closes the passage.
    QCOMPARE(app.sixDotText(), QStringLiteral("ab \\\\  \\\\ "));
    QCOMPARE(f.sixDotPane->textCursor().position(), 10);
    QVERIFY(!app.state().italianPassageOpen);
    QCOMPARE(app.spoken(), (QStringList{"Attivata lingua greca", "spazio"}));

    // "Greco" is disabled now: its key is consumed and does nothing.
    app.clearSpoken();
    QTest::keyClick(f.sixDotPane, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(app.sixDotText(), QStringLiteral("ab \\\\  \\\\ "));
    QVERIFY(app.spoken().isEmpty());
    // Italian without an open passage (switched while the Unicode pane was
    // active): "Greco" only changes the language.
    app.state().language = 0;
    f.greekAction->setEnabled(true);
    QTest::keyClick(f.sixDotPane, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(app.sixDotText(), QStringLiteral("ab \\\\  \\\\ "));
    // Only the language line is spoken: no passage was open, so no marks were inserted.
    QCOMPARE(app.spoken(), QStringList{"Attivata lingua greca"});
    QCOMPARE(app.state().language, 1);
}

void MainWindowTest::insertionEcho()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QApplication::clipboard()->setText(QStringLiteral("appunti"));

    // Unicode pane, Greek: the name the caller looked up.
    setText(f.unicodePane, QStringLiteral("\u03b2\u03b3"), 1);
    // The name that a caller would have looked up for the character; the insertion speaks it and
    // then clears it.
    app.typing().currentCharName = QStringLiteral("alfa");
    app.typing().insertCharMode = true;
    f.marksMenu->setText(QStringLiteral("Inserisci caratteri"));
    app.clearSpoken();
    // Inserted at caret 1, between β and γ; the caret moves past the new α to 2.
    f.typist().insertIntoUnicodePane(QStringLiteral("\u03b1"));
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b2\u03b1\u03b3"));
    QCOMPARE(f.unicodePane->textCursor().position(), 2);
    QCOMPARE(app.spoken(), QStringList{"alfa"});
    QCOMPARE(app.typing().currentCharName, QString());
    // The insertion resets both key fields to a single space, ends the insert-character mode and
    // restores the marks menu's text.
    QCOMPARE(app.typing().lastInsertKey, QStringLiteral(" "));
    QCOMPARE(app.typing().chordChar, QStringLiteral(" "));
    QVERIFY(!app.typing().insertCharMode);
    QCOMPARE(f.marksMenu->text(), QStringLiteral("Accenti e diacritici"));
    // Punctuation by its name; an empty name speaks nothing.
    app.clearSpoken();
    // "(" is spoken by its name. For δ the name was just cleared, so nothing is spoken for it.
    f.typist().insertIntoUnicodePane(QStringLiteral("("));
    f.typist().insertIntoUnicodePane(QStringLiteral("\u03b4"));
    QCOMPARE(app.spoken(), QStringList{"parentesi tonda aperta"});
    // A selection is replaced; the caret goes one past its start whatever
    // the length of the text.
    QTextCursor sel = f.unicodePane->textCursor();
    sel.setPosition(0);
    sel.setPosition(2, QTextCursor::KeepAnchor);
    f.unicodePane->setTextCursor(sel);
    // Selection 0..2 is replaced by four letters, and the caret goes to 1, not to the end of the
    // insertion.
    f.typist().insertIntoUnicodePane(QStringLiteral("\u03b5\u03b6\u03b7\u03b8"));
    QVERIFY(app.unicodeText().startsWith(QStringLiteral("\u03b5\u03b6\u03b7\u03b8(")));
    QCOMPARE(f.unicodePane->textCursor().position(), 1);
    // Italian: the text itself.
    app.state().language = 0;
    app.clearSpoken();
    // In Italian the inserted text itself is spoken, not a looked-up name.
    f.typist().insertIntoUnicodePane(QStringLiteral("\u00ae"));
    QCOMPARE(app.spoken(), QStringList{"\u00ae"});

    // 6-dot pane read-only (Unicode pane active): caret and echo all the same.
    app.clearSpoken();
    f.typist().insertIntoSixDotPane(QStringLiteral("("));
    // The 6-dot insertion sets the current name to that of "(" and speaks it.
    QCOMPARE(app.typing().currentCharName, QStringLiteral("parentesi tonda aperta"));
    f.typist().insertIntoSixDotPane(QStringLiteral("xyz"));
    // For the three-letter text only "x" is spoken: the echo covers the first character.
    QCOMPARE(app.spoken(), (QStringList{"parentesi tonda aperta", "x"}));
    // Neither kind of insertion goes through the clipboard.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("appunti"));
}

void MainWindowTest::viewsAndLayout()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.resize(800, 600);
    // Single view: the Unicode pane starts two pixels down and is 10 narrower and 50 shorter than
    // the frame.
    QCOMPARE(f.unicodePane->geometry(), QRect(0, 2, f.frameGeometry().width() - 10, f.frameGeometry().height() - 50));
    QVERIFY(!f.sixDotPane->isVisible());
    QTest::keyClick(f.unicodePane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(app.state().viewMode, QStringLiteral("2"));
    // In double view each pane is h high, half the frame height less 30. For a frame 640 high, h =
    // 290 and the 6-dot pane starts at y = 295.
    const int h = f.frameGeometry().height() / 2 - 30;
    QCOMPARE(f.unicodePane->geometry(), QRect(0, 2, f.frameGeometry().width() - 10, h));
    QCOMPARE(f.sixDotPane->geometry(), QRect(0, h + 5, f.frameGeometry().width() - 10, h));
    QVERIFY(f.sixDotPane->isVisible());
    // The character list sits 400 pixels in from the Unicode pane's right edge; it is 380 wide and
    // half a pane high.
    QCOMPARE(f.characterList->geometry(), QRect(f.unicodePane->width() - 400, 2, 380, h / 2));
    QTest::keyClick(f.unicodePane, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!f.sixDotPane->isVisible());
    f.resize(700, 500);
    // A resize keeps the single view; the layout does not show the 6-dot pane again.
    QVERIFY(!f.sixDotPane->isVisible());
    // Word wrap: "A capo automatico" switches the Unicode pane's wrap only
    // with the focus on it; the next layout turns it on again.
    f.unicodePane->setFocus();
    QTest::keyClick(f.unicodePane, Qt::Key_F3, Qt::ControlModifier);
    // Ctrl+F3 with the focus on the Unicode pane turns its wrapping off and unchecks the item.
    QCOMPARE(f.unicodePane->lineWrapMode(), QTextEdit::NoWrap);
    QVERIFY(!f.wordWrapAction->isChecked());
    f.resize(720, 500);
    // The layout run by the resize turns the wrapping and the check back on.
    QCOMPARE(f.unicodePane->lineWrapMode(), QTextEdit::WidgetWidth);
    QVERIFY(f.wordWrapAction->isChecked());
}

void MainWindowTest::fontAndStyleCommands()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    const int start = f.unicodePane->font().pointSize();
    QTest::keyClick(f.unicodePane, Qt::Key_F4, Qt::ControlModifier);
    // Ctrl+F4 enlarges the Unicode pane by one point, and the format used for insertions follows
    // it.
    QCOMPARE(f.unicodePane->font().pointSize(), start + 1);
    QCOMPARE(int(f.typist().insertionFormat.fontPointSize()), start + 1);
    QVERIFY(!app.state().fontChanging);
    // Smaller acts on the focused pane only; with the list focused nothing changes.
    f.characterList->show();
    f.characterList->setFocus();
    QTest::keyClick(f.characterList, Qt::Key_F5, Qt::ControlModifier);
    QCOMPARE(f.unicodePane->font().pointSize(), start + 1);
    // Unlike Ctrl+F5 a moment ago, Ctrl+F4 with the list focused still enlarges the Unicode pane.
    QTest::keyClick(f.characterList, Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(f.unicodePane->font().pointSize(), start + 2);
    f.characterList->hide();
    f.unicodePane->setFocus();
    QTest::keyClick(f.unicodePane, Qt::Key_F5, Qt::ControlModifier);
    QCOMPARE(f.unicodePane->font().pointSize(), start + 1);

    // Bold toggles on the selection, and the 6-dot pane is not rebuilt for it.
    setText(f.unicodePane, QStringLiteral("\u03b1\u03b2"), 0);
    QTextCursor c = f.unicodePane->textCursor();
    c.setPosition(0);
    c.setPosition(1, QTextCursor::KeepAnchor);
    f.unicodePane->setTextCursor(c);
    QTest::keyClick(f.unicodePane, Qt::Key_B, Qt::ControlModifier);
    // The format is read at the selection, which stays selected, so the next Ctrl+B removes the
    // bold again.
    QCOMPARE(f.currentTextFormat().fontWeight(), int(QFont::Bold));
    QVERIFY(f.unicodePane->textCursor().hasSelection());
    QTest::keyClick(f.unicodePane, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(f.currentTextFormat().fontWeight() < QFont::Bold);
    // Ctrl+H sets italics and Ctrl+U underline on the same selection.
    QTest::keyClick(f.unicodePane, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(f.currentTextFormat().fontItalic());
    QTest::keyClick(f.unicodePane, Qt::Key_U, Qt::ControlModifier);
    QVERIFY(f.currentTextFormat().fontUnderline());

    // Font dialog: OK applies to the active pane, Cancel changes nothing.
    app.dialogs.onFont = [](QFont &font) {
        font.setPointSize(20);
        return true;
    };
    f.selectFont();
    QCOMPARE(f.unicodePane->font().pointSize(), 20);
    app.dialogs.onFont = [](QFont &font) {
        font.setPointSize(30);
        return false;
    };
    f.selectFont();
    QCOMPARE(f.unicodePane->font().pointSize(), 20);
    f.saveSettings();
    // The size is saved as a string of the font dialog's result.
    QCOMPARE(app.state().unicodeFontSize, QStringLiteral("20"));
}

// A rebuild of the Unicode pane from the 6-dot pane gives plain text, as a
// full rebuild would, also where a style command made the text bold before.
void MainWindowTest::rebuiltUnicodePaneIsPlainAfterStyleCommands()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    // The Unicode pane is first rebuilt from the 6-dot pane, then made bold.
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QTest::keyClicks(f.sixDotPane, QStringLiteral("lo"));
    QTest::keyClick(f.sixDotPane, Qt::Key_8, Qt::ControlModifier);
    QCOMPARE(app.state().activeWindow, 1);
    // Ctrl+Alt+T selects all and Ctrl+B makes it bold. charFormat at position 1 is the format of
    // the first character.
    QTest::keyClick(f.unicodePane, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(f.unicodePane, Qt::Key_B, Qt::ControlModifier);
    QTextCursor bold(f.unicodePane->document());
    bold.setPosition(1);
    QCOMPARE(bold.charFormat().fontWeight(), int(QFont::Bold));

    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QTextCursor end = f.sixDotPane->textCursor();
    end.movePosition(QTextCursor::End);
    f.sixDotPane->setTextCursor(end);
    // One key at the end of the 6-dot pane rebuilds the Unicode pane from it.
    QTest::keyClick(f.sixDotPane, Qt::Key_A);
    const QString rebuilt = app.unicodeText();
    QVERIFY(rebuilt.startsWith(QStringLiteral("\u03bb\u03bf")));
    // At position i charFormat gives the format of the character before it, so positions 1 to size
    // cover every character, the trailing newline included.
    for (int i = 1; i <= rebuilt.size(); ++i) {
        QTextCursor c(f.unicodePane->document());
        c.setPosition(i);
        QVERIFY2(c.charFormat().fontWeight() < QFont::Bold, qPrintable(QString::number(i)));
    }
}

void MainWindowTest::deleteCommand()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    setText(f.unicodePane, QStringLiteral("\u03b1\u03b2\u03b3"), 1);
    f.unicodePane->setFocus();
    // Shift+Del removes the character after the caret: at 1 in αβγ it removes β.
    QTest::keyClick(f.unicodePane, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b1\u03b3"));
    setText(f.unicodePane, app.unicodeText(), 2);
    // With the caret at the end nothing follows it, so the text stays as it is.
    QTest::keyClick(f.unicodePane, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b1\u03b3"));
    QTextCursor c = f.unicodePane->textCursor();
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    f.unicodePane->setTextCursor(c);
    // With a selection, the whole selection is removed.
    QTest::keyClick(f.unicodePane, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(app.unicodeText(), QString());
}

void MainWindowTest::pasteIsNormalised()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // α + combining acute, ε + combining psili + combining acute
    QApplication::clipboard()->setText(QStringLiteral("\u03b1\u0301\u03b5\u0313\u0301"));
    QTest::keyClick(f.unicodePane, Qt::Key_V, Qt::ControlModifier);
    // Both decomposed sequences come out as single precomposed letters.
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03ac\u1f14"));
    // No backslash in the 6-dot text, so the pasted letters were converted as known letters.
    QVERIFY(!app.sixDotText().contains(u'\\'));
    // Rich text keeps its formatting and is normalised too.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>\u03bf\u0301</b>"));
    mime->setText(QStringLiteral("\u03bf\u0301"));
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(f.unicodePane, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03ac\u1f14\u03cc"));
    QTextCursor c(f.unicodePane->document());
    // Position 3 is just after the pasted ό, whose format keeps the bold of the HTML.
    c.setPosition(3);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    // 6-dot pane.
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    f.sixDotPane->clear();
    QApplication::clipboard()->setText(QStringLiteral("e\u0301"));
    // Pasting into the 6-dot pane composes e and its combining acute into é as well.
    QTest::keyClick(f.sixDotPane, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(app.sixDotText(), QStringLiteral("\u00e9"));
}

void MainWindowTest::clipboardCommandsActOnTheActivePane_data()
{
    QTest::addColumn<bool>("sixDotActive");
    QTest::newRow("Unicode pane active") << false;
    QTest::newRow("6-dot pane active") << true;
}

// "selectAllAction tutto", "Copia", "Taglia" and "Incolla" act on the active pane,
// whose text the other pane then follows.
void MainWindowTest::clipboardCommandsActOnTheActivePane()
{
    QFETCH(bool, sixDotActive);
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // Double view, with the text typed into the Unicode pane so that both panes hold text before
    // the commands run.
    QTest::keyClick(f.unicodePane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClicks(f.unicodePane, QStringLiteral("lo"));
    if (sixDotActive)
        QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QWidget *active = sixDotActive ? static_cast<QWidget *>(f.sixDotPane) : f.unicodePane;
    auto activeText = [&] { return sixDotActive ? app.sixDotText() : app.unicodeText(); };
    auto otherText = [&] { return sixDotActive ? app.unicodeText() : app.sixDotText(); };
    const QString text = activeText();
    QVERIFY(!text.isEmpty() && !otherText().isEmpty());
    QApplication::clipboard()->clear();

    // Ctrl+Alt+T selects all and Ctrl+C copies; the clipboard was cleared, so the text must come
    // from the active pane.
    QTest::keyClick(active, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(active, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
    // Cutting all the text empties the active pane and, through alignment, the other one.
    QTest::keyClick(active, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(activeText(), QString());
    QCOMPARE(otherText(), QString());
    QTest::keyClick(active, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(activeText(), text);
    const QString followed = otherText();
    QVERIFY(!followed.isEmpty());
    // Aligning again changes nothing, so the pane that followed already held the same conversion
    // as a full rebuild.
    f.alignPanes();  // what a rebuild from the pasted text gives
    QCOMPARE(followed, otherText());
    QCOMPARE(app.state().activeWindow, sixDotActive ? 2 : 1);
}

void MainWindowTest::closeQuestions()
{
    {
        AppFixture app;
        app.show();
        MainWindow &f = app.form();
        QTest::keyClick(f.unicodePane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
        // One insertion in double view marks both documents as modified.
        f.unicodePane->textCursor().insertText(QStringLiteral("\u03b1"));
        QVERIFY(f.sixDotPane->document()->isModified());
        // With Cancel among the answers the close is refused; both questions are asked, the 8-dot
        // one first.
        app.dialogs.answers = {DialogService::Cancel, DialogService::No};
        QVERIFY(!f.close());
        QCOMPARE(app.dialogs.questions,
                 (QStringList{"Il testo Braille 8 punti di senza nome \u00e8 cambiato.\r Salvare ? ",
                              "Il testo Braille di senza nome \u00e8 cambiato.\r Salvare ? "}));
        QVERIFY(f.isVisible());
        // Removing the file shows that the successful close rewrites it, now with the changed
        // timer value.
        QFile::remove(app.settingsPathInProgramFolder());
        app.dialogs.questions.clear();
        app.dialogs.answers = {DialogService::No, DialogService::No};
        app.state().timerInterval = 333;
        QVERIFY(f.close());
        QCOMPARE(app.dialogs.questions.size(), 2);
        QFile ini(app.settingsPathInProgramFolder());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("timer interval = 333\r\n"));
    }
    {
        // Unchanged panes ask nothing; a document path names the document.
        AppFixture app;
        app.show();
        // Only the Unicode pane counts as changed, so one question is asked, naming the document
        // path.
        app.state().documentPath = QStringLiteral("/tmp/prova.8xt");
        app.form().unicodePane->textCursor().insertText(QStringLiteral("\u03b1"));
        app.form().sixDotPane->document()->setModified(false);
        app.dialogs.answers = {DialogService::Cancel};
        QVERIFY(!app.form().close());
        QCOMPARE(app.dialogs.questions,
                 QStringList{"Il testo Braille 8 punti di /tmp/prova.8xt \u00e8 cambiato.\r Salvare ? "});
    }
}

void MainWindowTest::closeStaysOpenWhenYesDoesNotSave()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.unicodePane->textCursor().insertText(QStringLiteral("\u03b1\u03b2"));
    f.sixDotPane->document()->setModified(false);
    // Yes leads to "Salva col nome"; its dialog is cancelled.
    app.dialogs.answers = {DialogService::Yes};
    QVERIFY(!f.close());
    QVERIFY(f.isVisible());
    // Yes with a file chosen: saved, then the window closes.
    const QString path = app.workDir.path() + QStringLiteral("/testo.8xt");
    app.dialogs.answers = {DialogService::Yes};
    // With a name queued, Yes saves to that path and the close succeeds.
    app.dialogs.saveNames = {path};
    QVERIFY(f.close());
    QVERIFY(QFile::exists(path));
}

void MainWindowTest::printCountsHoldTheirRangesWhenTyped_data()
{
    QTest::addColumn<bool>("chars");  // characters per line, else lines per page
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");
    // Characters per line are held between 10 and 250, and lines per page between 0 and 200.
    // Twenty digits also end at the upper bound.
    QTest::newRow("5 characters") << true << "5" << "10";
    QTest::newRow("999 characters") << true << "999" << "250";
    QTest::newRow("in range characters") << true << "77" << "77";
    QTest::newRow("bounds characters") << true << "250" << "250";
    QTest::newRow("twenty digits characters") << true << "99999999999999999999" << "250";
    QTest::newRow("999 lines") << false << "999" << "200";
    QTest::newRow("5 lines") << false << "5" << "5";
    QTest::newRow("0 lines") << false << "0" << "0";
    // Letters are not accepted in the field, so "4x0" leaves "40".
    QTest::newRow("letters are not typed") << true << "4x0" << "40";
}

// The print counts are typed key by key; what reaches the settings is within
// the range the arrows keep, the nearest bound when the number is outside.
void MainWindowTest::printCountsHoldTheirRangesWhenTyped()
{
    QFETCH(bool, chars);
    QFETCH(QString, typed);
    QFETCH(QString, held);
    AppFixture app;
    app.show();
    SettingsDialog *d = app.program->settingsDialog.get();
    UpDownEdit *edit = chars ? d->charsEdit : d->linesEdit;
    QString shownAfterTyping;
    // The hook plays the user's typing inside the running dialog.
    app.dialogs.onExec = [&](QDialog *) {
        edit->edit->setFocus();
        edit->edit->selectAll();
        QTest::keyClick(edit->edit, Qt::Key_Delete);
        QTest::keyClicks(edit->edit, typed);
        // Leaving the field ends the typing.
        d->folderEdit->setFocus();
        shownAfterTyping = edit->edit->text();
        return int(QDialog::Accepted);
    };
    app.form().editSettings();
    // The state, the field and what was shown right after typing all hold the same bounded value.
    QCOMPARE(chars ? app.state().charsPerLine : app.state().linesPerPage, held);
    QCOMPARE(edit->text(), held);
    QCOMPARE(shownAfterTyping, held);
}

void MainWindowTest::settingsDialog()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    SettingsDialog *d = app.program->settingsDialog.get();
    QCOMPARE(d->windowTitle(), QStringLiteral("Impostazioni"));
    // Shown values; a typed 50 is taken although the arrows stop at 100.
    app.dialogs.onExec = [&](QDialog *) {
        // QCOMPARE returns void on failure, which cannot compile inside a lambda that returns int,
        // so the checks are wrapped in an inner lambda that is called at once.
        [&] {
            QCOMPARE(d->folderEdit->text(), app.programFolder());
            QCOMPARE(d->timerEdit->text(), QStringLiteral("150"));
            QCOMPARE(d->rateEdit->text(), QStringLiteral("50"));
        }();
        d->folderEdit->setText(QStringLiteral("/nessuna/cartella"));
        d->timerEdit->setText(QStringLiteral("50"));
        d->rateEdit->setText(QStringLiteral("70"));
        d->charsEdit->setText(QStringLiteral("40"));
        d->linesEdit->setText(QStringLiteral("0"));
        return int(QDialog::Accepted);
    };
    // Ctrl+O opens the settings dialog through the menu; the values typed in the hook are applied
    // on Accept.
    QTest::keyClick(f.unicodePane, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(app.state().timerInterval, 50);
    QCOMPARE(f.typist().chordTimer->interval(), 50);
    QCOMPARE(app.state().speechRate, 70);
    QCOMPARE(app.state().dataDirectory, QStringLiteral("/nessuna/cartella"));
    QCOMPARE(app.state().charsPerLine, QStringLiteral("40"));
    QCOMPARE(app.state().linesPerPage, QStringLiteral("0"));
    // The dialog opens 100 pixels right of and below the window's position.
    QCOMPARE(d->pos(), f.pos() + QPoint(100, 100));

    // Empty numbers leave the values; cancel changes nothing.
    app.dialogs.onExec = [&](QDialog *) {
        d->timerEdit->setText(QString());
        d->rateEdit->setText(QString());
        return int(QDialog::Accepted);
    };
    f.editSettings();
    QCOMPARE(app.state().timerInterval, 50);
    QCOMPARE(app.state().speechRate, 70);
    app.dialogs.onExec = [&](QDialog *) {
        d->timerEdit->setText(QStringLiteral("400"));
        return int(QDialog::Rejected);
    };
    f.editSettings();
    QCOMPARE(app.state().timerInterval, 50);

    // Arrows keep the value in range; the folder browser.
    d->timerEdit->setText(QStringLiteral("499"));
    // From 499 the arrows stop at 500, the upper bound of the timer.
    d->timerEdit->stepBy(1);
    d->timerEdit->stepBy(1);
    QCOMPARE(d->timerEdit->text(), QStringLiteral("500"));
    d->linesEdit->setText(QStringLiteral("0"));
    d->linesEdit->stepBy(-1);
    QCOMPARE(d->linesEdit->text(), QStringLiteral("0"));
    d->folderEdit->setText(QStringLiteral("/nessuna/cartella"));
    // A folder that does not exist empties the field and leaves the browser closed.
    d->browseFolders();
    QCOMPARE(d->folderEdit->text(), QString());
    d->folderEdit->setText(app.workDir.path());
    d->browseFolders();
    QVERIFY(d->browserPanel->isVisibleTo(d));
    // Taking the browsed folder puts it in the field and hides the browser.
    d->takeBrowsedFolder();
    QCOMPARE(d->folderEdit->text(), app.workDir.path());
    QVERIFY(!d->browserPanel->isVisibleTo(d));
}

// The drive selector is read as "Unità", and opening the browser puts the
// screen reader on a folder (selected while the list has the focus, so the
// list sends the folder's focus event), not on a column header.
void MainWindowTest::settingsFolderBrowserReadsItsNames()
{
    AppFixture app;
    app.show();
    SettingsDialog *d = app.program->settingsDialog.get();
    QStringList labels;
    QStringList focusedSelections, lastSelections;
    app.dialogs.onExec = [&](QDialog *) {
        QAccessibleInterface *drives = QAccessible::queryAccessibleInterface(d->driveList);
        // Collects the names of the widgets that label the drive list.
        for (const auto &relation : drives->relations(QAccessible::Label))
            labels << relation.first->text(QAccessible::Name);
        // Only current-item changes that happen while the list has the focus are recorded, since
        // those send a focus event to the screen reader.
        QObject::connect(d->folderList->selectionModel(), &QItemSelectionModel::currentChanged, d,
                         [&](const QModelIndex &current) {
                             if (current.isValid() && d->folderList->hasFocus())
                                 focusedSelections << current.data().toString();
                         });
        d->folderEdit->setText(app.workDir.path());
        d->browseFolders();
        // QList::value gives an empty string when nothing was recorded, so an empty entry means no
        // focused selection.
        lastSelections << focusedSelections.value(focusedSelections.size() - 1);
        d->folderEdit->clear();
        d->browseFolders();
        lastSelections << focusedSelections.value(focusedSelections.size() - 1);
        return int(QDialog::Rejected);
    };
    app.form().editSettings();
    QCOMPARE(labels, QStringList{QStringLiteral("Unit\u00e0")});
    // With the header hidden the reader cannot land on a column header.
    QVERIFY(d->folderList->isHeaderHidden());
    // Without a folder the browser is where "Ok" would take the folder from.
    QCOMPARE(lastSelections,
             (QStringList{QFileInfo(app.workDir.path()).fileName(), QFileInfo(QDir::currentPath()).fileName()}));
}

void MainWindowTest::inactivePaneSendsNoCaretEvents_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("sixDotActive");
    QTest::newRow("Unicode pane, single view") << "1" << false;
    QTest::newRow("Unicode pane, double view") << "2" << false;
    QTest::newRow("6-dot pane, single view") << "1" << true;
    QTest::newRow("6-dot pane, double view") << "2" << true;
}

// Typing at the end of the active pane: the other pane is rebuilt, but its
// caret stays and sends nothing.
void MainWindowTest::inactivePaneSendsNoCaretEvents()
{
    QFETCH(QString, view);
    QFETCH(bool, sixDotActive);
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // The view is chosen first and the active pane second, so all four rows start from the same
    // text.
    QTest::keyClick(f.unicodePane, view == "1" ? Qt::Key_1 : Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    if (sixDotActive)
        QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QWidget *active = sixDotActive ? static_cast<QWidget *>(f.sixDotPane) : f.unicodePane;
    QWidget *other = sixDotActive ? static_cast<QWidget *>(f.unicodePane) : f.sixDotPane;
    // The first word is typed before the counters are connected, so the first rebuild of the other
    // pane is not counted.
    QTest::keyClicks(active, "kai ");
    // A screen reader hears a pane's caret move whenever the pane reports it.
    int otherCaretEvents = 0, activeCaretEvents = 0;
    // The panes may be QTextEdit or QPlainTextEdit, so qobject_cast picks the matching signal.
    const auto count = [](QWidget *pane, int &moves) {
        if (auto *edit = qobject_cast<QTextEdit *>(pane))
            QObject::connect(edit, &QTextEdit::cursorPositionChanged, pane, [&moves] { ++moves; });
        else
            QObject::connect(qobject_cast<QPlainTextEdit *>(pane), &QPlainTextEdit::cursorPositionChanged, pane,
                             [&moves] { ++moves; });
    };
    count(other, otherCaretEvents);
    count(active, activeCaretEvents);
    QTest::keyClicks(active, "logos pros");
    QTest::keyClick(active, Qt::Key_Return);
    QTest::keyClicks(active, "ab");
    // With the 6-dot pane active its text is exactly what was typed; otherwise it equals a full
    // conversion of the Unicode text.
    QCOMPARE(app.sixDotText(), sixDotActive ? QStringLiteral("kai logos pros\nab") : app.fullSixDotConversion());
    QCOMPARE(otherCaretEvents, 0);
    QVERIFY(activeCaretEvents > 0);  // the counter sees the active pane's caret
}

// Coming back to the main window from a message box, a standard dialog or
// another application leaves the focus and the active pane where they were;
// only the program's own modal windows put the focus into the Unicode pane.
void MainWindowTest::returningToTheWindowKeepsTheActivePane()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    // The click makes the 6-dot pane active before anything leaves the window.
    QTest::mouseClick(f.sixDotPane->viewport(), Qt::LeftButton);
    QCOMPARE(app.state().activeWindow, 2);
    QTest::keyClicks(f.sixDotPane, QStringLiteral("lo"));
    app.clearSpoken();
    // Re-activates the main window, waits for the window system and gives pending events 20 ms.
    auto backToMainWindow = [&] {
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::qWait(20);
    };
    // QVERIFY in a lambda returns only from that lambda, hence the currentTestFailed checks after
    // each call.
    auto stillOnSixDotPane = [&](const char *after) {
        QVERIFY2(app.state().activeWindow == 2, after);
        QVERIFY2(QApplication::focusWidget() == f.sixDotPane, after);
        QVERIFY2(f.unicodePane->isReadOnly() && !f.sixDotPane->isReadOnly(), after);
        QVERIFY2(app.spoken().isEmpty(), after);
    };

    // A real message box, run modally over the window and closed.
    {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Punctilla"), QStringLiteral("Salvato"),
                        QMessageBox::Ok, &f);
        bool wentAway = false;
        // Inside exec the box takes the activation, then after 50 ms records whether the main
        // window lost it and accepts.
        QTimer::singleShot(0, &box, [&] {
            box.activateWindow();
            QTimer::singleShot(50, &box, [&] {
                wentAway = !f.isActiveWindow();
                box.accept();
            });
        });
        box.exec();
        // Shows that the activation really left the main window, so the return afterwards is a
        // real one.
        QVERIFY(wentAway);
    }
    backToMainWindow();
    stillOnSixDotPane("message box");
    if (QTest::currentTestFailed())
        return;

    // Another application's window takes the activation and gives it back.
    {
        // A top-level widget of this process stands in for the other application's window; it is
        // destroyed at the end of the block.
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!f.isActiveWindow());
    }
    backToMainWindow();
    stillOnSixDotPane("another window");
    if (QTest::currentTestFailed())
        return;

    // Saving through the save dialog ("Salva", Maiusc+F12).
    const QString path = app.workDir.path() + QStringLiteral("/lo.txt");
    // The queued name answers the save dialog; saveFolders records each folder that dialog was
    // shown.
    app.dialogs.saveNames.push_back(path);
    QTest::keyClick(f.sixDotPane, Qt::Key_F12, Qt::ShiftModifier);
    backToMainWindow();
    QVERIFY(app.dialogs.saveFolders.size() >= 1);
    app.clearSpoken();
    stillOnSixDotPane("save");
    if (QTest::currentTestFailed())
        return;

    // Closing the settings dialog (either button) is a form activation: the
    // Unicode pane takes the focus, which makes it the active pane.
    app.dialogs.onExec = [](QDialog *) { return int(QDialog::Rejected); };
    // Ctrl+O runs the settings dialog; it is rejected at once.
    QTest::keyClick(f.sixDotPane, Qt::Key_O, Qt::ControlModifier);
    backToMainWindow();
    QCOMPARE(QApplication::focusWidget(), f.unicodePane);
    QCOMPARE(app.state().activeWindow, 1);
    QCOMPARE(app.spoken(), QStringList{"Attivata finestra Braille 8 punti"});

    // So does closing the information viewer.
    QTest::mouseClick(f.sixDotPane->viewport(), Qt::LeftButton);
    QCOMPARE(app.state().activeWindow, 2);
    app.clearSpoken();
    app.dialogs.onExec = [](QDialog *) { return int(QDialog::Accepted); };
    // The information viewer is accepted at once; its close makes the Unicode pane active again.
    f.showHelp();
    backToMainWindow();
    QCOMPARE(QApplication::focusWidget(), f.unicodePane);
    QCOMPARE(app.state().activeWindow, 1);
    QCOMPARE(app.spoken(), QStringList{"Attivata finestra Braille 8 punti"});
}

void MainWindowTest::informationViewerAndAboutPanel()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    InfoViewer *v = app.program->infoWindow.get();
    QString shownText, shownTitle;
    app.dialogs.onExec = [&](QDialog *) {
        // Captured while the viewer runs, since the hook stands in for its exec.
        shownText = v->infoText->toPlainText();
        shownTitle = v->windowTitle();
        return int(QDialog::Accepted);
    };
    f.showHelp();
    QCOMPARE(shownTitle, f.windowTitle());
    QVERIFY(shownText.startsWith(QStringLiteral("\n\nPUNCTILLA - GUIDA RAPIDA")));
    QVERIFY(shownText.contains(QStringLiteral("Punctilla \u00e8 un editor")));
    // After the viewer closes, the focus is back in the Unicode pane.
    QCOMPARE(f.focusWidget(), f.unicodePane);

    // Waits for the start-up panel to go, so the panel seen next comes from showAbout.
    QTRY_VERIFY_WITH_TIMEOUT(!f.aboutPanel->isVisible(), 4000);
    f.showAbout();
    QVERIFY(f.aboutPanel->isVisible());
    QCOMPARE(f.aboutTitle->text(), kVersion);
    QCOMPARE(f.focusWidget(), f.aboutOkButton);
    // Centres a 417 by 324 area, 20 pixels up. For an 800 by 600 window: x = 400 - 208 = 192, y =
    // 300 - 162 - 20 = 118.
    QCOMPARE(f.aboutPanel->pos(), QPoint(f.width() / 2 - 417 / 2, f.height() / 2 - 324 / 2 - 20));
    // Longer than the start-up panel's two seconds.
    QTest::qWait(2300);
    QVERIFY(f.aboutPanel->isVisible());  // "Informazioni" starts no timer
    // Space presses the OK button, which hides the panel and gives the focus back to the Unicode
    // pane.
    QTest::keyClick(f.aboutOkButton, Qt::Key_Space);
    QVERIFY(!f.aboutPanel->isVisible());
    QCOMPARE(f.focusWidget(), f.unicodePane);
}

void MainWindowTest::linkLabelsOpenOnlyWebAddresses()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    UrlRecorder recorder;
    // Both schemes go to the recorder, so a refused address can be told apart from one that was
    // never opened.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    // No file: nothing happens.
    f.openVelmontSite();
    // With no .url file in the work folder nothing opens and nothing is reported.
    QVERIFY(recorder.urls.isEmpty() && app.dialogs.messages.isEmpty());
    auto write = [&](const char *name, const QByteArray &content) {
        QFile file(app.workDir.path() + u'/' + QLatin1String(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
    };
    // Only the URL key of the [InternetShortcut] section is used; the BASEURL of another section
    // is ignored.
    write("velmont.url", "[DEFAULT]\r\nBASEURL=https://altro.example/\r\n[InternetShortcut]\r\nURL=https://velmont.example/\r\n");
    QTest::mouseClick(f.velmontLink, Qt::LeftButton);
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://velmont.example/"))});
    // Anything but a web address is refused.
    write("tarsis.url", "[InternetShortcut]\r\nURL=file:///etc/passwd\r\n");
    f.openTarsisSite();
    QCOMPARE(recorder.urls.size(), 1);
    QCOMPARE(app.dialogs.messages, QStringList{"Errore caricamento programma"});
    // The URL handlers are process-wide, so they are removed before the next test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void MainWindowTest::aboutPanelIsAKeyboardDialog()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTRY_VERIFY_WITH_TIMEOUT(!f.aboutPanel->isVisible(), 4000);
    f.showAbout();
    QCOMPARE(f.focusWidget(), f.aboutOkButton);

    // A screen reader meets a dialog that carries the version line and the credits.
    QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(f.aboutPanel);
    QVERIFY(dialog);
    // The panel is presented as a modal dialog; its description carries the version line and the
    // credits but not the link text.
    QCOMPARE(dialog->role(), QAccessible::Dialog);
    QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Informazioni"));
    const QString description = dialog->text(QAccessible::Description);
    QVERIFY2(description.contains(kVersion), qPrintable(description));
    QVERIFY2(description.contains(f.creditsText->toPlainText()), qPrintable(description));
    QVERIFY(!description.contains(f.velmontLink->text()));
    QVERIFY(dialog->state().modal);

    // Tab and Shift+Tab cycle through the panel's own controls, never into the panes.
    const QList<QWidget *> cycle{f.aboutTitle, f.creditsText, f.velmontLink, f.tarsisLink, f.aboutOkButton};
    for (const bool forward : {true, false}) {
        QList<QWidget *> visited;
        for (qsizetype i = 0; i < cycle.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                            forward ? Qt::NoModifier : Qt::ShiftModifier);
            visited << QApplication::focusWidget();
        }
        // Going backward from OK visits the list in reverse and ends on OK again: the second link,
        // the first link, the credits, the title, then OK.
        QList<QWidget *> expected = cycle;
        if (!forward) {
            std::reverse(expected.begin(), expected.end());
            expected.removeFirst();
            expected << f.aboutOkButton;
        }
        QCOMPARE(visited, expected);
    }

    // The links take the focus and open their sites from the keyboard and
    // through the accessible press action.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    auto write = [&](const char *name, const QByteArray &url) {
        QFile file(app.workDir.path() + u'/' + QLatin1String(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Each file holds just the [InternetShortcut] section with its URL.
        file.write("[InternetShortcut]\r\nURL=" + url + "\r\n");
    };
    write("velmont.url", "https://velmont.example/");
    write("tarsis.url", "https://tarsis.example/");
    struct LinkCase {
        QLabel *link;
        int key;  // 0: the accessible press action
        QString url;
    };
    // Return, Enter, Space and the accessible press action each open the link's address once.
    const LinkCase linkCases[] = {
        {f.velmontLink, Qt::Key_Return, QStringLiteral("https://velmont.example/")},
        {f.tarsisLink, Qt::Key_Enter, QStringLiteral("https://tarsis.example/")},
        {f.velmontLink, Qt::Key_Space, QStringLiteral("https://velmont.example/")},
        {f.tarsisLink, 0, QStringLiteral("https://tarsis.example/")},
    };
    for (const LinkCase &c : linkCases) {
        recorder.urls.clear();
        QAccessibleInterface *link = QAccessible::queryAccessibleInterface(c.link);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), c.link->text());
        c.link->setFocus();
        QCOMPARE(QApplication::focusWidget(), c.link);
        if (c.key)
            QTest::keyClick(c.link, Qt::Key(c.key));
        else
            link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(recorder.urls, QList<QUrl>{QUrl(c.url)});
        // Opening a link leaves the panel open.
        QVERIFY(f.aboutPanel->isVisible());
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QVERIFY(app.dialogs.messages.isEmpty());

    // Enter presses "Ok", on the button itself or from the panel's texts.
    for (QWidget *start : {static_cast<QWidget *>(f.aboutOkButton), static_cast<QWidget *>(f.creditsText),
                           static_cast<QWidget *>(f.aboutTitle)}) {
        f.showAbout();
        // From any of these three controls Enter closes the panel and puts the focus back on the
        // Unicode pane.
        start->setFocus();
        QTest::keyClick(start, Qt::Key_Return);
        QVERIFY2(!f.aboutPanel->isVisible(), qPrintable(start->objectName()));
        QCOMPARE(f.focusWidget(), f.unicodePane);
        // The Enter never reaches the pane as a new line.
        QVERIFY(f.unicodePane->toPlainText().isEmpty());
    }
}

void MainWindowTest::italianAndAccessible()
{
    // The translations are installed for the whole process. The "&" is removed because it only
    // marks the accelerator letter.
    LoadItalianTranslations();
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("S\u00ec"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("No"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Annulla"));

    AppFixture app;
    MainWindow &f = app.form();
    QCOMPARE(f.unicodePane->accessibleName(), QStringLiteral("Braille 8 punti"));
    QCOMPARE(f.sixDotPane->accessibleName(), QStringLiteral("Braille 6 punti"));
    QVERIFY(!f.characterList->accessibleName().isEmpty());
    QVERIFY(!app.program->settingsDialog->accessibleName().isEmpty());
    QVERIFY(!app.program->infoWindow->accessibleName().isEmpty());
    // Qt's own object name for the menu bar's extension button, whose accessible name must be
    // Italian too.
    auto *moreMenus = f.mainMenu->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(moreMenus);
    QCOMPARE(moreMenus->accessibleName(), QStringLiteral("Altri menu"));

    // The panes' font shows every polytonic Greek character.
    for (QWidget *pane : {static_cast<QWidget *>(f.unicodePane), static_cast<QWidget *>(f.sixDotPane)}) {
        const QRawFont raw = QRawFont::fromFont(pane->font());
        QVERIFY(raw.isValid());
        int missing = 0;
        // The Greek Extended block. Code points that are not assigned are skipped, and every other
        // character must have a glyph in the pane's font.
        for (char16_t c = 0x1F00; c <= 0x1FFE; ++c)
            if (QChar(c).category() != QChar::Other_NotAssigned && !raw.supportsCharacter(QChar(c)))
                ++missing;
        QCOMPARE(missing, 0);
    }
}

// Creates the QApplication and runs the slots. The moc include is needed because the Q_OBJECT
// classes are declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
