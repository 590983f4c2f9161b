// Paragraphs longer than the panes take: a document of one 50 MB line is
// refused at once with the limit named, a paste that would make such a
// paragraph is refused, anything up to the limit comes in.

#include "AppFixture.h"

#include "docs/DocumentFiles.h"
#include "editor/ParagraphLimit.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>

namespace {

std::u16string_view view(const QString &s)
{
    return {reinterpret_cast<const char16_t *>(s.constData()), size_t(s.size())};
}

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
    void paragraphsUpToTheLimitOpenAndTakeKeys();
    void pastesThatWouldMakeAParagraphTooLongAreRefused_data();
    void pastesThatWouldMakeAParagraphTooLongAreRefused();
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
// "Apri" and the command line open it: refused with the line, its length and
// the limit named, before anything reaches a pane; nothing asked, nothing
// changed.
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
    QVERIFY(writeFile(utf8, line.toUtf8()));  // 50 MB
    QVERIFY(writeFile(unicode, utf16Document(QStringLiteral("\u03b1\r\n") + line.left(30000) + QStringLiteral("\r\n"))));
    const struct {
        QString path;
        ParagraphLength longest;
    } cases[] = {{utf8, {1, line.size()}}, {unicode, {2, 30000}}};
    for (const auto &c : cases) {
        app.dialogs.messages.clear();
        app.dialogs.openNames = {c.path};
        f.documents().fileOpen();
        QCOMPARE(app.dialogs.messages, QStringList{DocumentParagraphTooLongText(c.path, c.longest)});
        QVERIFY(app.dialogs.messages.first().contains(QStringLiteral(" di al massimo 20000 caratteri")));
        QVERIFY(app.dialogs.questions.isEmpty());
        QCOMPARE(app.unicodeText(), QStringLiteral("\u03b1\u03b2"));
        QCOMPARE(f.windowTitle(), caption);
        QVERIFY(app.state().documentPath.isEmpty());
    }
    app.dialogs.messages.clear();
    app.program->openFile(utf8);  // as named on the command line
    QCOMPARE(app.dialogs.messages, QStringList{DocumentParagraphTooLongText(utf8, {1, line.size()})});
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

QTEST_MAIN(LongParagraphTest)
#include "LongParagraphTest.moc"
