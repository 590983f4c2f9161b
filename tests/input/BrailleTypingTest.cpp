// Typing braille cells through the real main window: the characters a
// braille display's keys give through the shipped screen-reader tables
// ("Imposta Barra braille"), and the 8-dot chord keyboard ("Imposta
// Dattilobraille 8p"), in both panes. Each row: the keys typed, the text the
// pane holds after them.

#include "AppFixture.h"
#include "TypeKeys.h"

#include <QTest>
#include <QTimer>

class BrailleTypingTest : public QObject {
    Q_OBJECT
private slots:
    void displayKeysInTheUnicodePane_data();
    void displayKeysInTheUnicodePane();
    void displayKeysInTheSixDotPane_data();
    void displayKeysInTheSixDotPane();
    void composingSpeaksWhatIsFormed();
    void wordTypedAfterTheCaretMoved();
    void eightDotChords_data();
    void eightDotChords();
    void eightDotChordKeysOnAnItalianKeyboard();
};

namespace {

// The display's cells as they arrive: one character each (see
// docs/braille-display.md); "\n" is Enter.
void addDisplayRows()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
}

}  // namespace

void BrailleTypingTest::displayKeysInTheUnicodePane_data()
{
    addDisplayRows();
    // Marks before the letter, as in the 6-dot pane.
    QTest::newRow("bare vowel, a whole word") << 1 << "a" << QStringLiteral("\u03b1");
    QTest::newRow("word-initial smooth breathing") << 1 << "an" << QStringLiteral("\u1f00\u03bd");
    QTest::newRow("breathing and accent") << 1 << ")\u00b4a" << QStringLiteral("\u1f04");
    QTest::newRow("marks after a space") << 1 << ")\u00b4a )\u00b4a" << QStringLiteral("\u1f04 \u1f04");
    QTest::newRow("capital with its marks") << 1 << "$)\u00b4a&il\u02dc\u00fbo"
                                            << QStringLiteral("\u1f0c\u03c7\u03b9\u03bb\u1fc6\u03bf");
    QTest::newRow("iota subscript after the vowel") << 1 << "t\u02dcw*" << QStringLiteral("\u03c4\u1ff7");
    QTest::newRow("rough breathing after rho") << 1 << "rh\u00b4ûtwr"
                                               << QStringLiteral("\u1fe5\u03ae\u03c4\u03c9\u03c1");
    QTest::newRow("typed diphthong: marks before both vowels") << 1 << "hoi " << QStringLiteral("\u03bf\u1f31 ");
    QTest::newRow("grave and circumflex") << 1 << "t\\a p\u02dcasi"
                                           << QStringLiteral("\u03c4\u1f70 \u03c0\u1fb6\u03c3\u03b9");
    QTest::newRow("eta, theta, chi, xi") << 1 << "\u00fb\u00f4&x" << QStringLiteral("\u1f20\u03b8\u03c7\u03be");
    // Final sigma: at a space, a line break or a punctuation mark, not
    // before the elision apostrophe.
    QTest::newRow("final sigma at a space") << 1 << "l\u00b4ogos " << QStringLiteral("\u03bb\u03cc\u03b3\u03bf\u03c2 ");
    QTest::newRow("final sigma at Enter") << 1 << "l\u00b4ogos\n" << QStringLiteral("\u03bb\u03cc\u03b3\u03bf\u03c2\n");
    QTest::newRow("final sigma at a comma") << 1 << "l\u00b4ogos," << QStringLiteral("\u03bb\u03cc\u03b3\u03bf\u03c2,");
    QTest::newRow("final sigma at the ano teleia") << 1 << "l\u00b4ogos\u00b7"
                                                  << QStringLiteral("\u03bb\u03cc\u03b3\u03bf\u03c2\u00b7");
    QTest::newRow("sigma before the elision apostrophe") << 1 << ")\u00b4os\u2019"
                                                        << QStringLiteral("\u1f44\u03c3\u02bc");
    QTest::newRow("question mark") << 1 << "t\u00b4is;" << QStringLiteral("\u03c4\u03af\u03c2;");
    // What is no character of Greek words goes in as typed.
    QTest::newRow("digits") << 1 << "12" << QStringLiteral("12");
    QTest::newRow("Italian: as typed") << 0 << "h\u00b4a" << QStringLiteral("h\u00b4a");
}

void BrailleTypingTest::displayKeysInTheUnicodePane()
{
    QFETCH(int, language);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    if (language == 0)
        QTest::keyClick(f.unicodePane, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(f.unicodePane, Qt::Key_K, Qt::ControlModifier);
    type(f.unicodePane, keys);
    QCOMPARE(app.unicodeText(), text);
    QCOMPARE(caretOf(f.unicodePane), text.size());
}

void BrailleTypingTest::displayKeysInTheSixDotPane_data()
{
    addDisplayRows();
    QTest::newRow("the notation as typed") << 1 << "$)\u00b4a&il\u02dc\u00fboß" << QStringLiteral("$)\u00b4a&il\u02dc\u00fbo\u00df");
    QTest::newRow("final sigma at a space") << 1 << "logos " << QStringLiteral("logo\u00df ");
    QTest::newRow("final sigma at Enter") << 1 << "logos\n" << QStringLiteral("logo\u00df\n");
    QTest::newRow("final sigma at punctuation") << 1 << "os, os\u00b7 os; os." << QStringLiteral("o\u00df, o\u00df\u00b7 o\u00df; o\u00df.");
    QTest::newRow("sigma inside a word and before a mark") << 1 << "s\u00b4a s\\a" << QStringLiteral("s\u00b4a s\\a");
    QTest::newRow("sigma before the elision apostrophe") << 1 << "os\u2019 " << QStringLiteral("os\u2019 ");
    QTest::newRow("Latin passage: s stays") << 1 << "\\\\ yes \\\\" << QStringLiteral("\\\\ yes \\\\");
    QTest::newRow("Italian: s stays") << 0 << "yes " << QStringLiteral("yes ");
}

void BrailleTypingTest::displayKeysInTheSixDotPane()
{
    QFETCH(int, language);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    if (language == 0)
        QTest::keyClick(f.sixDotPane, Qt::Key_I, Qt::ControlModifier);
    f.sixDotPane->clear();
    QTest::keyClick(f.sixDotPane, Qt::Key_K, Qt::ControlModifier);
    type(f.sixDotPane, keys);
    QCOMPARE(app.sixDotText(), text);
    QCOMPARE(caretOf(f.sixDotPane), text.size());
}

void BrailleTypingTest::composingSpeaksWhatIsFormed()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_K, Qt::ControlModifier);
    app.clearSpoken();
    // The capital sign alone shows nothing yet; each mark is the sign it
    // makes so far; the letter takes them all.
    type(f.unicodePane, "$)\u00b4a ");
    QCOMPARE(app.spoken(), (QStringList{"maiuscola", "spirito dolce", "spirito dolce e accento acuto",
                                        "alfa maiuscola con spirito dolce e accento acuto", "spazio"}));
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f0c "));
}

void BrailleTypingTest::wordTypedAfterTheCaretMoved()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_K, Qt::ControlModifier);
    type(f.unicodePane, "kai lgos");
    // Back into the second word: the letters typed there join it.
    QTest::keyClick(f.unicodePane, Qt::Key_Left);
    QTest::keyClick(f.unicodePane, Qt::Key_Left);
    QTest::keyClick(f.unicodePane, Qt::Key_Left);
    type(f.unicodePane, "\u00b4o");
    QTest::keyClick(f.unicodePane, Qt::Key_End);
    type(f.unicodePane, " ");
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03ba\u03b1\u03b9 \u03bb\u03cc\u03b3\u03bf\u03c2 "));
}

void BrailleTypingTest::eightDotChords_data()
{
    // Chords of F D S J K L (dots 1-6), A (dot 7) and ";" (dot 8), one chord
    // a group, separated by "|"; "_" is the space bar.
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("chords");
    QTest::addColumn<QString>("text");
    QTest::newRow("6-dot pane: cells as the notation") << 6 << "f|jl|f|j|fds" << QStringLiteral("a$a\u00b4l");
    QTest::newRow("6-dot pane: dot 7 makes a capital") << 6 << "fa|fda" << QStringLiteral("AB");
    QTest::newRow("6-dot pane: digits are the lowered ones with dot 8") << 6 << "d;|ds;" << QStringLiteral("12");
    QTest::newRow("6-dot pane: final sigma at the space bar") << 6 << "ksf|dsj|_" << QStringLiteral("o\u00df ");
    QTest::newRow("Unicode pane: composed") << 8 << "jl|skl|j|f" << QStringLiteral("\u1f0c");
    QTest::newRow("Unicode pane: final sigma") << 8 << "fds|j|fsk|fdjk|fsk|dsj|_"
                                                 << QStringLiteral("\u03bb\u03cc\u03b3\u03bf\u03c2 ");
}

void BrailleTypingTest::eightDotChords()
{
    QFETCH(int, pane);
    QFETCH(QString, chords);
    QFETCH(QString, text);
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QWidget *target = f.unicodePane;
    if (pane == 6) {
        QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
        f.sixDotPane->clear();
        target = f.sixDotPane;
    }
    f.typist().chordTimer->setInterval(40);
    QTest::keyClick(target, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(app.typing().keyboardMode, 2);
    for (const QString &chord : chords.split(u'|')) {
        if (chord == u"_") {
            type(target, " ");
            continue;
        }
        type(target, chord);
        QTRY_VERIFY(!f.typist().chordTimer->isActive());
    }
    QCOMPARE(pane == 6 ? app.sixDotText() : app.unicodeText(), text);
    QCOMPARE(app.dialogs.beeps, 0);
}

void BrailleTypingTest::eightDotChordKeysOnAnItalianKeyboard()
{
    // Dot 8 is ";" or the key beside L of an Italian keyboard ("ò"); other
    // keys beep and type nothing.
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    f.sixDotPane->clear();
    f.typist().chordTimer->setInterval(40);
    QTest::keyClick(f.sixDotPane, Qt::Key_W, Qt::ControlModifier);
    type(f.sixDotPane, QStringLiteral("d\u00f2"));
    QTRY_COMPARE(app.sixDotText(), QStringLiteral("1"));
    type(f.sixDotPane, "x");
    QCOMPARE(app.dialogs.beeps, 1);
    QTest::qWait(100);
    QCOMPARE(app.sixDotText(), QStringLiteral("1"));
}

QTEST_MAIN(BrailleTypingTest)
#include "BrailleTypingTest.moc"
