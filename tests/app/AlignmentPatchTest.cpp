// Alignment edits the other pane only where it differs; the result must be
// exactly what a full rebuild gives: the same text, the same rows (the text's
// own lines, however the pane wraps them) and the carets the alignment rules
// set. Checked on random edit sequences over real Greek text, in both
// directions.

#include "AppFixture.h"

#include "editor/Panes.h"
#include "editor/RowConverter.h"
#include "editor/RowMirror.h"
#include "editor/TextPatch.h"
#include "convert/Convert.h"

#include <QApplication>
#include <QTextCharFormat>

#include <algorithm>
#include <functional>
#include <vector>

Q_DECLARE_METATYPE(std::function<void(QTextDocument &)>)
Q_DECLARE_METATYPE(std::vector<int>)

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextLayout>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>

namespace {

QString corpusLines(int first, int count)
{
    QFile f(QStringLiteral(PUNCTILLA_CORPUS_DIR "/iliad1.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    return lines.mid(first, count).join(u'\n');
}

Rows toRows(const QStringList &rows)
{
    Rows out;
    for (const QString &r : rows)
        out.push_back(r.toStdU16String());
    return out;
}

QString paneText(const Rows &rows)
{
    QString text;
    for (const auto &r : rows)
        text += QString::fromStdU16String(r) + u'\n';
    return text;
}

// A random edit of the kind a user makes: typing a character or a line
// break, deleting a few characters, pasting a piece of the text elsewhere.
void randomEdit(QTextCursor c, QRandomGenerator &rng, const QString &alphabet)
{
    const int length = c.document()->characterCount() - 1;
    const int at = length > 0 ? int(rng.bounded(length + 1)) : 0;
    c.setPosition(at);
    switch (rng.bounded(6)) {
    case 0:
    case 1:
        c.insertText(QString(alphabet.at(rng.bounded(alphabet.size()))));
        break;
    case 2:
        c.insertText(QStringLiteral("\n"));
        break;
    case 3: {
        const int n = std::min(int(rng.bounded(1, 8)), length - at);
        c.setPosition(at + n, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        break;
    }
    case 4: {
        const int from = length > 0 ? int(rng.bounded(length)) : 0;
        QTextCursor src(c.document());
        src.setPosition(from);
        src.setPosition(std::min(from + int(rng.bounded(1, 60)), length), QTextCursor::KeepAnchor);
        const QString piece = src.selectedText().replace(QChar::ParagraphSeparator, u'\n');
        c.insertText(piece);
        break;
    }
    default:
        // Latin letters and digits open passages that run across rows.
        c.insertText(QStringLiteral("ab 12"));
        break;
    }
}

}  // namespace

class AlignmentPatchTest : public QObject {
    Q_OBJECT
private slots:
    void diffTexts_data();
    void diffTexts();
    void rowConverterRedoesOnlyWhatChanged();
    void unicodeToSixDotEqualsFullRebuild();
    void sixDotToUnicodeEqualsFullRebuild();
    void switchingBackAndForthKeepsBothDirectionsExact();
    void lineEdits_data();
    void lineEdits();
    void rowsTheSixDotEditsDoNotReachKeepTheirText();
    void rowsChangedOnlyWhereEdited_data();
    void rowsChangedOnlyWhereEdited();
    void rowEdits_data();
    void rowEdits();
    void rowMirrorFollowsEveryEdit_data();
    void rowMirrorFollowsEveryEdit();
    void longParagraphKeepsItsLinesInBothPanes_data();
    void longParagraphKeepsItsLinesInBothPanes();
    void oneKeyAfterASwitchChangesLittle();
};

void AlignmentPatchTest::diffTexts_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("same") << "abc" << "abc" << 3 << 0 << "";
    QTest::newRow("insert middle") << "abc" << "abxc" << 2 << 0 << "x";
    QTest::newRow("delete end") << "abc" << "ab" << 2 << 1 << "";
    QTest::newRow("to empty") << "abc" << "" << 0 << 3 << "";
    QTest::newRow("from empty") << "" << "abc" << 0 << 0 << "abc";
    QTest::newRow("repeated letters") << "aaa" << "aaaa" << 3 << 0 << "a";
    QTest::newRow("replace middle") << "a\nbc\nd" << "a\nxy\nd" << 2 << 2 << "xy";
    // A surrogate pair is never split.
    QTest::newRow("surrogates") << QString::fromUtf16(u"a\U0001D400b") << QString::fromUtf16(u"a\U0001D401b") << 1
                                << 2 << QString::fromUtf16(u"\U0001D401");
}

void AlignmentPatchTest::diffTexts()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, start);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    const TextPatch p = DiffTexts(from, to);
    QCOMPARE(int(p.start), start);
    QCOMPARE(int(p.removed), removed);
    QCOMPARE(p.inserted, inserted);
    QCOMPARE(QString(from).replace(p.start, p.removed, p.inserted), to);
}

void AlignmentPatchTest::rowConverterRedoesOnlyWhatChanged()
{
    AppFixture app;
    const CharacterTables &tables = app.program->tables;
    // Each step changes the rows; the result must equal the whole conversion.
    // Latin passages run across rows, so a change can alter rows far below it.
    const QList<QStringList> steps = {
        {"\u03b1\u03b2", "\u03b3"},
        {"\u03b1\u03b2", "\u03b3", "\u03b4"},
        {"\u03b1\u03b2 ab", "cd", "ef", "\u03b4"},        // passage over three rows
        {"\u03b1\u03b2 ab", "cd", "\u03b5f", "\u03b4"},   // closed earlier
        {"\u03b1\u03b2", "cd", "\u03b5f", "\u03b4"},      // opened one row later
        {"x", "cd", "\u03b5f", "\u03b4"},
        {"x", "", "\u03b5f", "\u03b4"},                      // an empty row closes it
        {"y", "", "\u03b5f", "\u03b3"},                      // first and last row, far apart
        {"y", "ab", "\u03b5f", "\u03b3"},                    // a passage opened between them
        {"y ab", "ab", "\u03b5f", "\u03b3"},                 // ... and one row earlier
        {"\u03b1\u0301"},                                    // decomposed: taken as NFC
        {},
        {"ab"},
    };
    RowConverter toSixDot, toUnicode;
    for (const QStringList &rows : steps) {
        Rows in;
        for (const QString &r : rows)
            in.push_back(r.toStdU16String());
        const auto full = SixDotByUnicode(tables.greek, in);
        QCOMPARE(toSixDot.convert(tables, RowConverter::Kind::ToSixDot, rows), full ? paneText(*full) : QString());
        // And back, from the 6-dot rows.
        QStringList sixDotRows;
        if (full)
            for (const auto &r : *full)
                sixDotRows << QString::fromStdU16String(r);
        Rows sixIn;
        for (const QString &r : sixDotRows)
            sixIn.push_back(r.toStdU16String());
        QCOMPARE(toUnicode.convert(tables, RowConverter::Kind::ToUnicode, sixDotRows),
                 paneText(UnicodeBySixDot(tables, sixIn)));
    }
}

void AlignmentPatchTest::unicodeToSixDotEqualsFullRebuild()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);  // double view
    f.resize(360, 700);  // narrow panes: many lines wrap
    const QString text = corpusLines(0, 60);
    QVERIFY2(!text.isEmpty(), "the shared corpus (iliad1.txt) is needed");
    f.unicodePane->setPlainText(text);

    // A pane rebuilt from nothing, with the same size and font.
    SixDotPane fresh(&f);
    fresh.setFont(f.sixDotPane->font());
    fresh.setGeometry(f.sixDotPane->geometry());
    fresh.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fresh.show();
    fresh.lower();

    QRandomGenerator rng(20261215);
    const QString alphabet = text.left(400);
    for (int step = 0; step < 300; ++step) {
        randomEdit(f.unicodePane->textCursor(), rng, alphabet);
        QCOMPARE(f.alignment().unicodeRows(), PaneRows(f.unicodePane));
        QCOMPARE(f.alignment().sixDotRows(), PaneRows(f.sixDotPane));
        const QString expected = paneText(*SixDotByUnicode(app.program->tables.greek, toRows(f.alignment().unicodeRows())));
        QCOMPARE(app.sixDotText(), expected);
        fresh.setPlainText(expected);
        QCOMPARE(PaneRows(f.sixDotPane), PaneRows(&fresh));
    }
    // The pane wraps long lines made by the edits, yet each paragraph stays
    // one row.
    int wrapped = 0;
    for (QTextBlock b = f.unicodePane->document()->begin(); b.isValid(); b = b.next())
        wrapped += b.layout()->lineCount() > 1;
    QVERIFY(wrapped > 0);
    QStringList paragraphs = app.unicodeText().split(u'\n');
    if (paragraphs.last().isEmpty())
        paragraphs.removeLast();
    QCOMPARE(f.alignment().unicodeRows(), paragraphs);

    // A hidden pane gives the rows it shows when visible.
    const QStringList shownRows = f.alignment().unicodeRows();
    const QStringList sixDotShown = f.alignment().sixDotRows();
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QTest::keyClick(f.sixDotPane, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);  // single view
    QVERIFY(!f.unicodePane->isVisible());
    QCOMPARE(f.alignment().unicodeRows(), shownRows);
    QTest::keyClick(f.sixDotPane, Qt::Key_8, Qt::ControlModifier);
    QVERIFY(!f.sixDotPane->isVisible());
    QCOMPARE(f.alignment().sixDotRows(), sixDotShown);
}

void AlignmentPatchTest::sixDotToUnicodeEqualsFullRebuild()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    f.resize(300, 700);
    const QString text = corpusLines(100, 40);
    QVERIFY2(!text.isEmpty(), "the shared corpus (iliad1.txt) is needed");
    f.unicodePane->setPlainText(text);
    // Some formatting in the Unicode pane: a rebuild drops it.
    QTextCursor bold(f.unicodePane->document());
    bold.setPosition(0);
    bold.setPosition(30, QTextCursor::KeepAnchor);
    QTextCharFormat b;
    b.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(b);
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QCOMPARE(app.state().activeWindow, 2);

    UnicodePane fresh(&f);
    fresh.setFont(f.unicodePane->font());
    fresh.document()->setDefaultFont(f.unicodePane->font());
    fresh.setGeometry(f.unicodePane->geometry());
    fresh.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fresh.show();
    fresh.lower();

    QRandomGenerator rng(1512);
    int wrappedRows = 0;
    const QString alphabet = app.sixDotText().left(300).remove(u'\n');
    for (int step = 0; step < 300; ++step) {
        const int p1 = f.unicodePane->textCursor().position();
        randomEdit(f.sixDotPane->textCursor(), rng, alphabet);
        QCOMPARE(f.alignment().sixDotRows(), PaneRows(f.sixDotPane));
        QCOMPARE(f.alignment().unicodeRows(), PaneRows(f.unicodePane));
        const int p2 = f.sixDotPane->textCursor().position();
        const QString expected = paneText(UnicodeBySixDot(app.program->tables, toRows(f.alignment().sixDotRows())));
        QCOMPARE(app.unicodeText(), expected);
        fresh.setPlainText(expected);
        QCOMPARE(PaneRows(f.unicodePane), PaneRows(&fresh));
        // The source pane's wrapped paragraphs stay whole lines.
        for (QTextBlock blk = f.sixDotPane->document()->begin(); blk.isValid(); blk = blk.next())
            wrappedRows += blk.layout()->lineCount() > 1;
        QCOMPARE(f.unicodePane->document()->blockCount(), f.sixDotPane->document()->blockCount());
        // Carets: the same offsets as before the change (clamped to the text).
        QCOMPARE(f.unicodePane->textCursor().position(), std::min(p1, int(expected.size())));
        QCOMPARE(f.sixDotPane->textCursor().position(), p2);
    }
    QVERIFY(wrappedRows > 0);
    // No formatting survives the rebuild.
    for (QTextBlock blk = f.unicodePane->document()->begin(); blk.isValid(); blk = blk.next())
        for (auto it = blk.begin(); !it.atEnd(); ++it)
            QVERIFY(it.fragment().charFormat().fontWeight() != QFont::Bold);
}

void AlignmentPatchTest::switchingBackAndForthKeepsBothDirectionsExact()
{
    // Each pane is edited by the user while active and patched while
    // inactive: what the alignment remembers of a pane must never outlive
    // the user's own edits of it.
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    const QString text = corpusLines(200, 25);
    QVERIFY2(!text.isEmpty(), "the shared corpus (iliad1.txt) is needed");
    f.unicodePane->setPlainText(text);
    QRandomGenerator rng(77);
    for (int round = 0; round < 12; ++round) {
        const bool unicodeActive = app.state().activeWindow == 1;
        for (int step = 0; step < 8; ++step) {
            QCOMPARE(f.alignment().unicodeRows(), PaneRows(f.unicodePane));
            QCOMPARE(f.alignment().sixDotRows(), PaneRows(f.sixDotPane));
            if (unicodeActive) {
                randomEdit(f.unicodePane->textCursor(), rng, text.left(200));
                QCOMPARE(app.sixDotText(),
                         paneText(*SixDotByUnicode(app.program->tables.greek, toRows(f.alignment().unicodeRows()))));
            } else {
                randomEdit(f.sixDotPane->textCursor(), rng, app.sixDotText().left(200).remove(u'\n'));
                // Each Unicode row is the conversion of its 6-dot row, or (a
                // row the 6-dot edits did not reach) a text whose 6-dot form
                // is that row.
                const Rows sixDot = toRows(f.alignment().sixDotRows());
                const Rows unicode = toRows(f.alignment().unicodeRows());
                const Rows converted = UnicodeBySixDot(app.program->tables, sixDot);
                const Rows written = *SixDotByUnicode(app.program->tables.greek, unicode);
                QCOMPARE(unicode.size(), sixDot.size());
                for (std::size_t i = 0; i < unicode.size(); ++i)
                    QVERIFY2(unicode[i] == converted[i] || written[i] == sixDot[i], qPrintable(QString::number(i)));
            }
        }
        QTest::keyClick(unicodeActive ? static_cast<QWidget *>(f.unicodePane) : f.sixDotPane,
                        unicodeActive ? Qt::Key_6 : Qt::Key_8, Qt::ControlModifier);
        QCOMPARE(app.state().activeWindow, unicodeActive ? 2 : 1);
    }
}

void AlignmentPatchTest::lineEdits_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QList<int>>("starts");  // of the edits, in the old text
    QTest::addColumn<int>("changed");        // characters removed + inserted
    QTest::newRow("same") << "a\nb" << "a\nb" << QList<int>{} << 0;
    QTest::newRow("one line") << "ab\ncd\nef" << "ab\ncxd\nef" << QList<int>{4} << 1;
    QTest::newRow("first and last line") << "ab\nlong middle\ncd" << "xb\nlong middle\ncy"
                                         << QList<int>{0, 16} << 4;
    QTest::newRow("first and last character") << "a\n\nb" << "x\n\ny" << QList<int>{0, 3} << 4;
    QTest::newRow("line break added: paired from the front") << "ab\nmiddle\ncd" << "xb\nmiddle\nc\nd"
                                                             << QList<int>{0, 11, 12} << 5;
    QTest::newRow("final line break added") << "xa\nmiddle\nb" << "ya\nmiddle\nc\n" << QList<int>{0, 10, 11} << 5;
    QTest::newRow("line added at the front") << "a\nmiddle\nb" << "new\nx\nmiddle\nc" << QList<int>{0, 0, 9}
                                             << 8;
    QTest::newRow("line removed: one replacement") << "a\nb\nc" << "a\nc" << QList<int>{2} << 2;
    QTest::newRow("text added at the end") << "ab" << "ab\ncd" << QList<int>{2} << 3;
    QTest::newRow("from empty") << "" << "ab" << QList<int>{0} << 2;
    QTest::newRow("surrogates far apart")
        << QString::fromUtf16(u"\U0001D400\nmiddle\n\U0001D400") << QString::fromUtf16(u"\U0001D401\nmiddle\n\U0001D402")
        << QList<int>{0, 10} << 8;
}

void AlignmentPatchTest::lineEdits()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QList<int>, starts);
    QFETCH(int, changed);
    const std::vector<TextPatch> edits = LineEdits(from, to);
    QList<int> gotStarts;
    int gotChanged = 0;
    QString text = from;
    for (auto p = edits.rbegin(); p != edits.rend(); ++p) {
        gotStarts.prepend(int(p->start));
        gotChanged += int(p->removed + p->inserted.size());
        text.replace(p->start, p->removed, p->inserted);
    }
    QCOMPARE(text, to);
    QCOMPARE(gotStarts, starts);
    QCOMPARE(gotChanged, changed);

    // Applied to a document.
    QTextDocument doc;
    doc.setPlainText(from);
    PatchDocument(&doc, to, nullptr);
    QCOMPARE(DocumentText(&doc), to);
}

void AlignmentPatchTest::longParagraphKeepsItsLinesInBothPanes_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 360;
    QTest::newRow("wide") << 1000;
}

void AlignmentPatchTest::longParagraphKeepsItsLinesInBothPanes()
{
    // A paragraph the panes wrap, edited in the 6-dot pane: the Unicode pane
    // keeps its lines and words; the pane's width changes nothing.
    QFETCH(int, width);
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);  // double view
    f.resize(width, 700);
    QStringList words;
    for (int i = 0; i < 30; ++i)
        words << QStringLiteral("λόγος καὶ");
    const QString paragraph = words.join(u' ');
    const QStringList lines = {QStringLiteral("μῆνιν ἄειδε"), paragraph, QStringLiteral("θεά")};
    f.unicodePane->setPlainText(lines.join(u'\n'));
    QApplication::processEvents();

    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QCOMPARE(app.state().activeWindow, 2);
    QApplication::processEvents();
    QVERIFY2(f.sixDotPane->document()->findBlockByNumber(1).layout()->lineCount() > 1, "the paragraph wraps");
    QTest::keyClick(f.sixDotPane, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(f.sixDotPane, QStringLiteral("a"));

    const QStringList unicodeLines = app.unicodeText().split(u'\n');
    QVERIFY2(unicodeLines.size() >= 3, qPrintable(app.unicodeText()));
    QCOMPARE(unicodeLines.mid(0, 3), lines);
    QCOMPARE(app.unicodeText(),
             paneText(UnicodeBySixDot(app.program->tables, toRows(f.alignment().sixDotRows()))));

    // The 6-dot document holds the paragraph as one line.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lezione.6xt"));
    app.dialogs.saveNames = {path};
    f.saveAsAction->click();
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> savedLines = saved.readAll().split('\n');
    QCOMPARE(QString::fromLatin1(savedLines.value(1)).chopped(1), f.alignment().sixDotRows().value(1));
    QCOMPARE(savedLines.size(), f.alignment().sixDotRows().size() + 1);
}

void AlignmentPatchTest::oneKeyAfterASwitchChangesLittle()
{
    // A screen reader hears every change of a pane: after a switch, one key
    // must change only a little of either pane, even when the text's round
    // trip is not exact at lines far apart.
    QFile corpus(QStringLiteral(PUNCTILLA_CORPUS_DIR "/iliad1.txt"));
    QVERIFY2(corpus.open(QIODevice::ReadOnly), "the shared corpus (iliad1.txt) is needed");
    const QString lossy = QStringLiteral("τινάς (οὐ γὰρ 12) κἀγώ");
    const QString text = lossy + u'\n' + QString::fromUtf8(corpus.readAll()).trimmed() + u'\n' + lossy;

    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.unicodePane->setPlainText(text);
    QApplication::processEvents();
    int unicodeChanged = 0, sixDotChanged = 0;
    QObject::connect(f.unicodePane->document(), &QTextDocument::contentsChange,
                     [&](int, int removed, int added) { unicodeChanged += removed + added; });
    QObject::connect(f.sixDotPane->document(), &QTextDocument::contentsChange,
                     [&](int, int removed, int added) { sixDotChanged += removed + added; });
    const auto middle = [](auto *pane) {
        QTextCursor c = pane->textCursor();
        c.setPosition(pane->document()->characterCount() / 2);
        pane->setTextCursor(c);
    };

    struct Step {
        const char *what;
        Qt::Key switchKey;
    };
    const Step steps[] = {{"first key", Qt::Key_unknown}, {"after Ctrl+6", Qt::Key_6}, {"after Ctrl+8", Qt::Key_8},
                          {"after Ctrl+6 again", Qt::Key_6}};
    for (const Step &step : steps) {
        unicodeChanged = sixDotChanged = 0;
        QWidget *active = app.state().activeWindow == 2 ? static_cast<QWidget *>(f.sixDotPane) : f.unicodePane;
        if (step.switchKey != Qt::Key_unknown)
            QTest::keyClick(active, step.switchKey, Qt::ControlModifier);
        const bool sixDot = app.state().activeWindow == 2;
        if (sixDot)
            middle(f.sixDotPane);
        else
            middle(f.unicodePane);
        QTest::keyClick(sixDot ? static_cast<QWidget *>(f.sixDotPane) : f.unicodePane, Qt::Key_A);
        QApplication::processEvents();
        QVERIFY2(unicodeChanged < 300, qPrintable(QStringLiteral("%1: Unicode pane %2").arg(step.what).arg(unicodeChanged)));
        QVERIFY2(sixDotChanged < 300, qPrintable(QStringLiteral("%1: 6-dot pane %2").arg(step.what).arg(sixDotChanged)));
        if (sixDot)
            QCOMPARE(app.unicodeText(),
                     paneText(UnicodeBySixDot(app.program->tables, toRows(f.alignment().sixDotRows()))));
        else
            QCOMPARE(app.sixDotText(), app.fullSixDotConversion());
    }
}

void AlignmentPatchTest::rowsTheSixDotEditsDoNotReachKeepTheirText()
{
    // A vowel and its combining accent come back from the 6-dot form as one
    // composed character: an edit in the 6-dot pane rebuilds only the rows
    // it reaches, so the student's other rows keep their own text; "Allinea"
    // rebuilds all.
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    const QString decomposed = QStringLiteral("\u03b1\u0301");
    const QString composed = QStringLiteral("\u03ac");
    const QString text = QStringLiteral("ἔρδον ") + decomposed + QStringLiteral("\nλόγος\nοὐδ ") + decomposed;
    f.unicodePane->setPlainText(text);
    QApplication::processEvents();
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QCOMPARE(app.state().activeWindow, 2);
    QTextCursor c = f.sixDotPane->textCursor();
    c.setPosition(f.sixDotPane->document()->findBlockByNumber(1).position() + 2);
    f.sixDotPane->setTextCursor(c);
    QTest::keyClick(f.sixDotPane, Qt::Key_A);
    QApplication::processEvents();
    const QStringList rows = f.alignment().unicodeRows();
    QCOMPARE(rows.value(0), QStringLiteral("ἔρδον ") + decomposed);
    QCOMPARE(rows.value(1), QStringLiteral("λάογος"));
    QCOMPARE(rows.value(2), QStringLiteral("οὐδ ") + decomposed);
    // An edit on the row itself rebuilds that row.
    c.setPosition(f.sixDotPane->document()->findBlockByNumber(2).position());
    f.sixDotPane->setTextCursor(c);
    QTest::keyClick(f.sixDotPane, Qt::Key_Delete);
    QApplication::processEvents();
    QCOMPARE(f.alignment().unicodeRows().value(2), QStringLiteral("ὐδ ") + composed);
    QCOMPARE(f.alignment().unicodeRows().value(0), QStringLiteral("ἔρδον ") + decomposed);
    f.alignPanes();  // "Allinea"
    QCOMPARE(f.alignment().unicodeRows().value(0), QStringLiteral("ἔρδον ") + composed);
}

void AlignmentPatchTest::rowsChangedOnlyWhereEdited_data()
{
    // The pane shows "A’" where the conversion gives "Aʼ"; other rows agree.
    QTest::addColumn<QStringList>("newRows");
    QTest::addColumn<QStringList>("newResult");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing changed") << QStringList{"a'", "b", "c'"} << QStringList{"Aʼ", "B", "Cʼ"}
                                     << QStringList{"A’", "B", "C’"};
    QTest::newRow("a row between") << QStringList{"a'", "bx", "c'"} << QStringList{"Aʼ", "BX", "Cʼ"}
                                   << QStringList{"A’", "BX", "C’"};
    QTest::newRow("the row itself") << QStringList{"ax'", "b", "c'"} << QStringList{"AXʼ", "B", "Cʼ"}
                                    << QStringList{"AXʼ", "B", "C’"};
    QTest::newRow("a row added") << QStringList{"a'", "b", "n", "c'"} << QStringList{"Aʼ", "B", "N", "Cʼ"}
                                 << QStringList{"A’", "B", "N", "C’"};
    QTest::newRow("a row removed") << QStringList{"a'", "c'"} << QStringList{"Aʼ", "Cʼ"} << QStringList{"A’", "C’"};
    // Same 6-dot row, another result (a state carried from the row before).
    QTest::newRow("result changed") << QStringList{"a'", "b", "c'"} << QStringList{"Aʼ", "B", "Xʼ"}
                                    << QStringList{"A’", "B", "Xʼ"};
}

void AlignmentPatchTest::rowsChangedOnlyWhereEdited()
{
    QFETCH(QStringList, newRows);
    QFETCH(QStringList, newResult);
    QFETCH(QStringList, expected);
    const QStringList shown{"A’", "B", "C’"}, oldRows{"a'", "b", "c'"}, oldResult{"Aʼ", "B", "Cʼ"};
    QCOMPARE(RowsChangedOnlyWhereEdited(shown, oldRows, oldResult, newRows, newResult), expected);
    // A pane that does not line up with the rows converted last takes the
    // new result whole.
    QCOMPARE(RowsChangedOnlyWhereEdited(QStringList{"A’"}, oldRows, oldResult, newRows, newResult), newResult);
}

void AlignmentPatchTest::rowEdits_data()
{
    QTest::addColumn<QStringList>("from");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<int>("edits");
    QTest::addColumn<int>("changed");  // characters removed and inserted
    const QString longRow(100, u'm');
    QTest::newRow("same") << QStringList{"a", "b"} << QStringList{"a", "b"} << 0 << 0;
    QTest::newRow("one row") << QStringList{"ab", "cd", "ef"} << QStringList{"ab", "cxd", "ef"} << 1 << 1;
    QTest::newRow("rows far apart") << QStringList{"ab", longRow, "ef"} << QStringList{"xb", longRow, "ey"} << 2 << 4;
    // Close edits are one: the text between them is sent again.
    QTest::newRow("next rows") << QStringList{"ab", "cd", "ef"} << QStringList{"ax", "yd", "ef"} << 1 << 6;
    QTest::newRow("row between") << QStringList{"ab", "cd", "ef"} << QStringList{"xb", "cd", "ey"} << 1 << 16;
    QTest::newRow("row added") << QStringList{"ab", "cd"} << QStringList{"ab", "new", "cd"} << 1 << 4;
    QTest::newRow("row removed") << QStringList{"ab", "cd", "ef"} << QStringList{"ab", "ef"} << 1 << 3;
    QTest::newRow("last row added") << QStringList{"ab"} << QStringList{"ab", "cd"} << 1 << 3;
    QTest::newRow("from nothing") << QStringList{} << QStringList{"ab", "cd"} << 1 << 6;
    QTest::newRow("to nothing") << QStringList{"ab"} << QStringList{} << 1 << 3;
    QTest::newRow("surrogates") << QStringList{QString::fromUtf16(u"a\U0001D400b")}
                                << QStringList{QString::fromUtf16(u"a\U0001D401b")} << 1 << 4;
}

void AlignmentPatchTest::rowEdits()
{
    QFETCH(QStringList, from);
    QFETCH(QStringList, to);
    QFETCH(int, edits);
    QFETCH(int, changed);
    // Each row followed by a line break, as in a pane.
    QString text;
    std::vector<qsizetype> starts;
    for (const QString &r : from) {
        starts.push_back(text.size());
        text += r + u'\n';
    }
    starts.push_back(text.size());
    int asked = 0;
    const std::vector<TextPatch> patches = RowEdits(from, to, [&](qsizetype i) {
        ++asked;
        return starts.at(size_t(i));
    });
    QCOMPARE(int(patches.size()), edits);
    int sent = 0;
    for (auto p = patches.rbegin(); p != patches.rend(); ++p) {
        text.replace(p->start, p->removed, p->inserted);
        sent += int(p->removed + p->inserted.size());
    }
    QCOMPARE(sent, changed);
    QString expected;
    for (const QString &r : to)
        expected += r + u'\n';
    QCOMPARE(text, expected);
    // Only the rows edited are placed, never every row.
    QVERIFY(asked <= 3);
}

void AlignmentPatchTest::rowMirrorFollowsEveryEdit_data()
{
    // An edit of a document holding "ab\ncd\nef" (a format change, a
    // break, ...); a negative position counts from the end.
    QTest::addColumn<std::function<void(QTextDocument &)>>("edit");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<std::vector<int>>("changed");  // paragraphs the edit touched
    const auto at = [](QTextDocument &doc, int from, int to) {
        QTextCursor c(&doc);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        return c;
    };
    using Edit = std::function<void(QTextDocument &)>;
    QTest::newRow("letter") << Edit([=](QTextDocument &d) { at(d, 4, 4).insertText("x"); })
                            << QStringList{"ab", "cxd", "ef"} << std::vector<int>{1};
    QTest::newRow("line break") << Edit([=](QTextDocument &d) { at(d, 4, 4).insertText("\n"); })
                                << QStringList{"ab", "c", "d", "ef"} << std::vector<int>{1, 2};
    QTest::newRow("lines joined") << Edit([=](QTextDocument &d) { at(d, 2, 3).removeSelectedText(); })
                                  << QStringList{"abcd", "ef"} << std::vector<int>{0};
    QTest::newRow("three lines into one") << Edit([=](QTextDocument &d) { at(d, 1, 7).insertText("Z"); })
                                          << QStringList{"aZf"} << std::vector<int>{0};
    QTest::newRow("lines pasted") << Edit([=](QTextDocument &d) { at(d, 0, 0).insertText("1\n2\n"); })
                                  << QStringList{"1", "2", "ab", "cd", "ef"} << std::vector<int>{0, 1, 2};
    QTest::newRow("final line break") << Edit([=](QTextDocument &d) { at(d, 8, 8).insertText("\n"); })
                                      << QStringList{"ab", "cd", "ef"} << std::vector<int>{2, 3};
    QTest::newRow("bold") << Edit([=](QTextDocument &d) {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        at(d, 1, 4).mergeCharFormat(bold);
    }) << QStringList{"ab", "cd", "ef"} << std::vector<int>{0, 1};
    QTest::newRow("whole text") << Edit([](QTextDocument &d) { d.setPlainText("x\ny"); })
                                << QStringList{"x", "y"} << std::vector<int>{0, 1};
    QTest::newRow("emptied") << Edit([](QTextDocument &d) { d.clear(); }) << QStringList{} << std::vector<int>{0};
    QTest::newRow("undone") << Edit([=](QTextDocument &d) {
        at(d, 4, 4).insertText("\nxy\n");
        d.undo();
    }) << QStringList{"ab", "cd", "ef"} << std::vector<int>{1};
}

void AlignmentPatchTest::rowMirrorFollowsEveryEdit()
{
    QFETCH(std::function<void(QTextDocument &)>, edit);
    QFETCH(QStringList, rows);
    QFETCH(std::vector<int>, changed);
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("ab\ncd\nef"));
    RowMirror mirror(&doc);
    QCOMPARE(mirror.rows(), (QStringList{"ab", "cd", "ef"}));
    mirror.takeChangedByOthers();
    edit(doc);
    QCOMPARE(mirror.rows(), rows);
    QStringList all;  // every paragraph, read afresh
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        all << b.text();
    QCOMPARE(mirror.rowCount(), all.size() - (all.constLast().isEmpty() && all.size() > 0 ? 1 : 0));
    QCOMPARE(mirror.endsWithLineBreak(), all.constLast().isEmpty());
    const std::vector<int> touched = mirror.takeChangedByOthers();
    for (const int p : changed)
        QVERIFY2(std::find(touched.begin(), touched.end(), p) != touched.end(), qPrintable(QString::number(p)));
    QVERIFY(mirror.takeChangedByOthers().empty());
    // The alignment's own edits are not remembered.
    mirror.setAligning(true);
    QTextCursor(&doc).insertText(QStringLiteral("q"));
    mirror.setAligning(false);
    QVERIFY(mirror.takeChangedByOthers().empty());
    QCOMPARE(mirror.rows().value(0), doc.begin().text());
}

QTEST_MAIN(AlignmentPatchTest)
#include "AlignmentPatchTest.moc"
