// Teachers' files through the real main window: "Apri" on a web page, a
// .docx, an .odt and a .pdf made here by real converters, the converters'
// absence, failure, time bound and the Esc that stops them, and "Esporta ODT"
// read back by a converter.

#include "AppFixture.h"
#include "docs/ClassroomImport.h"
#include "docs/gui/ClassroomFiles.h"
#include "docs/gui/DocumentCommands.h"
#include "editor/ParagraphLimit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/types.h>

namespace {

// Polytonic Greek from the Iliad and an Italian line, single blanks between
// words: what every converter keeps exactly.
const QString kSource = QStringLiteral(
    "μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος\n"
    "οὐλομένην, ἣ μυρίʼ Ἀχαιοῖς ἄλγεʼ ἔθηκε,\n"
    "ᾠδή ῥήτωρ ᾅδης Ὠιδεῖον ᾗ ὦ· τί;\n"
    "«Canta, o dea, l'ira di Achille» & <altro>");

// "<missing>" stands in for an unreadable file, so a comparison with real content fails instead of
// matching empty bytes.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed QVERIFY here returns only from this helper, but the failure is still recorded for the
// running test.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs a tool to make a fixture; false when it failed.
bool Make(const QString &program, const QStringList &arguments, const QString &folder)
{
    // HOME points at the folder, so the tool's own settings land there. The wait is at most 300000
    // ms, and success needs a normal exit with code 0; a tool that cannot start or runs out of
    // time gives false.
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Looks for soffice first, then libreoffice; the result is empty when neither is found.
QString LibreOffice()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("libreoffice")) : found;
}

// The source as a web page, one paragraph a line, under a title (which the
// word processor's title paragraph becomes).
const QString kTitle = QStringLiteral("Ὅμηρος, Ἰλιάς");

// Each line of kSource becomes one <p>. toHtmlEscaped keeps &, < and > as text, so the converter
// returns them as written.
QByteArray SourceAsHtml()
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + kTitle +
                   QStringLiteral("</title></head><body>\n");
    for (const QString &line : kSource.split(u'\n'))
        html += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>\n");
    return (html + QStringLiteral("</body></html>\n")).toUtf8();
}

// A folder holding only links to the named programs: the converters the
// importer may find.
void LinkPrograms(const QString &folder, const QStringList &programs)
{
    // Each program is found on PATH and linked into the folder by name; a program that is not
    // found fails the test, naming it.
    for (const QString &p : programs) {
        const QString target = QStandardPaths::findExecutable(p);
        QVERIFY2(!target.isEmpty(), qPrintable(p));
        QVERIFY(QFile::link(target, folder + u'/' + p));
    }
}

// A stand-in converter: a shell script under the converter's name.
void WriteScript(const QString &path, const QByteArray &body)
{
    // The owner execute bit lets the importer run the script like a real program.
    WriteAll(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Signal 0 only checks that the process exists. An empty or missing pid file reads as 0 and gives
// false.
bool ProcessAlive(const QString &pidFile)
{
    const qint64 pid = ReadAll(pidFile).trimmed().toLongLong();
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// The window title expected for an imported document: unnamed, with the source file name in
// parentheses, then the version title.
QString Caption(AppFixture &app, const QString &fileName)
{
    return QStringLiteral("senza nome (da ") + fileName + QStringLiteral(")  -  ") + app.state().versionTitle;
}

DocumentCommands &Documents(AppFixture &app) { return app.form().documents(); }

}  // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot of
// the same name.
class ClassroomFilesTest : public QObject {
    Q_OBJECT

private slots:
    void teachersFilesOpenAsNewDocuments_data();
    void teachersFilesOpenAsNewDocuments();
    void webPagesAsTheyAreShown();
    void overlongParagraphIsRefused();
    void missingConverterNamesThePackage_data();
    void missingConverterNamesThePackage();
    void failingConverterGivesWayThenIsReported();
    void escStopsAConversionAndTheWindowAnswers();
    void timeBoundStopsAConverter();
    void odtExportReadsBackTheSameText();
};

// ---------------------------------------------------------------- opening

void ClassroomFilesTest::teachersFilesOpenAsNewDocuments_data()
{
    QTest::addColumn<QString>("file");       // the teacher's file
    QTest::addColumn<QString>("maker");      // program that makes it
    QTest::addColumn<QStringList>("readers"); // the converters the importer may find
    QTest::newRow("docx by pandoc") << "lezione.docx" << "pandoc" << QStringList{"pandoc"};
    QTest::newRow("odt by pandoc") << "compito.odt" << "pandoc" << QStringList{"pandoc"};
    // Made by pandoc but read by soffice, so the LibreOffice reader handles a file written by
    // another program.
    QTest::newRow("docx by LibreOffice") << "lezione.docx" << "pandoc" << QStringList{"soffice"};
    QTest::newRow("odt by LibreOffice") << "compito.odt" << "soffice" << QStringList{"soffice"};
    QTest::newRow("pdf by pdftotext") << "omero.pdf" << "soffice" << QStringList{"pdftotext"};
}

void ClassroomFilesTest::teachersFilesOpenAsNewDocuments()
{
    QFETCH(QString, file);
    QFETCH(QString, maker);
    QFETCH(QStringList, readers);
    // LibreOffice writes from the plain text, pandoc from a page with a title.
    const QString title = maker == QLatin1String("pandoc") ? kTitle + u'\n' : QString();
    // The maker and every reader must be installed, otherwise the row is skipped.
    for (const QString &tool : QStringList{maker} + readers) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed (./dev deps installs it)")));
    }
    QTemporaryDir teacher, converters;
    const QString path = teacher.filePath(file);
    if (maker == QLatin1String("pandoc")) {
        WriteAll(teacher.filePath(QStringLiteral("source.html")), SourceAsHtml());
        QVERIFY(Make(QStringLiteral("pandoc"), {QStringLiteral("source.html"), QStringLiteral("-o"), path}, teacher.path()));
    } else {
        // LibreOffice names what it writes after what it reads.
        const QString source = teacher.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".txt"));
        WriteAll(source, kSource.toUtf8());
        // A fresh LibreOffice profile is kept inside the teacher folder and removed afterwards, so
        // the folder listing taken next holds only the teacher's files.
        QVERIFY(Make(LibreOffice(), {QStringLiteral("-env:UserInstallation=file://") + teacher.filePath(QStringLiteral("lo")),
                                     QStringLiteral("--headless"), QStringLiteral("--convert-to"), QFileInfo(path).suffix(),
                                     QStringLiteral("--outdir"), teacher.path(), source},
                     teacher.path()));
        QDir(teacher.filePath(QStringLiteral("lo"))).removeRecursively();
    }
    // The file's bytes and the folder listing are snapshotted here, to prove after the save that
    // the import touched neither.
    const QByteArray original = ReadAll(path);
    const QStringList before = QDir(teacher.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    LinkPrograms(converters.path(), readers);

    AppFixture app;
    app.show();
    app.form().activateSixDotPane();  // the text goes to the Unicode pane all the same
    // The importer looks only in this folder, which holds links to the readers of this row alone.
    Documents(app).classroomImporter.converterFolders = {converters.path()};
    // The open dialog's answer is queued first, then Ctrl+F12 is pressed on the focused widget.
    // The checks below show the file opens into a new document.
    app.dialogs.openNames = {path};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12, Qt::ControlModifier);

    QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join(u'\n')));
    QCOMPARE(app.state().activeWindow, 1);
    QCOMPARE(app.unicodeText(), title + kSource);
    QVERIFY(app.spoken().contains(QStringLiteral("Conversione di ") + file + QStringLiteral(" in corso")));
    // A new document: no file of its own, so Save asks for a name; the
    // teacher's file and its folder stay as they were.
    QCOMPARE(app.form().windowTitle(), Caption(app, file));
    QVERIFY(app.state().documentPath.isEmpty());
    QVERIFY(!app.form().unicodePane->document()->isModified());
    app.form().unicodePane->insertPlainText(QStringLiteral("α"));
    // Saving a modified document that has no path asks for a name, which shows up as one recorded
    // list of save filters.
    app.form().saveAction->click();
    QCOMPARE(app.dialogs.saveFilters.size(), 1);
    QCOMPARE(ReadAll(path), original);
    QCOMPARE(QDir(teacher.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    // No dialog is left open after the import and the save.
    QVERIFY(!QApplication::activeModalWidget());
}

void ClassroomFilesTest::webPagesAsTheyAreShown()
{
    QTemporaryDir dir;
    // Declared in its head; what the page does not show is not taken.
    const QString page = dir.filePath(QStringLiteral("pagina.html"));
    // The expected text shows what is taken: the heading, the paragraph with its entities decoded,
    // runs of blanks made single, a <br> as a line break, &nbsp; kept as U+00A0, and each list
    // item on its own line. The title, style, script and image are not taken.
    WriteAll(page, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Titolo</title>"
                   "<style>p { color: red }</style><script>var x = '\xce\xb1';</script></head><body>"
                   "<h1>\xe1\xbc\x88\xcf\x87\xce\xb9\xce\xbb\xce\xbb\xce\xb5\xcf\x8d\xcf\x82</h1>"
                   "<p>\xce\xbc\xe1\xbf\x86\xce\xbd\xce\xb9\xce\xbd  &amp; &lt;b&gt;<br>\xce\xb5\xcc\x93\xcc\x81\xce\xbd&nbsp;x"
                   "<img src=\"/etc/passwd\" alt=\"pic\"></p><ul><li>uno</li><li>due</li></ul></body></html>");
    // UTF-16 with its byte-order mark and no declaration.
    const QString utf16 = dir.filePath(QStringLiteral("pagina16.htm"));
    // The UTF-16 units of the QString follow the byte-order mark directly.
    QByteArray bytes("\xFF\xFE", 2);
    const QString text = QStringLiteral("<p>ῥήτωρ</p><p>ᾅδης</p>");
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    WriteAll(utf16, bytes);

    const struct {
        QString path, text;
    } cases[] = {
        {page, QStringLiteral("Ἀχιλλεύς\nμῆνιν & <b>\nἔν\u00a0x\nuno\ndue")},
        {utf16, QStringLiteral("ῥήτωρ\nᾅδης")},
    };
    // Each case uses a fresh application and calls openFile directly, with no dialog in between.
    for (const auto &c : cases) {
        AppFixture app;
        app.show();
        app.program->openFile(c.path);
        QCOMPARE(app.dialogs.messages, QStringList());
        QCOMPARE(app.unicodeText(), c.text);
        QCOMPARE(app.form().windowTitle(), Caption(app, QFileInfo(c.path).fileName()));
    }
}

// A paragraph longer than a pane takes: the user is told which, and the
// document on screen stays.
void ClassroomFilesTest::overlongParagraphIsRefused()
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("lunga.html"));
    // The second paragraph is one character over the limit; the message names paragraph 2 and its
    // length.
    WriteAll(page, "<p>breve</p><p>" + QByteArray(MaxParagraphLength + 1, 'a') + "</p>");
    AppFixture app;
    app.show();
    app.form().unicodePane->setPlainText(QStringLiteral("α"));
    app.program->openFile(page);
    QCOMPARE(app.dialogs.messages, QStringList{DocumentParagraphTooLongText(page, {2, MaxParagraphLength + 1})});
    QCOMPARE(app.unicodeText(), QStringLiteral("α"));
    // The refused file's name never reaches the window title.
    QVERIFY(app.form().windowTitle().indexOf(QStringLiteral("lunga.html")) < 0);
}

// ---------------------------------------------------------------- converters

void ClassroomFilesTest::missingConverterNamesThePackage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("install");
    QTest::newRow("docx") << "a.docx" << "pandoc (oppure libreoffice-writer): sudo apt install pandoc";
    QTest::newRow("odt") << "a.odt" << "pandoc (oppure libreoffice-writer): sudo apt install pandoc";
    QTest::newRow("doc") << "a.doc" << "libreoffice-writer: sudo apt install libreoffice-writer";
    QTest::newRow("pdf") << "a.pdf" << "poppler-utils: sudo apt install poppler-utils";
}

void ClassroomFilesTest::missingConverterNamesThePackage()
{
    QFETCH(QString, file);
    QFETCH(QString, install);
    // none is an empty folder, so no converter is found, and the message names a package chosen by
    // the file's extension.
    QTemporaryDir dir, none;
    WriteAll(dir.filePath(file), "x");
    AppFixture app;
    app.show();
    app.form().unicodePane->setPlainText(QStringLiteral("α"));
    Documents(app).classroomImporter.converterFolders = {none.path()};
    app.program->openFile(dir.filePath(file));
    QCOMPARE(app.dialogs.messages,
             QStringList{QStringLiteral("Per aprire il file ") + file +
                         QStringLiteral(" manca il programma di conversione. Installare il pacchetto ") + install});
    // The refused import leaves the text already on screen as it was.
    QCOMPARE(app.unicodeText(), QStringLiteral("α"));
}

void ClassroomFilesTest::failingConverterGivesWayThenIsReported()
{
    QTemporaryDir dir, converters;
    const QString path = dir.filePath(QStringLiteral("rotto.docx"));
    WriteAll(path, "not a docx");
    // The script writes two lines to stderr and exits 64. The message quotes only the "pandoc: bad
    // zip archive" line, not the warning before it.
    WriteScript(converters.filePath(QStringLiteral("pandoc")),
                "echo '[WARNING] Could not load translations' >&2\necho 'pandoc: bad zip archive' >&2\nexit 64\n");
    AppFixture app;
    app.show();
    app.form().unicodePane->setPlainText(QStringLiteral("α"));
    Documents(app).classroomImporter.converterFolders = {converters.path()};
    app.program->openFile(path);
    QCOMPARE(app.dialogs.messages,
             QStringList{QStringLiteral("Il file rotto.docx non si può convertire in testo: pandoc: bad zip archive")});
    QCOMPARE(app.unicodeText(), QStringLiteral("α"));

    // With a second converter at hand, its text is taken. It reads the copy
    // in its own folder, and writes where it is told.
    WriteScript(converters.filePath(QStringLiteral("soffice")),
                "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; shift; done\n"
                "case \"$1\" in /*/input.docx) ;; *) exit 3;; esac\n"
                "mkdir -p \"$out\" && printf '\\357\\273\\277\\316\\261\\r\\n\\316\\262\\r\\n' > \"$out/input.txt\"\n");
    app.dialogs.messages.clear();
    // pandoc still fails first; the soffice script is tried next, and its text is taken with no
    // message shown.
    app.program->openFile(path);
    QCOMPARE(app.dialogs.messages, QStringList());
    QCOMPARE(app.unicodeText(), QStringLiteral("α\nβ"));
}

void ClassroomFilesTest::escStopsAConversionAndTheWindowAnswers()
{
    QTemporaryDir dir, converters;
    const QString path = dir.filePath(QStringLiteral("lungo.odt"));
    const QString pid = dir.filePath(QStringLiteral("pid"));
    WriteAll(path, "x");
    // exec replaces the shell with sleep, so the recorded pid is the running converter's.
    WriteScript(converters.filePath(QStringLiteral("pandoc")), "echo $$ > '" + pid.toUtf8() + "'\nexec sleep 60\n");
    AppFixture app;
    app.show();
    app.form().unicodePane->setPlainText(QStringLiteral("α"));
    Documents(app).classroomImporter.converterFolders = {converters.path()};

    // While the converter runs, the progress window answers the keyboard.
    bool seen = false;
    // The timer fires once the event loop turns inside openFile, while the progress dialog is up.
    // It waits up to 20000 ms for the converter to be running, then presses Esc on the dialog. A
    // failed check returns only from the lambda, and seen then stays false.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(ProcessAlive(pid), 20000);
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        QVERIFY(progress);
        QCOMPARE(progress->labelText(), QStringLiteral("Conversione di lungo.odt in corso"));
        seen = true;
        QTest::keyClick(progress, Qt::Key_Escape);
    });
    app.program->openFile(path);
    QVERIFY(seen);
    QCOMPARE(app.dialogs.messages, QStringList());
    // The last two spoken messages announce the conversion and then its cancellation.
    QCOMPARE(app.spoken().mid(app.spoken().size() - 2),
             (QStringList{QStringLiteral("Conversione di lungo.odt in corso"), QStringLiteral("Conversione annullata")}));
    QCOMPARE(app.unicodeText(), QStringLiteral("α"));
    // Cancelling also ends the converter process, and no modal dialog remains.
    QTRY_VERIFY(!ProcessAlive(pid));
    QVERIFY(!QApplication::activeModalWidget());
}

void ClassroomFilesTest::timeBoundStopsAConverter()
{
    QTemporaryDir dir, converters;
    const QString path = dir.filePath(QStringLiteral("lento.pdf"));
    const QString pid = dir.filePath(QStringLiteral("pid"));
    WriteAll(path, "%PDF-1.4");
    // Started from the converter: ends with it.
    WriteScript(converters.filePath(QStringLiteral("pdftotext")),
                "sleep 60 &\necho $! > '" + pid.toUtf8() + "'\nwait\n");
    AppFixture app;
    app.show();
    Documents(app).classroomImporter.converterFolders = {converters.path()};
    // 1000 ms, reported in the message as "1 secondo".
    Documents(app).classroomImporter.timeLimitMs = 1000;
    app.program->openFile(path);
    QCOMPARE(app.dialogs.messages,
             QStringList{QStringLiteral("La conversione del file lento.pdf è stata interrotta: dopo 1 secondo non era "
                                        "ancora finita")});
    QTRY_VERIFY(!ProcessAlive(pid));
    // The pane stays empty because the stopped conversion gives no text.
    QVERIFY(app.unicodeText().isEmpty());
}

// ---------------------------------------------------------------- ODT export

void ClassroomFilesTest::odtExportReadsBackTheSameText()
{
    // Read back by LibreOffice (pandoc's reader wants a styles.xml, which Qt's
    // writer leaves out).
    if (LibreOffice().isEmpty())
        QSKIP("LibreOffice is not installed (./dev deps installs libreoffice-writer-nogui): the ODT document is "
              "not read back");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("compito.odt"));
    AppFixture app;
    app.show();
    app.form().unicodePane->setPlainText(kSource);
    // The save dialog's answer is queued, and the filter list it was shown is recorded for the
    // check below.
    app.dialogs.saveNames = {path};
    app.form().exportOdtAction->click();
    QCOMPARE(app.dialogs.messages, QStringList());
    QCOMPARE(app.dialogs.saveFilters, QStringList{QStringLiteral("Documenti ODT (*.odt)  (*.odt)")});

    // Read back as a teacher's file is opened.
    {
        // A separate application reads the export back through a linked soffice, as a teacher's
        // file would be opened.
        QTemporaryDir folder;
        LinkPrograms(folder.path(), {QStringLiteral("soffice")});
        AppFixture reader;
        reader.show();
        reader.form().documents().classroomImporter.converterFolders = {folder.path()};
        reader.program->openFile(path);
        QCOMPARE(reader.dialogs.messages, QStringList());
        QCOMPARE(reader.unicodeText(), kSource);
    }

    // The font named in the document has polytonic Greek.
    QProcess unzip;
    // Python's zipfile prints content.xml from the ODT package to standard output.
    unzip.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('content.xml').decode())"),
                 path});
    QVERIFY(unzip.waitForFinished(60000));
    const QString content = QString::fromUtf8(unzip.readAllStandardOutput());
    // Either quoting of the font name is accepted; on failure, the first 2000 characters of the
    // content are shown.
    QVERIFY2(content.contains(QStringLiteral("font-family=\"DejaVu Sans\"")) ||
                 content.contains(QStringLiteral("font-family=\"'DejaVu Sans'\"")),
             qPrintable(content.left(2000)));

    // Not from the 6-dot window; an existing file only when the user says so.
    app.dialogs.saveNames = {path};
    // Answering No to the overwrite question leaves the existing file byte for byte as it was.
    app.dialogs.answers = {DialogService::No};
    const QByteArray written = ReadAll(path);
    app.form().unicodePane->setPlainText(QStringLiteral("altro"));
    app.form().exportOdtAction->click();
    QCOMPARE(ReadAll(path), written);
    // With the 6-dot pane active, the export shows no save dialog at all.
    app.form().activateSixDotPane();
    app.dialogs.saveFilters.clear();
    app.form().exportOdtAction->click();
    QVERIFY(app.dialogs.saveFilters.isEmpty());
}

QTEST_MAIN(ClassroomFilesTest)
#include "ClassroomFilesTest.moc"
