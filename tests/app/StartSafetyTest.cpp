// The program started on damaged or absurd files: a broken table file,
// window sizes no one can use, and the values a fresh start gives the braille
// files. (A settings file that cannot be read: MainWindowTest.)

#include "AppFixture.h"

#include "app/SettingsFile.h"
#include "app/WindowPlace.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A settings file a user has set up: every value differs from a default.
QByteArray UserSettings()
{
    return SettingsBytes({"data directory = /home/studente/greco", "timer interval = 230",
                          "velocit\u00e0 sintesi vocale = 64", "braille8p font = DejaVu Serif,19",
                          "braille6p font = DejaVu Sans Mono,17", "visualizzazione = 2,2", "lingua = 1",
                          "dimensioni schermo = 40 , 30 , 640 , 420", "n.caratteri per riga = 32",
                          "n.righe per pagina = 27"});
}

}  // namespace

class StartSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void damagedTableLeavesTheSettingsAlone();
    void windowOnAScreenWhateverTheSettingsSay_data();
    void windowOnAScreenWhateverTheSettingsSay();
    void windowPlaceOnSeveralScreens();
    void freshSettingsLetTheBrailleFilesBeWritten_data();
    void freshSettingsLetTheBrailleFilesBeWritten();
};

// A table file that cannot be read as a table: the program says which one
// and that it cannot start, does not start, and closing what was built
// writes nothing over the user's settings.
void StartSafetyTest::damagedTableLeavesTheSettingsAlone()
{
    AppFixtureOptions o;
    o.settings = UserSettings();
    o.prepare = [](const QString &folder) {
        QFile table(folder + QStringLiteral("grecunic.tab"));
        QVERIFY(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
        table.write("\r\n  \n\t\n");
    };
    AppFixture app(o);
    QCOMPARE(app.dialogs.messages,
             QStringList({QStringLiteral("Tabella ") + QDir::toNativeSeparators(app.programFolder())
                              + QStringLiteral("grecunic.tab errata "),
                          QStringLiteral("Punctilla non pu\u00f2 partire perch\u00e9 la tabella dei caratteri greci "
                                         "\u00e8 danneggiata: reinstallare il programma. Le impostazioni non sono "
                                         "state modificate.")}));
    QVERIFY(!app.form().startedUp());
    app.form().close();
    QVERIFY(!app.form().saveSettings());
    QCOMPARE(ReadAll(app.settingsPathInProgramFolder()), UserSettings());
}

void StartSafetyTest::windowOnAScreenWhateverTheSettingsSay_data()
{
    QTest::addColumn<QString>("place");  // top , left , width , height
    QTest::addColumn<bool>("sizeKept");
    QTest::newRow("a usable place") << QStringLiteral("20 , 10 , 500 , 340") << true;
    QTest::newRow("no size") << QStringLiteral("10 , 10 , 0 , 0") << false;
    QTest::newRow("a negative size") << QStringLiteral("10 , 10 , -800 , -600") << false;
    QTest::newRow("a sliver") << QStringLiteral("10 , 10 , 1 , 600") << false;
    QTest::newRow("larger than any screen") << QStringLiteral("10 , 10 , 32767 , 32767") << false;
    QTest::newRow("far off the screen") << QStringLiteral("32767 , 32767 , 500 , 340") << true;
    QTest::newRow("far off and huge") << QStringLiteral("2000000000 , -2000000000 , 2147483647 , 2147483647")
                                      << false;
    QTest::newRow("left of the screen") << QStringLiteral("10 , -5000 , 500 , 340") << true;
}

// Whatever place and size the settings file holds, the window comes up on
// the screen, whole and at least of the smallest usable size, and is active.
void StartSafetyTest::windowOnAScreenWhateverTheSettingsSay()
{
    QFETCH(QString, place);
    QFETCH(bool, sizeKept);
    AppFixtureOptions o;
    o.settings = SettingsBytes({"visualizzazione = 1,1", QStringLiteral("dimensioni schermo = ") + place});
    AppFixture app(o);
    app.show();
    MainWindow &f = app.form();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(f.isVisible());
    const QRect frame = f.frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                    .arg(frame.width()).arg(frame.height())));
    QVERIFY(f.width() >= std::min(MinimumWindowSize.width(), screen.width()));
    QVERIFY(f.height() >= std::min(MinimumWindowSize.height(), screen.height()));
    if (sizeKept)
        QCOMPARE(f.size(), QSize(500, 340));
    QVERIFY(f.unicodePane->isVisible() && f.unicodePane->width() > 0 && f.unicodePane->height() > 0);
    QTRY_VERIFY(f.unicodePane->hasFocus());
}

// Several screens: the window goes to the one that holds most of it, else to
// the first; only as far as it must.
void StartSafetyTest::windowPlaceOnSeveralScreens()
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1040), QRect(1920, 200, 1280, 1024)};
    const QSize minimum(480, 320), fallback(914, 655);
    const struct {
        const char *what;
        QPoint topLeft;
        QSize size;
        QRect placed;
    } cases[] = {
        {"inside the first", {100, 50}, {800, 600}, {100, 50, 800, 600}},
        {"inside the second", {2000, 300}, {800, 600}, {2000, 300, 800, 600}},
        {"mostly on the second, pushed in", {2900, 900}, {800, 600}, {2400, 624, 800, 600}},
        {"across both, more on the first", {1500, 100}, {800, 600}, {1120, 100, 800, 600}},
        {"between the screens' heights", {1950, 0}, {500, 400}, {1950, 200, 500, 400}},
        {"off them all", {-9000, 9000}, {800, 600}, {0, 440, 800, 600}},
        {"taller than the second", {2000, 300}, {600, 5000}, {2000, 200, 600, 1024}},
        {"no size, on the second", {2000, 300}, {0, 0}, {2000, 300, 914, 655}},
        {"negative size", {100, 100}, {-1, -1}, {100, 100, 914, 655}},
        {"at the far end of the numbers", {2147483647, 2147483647}, {2147483647, 2147483647}, {0, 0, 1920, 1040}},
    };
    for (const auto &c : cases)
        QVERIFY2(PlaceWindow(c.topLeft, c.size, screens, minimum, fallback) == c.placed, c.what);
    // No screen known: the place stays, the size is made usable.
    QCOMPARE(PlaceWindow({5, 6}, {0, 10}, {}, minimum, fallback), QRect(5, 6, 914, 655));
}

void StartSafetyTest::freshSettingsLetTheBrailleFilesBeWritten_data()
{
    QTest::addColumn<QByteArray>("settings");  // empty: no settings file
    QTest::newRow("first start") << QByteArray();
    QTest::newRow("empty values written by an earlier start")
        << SettingsBytes({"visualizzazione = 1,1", "n.caratteri per riga = ", "n.righe per pagina = "});
}

// With no values set by the user, "Stampa su file", "Esporta BRF" and
// "Esporta PEF" write their files with the batch converter's counts, 100
// characters per line and 25 lines per page, which "Opzioni" shows and the
// settings file keeps.
void StartSafetyTest::freshSettingsLetTheBrailleFilesBeWritten()
{
    QFETCH(QByteArray, settings);
    AppFixtureOptions o;
    if (!settings.isEmpty())
        o.settings = settings;
    AppFixture app(o);
    app.show();
    MainWindow &f = app.form();
    QCOMPARE(app.state().charsPerLine, QStringLiteral("100"));
    QCOMPARE(app.state().linesPerPage, QStringLiteral("25"));
    f.activateSixDotPane();
    f.sixDotPane->setPlainText(QString(130, u'a') + QStringLiteral("\nbc"));
    QTemporaryDir dir;
    for (MenuCommand *command : {f.printBrailleFileAction, f.exportBrfAction, f.exportPefAction}) {
        const QString path = dir.filePath(command->name());
        app.dialogs.saveNames = {path};
        command->click();
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(command->name()));
    }
    QCOMPARE(app.dialogs.messages, QStringList());
    QCOMPARE(ReadAll(dir.filePath(f.exportBrfAction->name())),
             QByteArray(QByteArray(100, 'A') + "\r\n" + QByteArray(30, 'A') + "\r\nBC\r\n"));

    f.close();
    Settings written;
    ReadSettingsText(ReadAll(app.settingsPathInProgramFolder()), written);
    QCOMPARE(written.charsPerLine, QStringLiteral("100"));
    QCOMPARE(written.linesPerPage, QStringLiteral("25"));
}

QTEST_MAIN(StartSafetyTest)
#include "StartSafetyTest.moc"
