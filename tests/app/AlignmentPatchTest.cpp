// Alignment edits the other pane only where it differs; the result must be
// exactly what a full rebuild gives: the same text, the same rows (wrapped as
// the pane shows them) and the carets the alignment rules set. Checked on
// random edit sequences over real Greek text, in both directions.

#include "AppFixture.h"

#include "editor/Panes.h"
#include "editor/RowConverter.h"
#include "editor/TextPatch.h"
#include "convert/Convert.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>

namespace {

QString corpusLines(int first, int count)
{
    QFile f(QStringLiteral(PUNCTILLA_SHARED_DIR "/corpus/iliad1.txt"));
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
        const QString expected = paneText(*SixDotByUnicode(app.program->tables.greek, toRows(f.alignment().unicodeRows())));
        QCOMPARE(app.sixDotText(), expected);
        fresh.setPlainText(expected);
        QCOMPARE(PaneRows(f.sixDotPane), PaneRows(&fresh));
    }
    // Wrapped rows really occurred (long lines made by the edits are wrapped).
    int wrapped = 0;
    for (QTextBlock b = f.unicodePane->document()->begin(); b.isValid(); b = b.next())
        wrapped += b.layout()->lineCount() > 1;
    QVERIFY(wrapped > 0);
    QVERIFY(f.alignment().unicodeRows().size() > f.unicodePane->document()->blockCount());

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
        const int p2 = f.sixDotPane->textCursor().position();
        const QString expected = paneText(UnicodeBySixDot(app.program->tables, toRows(f.alignment().sixDotRows())));
        QCOMPARE(app.unicodeText(), expected);
        fresh.setPlainText(expected);
        QCOMPARE(PaneRows(f.unicodePane), PaneRows(&fresh));
        // (the source pane's wrapped rows become lines of their own)
        for (QTextBlock blk = f.sixDotPane->document()->begin(); blk.isValid(); blk = blk.next())
            wrappedRows += blk.layout()->lineCount() > 1;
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
            if (unicodeActive) {
                randomEdit(f.unicodePane->textCursor(), rng, text.left(200));
                QCOMPARE(app.sixDotText(),
                         paneText(*SixDotByUnicode(app.program->tables.greek, toRows(f.alignment().unicodeRows()))));
            } else {
                randomEdit(f.sixDotPane->textCursor(), rng, app.sixDotText().left(200).remove(u'\n'));
                QCOMPARE(app.unicodeText(), paneText(UnicodeBySixDot(app.program->tables, toRows(f.alignment().sixDotRows()))));
            }
        }
        QTest::keyClick(unicodeActive ? static_cast<QWidget *>(f.unicodePane) : f.sixDotPane,
                        unicodeActive ? Qt::Key_6 : Qt::Key_8, Qt::ControlModifier);
        QCOMPARE(app.state().activeWindow, unicodeActive ? 2 : 1);
    }
}

QTEST_MAIN(AlignmentPatchTest)
#include "AlignmentPatchTest.moc"
