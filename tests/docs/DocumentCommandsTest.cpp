// The document commands through the real main window: menu shortcuts and
// menu items, the real panes, the dialogs answered by the test.

#include "AppFixture.h"
#include "DocumentBytes.h"
#include "FileSizeLimit.h"
#include "SmallDisk.h"
#include "docs/BrailleExport.h"
#include "docs/BraillePrint.h"
#include "docs/DocumentFiles.h"
#include "tables/CodePage.h"
#include "convert/Convert.h"
#include "docs/gui/FindReplaceDialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QTextEdit>

#include <sys/stat.h>
#include <unistd.h>


namespace {

// The line break the program puts between the parts of a question, as in the extension question.
const QString LineBreak = QStringLiteral("\n");

// Expected file contents are written as spaced hex pairs; the blanks are removed before
// QByteArray::fromHex decodes them.
QByteArray Hex(const char *pairs) { return QByteArray::fromHex(QByteArray(pairs).replace(' ', "")); }

// The message of a failed save: which file, the system's reason, what to do,
// and that the text is still there.
void ExpectSaveFailure(const QString &message, const QString &path, const QString &reason)
{
    // The start must name the file and the system's reason, and the end must be the closing
    // sentence; only "Salva col nome" is required somewhere between, so the advice in the middle
    // may differ with the failure.
    QVERIFY2(message.startsWith(QStringLiteral("Il file ") + path + QStringLiteral(" non è stato salvato: ") + reason +
                                QStringLiteral(".\n")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Salva col nome")), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("\nIl testo è ancora nella finestra.")), qPrintable(message));
}

// The message Apri gives for a file it cannot open: the path, a colon, the reason and a full stop.
QString OpenFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("Impossibile aprire il file ") + path + QStringLiteral(": ") + reason + u'.';
}

// The caption the window should show: document name, separator, then the version title from the
// program's state. After Save As the separator is " - "; after Apri or New it is "  -  ", so
// callers pass it in.
QString Caption(AppFixture &app, const QString &name, const QString &dash)
{
    return name + dash + app.state().versionTitle;
}

// Sends a menu shortcut to the pane that has the keyboard focus.
void Shortcut(AppFixture &app, Qt::Key key, Qt::KeyboardModifiers mods)
{
    // When nothing has the focus the key goes to the main window, so its menu shortcuts still see
    // it.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &app.form();
    QTest::keyClick(target, key, mods);
}

// Opens `path` with "Apri" (Ctrl+F12), the dialog answered with it.
void OpenWithApri(AppFixture &app, const QString &path)
{
    // The scripted open dialog must hold the name before the shortcut, because the command asks
    // for it while the key is handled.
    app.dialogs.openNames = {path};
    Shortcut(app, Qt::Key_F12, Qt::ControlModifier);
}

// Ctrl+T and Ctrl+R: the find or replace dialog that the shortcut shows.
FindDialog *OpenFind(AppFixture &app)
{
    // The dialog is looked up under the main window by its object name; a null result means the
    // shortcut made no such dialog.
    Shortcut(app, Qt::Key_T, Qt::ControlModifier);
    return app.form().findChild<FindDialog *>(QStringLiteral("findDialog"));
}

ReplaceDialog *OpenReplace(AppFixture &app)
{
    Shortcut(app, Qt::Key_R, Qt::ControlModifier);
    return app.form().findChild<ReplaceDialog *>(QStringLiteral("replaceDialog"));
}

// Types a text into a field key by key, Greek letters included.
void TypeInto(QWidget *field, const QString &text)
{
    // Each character is sent as a key event whose text is that character, so the field's own key
    // handling runs as for a typed key. That handling is what turns Beta Code keys into Greek,
    // which setText would skip.
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

QString Selected(QTextEdit *pane) { return pane->textCursor().selectedText(); }

// The extra options go before the fixed ones; the text comes back as UTF-8 from standard output,
// empty if pdftotext could not run.
QString PdfText(const QString &pdf, const QStringList &extra = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), extra + QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                            QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString PdfInfo(const QString &pdf)
{
    // The report pdfinfo prints; tests search it for the title, the page size and the page count.
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first word on the first page of a PDF with its box, in points.
struct WordBox {
    QString word;
    // -1 marks a box that was not found; FirstWord returns these values with an empty word when
    // pdftotext gives no word.
    double xMin = -1, yMin = -1, yMax = -1;
};

WordBox FirstWord(const QString &pdf)
{
    // -bbox makes pdftotext write each word as an element carrying its box; -f 1 -l 1 keep to the
    // first page.
    const QString box = PdfText(pdf, {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                      QStringLiteral("-l"), QStringLiteral("1")});
    // Takes the first word element only: captures 1 to 3 are xMin, yMin and yMax, capture 4 is the
    // word, and xMax is matched but not kept.
    auto m = QRegularExpression(QStringLiteral(
                                    "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)<"))
                 .match(box);
    // No match gives a default WordBox; the callers' comparison of the word then fails with an
    // empty word.
    if (!m.hasMatch())
        return {};
    return {m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()};
}

// Prints to a PDF file when the print dialog is shown.
void PrintTo(AppFixture &app, const QString &pdf, int *shown = nullptr)
{
    // The print hook counts each showing when a counter is given, sends the output to the PDF file
    // and returns true as if Print were pressed. Calling PrintTo again replaces the hook, and with
    // it the target file.
    app.dialogs.onPrint = [pdf, shown](QPrinter &printer) {
        if (shown)
            ++*shown;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
}

}  // namespace

// Each private slot is one Qt test; a slot ending in _data fills the rows of the slot with the
// same name, which then runs once per row. Each test builds its own AppFixture, so nothing carries
// over between tests.
class DocumentCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // ------------------------------------------------------------ save, save as
    void saveAsWritesTheUnicodeDocumentByteForByte();
    void saveAsWritesTheSixDotPaneRowByRow();
    void captionReachesTheScreenReader();
    void saveAsksAboutAnotherExtension_data();
    void saveAsksAboutAnotherExtension();
    void onePathServesBothWindows();
    void emptiedPaneIsSavedOnlyWhenTheUserSaysSo();
    void saveAsOverwriteQuestion();
    void failedWritesLeaveFileAndDocumentAsTheyWere();
    // ------------------------------------------------------------ new
    void openRefusesWhatIsNoFile_data();
    void openRefusesWhatIsNoFile();
    void saveAsksAboutChangesMadeOnDisk_data();
    void saveAsksAboutChangesMadeOnDisk();
    void twoWindowsOnOneFile();
    void saveFailuresSayWhichFileAndWhatToDo_data();
    void saveFailuresSayWhichFileAndWhatToDo();

    void newCommand_data();
    void newCommand();
    // ------------------------------------------------------------ open
    void openMatrix_data();
    void openMatrix();
    void openErrorLeavesEverything();
    void openAnsweredYesToTheSaveQuestionSavesFirst();
    void openStopsWhenTheSaveAskedForDoesNotHappen_data();
    void openStopsWhenTheSaveAskedForDoesNotHappen();
    void fileNamedOnTheCommandLineOpensAsOpenDoes_data();
    void fileNamedOnTheCommandLineOpensAsOpenDoes();
    // ------------------------------------------------------------ HTML page
    void htmlPage();
    void htmlPageNotInTheSixDotWindowNorOverAnUnwantedFile();
    // ------------------------------------------------------------ braille print file
    void braillePrintFile_data();
    void braillePrintFile();
    void braillePrintFileOnlyFromTheSixDotWindow();
    void pageAndPrintFileFailures_data();
    void pageAndPrintFileFailures();
    void brailleFilesForEmbossers_data();
    void brailleFilesForEmbossers();
    void brailleFilesOnlyFromTheSixDotWindow();
    void eightBitFilesAskBeforeLosingCharacters_data();
    void eightBitFilesAskBeforeLosingCharacters();
    void sixDotSaveSaysWhichRowsWouldNotComeBack();
    // ------------------------------------------------------------ printing
    void printUnicodePaneToPdf();
    void printSixDotPaneWhenTheUnicodePaneIsEmpty();
    void printUsesThePageSetUpPaperAndTheWholePage();
    void printNeverWaitsOnAPrintFileThatIsNoFile();
    // ------------------------------------------------------------ find and replace
    void findNextWalksForwardAndNeverWraps();
    void enterInTheSearchFieldIsOneFindNext();
    void searchDialogsTabOrder();
    void findWholeWordAndCaseOnGreek();
    void findDecomposedSearchText();
    void replaceEveryOccurrenceOrTheSelection();
    void replaceDialogNotFoundMessages();
    void searchFieldsTypeAsTheActivePane_data();
    void searchFieldsTypeAsTheActivePane();
    void findIgnoringAccentsAndBreathings_data();
    void findIgnoringAccentsAndBreathings();
};

// ====================================================================== save, save as

void DocumentCommandsTest::saveAsWritesTheUnicodeDocumentByteForByte()
{
    AppFixture app;
    app.show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alfa.8xt"));
    app.form().unicodePane->setPlainText(QStringLiteral("αβ\nγ"));
    app.dialogs.saveNames = {path};

    // Save As with no document yet: the dialog is shown with the 8-dot window's text filter and
    // starts in the data folder.
    app.form().saveAsAction->click();

    // The file is compared byte for byte with the Unicode document form, so any difference in the
    // mark, the byte order or the line ending shows.
    QCOMPARE(ReadAll(path), Hex("FF FE B1 03 B2 03 0D 00 0A 00 B3 03"));
    QCOMPARE(app.dialogs.saveFilters, QStringList{QStringLiteral("Files di testo (*.txt,*.8xt)  (*.txt *.8xt)")});
    QCOMPARE(app.dialogs.saveFolders, QStringList{app.state().dataDirectory});
    // After the save the document takes the chosen path and name, the caption shows the name, and
    // the pane counts as unchanged. No question was asked, since the file did not exist.
    QCOMPARE(app.state().documentPath, path);
    QCOMPARE(app.state().documentName, QStringLiteral("alfa.8xt"));
    QCOMPARE(app.form().windowTitle(), Caption(app, QStringLiteral("alfa.8xt"), QStringLiteral(" - ")));
    QVERIFY(!app.form().unicodePane->document()->isModified());
    QVERIFY(app.dialogs.questions.isEmpty());

    // A later Save writes to the same file without asking; the caption stays.
    app.form().unicodePane->setPlainText(QStringLiteral("δ\n"));
    // Shift+F12 is Save. The expected bytes are shorter than the first save's, so nothing of the
    // old content may be left at the end of the file.
    Shortcut(app, Qt::Key_F12, Qt::ShiftModifier);
    QCOMPARE(ReadAll(path), Hex("FF FE B4 03 0D 00 0A 00"));
    QCOMPARE(app.form().windowTitle(), Caption(app, QStringLiteral("alfa.8xt"), QStringLiteral(" - ")));
    QVERIFY(app.dialogs.questions.isEmpty());
}

void DocumentCommandsTest::saveAsWritesTheSixDotPaneRowByRow()
{
    AppFixture app;
    app.show();
    app.form().activateSixDotPane();
    // One paragraph long enough to wrap in the pane, then a short one: the
    // file holds the text's own lines, whatever the pane's width.
    QString paragraph;
    // Forty seven-character words plus "qea/" make a 284-character paragraph, enough for the pane
    // to wrap it.
    for (int i = 0; i < 40; ++i)
        paragraph += QStringLiteral("a/eide ");
    paragraph += QStringLiteral("qea/");
    app.form().sixDotPane->setPlainText(paragraph + QStringLiteral("\n$m^=nin"));
    // Events are processed so the pane lays its text out before the line count is read.
    QApplication::processEvents();
    QVERIFY2(app.form().sixDotPane->document()->firstBlock().layout()->lineCount() > 1, "the paragraph wraps");
    // The rows come from the alignment between the panes: one per paragraph, not one per line
    // drawn on screen.
    const QStringList rows = app.form().alignment().sixDotRows();
    QCOMPARE(rows, (QStringList{paragraph, QStringLiteral("$m^=nin")}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("canto.6xt"));
    app.dialogs.saveNames = {path};
    app.form().saveAsAction->click();

    // A 6-dot document is plain 8-bit text: each row as Latin-1 followed by CR LF, with no mark in
    // front.
    QByteArray expected;
    for (const QString &r : rows)
        expected += r.toLatin1() + "\r\n";
    QCOMPARE(ReadAll(path), expected);
    // The 6-dot window offers .6xt where the 8-dot window offers .8xt.
    QCOMPARE(app.dialogs.saveFilters, QStringList{QStringLiteral("Files di testo (*.txt,*.6xt)  (*.txt *.6xt)")});
    QVERIFY(!app.form().sixDotPane->document()->isModified());
    QCOMPARE(app.form().windowTitle(), Caption(app, QStringLiteral("canto.6xt"), QStringLiteral(" - ")));
}

// The caption is the only sign that Open or Save As worked: the screen reader
// reads it as the window's name.
void DocumentCommandsTest::captionReachesTheScreenReader()
{
    AppFixture app;
    app.show();
    MainWindow &window = app.form();
    // The name an accessibility client such as a screen reader gets for the object.
    const auto nameOf = [](QObject *o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); };
    // Checked once before any command, so that a mismatch at start is not blamed on Save As or
    // Apri.
    QCOMPARE(nameOf(&window), window.windowTitle());

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("salvato.8xt"));
    const QString opened = dir.filePath(QStringLiteral("aperto.8xt"));
    // After the Save As the pane is unchanged, so Apri asks nothing before loading this Unicode
    // document.
    WriteAll(opened, Utf16Le(QStringLiteral("β")));
    window.unicodePane->setPlainText(QStringLiteral("α"));
    // Save As first, then Apri: the second command must change a caption the first has already
    // set, and the accessible name must follow both times.
    const std::function<void()> commands[] = {
        [&] {
            app.dialogs.saveNames = {saved};
            window.saveAsAction->click();
        },
        [&] {
            app.dialogs.openNames = {opened};
            Shortcut(app, Qt::Key_F12, Qt::ControlModifier);
        },
    };
    const QString names[] = {QStringLiteral("salvato.8xt"), QStringLiteral("aperto.8xt")};
    for (int i = 0; i < 2; ++i) {
        commands[i]();
        QVERIFY2(window.windowTitle().startsWith(names[i]), qPrintable(window.windowTitle()));
        QCOMPARE(nameOf(&window), window.windowTitle());
    }
}

void DocumentCommandsTest::saveAsksAboutAnotherExtension_data()
{
    // Each row gives the file name, the scripted answer, the extension the question names (if any)
    // and whether the file gets written.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("asked");     // empty: no question
    QTest::addColumn<bool>("written");
    QTest::newRow(".8xt: no question") << "a.8xt" << int(DialogService::Yes) << "" << true;
    QTest::newRow(".txt, Yes") << "a.txt" << int(DialogService::Yes) << ".txt" << true;
    QTest::newRow(".txt, No") << "a.txt" << int(DialogService::No) << ".txt" << false;
    // The extension is compared with case: ".8XT" is asked about like any other extension.
    QTest::newRow("capitals count as different") << "a.8XT" << int(DialogService::No) << ".8XT" << false;
    // With no dot in the name the question quotes its last four characters: "ione" of "lezione".
    QTest::newRow("no extension") << "lezione" << int(DialogService::Yes) << "ione" << true;
}

void DocumentCommandsTest::saveAsksAboutAnotherExtension()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(bool, written);
    AppFixture app;
    app.show();
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // The old content shows afterwards whether the file was replaced.
    WriteAll(path, "old");
    app.form().unicodePane->setPlainText(QStringLiteral("α"));
    app.form().unicodePane->document()->setModified(true);
    // With a path and a name set directly, Shift+F12 is a plain Save with no dialog; the pane was
    // marked changed just before, so there is something to save.
    app.state().documentPath = path;
    app.state().documentName = name;
    const QString caption = app.form().windowTitle();
    // One scripted answer, for the extension question; rows without a question leave it unused.
    app.dialogs.answers = {DialogService::Answer(answer)};

    Shortcut(app, Qt::Key_F12, Qt::ShiftModifier);

    if (asked.isEmpty())
        QVERIFY(app.dialogs.questions.isEmpty());
    else
        QCOMPARE(app.dialogs.questions,
                 QStringList{QStringLiteral("L'estensione ") + asked +
                             QStringLiteral(" non corrisponde al tipo di file da salvare") + LineBreak +
                             QStringLiteral("Continuo ?")});
    // Yes writes the Unicode bytes of "α" and clears the changed flag; No leaves the old bytes and
    // the pane still changed.
    QCOMPARE(ReadAll(path), written ? Hex("FF FE B1 03") : QByteArray("old"));
    QCOMPARE(app.form().unicodePane->document()->isModified(), !written);
    // Save keeps the caption and never shows the save dialog, whatever the answer.
    QCOMPARE(app.form().windowTitle(), caption);
    QVERIFY(app.dialogs.saveFilters.isEmpty());
}

void DocumentCommandsTest::onePathServesBothWindows()
{
    AppFixture app;
    app.show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("uno.8xt"));
    WriteAll(path, Utf16Le(QStringLiteral("α")));
    app.dialogs.openNames = {path};
    Shortcut(app, Qt::Key_F12, Qt::ControlModifier);
    QCOMPARE(app.unicodeText(), QStringLiteral("α"));

    // The 6-dot window shares the document path of the file just opened, so Save there targets the
    // same .8xt file.
    app.form().activateSixDotPane();
    app.form().sixDotPane->setPlainText(QStringLiteral("abc"));
    app.dialogs.answers = {DialogService::Yes};
    Shortcut(app, Qt::Key_F12, Qt::ShiftModifier);

    // The 6-dot window expects .6xt, so the path's .8xt draws the extension question. After Yes
    // the 6-dot row, "abc" with CR LF, replaces the Unicode file's content.
    QCOMPARE(app.dialogs.questions.size(), 1);
    QVERIFY(app.dialogs.questions[0].startsWith(QStringLiteral("L'estensione .8xt non corrisponde")));
    QCOMPARE(ReadAll(path), QByteArray("abc\r\n"));
    QCOMPARE(app.state().documentPath, path);
}

// A pane the user emptied is a change like any other, but saving it empties
// the file: the user is told so and asked first; an empty text is no new file.
void DocumentCommandsTest::emptiedPaneIsSavedOnlyWhenTheUserSaysSo()
{
    AppFixture app;
    app.show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iliade.8xt"));
    const QByteArray old = Utf16Le(QStringLiteral("μῆνιν"));
    WriteAll(path, old);
    OpenWithApri(app, path);
    QCOMPARE(app.unicodeText(), QStringLiteral("μῆνιν"));

    // Select all, Delete.
    app.form().unicodePane->selectAll();
    // A Delete key press, not setPlainText, so the pane marks itself changed as after a user's
    // edit.
    QTest::keyClick(app.form().unicodePane, Qt::Key_Delete);
    QCOMPARE(app.unicodeText(), QString());
    QVERIFY(app.form().unicodePane->document()->isModified());

    // The question names the whole path and says the file's content will be lost.
    const QString question = QStringLiteral("Il testo Braille 8 punti è vuoto: salvandolo, il file ") + path +
                             QStringLiteral(" resterà vuoto e il testo che contiene andrà perso.\nSalvare il testo "
                                            "vuoto ?");
    app.dialogs.answers = {DialogService::No};
    Shortcut(app, Qt::Key_F12, Qt::ShiftModifier);
    QCOMPARE(app.dialogs.questions, QStringList{question});
    // The same question also goes to speech, checked through the fixture's record of what was
    // said.
    QVERIFY(app.saidAloud(question));
    // No leaves the file's bytes as they were, and the pane still counts as changed.
    QCOMPARE(ReadAll(path), old);
    QVERIFY(app.form().unicodePane->document()->isModified());

    // Closing asks about the emptied text too.
    const int before = app.dialogs.questions.size();
    // Cancel on the close question stops the close: close() returns false and the window stays
    // open.
    app.dialogs.answers = {DialogService::Cancel};
    QVERIFY(!app.form().close());
    QVERIFY(app.dialogs.questions.size() > before);
    // Closing asks the ordinary question for changed text, with its own separators (a "\r" and a
    // trailing blank), not the emptied-text warning.
    QCOMPARE(app.dialogs.questions[before],
             QStringLiteral("Il testo Braille 8 punti di ") + path + QStringLiteral(" è cambiato.\r Salvare ? "));

    // Yes this time: the file is written empty, and only the mark of a Unicode document is left.
    app.dialogs.answers = {DialogService::Yes};
    Shortcut(app, Qt::Key_F12, Qt::ShiftModifier);
    QCOMPARE(ReadAll(path), Hex("FF FE"));
    QVERIFY(!app.form().unicodePane->document()->isModified());

    // Save As has nothing to save, and says so.
    app.clearSpoken();
    // Speech was cleared just before, so saidAloud below can only match what this Save As says.
    app.dialogs.saveNames = {dir.filePath(QStringLiteral("nuovo.8xt"))};
    app.form().saveAsAction->click();
    const QString nothing = QStringLiteral("Il testo Braille 8 punti è vuoto: non c'è niente da salvare.");
    QCOMPARE(app.dialogs.messages, QStringList{nothing});
    QVERIFY(app.saidAloud(nothing));
    QVERIFY(app.dialogs.saveFilters.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nuovo.8xt"))));

    // The 6-dot window alike; an empty file on disk has nothing to lose.
    app.form().activateSixDotPane();
    // A path with content is set by hand, so Save in the 6-dot window has something on disk to
    // lose.
    app.state().documentPath = dir.filePath(QStringLiteral("vuoto.6xt"));
    WriteAll(app.state().documentPath, "old\r\n");
    const int asked = app.dialogs.questions.size();
    app.dialogs.answers = {DialogService::Yes};
    Shortcut(app, Qt::Key_F12, Qt::ShiftModifier);
    // One more question, answered Yes, and the file is left empty: 6-dot documents have no mark,
    // so it has zero bytes.
    QCOMPARE(app.dialogs.questions.size(), asked + 1);
    QVERIFY(app.dialogs.questions.last().startsWith(QStringLiteral("Il testo Braille 6 punti è vuoto")));
    QCOMPARE(ReadAll(app.state().documentPath), QByteArray());
    // A second Save over the now empty file asks nothing; the question count stays the same.
    Shortcut(app, Qt::Key_F12, Qt::ShiftModifier);
    QCOMPARE(app.dialogs.questions.size(), asked + 1);
    // Save As of an empty 6-dot pane shows no save dialog either.
    app.form().saveAsAction->click();
    QVERIFY(app.dialogs.saveFilters.isEmpty());
}

void DocumentCommandsTest::saveAsOverwriteQuestion()
{
    AppFixture app;
    app.show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("esiste.8xt"));
    WriteAll(path, "old");
    app.form().unicodePane->setPlainText(QStringLiteral("β"));
    const QString caption = app.form().windowTitle();
    // The overwrite question has two blanks after the path and a trailing blank; the comparison
    // below needs them exactly.
    const QString question = path + QStringLiteral("  esiste già. Vuoi sovrascriverlo ? ");

    // No and Cancel both refuse: the file, the caption and the empty document path stay as they
    // were.
    for (DialogService::Answer refuse : {DialogService::No, DialogService::Cancel}) {
        app.dialogs.saveNames = {path};
        app.dialogs.answers = {refuse};
        app.form().saveAsAction->click();
        QCOMPARE(ReadAll(path), QByteArray("old"));
        QCOMPARE(app.form().windowTitle(), caption);
        QVERIFY(app.state().documentPath.isEmpty());
    }
    app.dialogs.saveNames = {path};
    app.dialogs.answers = {DialogService::Yes};
    app.form().saveAsAction->click();
    // Three Save As attempts give three questions: the question is asked each time.
    QCOMPARE(app.dialogs.questions, QStringList({question, question, question}));
    QCOMPARE(ReadAll(path), Hex("FF FE B2 03"));
    QCOMPARE(app.form().windowTitle(), Caption(app, QStringLiteral("esiste.8xt"), QStringLiteral(" - ")));
    // Afterwards only the target file is in the folder, hidden files included, so the write leaves
    // no other file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("esiste.8xt")});
}

void DocumentCommandsTest::failedWritesLeaveFileAndDocumentAsTheyWere()
{
    AppFixture app;
    app.show();
    QTemporaryDir dir;
    // A regular file named "file" makes "file/sub.8xt" a path through something that is not a
    // folder, and the system refuses to create it.
    WriteAll(dir.filePath(QStringLiteral("file")), "x");
    app.form().unicodePane->setPlainText(QStringLiteral("μῆνιν ἄειδε θεὰ"));
    app.form().unicodePane->document()->setModified(true);
    const QString caption = app.form().windowTitle();

    // A file that cannot be created: which, why and what to do, spoken and
    // in a box; nothing changes.
    app.dialogs.saveNames = {dir.filePath(QStringLiteral("file/sub.8xt"))};
    // Save As with a path that cannot be created: exactly one message, and nothing about the
    // document changes.
    app.form().saveAsAction->click();
    QCOMPARE(app.dialogs.messages.size(), 1);
    ExpectSaveFailure(app.dialogs.messages[0], dir.filePath(QStringLiteral("file/sub.8xt")),
                      QStringLiteral("una parte del percorso non è una cartella"));
    // For this failure the advice says the file's folder no longer exists.
    QVERIFY(app.dialogs.messages[0].contains(QStringLiteral("La cartella del file non esiste più")));
    QVERIFY(app.saidAloud(app.dialogs.messages[0]));
    QVERIFY(app.state().documentPath.isEmpty());
    QVERIFY(app.state().documentName.isEmpty());
    QCOMPARE(app.form().windowTitle(), caption);
    QVERIFY(app.form().unicodePane->document()->isModified());

    // A write that fails half-way over an existing document: the old file is
    // still there, whole.
    const QString path = dir.filePath(QStringLiteral("iliade.8xt"));
    // An existing document whose content must survive the failed save.
    const QByteArray old = Utf16Le(QStringLiteral("ἄνδρα μοι"));
    WriteAll(path, old);
    app.state().documentPath = path;
    app.state().documentName = QStringLiteral("iliade.8xt");
    {
        // The test's size limit is in effect only inside this block; the reason expected below is
        // "file troppo grande", so the save stops part way.
        FileSizeLimit limit(8);
        QVERIFY(limit.ok());
        Shortcut(app, Qt::Key_F12, Qt::ShiftModifier);
    }

    QCOMPARE(app.dialogs.messages.size(), 2);
    ExpectSaveFailure(app.dialogs.messages[1], path, QStringLiteral("file troppo grande"));
    // The old bytes are intact, the pane is still changed, and the folder holds no extra file:
    // whatever was written on the way was removed.
    QCOMPARE(ReadAll(path), old);
    QVERIFY(app.form().unicodePane->document()->isModified());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("file"), QStringLiteral("iliade.8xt")}));
}

// ====================================================================== hostile files, changes on disk

void DocumentCommandsTest::openRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("commandLine");  // named on the command line, else chosen in "Apri"
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe, Apri") << "pipe" << false << "è una pipe con nome (FIFO), non un file";
    QTest::newRow("named pipe, command line") << "pipe" << true << "è una pipe con nome (FIFO), non un file";
    // A symbolic link to the pipe must be judged by what it points to, not as a link.
    QTest::newRow("link to a named pipe") << "link" << false << "è una pipe con nome (FIFO), non un file";
    // /dev/zero serves as the device; the reason names a device instead of a pipe.
    QTest::newRow("device") << "device" << false << "è un dispositivo, non un file";
}

// Only regular files are opened: a named pipe (which a reader would wait on
// for ever) or a device is refused at once, said and shown, the window as
// it was.
void DocumentCommandsTest::openRefusesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, commandLine);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("canto.8xt"));
    // mkfifo returns 0 when the named pipe was made.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString path = pipe;
    if (kind == QLatin1String("link")) {
        path = dir.filePath(QStringLiteral("link.8xt"));
        // On this system QFile::link makes a symbolic link.
        QVERIFY(QFile::link(pipe, path));
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    }
    AppFixture app;
    app.show();
    app.form().unicodePane->setPlainText(QStringLiteral("λόγος"));
    const QString caption = app.form().windowTitle();
    // Speech is cleared so the check below sees only what the refusal says.
    app.clearSpoken();
    ::alarm(30);  // an open that waits on the pipe ends the test program
    if (commandLine) {
        // openFile is the command-line way in; the other branch goes through the Apri dialog.
        app.program->openFile(path);
    } else {
        app.dialogs.openNames = {path};
        Shortcut(app, Qt::Key_F12, Qt::ControlModifier);
    }
    ::alarm(0);
    // For the link the message names the link's own path, with the pipe's reason.
    const QString message = OpenFailure(path, reason);
    QCOMPARE(app.dialogs.messages, QStringList{message});
    QVERIFY(app.saidAloud(message));
    // The pane keeps its text, no document path is set and the caption is unchanged.
    QCOMPARE(app.unicodeText(), QStringLiteral("λόγος"));
    QVERIFY(app.state().documentPath.isEmpty());
    QCOMPARE(app.form().windowTitle(), caption);
}

void DocumentCommandsTest::saveAsksAboutChangesMadeOnDisk_data()
{
    QTest::addColumn<QString>("change");  // what someone else did to the file after it was opened
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("asked");   // the start of the question; "" = nothing asked
    QTest::addColumn<QString>("result");  // the file afterwards: "mine", "theirs", "none"
    const QString changed = QStringLiteral("è stato modificato da un altro programma");
    const QString gone = QStringLiteral("è stato eliminato o spostato da un altro programma");
    // The answers are stored as int in the data table and turned back into DialogService::Answer
    // in the test.
    const int yes = DialogService::Yes, no = DialogService::No, cancel = DialogService::Cancel;
    QTest::newRow("untouched") << "none" << yes << "" << "mine";
    QTest::newRow("touched, same bytes") << "touch" << yes << "" << "mine";
    QTest::newRow("same bytes copied over it") << "same" << yes << "" << "mine";
    QTest::newRow("rewritten, Yes overwrites") << "rewrite" << yes << changed << "mine";
    QTest::newRow("rewritten, No saves elsewhere") << "rewrite" << no << changed << "theirs";
    QTest::newRow("rewritten, Cancel") << "rewrite" << cancel << changed << "theirs";
    // Renaming another file with other bytes over the path is reported as a modification, like a
    // rewrite.
    QTest::newRow("replaced by another file") << "replace" << cancel << changed << "theirs";
    QTest::newRow("deleted, Yes writes it again") << "delete" << yes << gone << "mine";
    // Deleted, then Cancel: nothing is written, so the file stays missing.
    QTest::newRow("deleted, Cancel") << "delete" << cancel << gone << "none";
}

// What another program (or another window) wrote into the document's file
// since it was opened or saved is not overwritten without a word: Save says
// so and asks; a file only touched, or given the same bytes, asks nothing.
void DocumentCommandsTest::saveAsksAboutChangesMadeOnDisk()
{
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(QString, result);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iliade.8xt"));
    const QString elsewhere = dir.filePath(QStringLiteral("copia.8xt"));
    const QByteArray original = Utf16Le(QStringLiteral("μῆνιν"));
    const QByteArray theirs = Utf16Le(QStringLiteral("ἄειδε"));
    WriteAll(path, original);
    AppFixture app;
    app.show();
    OpenWithApri(app, path);
    // One typed key changes the pane, so Save has text of its own to write.
    QTest::keyClicks(app.form().unicodePane, QStringLiteral("a"));
    const QString mine = app.unicodeText();
    QVERIFY(mine != QStringLiteral("μῆνιν"));

    // Only the modification time moves, a minute ahead; the content is the same.
    if (change == QLatin1String("touch")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("same") || change == QLatin1String("replace")) {
        // A new file is written beside the document and renamed over it, so the path names a
        // different file, with equal or other bytes.
        WriteAll(path + QStringLiteral(".new"), change == QLatin1String("same") ? original : theirs);
        QVERIFY(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0);
    } else if (change == QLatin1String("rewrite")) {
        WriteAll(path, theirs);
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    }
    app.clearSpoken();
    app.dialogs.answers = {DialogService::Answer(answer)};
    // The save dialog's name is queued in case No leads to saving under another name.
    app.dialogs.saveNames = {elsewhere};
    Shortcut(app, Qt::Key_F12, Qt::ShiftModifier);

    if (asked.isEmpty()) {
        QVERIFY(app.dialogs.questions.isEmpty());
    } else {
        QCOMPARE(app.dialogs.questions.size(), 1);
        QVERIFY(app.dialogs.questions[0].startsWith(QStringLiteral("Il file ") + path + u' ' + asked));
        QVERIFY(app.saidAloud(app.dialogs.questions[0]));
    }
    const QByteArray mineBytes = Utf16Le(mine);
    // The file holds the pane's text after a Yes or when nothing was asked, the other program's
    // bytes after No or Cancel, and stays missing after a deletion and Cancel.
    QCOMPARE(ReadAll(path), result == QLatin1String("mine")     ? mineBytes
                            : result == QLatin1String("theirs") ? theirs
                                                                : QByteArray("<missing>"));
    // No: saved under another name instead; Cancel: nothing saved.
    const bool savedElsewhere = answer == DialogService::No && !asked.isEmpty();
    // The other name gets the text only when a question was answered No.
    QCOMPARE(ReadAll(elsewhere), savedElsewhere ? mineBytes : QByteArray("<missing>"));
    // After saving elsewhere the document follows the new path.
    QCOMPARE(app.state().documentPath, savedElsewhere ? elsewhere : path);
    // Only a Cancel after a question leaves the pane changed; every save that took place clears
    // the flag.
    QCOMPARE(app.form().unicodePane->document()->isModified(), answer == DialogService::Cancel && !asked.isEmpty());
}

// Two windows on one file: the second to save is told that the first has
// changed it, whichever comes second.
void DocumentCommandsTest::twoWindowsOnOneFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("compito.8xt"));
    WriteAll(path, Utf16Le(QStringLiteral("λόγος")));
    // Two fixtures stand for two program windows open on the same file at once.
    AppFixture first, second;
    for (AppFixture *app : {&first, &second}) {
        app->show();
        app->dialogs.openNames = {path};
        app->form().openAction->click();
    }
    auto typeAndSave = [&](AppFixture &app, const char *keys, DialogService::Answer answer) {
        QTest::keyClicks(app.form().unicodePane, QLatin1String(keys));
        app.dialogs.answers = {answer};
        app.form().saveAction->click();
        return Utf16Le(app.unicodeText());
    };
    // The second window saves first; the disk still matches what it opened, so no question.
    const QByteArray secondText = typeAndSave(second, "b", DialogService::Yes);
    QVERIFY(second.dialogs.questions.isEmpty());
    QCOMPARE(ReadAll(path), secondText);

    // Now the first window's last known state no longer matches the disk, so it is asked; Cancel
    // leaves the second window's text in the file.
    const QByteArray firstText = typeAndSave(first, "g", DialogService::Cancel);
    QCOMPARE(first.dialogs.questions.size(), 1);
    QCOMPARE(ReadAll(path), secondText);
    first.dialogs.answers = {DialogService::Yes};
    // The question comes again on the next Save: the earlier Cancel accepted nothing.
    first.form().saveAction->click();  // asked again, Yes this time
    QCOMPARE(first.dialogs.questions.size(), 2);
    QCOMPARE(ReadAll(path), firstText);

    // The second window, whose text was overwritten by the first, is asked in turn, so whichever
    // saves second is warned.
    typeAndSave(second, "d", DialogService::Cancel);
    QCOMPARE(second.dialogs.questions.size(), 1);
    QCOMPARE(ReadAll(path), firstText);
}

void DocumentCommandsTest::saveFailuresSayWhichFileAndWhatToDo_data()
{
    QTest::addColumn<QString>("disk");  // "full": a small file system filled; "read-only": mounted so
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("advice");
    QTest::newRow("disk full") << "full" << "spazio esaurito sul disco" << "Il disco è pieno: liberare spazio";
    QTest::newRow("read-only disk") << "read-only" << "disco di sola lettura" << "su un disco di sola lettura";
}

// A save that fails on a real full or read-only file system (a small tmpfs,
// where the system lets the test mount one) names the file, says why and
// what to do, aloud and in a box; the file on disk is as it was.
void DocumentCommandsTest::saveFailuresSayWhichFileAndWhatToDo()
{
    QFETCH(QString, disk);
    QFETCH(QString, reason);
    QFETCH(QString, advice);
    // SmallDisk provides a 64 KiB file system; where it cannot, the test is skipped instead of
    // failed.
    SmallDisk small(64 * 1024);
    if (!small.ok())
        QSKIP("a small file system cannot be mounted here (needs root)");
    const QString path = small.path() + QStringLiteral("/iliade.8xt");
    const QByteArray old = Utf16Le(QStringLiteral("μῆνιν ἄειδε"));
    WriteAll(path, old);
    AppFixture app;
    app.show();
    OpenWithApri(app, path);
    QString longer;
    // Two hundred lines make the new text longer than the old one, so the save needs new space on
    // the disk.
    for (int i = 0; i < 200; ++i)
        longer += QStringLiteral("θεὰ Πηληϊάδεω Ἀχιλῆος οὐλομένην, ἣ μυρί᾽ Ἀχαιοῖς ἄλγε᾽ ἔθηκε\n");
    app.form().unicodePane->setPlainText(longer);
    app.form().unicodePane->document()->setModified(true);
    // A row either fills the disk or makes it read-only after the file was opened, so the open
    // itself works.
    if (disk == QLatin1String("full"))
        QVERIFY(small.fill());
    else
        QVERIFY(small.makeReadOnly());
    app.clearSpoken();
    Shortcut(app, Qt::Key_F12, Qt::ShiftModifier);
    QCOMPARE(app.dialogs.messages.size(), 1);
    ExpectSaveFailure(app.dialogs.messages[0], path, reason);
    QVERIFY2(app.dialogs.messages[0].contains(advice), qPrintable(app.dialogs.messages[0]));
    QVERIFY(app.saidAloud(app.dialogs.messages[0]));
    // The old bytes are intact and the pane still counts as changed, ready for another try.
    QCOMPARE(ReadAll(path), old);
    QVERIFY(app.form().unicodePane->document()->isModified());
}

// ====================================================================== new

void DocumentCommandsTest::newCommand_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");  // empty: nothing asked
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<bool>("saveDialog");
    // The 6-dot question has two blanks after "testo"; the rows compare it exactly.
    const QString one = QStringLiteral("Il testo senza nome è cambiato.\n Salvare ? ");
    const QString two = QStringLiteral("Il testo  senza nome è cambiato.\n Salvare ? ");
    // Unchanged text: New asks nothing and empties the pane at once.
    QTest::newRow("8-dot, unchanged") << 1 << false << int(DialogService::Cancel) << "" << true << false;
    // No discards the text; Cancel keeps text, flag and caption.
    QTest::newRow("8-dot, changed, No") << 1 << true << int(DialogService::No) << one << true << false;
    QTest::newRow("8-dot, changed, Cancel") << 1 << true << int(DialogService::Cancel) << one << false << false;
    // Yes leads to Save As (no file yet); its dialog cancelled, nothing was
    // saved, so the text stays.
    QTest::newRow("8-dot, changed, Yes: save as cancelled, text kept") << 1 << true << int(DialogService::Yes) << one
                                                                        << false << true;
    QTest::newRow("6-dot, changed, Yes: save as cancelled, text kept") << 2 << true << int(DialogService::Yes) << two
                                                                        << false << true;
    QTest::newRow("6-dot, changed, No: two blanks") << 2 << true << int(DialogService::No) << two << true << false;
    QTest::newRow("6-dot, changed, Cancel") << 2 << true << int(DialogService::Cancel) << two << false << false;
}

void DocumentCommandsTest::newCommand()
{
    QFETCH(int, window);
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, emptied);
    QFETCH(bool, saveDialog);
    AppFixture app;
    app.show();
    if (window == 2)
        app.form().activateSixDotPane();
    if (window == 1)
        app.form().unicodePane->setPlainText(QStringLiteral("λόγος"));
    else
        app.form().sixDotPane->setPlainText(QStringLiteral("lo/gos"));
    // The pane of the chosen window; the other pane is checked only when New empties.
    QTextDocument *doc = window == 1 ? app.form().unicodePane->document() : app.form().sixDotPane->document();
    // The changed flag is set directly, so each row decides whether the question comes.
    doc->setModified(changed);
    // A marker caption shows whether New rewrote it.
    app.form().setWindowTitle(QStringLiteral("prima"));
    app.dialogs.answers = {DialogService::Answer(answer)};

    Shortcut(app, Qt::Key_N, Qt::ControlModifier);

    QCOMPARE(app.dialogs.questions, question.isEmpty() ? QStringList() : QStringList{question});
    QCOMPARE(doc->isEmpty(), emptied);
    // The save dialog appears only on the rows where Yes led to Save As; no name is queued, so it
    // ends cancelled.
    QCOMPARE(app.dialogs.saveFilters.size(), saveDialog ? 1 : 0);
    if (emptied) {
        QVERIFY(!doc->isModified());
        // After New the caption shows "senza nome" with the wider separator, as after Apri.
        QCOMPARE(app.form().windowTitle(), Caption(app, QStringLiteral("senza nome"), QStringLiteral("  -  ")));
        // The other pane follows through the alignment.
        QVERIFY(app.form().unicodePane->document()->isEmpty());
        QVERIFY(app.form().sixDotPane->document()->isEmpty());
    } else {
        QCOMPARE(app.form().windowTitle(), QStringLiteral("prima"));
        QVERIFY(doc->isModified());
    }
}

// ====================================================================== open

void DocumentCommandsTest::openMatrix_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("window");      // active window before
    QTest::addColumn<int>("language");    // language before
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");  // "A", "B" or ""
    QTest::addColumn<int>("loadedInto");    // 0: nothing loaded
    QTest::addColumn<QString>("text");      // text of the loaded pane
    QTest::addColumn<int>("windowAfter");
    QTest::addColumn<int>("languageAfter");

    // uni starts with the Unicode mark and counts as an 8-dot document; ansi has no mark and
    // counts as 6-dot text.
    const QByteArray uni = Utf16Le(QStringLiteral("αβ\r\nγ"));
    const QByteArray ansi = "a/eide\r\nqea/";
    QTest::newRow("Unicode file, 8-dot") << uni << 1 << 1 << int(DialogService::Cancel) << "" << 1 << "αβ\nγ" << 1 << 1;
    QTest::newRow("other file, 6-dot") << ansi << 2 << 1 << int(DialogService::Cancel) << "" << 2 << "a/eide\nqea/" << 2
                                       << 1;
    // A Unicode file with the 6-dot window active draws question A; Yes activates the 8-dot window
    // and loads the file there.
    QTest::newRow("Unicode file, 6-dot, Yes") << uni << 2 << 1 << int(DialogService::Yes) << "A" << 1 << "αβ\nγ" << 1
                                              << 1;
    // Italian chosen before: after Yes the language is 1, as in the other rows.
    QTest::newRow("Unicode file, 6-dot, Yes, Italian") << uni << 2 << 0 << int(DialogService::Yes) << "A" << 1
                                                       << "αβ\nγ" << 1 << 1;
    // No and Cancel to question A both leave everything: nothing loaded, the 6-dot window still
    // active.
    QTest::newRow("Unicode file, 6-dot, No") << uni << 2 << 1 << int(DialogService::No) << "A" << 0 << "" << 2 << 1;
    QTest::newRow("Unicode file, 6-dot, Cancel") << uni << 2 << 1 << int(DialogService::Cancel) << "A" << 0 << "" << 2
                                                 << 1;
    // A file without the mark in the 8-dot window draws question B. Yes activates the 6-dot window
    // and loads there; No loads the bytes into the 8-dot pane and sets the language to 0.
    QTest::newRow("other file, 8-dot, Yes") << ansi << 1 << 1 << int(DialogService::Yes) << "B" << 2 << "a/eide\nqea/"
                                            << 2 << 1;
    QTest::newRow("other file, 8-dot, No") << ansi << 1 << 1 << int(DialogService::No) << "B" << 1 << "a/eide\nqea/"
                                           << 1 << 0;
    QTest::newRow("other file, 8-dot, Cancel") << ansi << 1 << 1 << int(DialogService::Cancel) << "B" << 0 << "" << 1
                                               << 1;
    // An empty file in the 6-dot window loads as empty text; in the 8-dot window it does not count
    // as Unicode and draws question B.
    QTest::newRow("empty file, 6-dot") << QByteArray() << 2 << 1 << int(DialogService::Cancel) << "" << 2 << "" << 2 << 1;
    QTest::newRow("one byte, 6-dot") << QByteArray("x") << 2 << 1 << int(DialogService::Cancel) << "" << 2 << "x" << 2
                                     << 1;
    QTest::newRow("empty file, 8-dot") << QByteArray() << 1 << 1 << int(DialogService::Cancel) << "B" << 0 << "" << 1
                                       << 1;
    // UTF-8 with its mark is not taken as an 8-dot document, so B is asked; after No it is still
    // decoded as UTF-8 into the 8-dot pane.
    QTest::newRow("UTF-8 with mark, 8-dot, No") << Hex("EF BB BF CE BC E1 BF 86 CE BD") << 1 << 1
                                                << int(DialogService::No) << "B" << 1 << "μῆν" << 1 << 0;
    // A decomposed Unicode file loads composed: alpha with breathing and accent becomes one
    // letter.
    QTest::newRow("decomposed Unicode file is composed")
        << Utf16Le(QStringLiteral("α\u0313\u0301")) << 1 << 1 << int(DialogService::Cancel) << "" << 1 << "ἄ" << 1 << 1;
}

void DocumentCommandsTest::openMatrix()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, window);
    QFETCH(int, language);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(int, loadedInto);
    QFETCH(QString, text);
    QFETCH(int, windowAfter);
    QFETCH(int, languageAfter);

    AppFixture app;
    app.show();
    if (window == 2)
        app.form().activateSixDotPane();
    // useItalian is what sets language 0, as the comparison after it checks.
    if (language == 0)
        app.form().useItalian();
    QCOMPARE(app.state().language, language);
    // What the panes held before. The active pane is unchanged, so that
    // nothing is asked first; the other one is changed.
    if (window == 1)
        app.form().unicodePane->setPlainText(QStringLiteral("prima"));
    else
        app.form().sixDotPane->setPlainText(QStringLiteral("prima"));
    const QString unicodeBefore = app.unicodeText();
    const QString sixDotBefore = app.sixDotText();
    // The active pane is unchanged and the other changed, so a question that appears concerns the
    // file's format, not saving.
    app.form().unicodePane->document()->setModified(window != 1);
    app.form().sixDotPane->document()->setModified(window != 2);
    // A document path is set so the test can see whether a refused open keeps it.
    app.state().documentPath = QStringLiteral("/prima/documento.8xt");
    const QString captionBefore = app.form().windowTitle();
    app.dialogs.answers = {DialogService::Answer(answer)};

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letto.txt"));
    WriteAll(path, bytes);
    app.dialogs.openNames = {path};
    Shortcut(app, Qt::Key_F12, Qt::ControlModifier);

    QStringList expectedQuestions;
    if (question == "A")
        expectedQuestions << QStringLiteral("Il file che si stà leggendo è in formato Braille 8 punti\n"
                                            "mentre la finestra attiva è Braille 6 punti\n"
                                            " Attivo finestra Braille 8 punti ? ");
    if (question == "B")
        expectedQuestions << QStringLiteral("Il file che si stà leggendo non è in formato Braille 8 punti\n"
                                            "mentre la finestra attiva è Braille 8 punti\n"
                                            " Attivo finestra Braille 6 punti ? ");
    // Each row expects at most one question, A or B, with the Italian wording as it stands. The
    // first open filter follows the window active when Apri started.
    QCOMPARE(app.dialogs.questions, expectedQuestions);
    // The program's own documents first; then the teachers' files.
    QCOMPARE(app.dialogs.openFilters,
             QStringList{(window == 1 ? QStringLiteral("Files di testo (*.txt,*.8xt)  (*.txt *.8xt)")
                                      : QStringLiteral("Files di testo (*.txt,*.6xt)  (*.txt *.6xt)")) +
                         QStringLiteral(";;Documenti della classe (*.docx,*.odt,*.doc,*.pdf,*.html)  "
                                        "(*.docx *.odt *.doc *.pdf *.html *.htm *.xhtml)")});
    QCOMPARE(app.state().activeWindow, windowAfter);
    QCOMPARE(app.state().language, languageAfter);
    // Nothing loaded: both panes, the path and the caption stay as before.
    if (loadedInto == 0) {
        QCOMPARE(app.unicodeText(), unicodeBefore);
        QCOMPARE(app.sixDotText(), sixDotBefore);
        QCOMPARE(app.state().documentPath, QStringLiteral("/prima/documento.8xt"));
        QCOMPARE(app.form().windowTitle(), captionBefore);
    } else {
        QCOMPARE(loadedInto == 1 ? app.unicodeText() : app.sixDotText(), text);
        QCOMPARE(app.state().documentPath, path);
        QCOMPARE(app.state().documentName, QStringLiteral("letto.txt"));
        QCOMPARE(app.form().windowTitle(), Caption(app, QStringLiteral("letto.txt"), QStringLiteral("  -  ")));
    }
    // Once a file was chosen both panes count as unchanged.
    QVERIFY(!app.form().unicodePane->document()->isModified());
    QVERIFY(!app.form().sixDotPane->document()->isModified());
}

void DocumentCommandsTest::openErrorLeavesEverything()
{
    AppFixture app;
    app.show();
    app.form().unicodePane->setPlainText(QStringLiteral("λόγος"));
    app.form().unicodePane->document()->setModified(false);
    const QString caption = app.form().windowTitle();
    QTemporaryDir dir;
    // Three failures in a row: a missing file, a folder, then a file over the size limit.
    app.dialogs.openNames = {dir.filePath(QStringLiteral("manca.8xt"))};
    Shortcut(app, Qt::Key_F12, Qt::ControlModifier);
    app.dialogs.openNames = {dir.path()};
    Shortcut(app, Qt::Key_F12, Qt::ControlModifier);
    // A document too large to edit, refused by its size (a sparse file).
    const QString huge = dir.filePath(QStringLiteral("enorme.8xt"));
    WriteAll(huge, "\xFF\xFE");
    // resize extends the file past MaxDocumentBytes by one byte without writing data, so only the
    // file's size can stop the open.
    QVERIFY(QFile::resize(huge, qint64(punctilla::docs::MaxDocumentBytes) + 1));
    app.dialogs.openNames = {huge};
    Shortcut(app, Qt::Key_F12, Qt::ControlModifier);
    // The size refusal has its own form, without a reason after a colon, and gives the limit as
    // 256 MB.
    QCOMPARE(app.dialogs.messages,
             QStringList({OpenFailure(dir.filePath(QStringLiteral("manca.8xt")),
                                      QStringLiteral("file o cartella inesistente")),
                          OpenFailure(dir.path(), QStringLiteral("è una cartella")),
                          QStringLiteral("Impossibile aprire il file ") + huge +
                              QStringLiteral(". Il documento è troppo grande per essere aperto: il limite è di "
                                             "256 MB.")}));
    // Every message is also spoken.
    for (const QString &m : app.dialogs.messages)
        QVERIFY(app.saidAloud(m));
    QCOMPARE(app.unicodeText(), QStringLiteral("λόγος"));
    QVERIFY(app.state().documentPath.isEmpty());
    QCOMPARE(app.form().windowTitle(), caption);
}

void DocumentCommandsTest::openAnsweredYesToTheSaveQuestionSavesFirst()
{
    AppFixture app;
    app.show();
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("nuovo.8xt"));
    const QString other = dir.filePath(QStringLiteral("altro.8xt"));
    WriteAll(other, Utf16Le(QStringLiteral("γ")));
    app.form().unicodePane->setPlainText(QStringLiteral("α"));
    app.form().unicodePane->document()->setModified(true);  // changed, no file yet
    // Yes to the save question leads to Save As (there is no file yet), which takes the queued
    // save name; only then does Apri ask for its file.
    app.dialogs.answers = {DialogService::Yes};
    app.dialogs.saveNames = {saved};
    app.dialogs.openNames = {other};
    Shortcut(app, Qt::Key_F12, Qt::ControlModifier);
    QCOMPARE(app.dialogs.questions, QStringList{QStringLiteral("Il testo senza nome è cambiato.\n Salvare ? ")});
    QCOMPARE(ReadAll(saved), Hex("FF FE B1 03"));
    // The old text went to nuovo.8xt before altro.8xt replaced it in the pane and became the
    // document.
    QCOMPARE(app.unicodeText(), QStringLiteral("γ"));
    QCOMPARE(app.state().documentPath, other);

}

void DocumentCommandsTest::openStopsWhenTheSaveAskedForDoesNotHappen_data()
{
    QTest::addColumn<QString>("documentFile");  // "" : the document has no file yet
    QTest::addColumn<QList<int>>("answers");    // to the save question, then to Save's own questions
    QTest::addColumn<QString>("saveName");      // the save dialog's answer ("" = cancelled)
    QTest::addColumn<QString>("message");       // the reason shown, if any
    QTest::newRow("save dialog cancelled") << "" << QList<int>{DialogService::Yes} << "" << "";
    // altro.8xt already exists, so Save As asks about overwriting, and the second answer, No,
    // refuses it.
    QTest::newRow("overwrite refused") << "" << QList<int>{DialogService::Yes, DialogService::No} << "altro.8xt" << "";
    // A document named doc.txt makes Save ask about the extension, and No refuses it.
    QTest::newRow("other extension refused") << "doc.txt" << QList<int>{DialogService::Yes, DialogService::No} << ""
                                             << "";
    // Putting the document under altro.8xt, which is a file, makes the write fail with the path
    // reason; the message names the document's path.
    QTest::newRow("write failed") << "altro.8xt/x.8xt" << QList<int>{DialogService::Yes} << "" << "una parte del percorso non è una cartella";
}

void DocumentCommandsTest::openStopsWhenTheSaveAskedForDoesNotHappen()
{
    QFETCH(QString, documentFile);
    QFETCH(QList<int>, answers);
    QFETCH(QString, saveName);
    QFETCH(QString, message);
    AppFixture app;
    app.show();
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("altro.8xt"));
    WriteAll(other, Utf16Le(QStringLiteral("γ")));
    app.form().unicodePane->setPlainText(QStringLiteral("δ"));
    app.form().unicodePane->document()->setModified(true);
    if (!documentFile.isEmpty()) {
        app.state().documentPath = dir.filePath(documentFile);
        app.state().documentName = QFileInfo(documentFile).fileName();
    }
    const QString pathBefore = app.state().documentPath;
    app.form().setWindowTitle(QStringLiteral("prima"));
    // The answers are queued in order: first the save question, then whatever Save itself asks.
    for (int a : answers)
        app.dialogs.answers.push_back(DialogService::Answer(a));
    // The dialog gets a path inside the folder, or a null name when the row has none.
    app.dialogs.saveNames = {saveName.isEmpty() ? QString() : dir.filePath(saveName)};
    app.dialogs.openNames = {other};

    Shortcut(app, Qt::Key_F12, Qt::ControlModifier);

    // The text the user asked to save is still there, still changed, and no
    // file was chosen to replace it.
    QCOMPARE(app.dialogs.questions.size(), answers.size());
    // The question names the document's whole path, or "senza nome".
    QCOMPARE(app.dialogs.questions[0], QStringLiteral("Il testo ") +
                                           (pathBefore.isEmpty() ? QStringLiteral("senza nome") : pathBefore) +
                                           QStringLiteral(" è cambiato.\n Salvare ? "));
    // Only the write-failure row shows a message, and it names the document path, which has not
    // changed.
    QCOMPARE(app.dialogs.messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        ExpectSaveFailure(app.dialogs.messages[0], app.state().documentPath, message);
    // No open dialog was shown: Apri stopped before asking for a file.
    QVERIFY(app.dialogs.openFilters.isEmpty());
    QCOMPARE(app.unicodeText(), QStringLiteral("δ"));
    QVERIFY(app.form().unicodePane->document()->isModified());
    QCOMPARE(app.state().documentPath, pathBefore);
    QCOMPARE(app.form().windowTitle(), QStringLiteral("prima"));
    // The file Apri would have opened is untouched.
    QCOMPARE(ReadAll(other), Utf16Le(QStringLiteral("γ")));
}

// ====================================================================== HTML page

void DocumentCommandsTest::fileNamedOnTheCommandLineOpensAsOpenDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");  // empty: no such file
    QTest::addColumn<int>("window");        // active window at start
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("relative");     // named from the working folder
    const QByteArray uni = Utf16Le(QStringLiteral("μῆνιν\r\nἄειδε"));
    const QByteArray ansi = "m^=nin\r\na/eide";
    QTest::newRow("Unicode file, 8-dot") << uni << 1 << int(DialogService::Cancel) << false;
    QTest::newRow("Unicode file, relative name") << uni << 1 << int(DialogService::Cancel) << true;
    QTest::newRow("Unicode file, 6-dot, Yes") << uni << 2 << int(DialogService::Yes) << false;
    QTest::newRow("Unicode file, 6-dot, No") << uni << 2 << int(DialogService::No) << false;
    QTest::newRow("6-dot file, 8-dot, Yes") << ansi << 1 << int(DialogService::Yes) << false;
    QTest::newRow("6-dot file, 8-dot, No") << ansi << 1 << int(DialogService::No) << false;
    QTest::newRow("6-dot file, 6-dot") << ansi << 2 << int(DialogService::Cancel) << false;
    // The missing-file rows check that both ways give the same open failure.
    QTest::newRow("missing file") << QByteArray() << 1 << int(DialogService::Cancel) << false;
    QTest::newRow("missing file, relative name") << QByteArray() << 1 << int(DialogService::Cancel) << true;
}

// The same file opened with "Apri" in one program and named on the command
// line of another: the same questions, messages, texts, caption and speech.
void DocumentCommandsTest::fileNamedOnTheCommandLineOpensAsOpenDoes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, window);
    QFETCH(int, answer);
    QFETCH(bool, relative);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iliade.8xt"));
    if (!bytes.isEmpty())
        WriteAll(path, bytes);

    // Everything a user could notice after opening, gathered so the two ways can be compared field
    // by field.
    struct Outcome {
        QStringList questions, messages, spoken;
        QString unicode, sixDot, caption, documentPath;
        int activeWindow = 0, language = 0;
    };
    // Each run builds its own fixture, so both start from the same state and share only the file
    // on disk.
    auto run = [&](bool fromCommandLine) {
        AppFixture app;
        app.show();
        if (window == 2)
            app.form().activateSixDotPane();
        app.clearSpoken();
        app.dialogs.answers = {DialogService::Answer(answer)};
        if (fromCommandLine) {
            const QString before = QDir::currentPath();
            // The working folder is changed only around openFile, so a relative name resolves in
            // the temporary folder, and it is restored for the rest of the test.
            QDir::setCurrent(dir.path());
            app.program->openFile(relative ? QStringLiteral("iliade.8xt") : path);
            QDir::setCurrent(before);
        } else {
            app.dialogs.openNames = {path};
            Shortcut(app, Qt::Key_F12, Qt::ControlModifier);
        }
        // The fields are filled in the order they are declared in Outcome.
        return Outcome{app.dialogs.questions, app.dialogs.messages, app.spoken(),  app.unicodeText(),
                       app.sixDotText(),      app.form().windowTitle(), app.state().documentPath,
                       app.state().activeWindow, app.state().language};
    };
    const Outcome opened = run(false);
    const Outcome named = run(true);
    QCOMPARE(named.questions, opened.questions);
    QCOMPARE(named.messages, opened.messages);
    QCOMPARE(named.spoken, opened.spoken);
    QCOMPARE(named.unicode, opened.unicode);
    QCOMPARE(named.sixDot, opened.sixDot);
    QCOMPARE(named.caption, opened.caption);
    QCOMPARE(named.documentPath, opened.documentPath);
    QCOMPARE(named.activeWindow, opened.activeWindow);
    QCOMPARE(named.language, opened.language);
    // Beyond the equality above: a missing file gives the usual open failure, and a file is loaded
    // unless No refuses a Unicode file in the 6-dot window.
    if (bytes.isEmpty())
        QCOMPARE(named.messages, QStringList{OpenFailure(path, QStringLiteral("file o cartella inesistente"))});
    else if (answer != int(DialogService::No) || !bytes.startsWith("\xFF\xFE"))
        QCOMPARE(named.documentPath, path);  // loaded
}

void DocumentCommandsTest::htmlPage()
{
    AppFixture app;
    app.show();
    // A blank, a "<", an empty line and an "&", so that each escape and an empty row appear in the
    // page.
    app.form().unicodePane->setPlainText(QStringLiteral("α β<\n\nγ&"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.html"));
    app.dialogs.saveNames = {path};

    app.form().saveAsHtmlAction->click();

    // Every row, the title row and empty ones too, is a span of class "row" followed by <br> and
    // CR LF.
    const QString open = QStringLiteral("<span class=\"row\">");
    const QString close = QStringLiteral("</span><br>\r\n");
    // Worked example: "α β<" becomes "α&nbsp;β&lt;", the empty line an empty span, "γ&amp;" the
    // last row; the first row repeats the title with a leading blank.
    const QString page = QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"it-IT\" dir=\"ltr\">\r\n<head>\r\n"
                                        "<meta charset=\"utf-8\">\r\n<title>PUNCTILLA - x.html</title>\r\n"
                                        "<style>.row { font-size: 16pt; }</style>\r\n</head>\r\n<body>\r\n") +
                         open + QStringLiteral(" PUNCTILLA - x.html") + close + open +
                         QStringLiteral("α&nbsp;β&lt;") + close + open + close + open + QStringLiteral("γ&amp;") +
                         close + QStringLiteral("</body>\r\n</html>\r\n");
    // The page is compared as UTF-8, the encoding its meta element declares.
    QCOMPARE(ReadAll(path), page.toUtf8());
    QCOMPARE(app.dialogs.saveFilters, QStringList{QStringLiteral("Files html (*.htm) (*.html)")});
    QCOMPARE(app.dialogs.saveFolders, QStringList{app.state().dataDirectory});
    // No override cursor is left once the export is done.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The document is not the page: its name and caption stay.
    QVERIFY(app.state().documentPath.isEmpty());

    // A strict reader takes the page: HTML5 without a parse error, in the
    // encoding it declares. The page of the old form (UTF-16 declared as
    // windows-1252, rows opened as LEFT and closed as CENTER) it refuses.
    const QString old = dir.filePath(QStringLiteral("old.html"));
    // The old page is written as a Unicode document, mark first, so the checker meets UTF-16 bytes
    // under a windows-1252 declaration.
    WriteAll(old, Utf16Le(QStringLiteral(
                      "<HTML><HEAD><META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"text/html; charset=windows-1252\">\r\n"
                      "<TITLE> PUNCTILLA - old.html\r\n</TITLE> <META NAME=\"(Win32)\">\t<STYLE>\t</STYLE> </HEAD> "
                      "<BODY LANG=\"it-IT\" DIR=\"LTR\">\r\n<LEFT><FONT SIZE=1 STYLE=\"font-size: 16pt\">α"
                      "</FONT></CENTER><BR>\r\n</BODY></HTML>\r\n")));
    // The system's python3 when present, else whatever python3 is found on the path.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                : QStringLiteral("python3");
    const QString checker = QStringLiteral(PUNCTILLA_SOURCE_DIR "/tests/docs/check_html.py");
    QProcess check;
    check.start(python, {checker, path});
    QVERIFY(check.waitForFinished(60000));
    // Exit code 3 means the checker lacks html5lib: the test is skipped instead of failed, and the
    // old page is then not checked either.
    if (check.exitCode() == 3)
        QSKIP("python3-html5lib is not installed: the page's markup is not checked");
    QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
    check.start(python, {checker, old});
    QVERIFY(check.waitForFinished(60000));
    // Exit code 1 is the checker's refusal of the old page.
    QCOMPARE(check.exitCode(), 1);
}

void DocumentCommandsTest::htmlPageNotInTheSixDotWindowNorOverAnUnwantedFile()
{
    AppFixture app;
    app.show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.html"));
    WriteAll(path, "old");
    app.form().unicodePane->setPlainText(QStringLiteral("α"));
    app.dialogs.saveNames = {path};
    // No to the overwrite question: the page is not written.
    app.dialogs.answers = {DialogService::No};
    app.form().saveAsHtmlAction->click();
    QCOMPARE(app.dialogs.questions, QStringList{path + QStringLiteral("  esiste già. Vuoi sovrascriverlo ? ")});
    QCOMPARE(ReadAll(path), QByteArray("old"));
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // In the 6-dot window the command shows no save dialog, so the count of filters stays at the
    // one from the first attempt.
    app.form().activateSixDotPane();
    app.dialogs.saveNames = {path};
    app.form().saveAsHtmlAction->click();
    QCOMPARE(app.dialogs.saveFilters.size(), 1);
    QCOMPARE(ReadAll(path), QByteArray("old"));
}

// ====================================================================== braille print file

void DocumentCommandsTest::braillePrintFile_data()
{
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QByteArray>("file");   // expected content
    QTest::addColumn<QString>("message");
    const QByteArray old = "old";
    // With 10 characters per line "abc defgh ijkl" is cut after a blank into "abc defgh " (the
    // blank kept) and "ijkl", then "x"; each row ends in CR LF.
    QTest::newRow("cut at blanks, no pages") << "10" << "0" << QByteArray("abc defgh \r\nijkl\r\nx\r\n") << "";
    // Two lines per page: a form feed follows every second row, before that row's CR LF.
    QTest::newRow("form feed every second line") << "10" << "2"
                                                 << QByteArray("abc defgh \r\nijkl\f\r\nx\r\n") << "";
    // A character count that is empty, not a number, zero or negative is refused with the message,
    // and the old file stays.
    QTest::newRow("empty count of characters") << "" << "0" << old << "N. caratteri per riga - valore non valido";
    QTest::newRow("letters") << "dieci" << "0" << old << "N. caratteri per riga - valore non valido";
    QTest::newRow("zero characters per line") << "0" << "0" << old << "N. caratteri per riga - valore non valido";
    QTest::newRow("negative characters per line") << "-4" << "0" << old
                                                  << "N. caratteri per riga - valore non valido";
    // Lines per page is checked the same way; the "0" of the other rows is accepted and gives no
    // form feeds.
    QTest::newRow("bad lines per page") << "10" << "x" << old << "N. righe per pagina - valore non valido";
}

void DocumentCommandsTest::braillePrintFile()
{
    QFETCH(QString, chars);
    QFETCH(QString, lines);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    AppFixture app;
    app.show();
    app.form().activateSixDotPane();
    app.form().sixDotPane->setPlainText(QStringLiteral("abc defgh ijkl\n\nx"));
    // The counts are kept as the text the user typed, so invalid strings reach the command as they
    // are.
    app.state().charsPerLine = chars;
    app.state().linesPerPage = lines;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stampa.prt"));
    WriteAll(path, "old");
    app.dialogs.saveNames = {path};
    // Yes to overwrite, asked even on rows whose counts are then refused.
    app.dialogs.answers = {DialogService::Yes};

    // Ctrl+F makes the braille print file.
    Shortcut(app, Qt::Key_F, Qt::ControlModifier);

    QCOMPARE(app.dialogs.saveFilters, QStringList{QStringLiteral("Files stampa (*.prt)  (*.prt)")});
    // Every row expects the overwrite question, so the file is asked about before the counts are
    // checked.
    QCOMPARE(app.dialogs.questions, QStringList{path + QStringLiteral("  esiste già. Vuoi sovrascriverlo ? ")});
    QCOMPARE(app.dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(ReadAll(path), file);
}

void DocumentCommandsTest::braillePrintFileOnlyFromTheSixDotWindow()
{
    AppFixture app;
    app.show();
    app.state().charsPerLine = QStringLiteral("100");
    app.state().linesPerPage = QStringLiteral("25");
    QTemporaryDir dir;
    app.dialogs.saveNames = {dir.filePath(QStringLiteral("a.prt"))};
    // In the 8-dot window Ctrl+F shows no save dialog at all.
    Shortcut(app, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(app.dialogs.saveFilters.isEmpty());

    // The existing file is kept when the overwrite question is refused.
    app.form().activateSixDotPane();
    // The 6-dot pane gets a short row to write; the existing a.prt must survive a refused
    // question.
    app.form().sixDotPane->setPlainText(QStringLiteral("abc"));
    WriteAll(dir.filePath(QStringLiteral("a.prt")), "old");
    app.dialogs.answers = {DialogService::Cancel};
    Shortcut(app, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("a.prt"))), QByteArray("old"));
    // A new file is written without a question.
    app.dialogs.saveNames = {dir.filePath(QStringLiteral("b.prt"))};
    // b.prt does not exist, so nothing is asked; the row is written with CR LF.
    Shortcut(app, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("b.prt"))), QByteArray("abc\r\n"));
    // Only the question about a.prt was asked in this test.
    QCOMPARE(app.dialogs.questions.size(), 1);
}

void DocumentCommandsTest::pageAndPrintFileFailures_data()
{
    QTest::addColumn<bool>("html");  // the HTML page, else the braille print file
    QTest::newRow("HTML page") << true;
    QTest::newRow("braille print file") << false;
}

// A page or print file that cannot be made says which, why and what to do;
// one whose writing stops half-way leaves the old file as it was.
void DocumentCommandsTest::pageAndPrintFileFailures()
{
    QFETCH(bool, html);
    AppFixture app;
    app.show();
    // Valid counts, so any failure comes from the file itself.
    app.state().charsPerLine = QStringLiteral("100");
    app.state().linesPerPage = QStringLiteral("25");
    if (!html)
        app.form().activateSixDotPane();
    QString text;
    // Twenty lines, enough to pass the 64-byte limit set below.
    for (int i = 0; i < 20; ++i)
        text += html ? QStringLiteral("μῆνιν ἄειδε θεὰ\n") : QStringLiteral("$m^=nin a/eide qea/\n");
    if (html)
        app.form().unicodePane->setPlainText(text);
    else
        app.form().sixDotPane->setPlainText(text);
    auto run = [&] {
        if (html)
            app.form().saveAsHtmlAction->click();
        else
            Shortcut(app, Qt::Key_F, Qt::ControlModifier);
    };
    QTemporaryDir dir;
    WriteAll(dir.filePath(QStringLiteral("file")), "x");
    const QString name = html ? QStringLiteral("pagina.html") : QStringLiteral("stampa.prt");

    // A path through a regular file, as in the save tests: the file cannot be created.
    app.dialogs.saveNames = {dir.filePath(QStringLiteral("file/") + name)};
    run();
    QCOMPARE(app.dialogs.messages.size(), 1);
    ExpectSaveFailure(app.dialogs.messages[0], dir.filePath(QStringLiteral("file/") + name),
                      QStringLiteral("una parte del percorso non è una cartella"));

    const QString path = dir.filePath(name);
    WriteAll(path, "old");
    app.dialogs.saveNames = {path};
    app.dialogs.answers = {DialogService::Yes};
    {
        // Inside the block the write stops part way; afterwards the old file must remain and no
        // leftover file may appear.
        FileSizeLimit limit(64);
        QVERIFY(limit.ok());
        run();
    }
    QCOMPARE(app.dialogs.messages.size(), 2);
    ExpectSaveFailure(app.dialogs.messages[1], path, QStringLiteral("file troppo grande"));
    QCOMPARE(ReadAll(path), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("file"), name}));
    // The override cursor is cleared even after a failure.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void DocumentCommandsTest::brailleFilesForEmbossers_data()
{
    QTest::addColumn<bool>("pef");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<bool>("missing");  // some character has no cell
    const QString verse = QStringLiteral("$m^=nin a/eide qea/ $phlhi+a/dew $)axilh^=os\n\noulome/nhn");
    // 12 characters and 2 lines make several rows and pages of the verse; 40 and 0 give one page.
    QTest::newRow("BRF, pages of two lines") << false << verse << "12" << "2" << false;
    QTest::newRow("BRF, one page") << false << verse << "40" << "0" << false;
    QTest::newRow("PEF, pages of two lines") << true << verse << "12" << "2" << false;
    QTest::newRow("PEF, one page") << true << verse << "40" << "0" << false;
    // U+2E00 has no cell in the table, so the builders count it as missing.
    QTest::newRow("BRF, a character without a cell") << false << QStringLiteral("a\u2E00b") << "10" << "0" << true;
    QTest::newRow("PEF, a character without a cell") << true << QStringLiteral("a\u2E00b") << "10" << "0" << true;
}

// "Esporta BRF" and "Esporta PEF" write what the braille file builders make
// of the 6-dot pane's rows with the print file's counts, and warn about
// characters that could only be embossed as full cells.
void DocumentCommandsTest::brailleFilesForEmbossers()
{
    QFETCH(bool, pef);
    QFETCH(QString, text);
    QFETCH(QString, chars);
    QFETCH(QString, lines);
    QFETCH(bool, missing);
    AppFixture app;
    app.show();
    app.form().activateSixDotPane();
    app.form().sixDotPane->setPlainText(text);
    app.state().charsPerLine = chars;
    app.state().linesPerPage = lines;
    QTemporaryDir dir;
    const QString path = dir.filePath(pef ? QStringLiteral("canto.pef") : QStringLiteral("canto.brf"));
    app.dialogs.saveNames = {path};

    MenuCommand *command = pef ? app.form().exportPefAction : app.form().exportBrfAction;
    // The export commands are enabled in the 6-dot window.
    QVERIFY(command->isEnabled());
    command->click();

    // The expected file is built from the same rows, each ending in CR LF, by the same builders;
    // the test thus checks that the command passes the pane's rows and the counts through
    // unchanged, not the file format itself.
    std::u16string sixDot;
    for (const QString &row : text.split(QLatin1Char('\n')))
        sixDot += row.toStdU16String() + u"\r\n";
    const BrailleTable &table = app.form().tables().braille6;
    // PEF also gets the file's base name, "canto", with two empty fields.
    const punctilla::docs::BrailleFile expected =
        pef ? punctilla::docs::BuildPefFile(sixDot, table, chars.toInt(), lines.toInt(), {"canto", {}, {}})
            : punctilla::docs::BuildBrfFile(sixDot, table, chars.toInt(), lines.toInt());
    QCOMPARE(app.dialogs.saveFilters, QStringList{pef ? QStringLiteral("Files PEF (*.pef)  (*.pef)")
                                                      : QStringLiteral("Files BRF (*.brf)  (*.brf)")});
    QCOMPARE(ReadAll(path), QByteArray::fromStdString(expected.bytes));
    // The builders' count of missing cells must agree with the row, and the command shows the
    // builders' warning only then.
    QCOMPARE(expected.missingCells != 0, missing);
    const std::u16string warning = punctilla::docs::MissingCellsMessage(expected);
    QCOMPARE(app.dialogs.messages,
             missing ? QStringList{QString::fromStdU16String(warning)} : QStringList());
    // A new file draws no question.
    QVERIFY(app.dialogs.questions.isEmpty());
}

void DocumentCommandsTest::brailleFilesOnlyFromTheSixDotWindow()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // The exports follow the active pane: disabled in the 8-dot window, enabled after each switch
    // to the 6-dot window.
    QVERIFY(!f.exportBrfAction->isEnabled());
    QVERIFY(!f.exportPefAction->isEnabled());
    f.activateSixDotPane();
    QVERIFY(f.exportBrfAction->isEnabled());
    QVERIFY(f.exportPefAction->isEnabled());
    QVERIFY(f.printBrailleFileAction->isEnabled());
    f.activateUnicodePane();
    QVERIFY(!f.exportBrfAction->isEnabled());
    QVERIFY(!f.exportPefAction->isEnabled());

    // An existing file is kept when the overwrite question is refused; bad
    // counts are refused as the print file refuses them.
    f.activateSixDotPane();
    f.sixDotPane->setPlainText(QStringLiteral("abc"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.brf"));
    WriteAll(path, "old");
    app.state().charsPerLine = QStringLiteral("100");
    app.state().linesPerPage = QStringLiteral("25");
    app.dialogs.saveNames = {path};
    app.dialogs.answers = {DialogService::No};
    f.exportBrfAction->click();
    QCOMPARE(app.dialogs.questions, QStringList{path + QStringLiteral("  esiste già. Vuoi sovrascriverlo ? ")});
    QCOMPARE(ReadAll(path), QByteArray("old"));
    // 0 characters per line is refused by the PEF export too, after the overwrite question was
    // answered Yes, and the old file stays.
    app.state().charsPerLine = QStringLiteral("0");
    app.dialogs.saveNames = {path};
    app.dialogs.answers = {DialogService::Yes};
    f.exportPefAction->click();
    QCOMPARE(app.dialogs.messages, QStringList{QStringLiteral("N. caratteri per riga - valore non valido")});
    QCOMPARE(ReadAll(path), QByteArray("old"));
}

void DocumentCommandsTest::eightBitFilesAskBeforeLosingCharacters_data()
{
    QTest::addColumn<bool>("printFile");  // the braille print file, else a 6-dot document
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("answer");
    // Two U+2E00 characters, which Windows-1252 cannot hold; the "nothing lost" rows have none.
    const QString signs = QStringLiteral("\u2E00a/eide \u2E00qea/\nme/lpe");
    QTest::newRow("6-dot document, Yes") << false << signs << int(DialogService::Yes);
    QTest::newRow("6-dot document, No") << false << signs << int(DialogService::No);
    QTest::newRow("6-dot document, nothing lost") << false << QStringLiteral("a/eide qea/") << int(DialogService::No);
    QTest::newRow("print file, Yes") << true << signs << int(DialogService::Yes);
    QTest::newRow("print file, No") << true << signs << int(DialogService::No);
    QTest::newRow("print file, nothing lost") << true << QStringLiteral("a/eide qea/") << int(DialogService::No);
}

// What Windows-1252 cannot hold becomes "?" only when the user has been told
// (how many, the first) and said Yes; No writes nothing.
void DocumentCommandsTest::eightBitFilesAskBeforeLosingCharacters()
{
    QFETCH(bool, printFile);
    QFETCH(QString, text);
    QFETCH(int, answer);
    AppFixture app;
    app.show();
    app.form().activateSixDotPane();
    app.form().sixDotPane->setPlainText(text);
    app.state().charsPerLine = QStringLiteral("100");
    // 0 lines per page: no form feeds in the print file.
    app.state().linesPerPage = QStringLiteral("0");
    QTemporaryDir dir;
    const QString path = dir.filePath(printFile ? QStringLiteral("stampa.prt") : QStringLiteral("canto.6xt"));
    app.dialogs.saveNames = {path};
    app.dialogs.answers = {DialogService::Answer(answer)};
    if (printFile)
        Shortcut(app, Qt::Key_F, Qt::ControlModifier);
    else
        app.form().saveAsAction->click();

    std::vector<std::u16string> rows;
    std::u16string all;
    // The rows are joined without separators only to count what is lost; the expected bytes are
    // built from the rows themselves.
    for (const QString &row : text.split(QLatin1Char('\n'))) {
        rows.push_back(row.toStdU16String());
        all += rows.back();
    }
    // FindWindows1252Loss gives the count and the first lost character; the question is its
    // message followed by "Continuo ?".
    const Windows1252Loss loss = FindWindows1252Loss(all);
    QStringList questions;
    if (loss.count > 0)
        questions << QString::fromStdU16String(Windows1252LossMessage(loss)) + QStringLiteral("\nContinuo ?");
    QCOMPARE(app.dialogs.questions, questions);
    if (loss.count > 0) {
        // With this text two characters are lost, the first being U+2E00.
        QCOMPARE(loss.count, std::size_t(2));
        QCOMPARE(loss.first, char32_t(0x2E00));
    }
    // Written when nothing would be lost or the answer was Yes; No leaves no file, no document
    // path and no message.
    const bool written = loss.count == 0 || answer == int(DialogService::Yes);
    if (!written) {
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(app.state().documentPath.isEmpty());
        QVERIFY(app.dialogs.messages.isEmpty());
        return;
    }
    const std::string bytes = printFile ? punctilla::docs::BraillePrintBytes(
                                              punctilla::docs::BuildBraillePrintLines(rows, 100, 0))
                                        : punctilla::docs::SixDotDocumentBytes(rows);
    QCOMPARE(ReadAll(path), QByteArray::fromStdString(bytes));
    // Each lost character becomes one "?" in the file; with these rows there is no other "?", so
    // the file holds exactly two.
    QCOMPARE(ReadAll(path).count('?'), qsizetype(loss.count));
}

// Rows of the Unicode pane that the 6-dot text would not give back (here a
// hand-edited table writes the lunate sigma as the sigma's "s") are said
// (spoken, and in a box) before the 6-dot pane is written: No writes
// nothing, Yes writes it. With the program's own tables nothing is asked.
void DocumentCommandsTest::sixDotSaveSaysWhichRowsWouldNotComeBack()
{
    // The run with the edited table comes first; each run has its own fixture and folder.
    for (const bool edited : {true, false}) {
        AppFixtureOptions options;
        if (edited)
            options.prepare = [](const QString &folder) {
                QFile table(folder + QStringLiteral("grecunic.tab"));
                QVERIFY(table.open(QIODevice::Append));
                table.write("sigma lunata&s\tU+03F2\t234\tminuscola\t011100\t0\t1010\t0\t#115\r\n");
            };
        AppFixture app(options);
        app.show();
        app.form().unicodePane->setPlainText(QStringLiteral("λόγος\n\u03f2οφία ἀγαθή\n\u03f2ῶμα"));
        // Events run so the 6-dot pane gets its aligned text before the switch.
        QApplication::processEvents();
        app.form().activateSixDotPane();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("canto.6xt"));
        // Two names and two answers: the first Save As is refused with No, the second accepted
        // with Yes.
        app.dialogs.saveNames = {path, path};
        app.dialogs.answers = {DialogService::No, DialogService::Yes};
        app.form().saveAsAction->click();
        if (!edited) {
            QVERIFY(app.dialogs.questions.isEmpty());
            QVERIFY(QFileInfo::exists(path));
            continue;
        }
        // The message expected for row 2 and the lunate sigma; it must mention "riga 2".
        const QString said = QString::fromStdU16String(UnkeptRowsMessage({2, 2, 0x03F2}));
        QVERIFY2(said.contains(QStringLiteral("riga 2")), qPrintable(said));
        QCOMPARE(app.dialogs.questions, QStringList{said + QStringLiteral("\nContinuo ?")});
        // (the voice gets the text as Windows-1252, the lunate sigma as "?")
        const QString spokenStart = said.left(said.indexOf(QStringLiteral("al carattere")));
        // Only the part before "al carattere" is looked for in the speech, since what is spoken
        // differs from there on.
        QVERIFY2(app.spoken().join(u' ').contains(spokenStart), qPrintable(app.spoken().join(u'|')));
        QVERIFY(!QFileInfo::exists(path));
        // The second Save As takes the Yes and writes the file.
        app.form().saveAsAction->click();
        QCOMPARE(app.dialogs.questions.size(), 2);
        QVERIFY(QFileInfo::exists(path));
    }
}

// ====================================================================== printing

void DocumentCommandsTest::printUnicodePaneToPdf()
{
    AppFixture app;
    app.show();
    QTemporaryDir dir;
    app.form().unicodePane->setPlainText(QStringLiteral("μῆνιν ἄειδε θεὰ\nΠηληϊάδεω Ἀχιλῆος"));
    app.dialogs.saveNames = {dir.filePath(QStringLiteral("iliade.8xt"))};
    // Saved first, so the document has a name for the confirmation question and the page heading.
    app.form().saveAsAction->click();
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    int shown = 0;
    PrintTo(app, pdf, &shown);

    // No: nothing printed.
    app.dialogs.answers = {DialogService::No};
    // Ctrl+P asks for confirmation first; after No the print dialog is never shown and no PDF is
    // made.
    Shortcut(app, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(shown, 0);
    QVERIFY(!QFile::exists(pdf));

    app.dialogs.answers = {DialogService::Yes};
    Shortcut(app, Qt::Key_P, Qt::ControlModifier);
    const QString q = QStringLiteral("Confermi stampa iliade.8xt\n da finestra Braille 8 punti?");
    // The confirmation names the document and the window; it is asked on both attempts.
    QCOMPARE(app.dialogs.questions, QStringList({q, q}));
    QCOMPARE(shown, 1);
    QVERIFY(app.dialogs.messages.isEmpty());
    // The heading, one empty line, the text (the layout mode keeps empty lines).
    const QString text = PdfText(pdf, {QStringLiteral("-layout")});
    // The heading, an empty line, then the pane's two lines as they are.
    QVERIFY2(text.startsWith(QStringLiteral("iliade.8xt\n\nμῆνιν ἄειδε θεὰ\nΠηληϊάδεω Ἀχιλῆος")), qPrintable(text));
    // The PDF's title is the document name.
    QVERIFY2(PdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Title:\\s+iliade\\.8xt\n"))),
             qPrintable(PdfInfo(pdf)));
    // The pane's font.
    QProcess fonts;
    // pdffonts lists the fonts used in the PDF.
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    fonts.waitForFinished();
    // The pane's font family, with its blanks removed, must appear among them.
    QVERIFY(QString::fromUtf8(fonts.readAllStandardOutput()).contains(app.form().unicodePane->font().family().remove(' ')));

    // A print file that cannot be created: the system's reason for it.
    PrintTo(app, dir.filePath(QStringLiteral("manca/out.pdf")));
    // The output folder does not exist, so the print file cannot be created.
    app.dialogs.answers = {DialogService::Yes};
    Shortcut(app, Qt::Key_P, Qt::ControlModifier);
    // The system's message is shown as it is, with nothing added.
    QCOMPARE(app.dialogs.messages, QStringList{QStringLiteral("No such file or directory")});
}

// A print file named in the print dialog that is a named pipe would keep
// the window waiting for a reader for ever: it is refused at once, with its
// kind in words, and left as it was.
void DocumentCommandsTest::printNeverWaitsOnAPrintFileThatIsNoFile()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("stampa.pdf"));
    // mkfifo returns 0 when the named pipe was made.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    AppFixture app;
    app.show();
    app.form().unicodePane->setPlainText(QStringLiteral("λόγος"));
    // The print dialog names the pipe as the output file.
    PrintTo(app, pipe);
    app.clearSpoken();
    app.dialogs.answers = {DialogService::Yes};
    ::alarm(30);  // a print that waits on the pipe ends the test program
    // The alarm around this call ends the test program if the print waits on the pipe.
    Shortcut(app, Qt::Key_P, Qt::ControlModifier);
    ::alarm(0);
    const QString message =
        QStringLiteral("Impossibile stampare su ") + pipe + QStringLiteral(": è una pipe con nome (FIFO), non un file.");
    QCOMPARE(app.dialogs.messages, QStringList{message});
    QVERIFY(app.saidAloud(message));
    // The pipe is still there and still not a regular file: it was left as it was.
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
    QCOMPARE(app.unicodeText(), QStringLiteral("λόγος"));
}

void DocumentCommandsTest::printSixDotPaneWhenTheUnicodePaneIsEmpty()
{
    AppFixture app;
    app.show();
    // Only the 6-dot pane has text while the 8-dot window stays active; the print uses the 6-dot
    // pane.
    app.form().sixDotPane->setPlainText(QStringLiteral("$m^=nin"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sei.pdf"));
    PrintTo(app, pdf);
    app.dialogs.answers = {DialogService::Yes};
    Shortcut(app, Qt::Key_P, Qt::ControlModifier);
    // With no document name, nothing stands between "stampa" and the line break.
    QCOMPARE(app.dialogs.questions, QStringList{QStringLiteral("Confermi stampa \n da finestra Braille 6 punti?")});
    // An empty heading line, an empty line, then the text: the first word
    // stands on the third line.
    QCOMPARE(PdfText(pdf).trimmed(), QStringLiteral("$m^=nin"));
    // The box of the first word on the first page tells where the text starts.
    const WordBox first = FirstWord(pdf);
    QCOMPARE(first.word, QStringLiteral("$m^=nin"));
    // The word's height stands for one line: a top between 1.5 and 2.5 lines down puts it on the
    // third line.
    const double line = first.yMax - first.yMin;
    QVERIFY2(first.yMin > 1.5 * line && first.yMin < 2.5 * line, qPrintable(QString::number(first.yMin)));

    // Both panes empty: nothing at all.
    app.form().sixDotPane->clear();
    // Both panes are now empty.
    app.form().unicodePane->clear();
    // With nothing to print Ctrl+P asks nothing, so the question count stays at one.
    Shortcut(app, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(app.dialogs.questions.size(), 1);
}

void DocumentCommandsTest::printUsesThePageSetUpPaperAndTheWholePage()
{
    AppFixture app;
    app.show();
    QString longText;
    // Four hundred repetitions make more than one page.
    for (int i = 0; i < 400; ++i)
        longText += QStringLiteral("ἄνδρα μοι ἔννεπε Μοῦσα πολύτροπον ");
    app.form().unicodePane->setPlainText(longText);

    QPageLayout firstLayout;
    // The set-up hook records the layout it was offered, then sets A5 portrait and accepts.
    app.dialogs.onPageSetup = [&firstLayout](QPrinter &printer) {
        firstLayout = printer.pageLayout();
        QPageLayout a5 = printer.pageLayout();
        a5.setPageSize(QPageSize(QPageSize::A5));
        a5.setOrientation(QPageLayout::Portrait);
        printer.setPageLayout(a5);
        return true;
    };
    app.form().pageSetupAction->click();
    // In tenths of a millimetre: 297.1 by 210, the default paper the program offers the page
    // set-up, with 25 mm margins all round.
    const QSizeF paper = firstLayout.fullRect(QPageLayout::Millimeter).size();
    QCOMPARE(qRound(paper.width() * 10), 2971);
    QCOMPARE(qRound(paper.height() * 10), 2100);
    QCOMPARE(firstLayout.margins(QPageLayout::Millimeter), QMarginsF(25, 25, 25, 25));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lungo.pdf"));
    PrintTo(app, pdf);
    app.dialogs.answers = {DialogService::Yes};
    Shortcut(app, Qt::Key_P, Qt::ControlModifier);
    const QString info = PdfInfo(pdf);
    // A5 portrait is about 420 by 595 points; pdfinfo may print 419.5 or 420, with decimals.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+(419\\.5|420)[.0-9]* x 595"))),
             qPrintable(info));
    // More than one page: the text runs on over page breaks.
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    QVERIFY2(pages > 1, qPrintable(info));

    // No margins of its own: the first word starts at the left edge of the
    // paper (the PDF printer has no hardware margins), on the third line from
    // the top (the empty heading, the empty line).
    const WordBox first = FirstWord(pdf);
    // The first word of the text starts the first page.
    QCOMPARE(first.word, QStringLiteral("ἄνδρα"));
    const double line = first.yMax - first.yMin;
    // An xMin below one point shows that the layout's 25 mm margins are not applied to the printed
    // text.
    QVERIFY2(first.xMin < 1.0, qPrintable(QString::number(first.xMin)));
    QVERIFY2(first.yMin > 1.5 * line && first.yMin < 2.5 * line, qPrintable(QString::number(first.yMin)));

    // The page set-up keeps its margins for the next opening.
    QPageLayout second;
    // Returning false cancels this set-up; only the layout it was offered matters.
    app.dialogs.onPageSetup = [&second](QPrinter &printer) {
        second = printer.pageLayout();
        return false;
    };
    app.form().pageSetupAction->click();
    // The margins and the A5 paper chosen before are offered again.
    QCOMPARE(second.margins(QPageLayout::Millimeter), QMarginsF(25, 25, 25, 25));
    QCOMPARE(second.pageSize().id(), QPageSize::A5);
}

// ====================================================================== find and replace

void DocumentCommandsTest::findNextWalksForwardAndNeverWraps()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.unicodePane->setPlainText(QStringLiteral("λόγος καὶ λόγος"));
    QTextCursor c = f.unicodePane->textCursor();
    // The cursor is placed at 8, inside "καὶ"; the first Find Next still selects the word at 0,
    // and the next one the word at 10.
    c.setPosition(8);
    f.unicodePane->setTextCursor(c);

    auto *d = OpenFind(app);
    QVERIFY(d);
    QVERIFY(d->isVisible());
    // The dialog appears 50 pixels right of and below the main window's corner.
    QCOMPARE(d->frameGeometry().topLeft(), f.frameGeometry().topLeft() + QPoint(50, 50));
    // Find Next stays disabled until the field holds text.
    QVERIFY(!d->FindNextButton->isEnabled());
    TypeInto(d->FindEdit, QStringLiteral("λόγος"));
    QVERIFY(d->FindNextButton->isEnabled());
    d->UpButton->setChecked(true);  // offered but not used

    QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
    QCOMPARE(f.unicodePane->textCursor().selectionStart(), 0);
    QCOMPARE(Selected(f.unicodePane), QStringLiteral("λόγος"));
    // QTRY_VERIFY retries because the focus change arrives through events.
    QTRY_VERIFY(f.unicodePane->hasFocus());
    QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
    QCOMPARE(f.unicodePane->textCursor().selectionStart(), 10);
    QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
    QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
    // Each press after the last match adds the not-found message, and the selection stays on the
    // last match, 10 to 15.
    QCOMPARE(app.dialogs.messages, QStringList(2, QStringLiteral("Testo non trovato \"λόγος")));
    QCOMPARE(f.unicodePane->textCursor().selectionStart(), 10);
    QCOMPARE(f.unicodePane->textCursor().selectionEnd(), 15);
    // The pane's text is untouched by searching.
    QCOMPARE(app.unicodeText(), QStringLiteral("λόγος καὶ λόγος"));

    // A second Ctrl+T shows the same dialog with its fields kept.
    d->hide();
    // The dialog was only hidden, so Ctrl+T shows the same object again; findChildren finds
    // exactly one.
    QCOMPARE(OpenFind(app), d);
    QVERIFY(d->isVisible());
    QCOMPARE(f.findChildren<FindDialog *>().size(), 1);
    QCOMPARE(d->FindEdit->text(), QStringLiteral("λόγος"));
}

void DocumentCommandsTest::enterInTheSearchFieldIsOneFindNext()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.unicodePane->setPlainText(QStringLiteral("α β α β α"));
    auto *find = OpenFind(app);
    TypeInto(find->FindEdit, QStringLiteral("α"));
    // Return and keypad Enter each run one Find Next: the matches at 0, then 4.
    QTest::keyClick(find->FindEdit, Qt::Key_Return);
    QCOMPARE(f.unicodePane->textCursor().selectionStart(), 0);
    QTest::keyClick(find->FindEdit, Qt::Key_Enter);
    QCOMPARE(f.unicodePane->textCursor().selectionStart(), 4);

    // In the replace dialog Enter in either field is find next, once; it
    // never replaces.
    auto *replace = OpenReplace(app);
    // The replace dialog starts with its own empty fields.
    TypeInto(replace->FindEdit, QStringLiteral("β"));
    TypeInto(replace->ReplaceEdit, QStringLiteral("γ"));
    QTest::keyClick(replace->FindEdit, Qt::Key_Return);
    // The cursor was left on the α at 4, so the next β is the one at 6.
    QCOMPARE(f.unicodePane->textCursor().selectionStart(), 6);
    // Back to the start, so Enter in the replace field finds the β at 2; the text is unchanged.
    f.unicodePane->moveCursor(QTextCursor::Start);
    QTest::keyClick(replace->ReplaceEdit, Qt::Key_Return);
    QCOMPARE(f.unicodePane->textCursor().selectionStart(), 2);
    QCOMPARE(app.unicodeText(), QStringLiteral("α β α β α"));
    QVERIFY(app.dialogs.messages.isEmpty());

    // On a button Enter presses that button: replace all from the keyboard.
    f.unicodePane->moveCursor(QTextCursor::Start);
    // The dialog is activated and the button focused so the key reaches the button itself.
    replace->activateWindow();
    replace->ReplaceAllButton->setFocus();
    QTest::keyClick(replace->ReplaceAllButton, Qt::Key_Return);
    QCOMPARE(app.unicodeText(), QStringLiteral("α γ α γ α"));
    // Both β replaced, and the count is given in the message.
    QCOMPARE(app.dialogs.messages, QStringList{QStringLiteral("Sostituite n.2 ricorrenze")});
    // Back in the field, Enter is find next again, not the button last used.
    replace->FindEdit->setFocus();
    // No β is left after the replacement, so this Find Next says not found.
    QTest::keyClick(replace->FindEdit, Qt::Key_Return);
    QCOMPARE(app.unicodeText(), QStringLiteral("α γ α γ α"));
    QCOMPARE(app.dialogs.messages.size(), 2);
    QCOMPARE(app.dialogs.messages.last(), QStringLiteral("Testo non trovato \"β"));
    // With nothing to search for, Enter in the field does nothing.
    replace->FindEdit->clear();
    // With the field empty, Enter adds no message.
    QTest::keyClick(replace->FindEdit, Qt::Key_Return);
    QCOMPARE(app.dialogs.messages.size(), 2);
}

// The names of the controls that Tab visits, from the search field round to
// it again.
QStringList TabWalk(QDialog *dialog, QWidget *first)
{
    // Starts from a known focus in the active dialog.
    dialog->activateWindow();
    first->setFocus();
    QStringList names;
    // At most 12 steps, so a tab order that never returns to the field cannot loop for ever; the
    // walk stops when the focus comes back to the first widget or is lost.
    for (int i = 0; i < 12; ++i) {
        QWidget *w = QApplication::focusWidget();
        if (!w || (i > 0 && w == first))
            break;
        names << w->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
    }
    return names;
}

void DocumentCommandsTest::searchDialogsTabOrder()
{
    AppFixture app;
    app.show();
    FindDialog *find = OpenFind(app);
    QTRY_VERIFY(find->isActiveWindow());
    // Typing first enables the buttons; disabled widgets take no focus, so Tab would skip them.
    TypeInto(find->FindEdit, QStringLiteral("α"));
    // The direction group is one stop.
    QCOMPARE(TabWalk(find, find->FindEdit),
             QStringList({"FindEdit", "WholeWordBox", "MatchCaseBox", "IgnoreMarksBox", "UpButton", "FindNextButton",
                          "CancelButton"}));
    find->hide();
    ReplaceDialog *replace = OpenReplace(app);
    QTRY_VERIFY(replace->isActiveWindow());
    TypeInto(replace->FindEdit, QStringLiteral("α"));
    // The replace dialog has no direction buttons; its two fields come first.
    QCOMPARE(TabWalk(replace, replace->FindEdit),
             QStringList({"FindEdit", "ReplaceEdit", "WholeWordBox", "MatchCaseBox", "IgnoreMarksBox", "FindNextButton",
                          "ReplaceButton", "ReplaceAllButton", "CancelButton"}));
}

void DocumentCommandsTest::findWholeWordAndCaseOnGreek()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.activateSixDotPane();
    // "Logos" fails on case and "logosde" on whole word, so the match is the last word, at 14.
    f.sixDotPane->setPlainText(QStringLiteral("Logos logosde logos"));
    auto *d = OpenFind(app);
    TypeInto(d->FindEdit, QStringLiteral("logos"));
    d->WholeWordBox->setChecked(true);
    d->MatchCaseBox->setChecked(true);
    QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
    QCOMPARE(f.sixDotPane->textCursor().selectionStart(), 14);
    QTRY_VERIFY(f.sixDotPane->hasFocus());

    // Without case "Λόγος" at 0 matches; "λόγοισι" is skipped as not the whole word, so the next
    // match is at 14.
    f.activateUnicodePane();
    f.unicodePane->setPlainText(QStringLiteral("Λόγος λόγοισι λόγος"));
    d->FindEdit->setText(QStringLiteral("λόγος"));
    d->MatchCaseBox->setChecked(false);
    QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
    QCOMPARE(f.unicodePane->textCursor().selectionStart(), 0);
    QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
    QCOMPARE(f.unicodePane->textCursor().selectionStart(), 14);
}

void DocumentCommandsTest::findDecomposedSearchText()
{
    // Greek pasted into the field with combining accents finds the pane's
    // composed letters, and what it selects is the whole word.
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.unicodePane->setPlainText(QStringLiteral("ἄνδρα μοι ἔννεπε"));
    auto *d = OpenFind(app);
    // The field gets epsilon with a separate breathing and acute, while the pane holds the
    // composed letter.
    d->FindEdit->setText(QStringLiteral("ε\u0313\u0301ννεπε"));
    QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
    QCOMPARE(Selected(f.unicodePane), QStringLiteral("ἔννεπε"));
}

void DocumentCommandsTest::replaceEveryOccurrenceOrTheSelection()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // Latin letters: the fields take the keys as typed while the language is Italian.
    f.useItalian();
    // After useItalian the fields take the keys as typed, so "a" stays "a".
    f.unicodePane->setPlainText(QStringLiteral("aaa"));
    auto *d = OpenReplace(app);
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->frameGeometry().topLeft(), f.frameGeometry().topLeft() + QPoint(50, 50));
    QVERIFY(!d->ReplaceButton->isEnabled() && !d->ReplaceAllButton->isEnabled());
    TypeInto(d->FindEdit, QStringLiteral("a"));
    // Replacing "a" with "aa" shows that replacements are not searched again: "aaa" becomes
    // exactly six letters.
    TypeInto(d->ReplaceEdit, QStringLiteral("aa"));

    // The replace button with nothing selected replaces every occurrence.
    QTest::mouseClick(d->ReplaceButton, Qt::LeftButton);
    QCOMPARE(app.unicodeText(), QStringLiteral("aaaaaa"));
    QCOMPARE(app.dialogs.messages, QStringList{QStringLiteral("Sostituite n.3 ricorrenze")});
    // The cursor ends after the last replacement, at 6, with no selection.
    QCOMPARE(f.unicodePane->textCursor().position(), 6);
    QVERIFY(!f.unicodePane->textCursor().hasSelection());

    // The replace-all button with a selection replaces only the selection,
    // whatever it holds, and says nothing.
    f.unicodePane->setPlainText(QStringLiteral("λόγος καὶ λόγος"));
    // A selection from 6 to 9, "καὶ", which does not contain the search text; the replacement
    // still goes there.
    QTextCursor c = f.unicodePane->textCursor();
    c.setPosition(6);
    c.setPosition(9, QTextCursor::KeepAnchor);
    f.unicodePane->setTextCursor(c);
    d->FindEdit->setText(QStringLiteral("λόγος"));
    d->ReplaceEdit->setText(QStringLiteral("μῦθος"));
    QTest::mouseClick(d->ReplaceAllButton, Qt::LeftButton);
    QCOMPARE(app.unicodeText(), QStringLiteral("λόγος μῦθος λόγος"));
    // Cursor after the replacement: 6 plus the five letters of "μῦθος" is 11.
    QCOMPARE(f.unicodePane->textCursor().position(), 11);
    // No new message for the selection case.
    QCOMPARE(app.dialogs.messages.size(), 1);

    // Whole words only, and the count of none.
    c.clearSelection();
    // With the selection cleared, the next replace all covers the whole text.
    f.unicodePane->setTextCursor(c);
    d->FindEdit->setText(QStringLiteral("λόγο"));
    d->WholeWordBox->setChecked(true);
    // "λόγο" is only part of each word, so whole-word search finds none and the message gives 0.
    QTest::mouseClick(d->ReplaceAllButton, Qt::LeftButton);
    QCOMPARE(app.unicodeText(), QStringLiteral("λόγος μῦθος λόγος"));
    QCOMPARE(app.dialogs.messages.last(), QStringLiteral("Sostituite n.0 ricorrenze"));
    d->FindEdit->setText(QStringLiteral("λόγος"));
    QTest::mouseClick(d->ReplaceAllButton, Qt::LeftButton);
    QCOMPARE(app.unicodeText(), QStringLiteral("μῦθος μῦθος μῦθος"));
    QCOMPARE(app.dialogs.messages.last(), QStringLiteral("Sostituite n.2 ricorrenze"));
    // The other pane follows the replaced text.
    QVERIFY(!app.sixDotText().isEmpty());

    // The rest of the text keeps its formatting.
    f.unicodePane->setPlainText(QStringLiteral("α β α"));
    // The β, from 2 to 3, is made bold.
    QTextCursor bold(f.unicodePane->document());
    bold.setPosition(2);
    bold.setPosition(3, QTextCursor::KeepAnchor);
    QTextCharFormat heavy;
    heavy.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(heavy);
    d->FindEdit->setText(QStringLiteral("α"));
    d->ReplaceEdit->setText(QStringLiteral("γδ"));
    d->WholeWordBox->setChecked(false);
    QTest::mouseClick(d->ReplaceAllButton, Qt::LeftButton);
    QCOMPARE(app.unicodeText(), QStringLiteral("γδ β γδ"));
    QTextCursor probe(f.unicodePane->document());
    // charFormat reads the character before the position: "γδ β γδ" puts the bold β at 3, so
    // position 4 reads it.
    probe.setPosition(4);  // after the β
    QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
    // Position 2 reads the "δ" of the replacement, which is not bold.
    probe.setPosition(2);  // after the first replacement
    QVERIFY(probe.charFormat().fontWeight() != int(QFont::Bold));
}

void DocumentCommandsTest::replaceDialogNotFoundMessages()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.unicodePane->setPlainText(QStringLiteral("α β α"));
    auto *d = OpenReplace(app);
    TypeInto(d->FindEdit, QStringLiteral("α"));
    QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
    QCOMPARE(f.unicodePane->textCursor().selectionStart(), 0);
    QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
    QCOMPARE(f.unicodePane->textCursor().selectionStart(), 4);
    QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
    // The third press finds no further α.
    QCOMPARE(app.dialogs.messages, QStringList{QStringLiteral("Testo non trovato \"α")});

    f.activateSixDotPane();
    f.sixDotPane->setPlainText(QStringLiteral("abc"));
    d->FindEdit->setText(QStringLiteral("x"));
    QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
    // In the 6-dot pane the not-found message quotes the search text with a closing quote too.
    QCOMPARE(app.dialogs.messages.last(), QStringLiteral("Testo non trovato \"x\""));
}

void DocumentCommandsTest::searchFieldsTypeAsTheActivePane_data()
{
    QTest::addColumn<bool>("sixDot");
    QTest::addColumn<bool>("italian");
    QTest::addColumn<bool>("replaceField");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("lastEcho");

    // Columns: the pane, the language, the field, the keys typed, what the field then holds and a
    // word the last spoken echo must contain (empty: not checked).
    QTest::newRow("Beta Code letters") << false << false << false << "lo" << "λο" << "omicron";
    QTest::newRow("mark keys compose onto the letter") << false << false << false << "lo/gos" << "λόγος" << "sigma";
    QTest::newRow("breathing and accent") << false << false << false << "a)/nqrwpos" << "ἄνθρωπος" << "sigma";
    QTest::newRow("iota subscript") << false << false << false << "w|" << "ῳ" << QString();
    // "s" before a blank gives the final sigma, before a letter the medial one.
    QTest::newRow("final sigma before a blank, medial before a letter")
        << false << false << false << "sos os" << "σος ος" << "sigma";
    // A mark key with no letter before it adds nothing.
    QTest::newRow("a mark on no letter changes nothing") << false << false << false << "/l" << "λ" << "lambda";
    QTest::newRow("replacement field too") << false << false << true << "mu=qos" << "μῦθος" << "sigma";
    // With Italian, or in the 6-dot pane, the keys stay as typed.
    QTest::newRow("Italian: keys as typed") << false << true << false << "lo/gos" << "lo/gos" << "s";
    QTest::newRow("6-dot pane: keys as typed") << true << false << false << "lo/gos" << "lo/gos" << QString();
}

// The search and replace fields take the keys as the active pane would,
// with its spoken echo.
void DocumentCommandsTest::searchFieldsTypeAsTheActivePane()
{
    QFETCH(bool, sixDot);
    QFETCH(bool, italian);
    QFETCH(bool, replaceField);
    QFETCH(QString, keys);
    QFETCH(QString, field);
    QFETCH(QString, lastEcho);

    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    if (sixDot)
        f.activateSixDotPane();
    if (italian)
        f.useItalian();
    auto *d = OpenReplace(app);
    QLineEdit *edit = replaceField ? d->ReplaceEdit : d->FindEdit;
    app.clearSpoken();
    // Keys go to the field one by one, through the same handling as in the pane.
    TypeInto(edit, keys);
    QCOMPARE(edit->text(), field);
    // Typing must have produced some speech.
    QVERIFY(!app.spoken().isEmpty());
    if (!lastEcho.isEmpty())
        QVERIFY2(app.spoken().last().contains(lastEcho, Qt::CaseInsensitive), qPrintable(app.spoken().join(u'|')));
    // Typing in the field leaves the panes alone.
    QVERIFY(app.unicodeText().isEmpty());
}

void DocumentCommandsTest::findIgnoringAccentsAndBreathings_data()
{
    QTest::addColumn<bool>("ignoreMarks");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QList<int>>("found");

    // In "λόγος ΛΟΓΟΣ τὸν λογος ΛΌΓΟΙ" the words start at 0, 6, 12, 16 and 22; "ΛΌΓΟΙ" never
    // matches because it ends in iota.
    QTest::newRow("marks and case ignored") << true << false << QList<int>{0, 6, 16};
    // With case kept, "ΛΟΓΟΣ" drops out.
    QTest::newRow("marks ignored, case kept") << true << true << QList<int>{0, 16};
    // With marks kept, only the exact "λόγος" at 0 matches; "λογος" lacks the accent.
    QTest::newRow("marks kept") << false << false << QList<int>{0};
}

void DocumentCommandsTest::findIgnoringAccentsAndBreathings()
{
    QFETCH(bool, ignoreMarks);
    QFETCH(bool, matchCase);
    QFETCH(QList<int>, found);

    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.unicodePane->setPlainText(QStringLiteral("λόγος ΛΟΓΟΣ τὸν λογος ΛΌΓΟΙ"));
    auto *d = OpenFind(app);
    QTRY_VERIFY(d->isActiveWindow());
    d->FindEdit->setFocus();
    // keyClick by character sends the Beta Code keys, which the field composes into "λόγος".
    for (QChar key : QStringLiteral("lo/gos"))
        QTest::keyClick(d->FindEdit, key.toLatin1());
    QCOMPARE(d->FindEdit->text(), QStringLiteral("λόγος"));
    d->MatchCaseBox->setChecked(matchCase);
    // Ignoring marks is off until the row turns it on.
    QVERIFY(!d->IgnoreMarksBox->isChecked());
    d->IgnoreMarksBox->setChecked(ignoreMarks);

    QList<int> starts;
    // At most four presses, ending at the first not-found message; the start of each match found
    // is recorded.
    for (int press = 0; press < 4 && app.dialogs.messages.isEmpty(); ++press) {
        QTest::mouseClick(d->FindNextButton, Qt::LeftButton);
        if (app.dialogs.messages.isEmpty())
            starts << f.unicodePane->textCursor().selectionStart();
    }
    QCOMPARE(starts, found);
    QCOMPARE(app.dialogs.messages, QStringList{QStringLiteral("Testo non trovato \"λόγος")});
}

// QTEST_MAIN builds the QApplication the widgets need and runs every test slot in order.
QTEST_MAIN(DocumentCommandsTest)
#include "DocumentCommandsTest.moc"
