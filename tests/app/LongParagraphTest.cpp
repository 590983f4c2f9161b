// Paragraphs longer than the panes take: a document of one 50 MB line is
// refused at once with the limit named, a paste or a replacement that would
// make such a paragraph is refused, anything up to the limit comes in.

#include "AppFixture.h"

#include "docs/DocumentFiles.h"
#include "docs/gui/FindReplaceDialogs.h"
#include "editor/ParagraphLimit.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>

namespace {

// Greek prose of `length` characters without a line break.
QString greekLine(qsizetype length)
{
    const QString words = QStringLiteral("\u03bc\u1fc6\u03bd\u03b9\u03bd \u1f04\u03b5\u03b9\u03b4\u03b5 \u03b8\u03b5\u03ac ");
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += words.left(length - text.size());
    return text;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray utf16Document(const QString &text)
{
    return QByteArray::fromStdString(punctilla::docs::UnicodeDocumentBytes(text.toStdU16String()));
}

}  // namespace

class LongParagraphTest : public QObject {
    Q_OBJECT
private slots:
    void longestParagraphOfATextAndOfAnInsertion();
    void aDocumentOfOneHugeLineIsRefusedAtOnce();
    void aLineOfDecomposedAccentsOpensAsComposed();
    void paragraphsUpToTheLimitOpenAndTakeKeys();
    void pastesThatWouldMakeAParagraphTooLongAreRefused_data();
    void pastesThatWouldMakeAParagraphTooLongAreRefused();
    void replacementsThatWouldMakeAParagraphTooLongAreRefused();
};

void LongParagraphTest::longestParagraphOfATextAndOfAnInsertion()
{
    const struct {
        const char16_t *text;
        qsizetype number, length;
    } texts[] = {
        {u"", 0, 0},
        {u"abc", 1, 3},
        {u"ab\r\nabcd\rabc\nabcde\u2028a\u2029abcdef", 6, 6},
        {u"abcd\r\n\r\nab", 1, 4},
        {u"ab\nabcd\n", 2, 4},
        {u"\n\n\nabc", 4, 3},
    };
    for (const auto &t : texts) {
        const ParagraphLength p = LongestParagraph(t.text);
        QCOMPARE(p.number, t.number);
        QCOMPARE(p.length, t.length);
    }
    // before / inserted / after: the inserted text's first paragraph joins
    // what stands before the selection, its last what follows it.
    const struct {
        qsizetype before;
        const char16_t *inserted;
        qsizetype after;
        qsizetype longest;
    } inserts[] = {
        {10, u"abc", 20, 33},
        {10, u"", 20, 30},
        {10, u"abc\nabcdefgh", 2, 13},
        {10, u"abc\nab\n", 20, 20},
        {0, u"\nabcdefghijklmnopqrstuvwxyz\n", 0, 26},
        {5, u"ab\r\ncd", 5, 7},
    };
    for (const auto &i : inserts)
        QCOMPARE(LongestParagraphAfterInsert(i.before, i.inserted, i.after), i.longest);
}

// 50 MB of Greek in one line, as UTF-8 and as a Unicode document, opened as
// "Apri" and the command line open it: refused with the line and the limit
// named, before anything reaches a pane; nothing asked, nothing changed. A
// rich-text file (whose paragraphs are known only once it is read) is
// refused with the length of its paragraph.
void LongParagraphTest::aDocumentOfOneHugeLineIsRefusedAtOnce()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.unicodePane->setPlainText(QStringLiteral("\u03b1\u03b2"));
    f.unicodePane->document()->setModified(false);
    const QString caption = f.windowTitle();
    QTemporaryDir dir;
    const QString line = greekLine(25'000'000);
    const QString utf8 = dir.filePath(QStringLiteral("one line.txt"));
    const QString unicode = dir.filePath(QStringLiteral("one line.8xt"));
    const QString rtf = dir.filePath(QStringLiteral("one line.rtf"));
    QVERIFY(writeFile(utf8, line.toUtf8()));  // 50 MB
    QVERIFY(writeFile(unicode, utf16Document(QStringLiteral("\u03b1\r\n") + line.left(30000) + QStringLiteral("\r\n"))));
    QVERIFY(writeFile(rtf, "{\\rtf1\\ansi a\\par " + QByteArray(25000, 'b') + "\\par}"));
    const struct {
        QString path;
        ParagraphLength refused;
    } cases[] = {{utf8, {1, 0}}, {unicode, {2, 0}}, {rtf, {2, 25000}}};
    for (const auto &c : cases) {
        app.dialogs.messages.clear();
        app.dialogs.openNames = {c.path};
        f.documents().fileOpen();
        QCOMPARE(app.dialogs.messages, QStringList{DocumentParagraphTooLongText(c.path, c.refused)});
        QVERIFY(app.dialogs.messages.first().contains(QStringLiteral(" 20000 caratteri")));
        QVERIFY(app.dialogs.messages.first().contains(QStringLiteral("la riga ") + QString::number(c.refused.number)));
        QVERIFY(app.dialogs.questions.isEmpty());
        QCOMPARE(app.unicodeText(), QStringLiteral("\u03b1\u03b2"));
        QCOMPARE(f.windowTitle(), caption);
        QVERIFY(app.state().documentPath.isEmpty());
    }
    app.dialogs.messages.clear();
    app.program->openFile(utf8);  // as named on the command line
    QCOMPARE(app.dialogs.messages, QStringList{DocumentParagraphTooLongText(utf8, {1, 0})});
}

// A line of just the limit written with combining accents, a quarter more
// codes in the file than the limit, opens: the panes hold it composed.
void LongParagraphTest::aLineOfDecomposedAccentsOpensAsComposed()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTemporaryDir dir;
    const QString composed = greekLine(MaxParagraphLength);
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    QVERIFY(decomposed.size() > MaxParagraphLength + MaxParagraphLength / 5);
    const QString path = dir.filePath(QStringLiteral("scomposto.8xt"));
    QVERIFY(writeFile(path, utf16Document(decomposed)));
    app.dialogs.openNames = {path};
    f.documents().fileOpen();
    QVERIFY(app.dialogs.messages.isEmpty());
    QCOMPARE(app.unicodeText(), composed);
}

// A paragraph of just the limit opens, and a key in it is typed and aligned.
void LongParagraphTest::paragraphsUpToTheLimitOpenAndTakeKeys()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lungo.8xt"));
    const QString line = greekLine(MaxParagraphLength);
    QVERIFY(writeFile(path, utf16Document(QStringLiteral("\u03b1\r\n") + line)));
    app.dialogs.openNames = {path};
    f.documents().fileOpen();
    QVERIFY(app.dialogs.messages.isEmpty());
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b1\n") + line);
    setCaret(f.unicodePane, 2 + 9);  // after the second word's first letter
    QTest::keyClick(f.unicodePane, Qt::Key_B);
    QCOMPARE(f.unicodePane->document()->findBlockByNumber(1).text().size(), MaxParagraphLength + 1);
    QCOMPARE(app.sixDotText(), app.fullSixDotConversion());
}

void LongParagraphTest::pastesThatWouldMakeAParagraphTooLongAreRefused_data()
{
    QTest::addColumn<bool>("sixDot");     // into the 6-dot pane, else the Unicode pane
    QTest::addColumn<bool>("html");       // the clipboard holds formatted text
    QTest::addColumn<QString>("pasted");  // into the middle of a paragraph of 19990 characters
    QTest::addColumn<qsizetype>("refusedAt");  // the paragraph it would make; 0: pasted
    const QString ten = QStringLiteral("abcdefghij");
    QTest::newRow("ten more, up to the limit") << false << false << ten << qsizetype(0);
    QTest::newRow("eleven more") << false << false << ten + u'k' << qsizetype(20001);
    QTest::newRow("a long line of its own") << false << false << QStringLiteral("a\n") + QString(25000, u'b') + u'\n'
                                            << qsizetype(25000);
    QTest::newRow("lines that each fit") << false << false << QStringLiteral("a\n") + QString(19000, u'b') + u'\n'
                                         << qsizetype(0);
    QTest::newRow("a last line that runs on too far") << false << false << QStringLiteral("a\n") + QString(19000, u'b')
                                                      << qsizetype(19000 + 9995);
    QTest::newRow("formatted, too long") << false << true << QString(30, u'x') << qsizetype(20020);
    QTest::newRow("6-dot pane, up to the limit") << true << false << ten << qsizetype(0);
    QTest::newRow("6-dot pane, too long") << true << false << QString(100, u'x') << qsizetype(20090);
}

// A paste (or a drop) that would make a paragraph longer than the limit
// leaves the pane as it was and says why; one that keeps within goes in.
void LongParagraphTest::pastesThatWouldMakeAParagraphTooLongAreRefused()
{
    QFETCH(bool, sixDot);
    QFETCH(bool, html);
    QFETCH(QString, pasted);
    QFETCH(qsizetype, refusedAt);
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    const QString paragraph = QString(19990, u'a');
    if (sixDot) {
        f.activateSixDotPane();
        setText(f.sixDotPane, paragraph, 9995);
    } else {
        setText(f.unicodePane, paragraph, 9995);
    }
    const QString before = sixDot ? app.sixDotText() : app.unicodeText();
    auto *data = new QMimeData;
    data->setText(pasted);
    if (html)
        data->setHtml(QStringLiteral("<b>") + pasted + QStringLiteral("</b>"));
    QApplication::clipboard()->setMimeData(data);
    f.editPaste();
    const QString after = sixDot ? app.sixDotText() : app.unicodeText();
    if (refusedAt) {
        QCOMPARE(app.dialogs.messages, QStringList{PastedParagraphTooLongText(refusedAt)});
        QCOMPARE(after, before);
    } else {
        QVERIFY(app.dialogs.messages.isEmpty());
        QCOMPARE(after, paragraph.left(9995) + pasted + paragraph.mid(9995));
    }
}

// "Sostituisci tutto" and "Sostituisci" that would make a paragraph longer
// than the limit leave the pane as it was and say why; up to the limit they
// replace, and a paragraph already longer (grown key by key) may still be
// replaced in without growing.
void LongParagraphTest::replacementsThatWouldMakeAParagraphTooLongAreRefused()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.documents().editReplace();
    auto *d = f.findChild<ReplaceDialog *>(QStringLiteral("replaceDialog"));
    QVERIFY(d);
    const auto replaceAll = [&](const QString &search, const QString &replacement) {
        app.dialogs.messages.clear();
        d->FindEdit->setText(search);
        d->ReplaceEdit->setText(replacement);
        QTest::mouseClick(d->ReplaceAllButton, Qt::LeftButton);
    };
    // 19990 characters, ten of them x, after a short first line.
    QString line = QString(19990, u'a');
    for (int i = 0; i < 10; ++i)
        line[i * 1999] = u'x';
    const QString text = QStringLiteral("\u03b1\n") + line;

    setText(f.unicodePane, text, 0);
    replaceAll(QStringLiteral("x"), QStringLiteral("yyy"));  // 20010
    QCOMPARE(app.dialogs.messages, QStringList{ReplacedParagraphTooLongText(20010)});
    QCOMPARE(app.unicodeText(), text);
    replaceAll(QStringLiteral("x"), QStringLiteral("yy"));  // 20000
    QCOMPARE(app.dialogs.messages, QStringList{QStringLiteral("Sostituite n.10 ricorrenze")});
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b1\n") + QString(line).replace(u'x', QStringLiteral("yy")));
    QCOMPARE(app.sixDotText(), app.fullSixDotConversion());

    // Already longer than the limit: a replacement that keeps its length goes in.
    const QString over = QString(20010, u'a');
    setText(f.unicodePane, over, 0);
    replaceAll(QStringLiteral("a"), QStringLiteral("b"));
    QCOMPARE(app.dialogs.messages, QStringList{QStringLiteral("Sostituite n.20010 ricorrenze")});
    QCOMPARE(app.unicodeText(), QString(20010, u'b'));

    // A selection replaced ("Sostituisci"): one that grows a paragraph of the
    // limit, or joins two paragraphs into one too long, is refused.
    const QString full = QStringLiteral("ab\n") + QString(MaxParagraphLength, u'c');
    const struct {
        QString text;
        int from, to;
        QString replacement, expected;
        qsizetype refusedAt;  // 0: replaced
    } selections[] = {
        {full, 10, 11, QStringLiteral("dd"), full, 20001},
        {full, 1, 3, QStringLiteral("d"), full, 20002},
        {full, 10, 11, QStringLiteral("d"), QString(full).replace(10, 1, u'd'), 0},
        {over, 5, 6, QStringLiteral("b"), QString(over).replace(5, 1, u'b'), 0},
    };
    for (const auto &c : selections) {
        setText(f.unicodePane, c.text, c.from);
        QTextCursor cursor = f.unicodePane->textCursor();
        cursor.setPosition(c.to, QTextCursor::KeepAnchor);
        f.unicodePane->setTextCursor(cursor);
        app.dialogs.messages.clear();
        d->ReplaceEdit->setText(c.replacement);
        QTest::mouseClick(d->ReplaceButton, Qt::LeftButton);
        QCOMPARE(app.unicodeText(), c.expected);
        QCOMPARE(app.dialogs.messages,
                 c.refusedAt ? QStringList{ReplacedParagraphTooLongText(c.refusedAt)} : QStringList{});
    }
}

QTEST_MAIN(LongParagraphTest)
#include "LongParagraphTest.moc"
