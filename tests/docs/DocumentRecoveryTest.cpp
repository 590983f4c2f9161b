// The recovery room through the real main window: what is kept while the
// student types, when it goes, and how the text of a window that ended
// without saving comes back at the next start.

#include "AppFixture.h"
#include "DocumentBytes.h"
#include "docs/AtomicFile.h"
#include "docs/RecoveryFile.h"
#include "docs/gui/DocumentRecovery.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace docs = punctilla::docs;

namespace {

// The recovery files in a folder (not their locks).
QStringList RecoveryFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("recovery-*")}, QDir::Files).filter(QRegularExpression("-\\d+$"));
}

std::optional<docs::RecoveryRecord> Kept(DocumentRecovery &recovery)
{
    const QString path = recovery.filePath();
    if (path.isEmpty())
        return std::nullopt;
    return docs::ParseRecovery(ReadAll(path).toStdString());
}

// A document written as the program writes it, with its stamp.
docs::FileStamp WriteDocument(const QString &path, const QString &text)
{
    docs::FileStamp stamp;
    [&] {
        QVERIFY(docs::WriteFileAtomically(QFile::encodeName(path).toStdString(), Utf16Le(text).toStdString(), &stamp)
                    .ok);
    }();
    return stamp;
}

// What a window that is gone left: its file written, its lock let go.
void LeaveWork(const QString &folder, const docs::RecoveryRecord &record)
{
    docs::RecoverySlot slot(QFile::encodeName(folder).toStdString(), record.processId);
    QVERIFY(slot.Write(docs::RecoveryBytes(record)).ok);
}

docs::RecoveryRecord WorkOnFile(const QString &path, const docs::FileStamp &stamp)
{
    docs::RecoveryRecord r;
    r.processId = 999999;
    r.savedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 41)).toSecsSinceEpoch();
    r.documentPath = path.toStdU16String();
    r.documentStamp = stamp;
    r.activeWindow = 1;
    r.language = 1;
    r.unicode = {u"μῆνιν ἄειδε θεὰ\nΠηληϊάδεω", true, 4};
    // The other pane as it stood, not its plain conversion (rows the last
    // 6-dot edit did not reach keep their own text).
    r.sixDot = {u"m^=nin a/eide qea/\nA PROPOSITO", true, 2};
    return r;
}

}  // namespace

class DocumentRecoveryTest : public QObject {
    Q_OBJECT
private slots:
    void keptWhileTypingAndGoneWhenNothingIsUnsaved();
    void offersTheWorkOfAWindowThatIsGone_data();
    void offersTheWorkOfAWindowThatIsGone();
    void recoveredWorkStillSeesChangesOnDisk();
    void aLiveWindowsWorkIsNeverOffered();
    void aFolderThatCannotBeWrittenIsToldOnce();
};

// Typing is kept within the delay, a pane switch at once; "Nuovo" (nothing
// unsaved) and a normal close remove the file.
void DocumentRecoveryTest::keptWhileTypingAndGoneWhenNothingIsUnsaved()
{
    AppFixture app;
    app.show();
    DocumentRecovery &recovery = *app.form().recovery();
    QVERIFY(RecoveryFiles(recovery.folder()).isEmpty());

    QTest::keyClicks(app.form().unicodePane, QStringLiteral("lo"));
    QVERIFY(recovery.filePath().isEmpty());  // not at every key
    QTRY_VERIFY_WITH_TIMEOUT(!recovery.filePath().isEmpty(), 3 * DocumentRecovery::kDelayMs);
    std::optional<docs::RecoveryRecord> kept = Kept(recovery);
    QVERIFY(kept);
    QCOMPARE(QString::fromStdU16String(kept->unicode.text), app.unicodeText());
    QCOMPARE(QString::fromStdU16String(kept->sixDot.text), app.sixDotText());
    QVERIFY(kept->unicode.modified);
    QCOMPARE(kept->unicode.caret, 2);
    QCOMPARE(kept->activeWindow, 1);
    QCOMPARE(kept->processId, QCoreApplication::applicationPid());
    QCOMPARE(QFileInfo(recovery.filePath()).fileName(),
             QStringLiteral("recovery-%1-0").arg(QCoreApplication::applicationPid()));

    // A key and a pane switch: kept at once, without waiting for the delay.
    QTest::keyClicks(app.form().unicodePane, QStringLiteral("g"));
    app.form().activateSixDotPane();
    kept = Kept(recovery);
    QVERIFY(kept);
    QCOMPARE(QString::fromStdU16String(kept->unicode.text), app.unicodeText());
    QCOMPARE(kept->activeWindow, 2);

    // "Nuovo" in the 6-dot window empties both panes: nothing is unsaved.
    app.dialogs.answers = {DialogService::No};
    app.form().newAction->click();
    QCOMPARE(app.unicodeText(), QString());
    QTRY_VERIFY(recovery.filePath().isEmpty());
    QVERIFY(RecoveryFiles(recovery.folder()).isEmpty());

    // Typed again, then closed answering No: the student chose, nothing is kept.
    app.form().activateUnicodePane();
    QTest::keyClicks(app.form().unicodePane, QStringLiteral("a"));
    recovery.keepNow();
    QVERIFY(!recovery.filePath().isEmpty());
    app.dialogs.answers = {DialogService::No, DialogService::No};
    QVERIFY(app.form().close());
    QVERIFY(RecoveryFiles(recovery.folder()).isEmpty());
    QVERIFY(QDir(recovery.folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void DocumentRecoveryTest::offersTheWorkOfAWindowThatIsGone_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes: recovered") << int(DialogService::Yes);
    QTest::newRow("No: deleted") << int(DialogService::No);
    QTest::newRow("Cancel: kept for later") << int(DialogService::Cancel);
}

// The text a gone window left is offered at the start, aloud and in a box.
// Yes puts it back as it stood: both panes, carets, changed flags, the
// document and its caption; the old file goes once this window keeps the text.
void DocumentRecoveryTest::offersTheWorkOfAWindowThatIsGone()
{
    QFETCH(int, answer);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iliade.8xt"));
    const docs::FileStamp stamp = WriteDocument(path, QStringLiteral("μῆνιν"));
    AppFixture app;
    DocumentRecovery &recovery = *app.form().recovery();
    const docs::RecoveryRecord left = WorkOnFile(path, stamp);
    LeaveWork(recovery.folder(), left);
    const QString leftFile = recovery.folder() + QStringLiteral("recovery-999999-0");
    QVERIFY(QFile::exists(leftFile));
    app.show();
    const QString caption = app.form().windowTitle();
    app.clearSpoken();
    app.dialogs.answers = {DialogService::Answer(answer)};

    app.program->recoverWork();

    const QString question = QStringLiteral("Punctilla si è chiuso il 5 marzo 2025 alle 9:41 senza salvare il testo di ") +
                             path +
                             QStringLiteral(".\nIl testo inizia con: μῆνιν ἄειδε θεὰ Πηληϊάδεω\nRecuperarlo ?\n"
                                            "Sì: lo riapre. No: lo elimina. Annulla: lo conserva per il prossimo "
                                            "avvio.");
    QCOMPARE(app.dialogs.questions, QStringList{question});
    QVERIFY(app.saidAloud(question));

    if (answer == DialogService::Yes) {
        QCOMPARE(app.unicodeText(), QStringLiteral("μῆνιν ἄειδε θεὰ\nΠηληϊάδεω"));
        QCOMPARE(app.sixDotText(), QStringLiteral("m^=nin a/eide qea/\nA PROPOSITO"));
        QCOMPARE(caretOf(app.form().unicodePane), 4);
        QCOMPARE(caretOf(app.form().sixDotPane), 2);
        QVERIFY(app.form().unicodePane->document()->isModified());
        QVERIFY(app.form().sixDotPane->document()->isModified());
        QCOMPARE(app.state().documentPath, path);
        QCOMPARE(app.state().documentName, QStringLiteral("iliade.8xt"));
        QCOMPARE(app.form().windowTitle(), QStringLiteral("iliade.8xt  -  ") + app.state().versionTitle);
        QVERIFY(!QFile::exists(leftFile));
        // Kept at once by this window, should it end too.
        const std::optional<docs::RecoveryRecord> kept = Kept(recovery);
        QVERIFY(kept);
        QVERIFY(kept->unicode == left.unicode);
        QVERIFY(kept->sixDot == left.sixDot);
        // Save writes the recovered text to the document, asking nothing:
        // the file is as it was when the text was left.
        app.form().saveAction->click();
        QCOMPARE(app.dialogs.questions.size(), 1);
        QCOMPARE(ReadAll(path), Utf16Le(QStringLiteral("μῆνιν ἄειδε θεὰ\r\nΠηληϊάδεω")));
    } else {
        QCOMPARE(app.unicodeText(), QString());
        QVERIFY(app.state().documentPath.isEmpty());
        QCOMPARE(app.form().windowTitle(), caption);
        QCOMPARE(QFile::exists(leftFile), answer == DialogService::Cancel);
        // Let go: the next start finds it again.
        QCOMPARE(docs::ClaimLeftRecoveries(QFile::encodeName(recovery.folder()).toStdString()).size(),
                 answer == DialogService::Cancel ? 1u : 0u);
    }
}

// Recovered text of a file that someone changed in the meantime: Save still
// asks before writing over their change.
void DocumentRecoveryTest::recoveredWorkStillSeesChangesOnDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iliade.8xt"));
    const docs::FileStamp stamp = WriteDocument(path, QStringLiteral("μῆνιν"));
    AppFixture app;
    LeaveWork(app.form().recovery()->folder(), WorkOnFile(path, stamp));
    WriteAll(path, Utf16Le(QStringLiteral("ἄλλο")));
    app.show();
    app.dialogs.answers = {DialogService::Yes, DialogService::Cancel};
    app.program->recoverWork();
    app.form().saveAction->click();
    QCOMPARE(app.dialogs.questions.size(), 2);
    QVERIFY(app.dialogs.questions[1].startsWith(QStringLiteral("Il file ") + path +
                                                QStringLiteral(" è stato modificato da un altro programma")));
    QCOMPARE(ReadAll(path), Utf16Le(QStringLiteral("ἄλλο")));
}

// Two windows with one recovery folder: a window that lives keeps its text to
// itself; once it is gone without a normal close, the other offers it.
void DocumentRecoveryTest::aLiveWindowsWorkIsNeverOffered()
{
    QTemporaryDir data;
    const QString folder = data.filePath(QStringLiteral("punctilla/"));
    AppFixtureOptions shared;
    shared.recoveryFolder = folder;
    auto first = std::make_unique<AppFixture>(shared);
    first->show();
    QTest::keyClicks(first->form().unicodePane, QStringLiteral("logos"));
    first->form().recovery()->keepNow();
    const QString firstFile = first->form().recovery()->filePath();
    QVERIFY(!firstFile.isEmpty());

    AppFixture second(shared);
    second.show();
    second.program->recoverWork();
    QVERIFY(second.dialogs.questions.isEmpty());
    const std::optional<docs::RecoveryRecord> stillThere = docs::ParseRecovery(ReadAll(firstFile).toStdString());
    QVERIFY(stillThere);
    QCOMPARE(QString::fromStdU16String(stillThere->unicode.text), first->unicodeText());

    // Gone as a killed window goes: nothing removed, the lock let go.
    const QString text = first->unicodeText();
    first.reset();
    QVERIFY(QFile::exists(firstFile));
    second.dialogs.answers = {DialogService::Yes};
    second.program->recoverWork();
    QCOMPARE(second.dialogs.questions.size(), 1);
    QCOMPARE(second.unicodeText(), text);
    QVERIFY(!QFile::exists(firstFile));
    QCOMPARE(RecoveryFiles(folder).size(), 1);  // the second window's own
}

// A recovery folder that cannot be made is said once, aloud and in a box;
// typing goes on.
void DocumentRecoveryTest::aFolderThatCannotBeWrittenIsToldOnce()
{
    QTemporaryDir data;
    WriteAll(data.filePath(QStringLiteral("file")), "x");
    AppFixtureOptions o;
    o.recoveryFolder = data.filePath(QStringLiteral("file/punctilla/"));
    AppFixture app(o);
    app.show();
    QTest::keyClicks(app.form().unicodePane, QStringLiteral("lo"));
    app.form().activateSixDotPane();
    QTRY_COMPARE(app.dialogs.messages.size(), 1);
    app.form().activateUnicodePane();
    QTest::keyClicks(app.form().unicodePane, QStringLiteral("g"));
    app.form().activateSixDotPane();
    QTest::qWait(200);
    QCOMPARE(app.dialogs.messages.size(), 1);
    QVERIFY(app.dialogs.messages[0].startsWith(QStringLiteral("Impossibile scrivere il file di ripristino nella "
                                                              "cartella ") +
                                               o.recoveryFolder));
    QVERIFY(app.saidAloud(app.dialogs.messages[0]));
    QCOMPARE(app.unicodeText().size(), 3);
}

QTEST_MAIN(DocumentRecoveryTest)
#include "DocumentRecoveryTest.moc"
