// Typing Greek through the real main window: real key events on the panes and
// the character list, the real table files, the recording speech engine.

#include "AppFixture.h"

#include "convert/Convert.h"

#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace {

// Greek letters used below.
const QString kAlpha = QStringLiteral("\u03b1");
const QString kBeta = QStringLiteral("\u03b2");
const QString kSigma = QStringLiteral("\u03c3");
const QString kFinalSigma = QStringLiteral("\u03c2");
const QString kLambda = QStringLiteral("\u03bb");
const QString kOmicron = QStringLiteral("\u03bf");

// A typed character as the keyboard gives it: its key and its text.
void typeChar(QWidget *w, QChar c)
{
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    Qt::Key key;
    switch (c.unicode()) {
    case '\n': key = Qt::Key_Return; break;
    case ' ': key = Qt::Key_Space; break;
    case '(': key = Qt::Key_8; mods = Qt::ShiftModifier; break;
    case ')': key = Qt::Key_9; mods = Qt::ShiftModifier; break;
    case '/': key = Qt::Key_7; mods = Qt::ShiftModifier; break;
    case '=': key = Qt::Key_0; mods = Qt::ShiftModifier; break;
    case '\\': key = Qt::Key_Backslash; break;
    case '|': key = Qt::Key_Backslash; mods = Qt::ShiftModifier; break;
    case '+': key = Qt::Key_Plus; break;
    case '*': key = Qt::Key_Plus; mods = Qt::ShiftModifier; break;
    default:
        if (c.isLetter() && c.unicode() < 128)
            key = Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'));
        else
            key = Qt::Key(c.unicode());
        if (c.isUpper())
            mods = Qt::ShiftModifier;
    }
    QTest::sendKeyEvent(QTest::Click, w, key, c == u'\n' ? QString("\r") : QString(c), mods);
}

void type(QWidget *w, const QString &text)
{
    for (QChar c : text)
        typeChar(w, c);
}

int caretOf(QTextEdit *pane) { return pane->textCursor().position(); }

int caretOf(QPlainTextEdit *pane) { return pane->textCursor().position(); }

}  // namespace

class TypingTest : public QObject {
    Q_OBJECT
private slots:
    // Unicode pane, ordinary keyboard
    void greekKeysBecomeGreekLetters_data();
    void greekKeysBecomeGreekLetters();
    void finalSigma_data();
    void finalSigma();
    void italianTypingSpeaksCharacters();
    void deletionEcho_data();
    void deletionEcho();
    void arrowEchoInUnicodePane();

    // Diacritic commands
    void markKeysCompose_data();
    void markKeysCompose();
    void refreshOffersOnlyWhatTheTableHas();
    void diaeresisOnWordInitialLetter();
    void missingKeyBeeps();
    void vowelLengthThroughTheMenu();
    void eliminaRemovesAllMarks();
    void markKeysInsertSignsElsewhere();
    void caretAtLineStartDoesNothing();
    void selectionIsAbandonedNotDeleted();
    void compositionLeavesAReadOnlyPaneAlone();

    // Character list
    void characterListOpenInsertClose();
    void characterListAccentsOnlyAndCaptions();
    void characterListDoubleClickAndContextMenu();

    // Chord keyboard
    void keyboardCommands();
    void chordsInGreekUnicodePane();
    void chordTimingAndCapitals();
    void chordsInItalianAndSixDotPane();

    // 6-dot pane
    void sixDotTypingEcho_data();
    void sixDotTypingEcho();
    void sixDotDeletionEcho();
    void sixDotArrowsWalkWholeCodes();
    void sixDotLatinPassage();
};

// ------------------------------------------------------------------ Unicode pane

void TypingTest::greekKeysBecomeGreekLetters_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("spoken");
    QTest::newRow("letter") << "a" << kAlpha << QStringList{"alfa"};
    QTest::newRow("word") << "lo" << kLambda + kOmicron << QStringList{"lambda", "omicron"};
    QTest::newRow("capital") << "A" << QStringLiteral("\u0391") << QStringList{"alfa maiuscola"};
    QTest::newRow("digit without row") << "1" << "1" << QStringList{"1"};
    QTest::newRow("colon goes through the table")
        << ":" << QStringLiteral("\u00b7") << QStringList{"punto in alto"};
    QTest::newRow("punctuation spoken by name") << "a;" << kAlpha + ";" << QStringList{"alfa", "punto e virgola"};
    QTest::newRow("enter") << "a\n" << kAlpha + "\n" << QStringList{"alfa", "a capo"};
}

void TypingTest::greekKeysBecomeGreekLetters()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QStringList, spoken);
    TAppFixture app;
    app.show();
    app.clearSpoken();
    type(app.form().RichEdit1, keys);
    QCOMPARE(app.unicodeText(), text);
    QCOMPARE(caretOf(app.form().RichEdit1), text.size());
    QCOMPARE(app.spoken(), spoken);
    // The 6-dot pane follows.
    QVERIFY(!app.sixDotText().trimmed().isEmpty());
}

void TypingTest::finalSigma_data()
{
    QTest::addColumn<bool>("chord");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lastSpoken");
    QTest::newRow("space") << false << " " << kLambda + kOmicron + kFinalSigma + " " << "spazio";
    QTest::newRow("comma") << false << "," << kLambda + kOmicron + kFinalSigma + "," << "virgola";
    QTest::newRow("full stop") << false << "." << kLambda + kOmicron + kFinalSigma + "." << "punto";
    QTest::newRow("enter") << false << "\n" << kLambda + kOmicron + kFinalSigma + "\n" << "a capo";
    QTest::newRow("letter keeps sigma") << false << "a" << kLambda + kOmicron + kSigma + kAlpha << "alfa";
    QTest::newRow("chord space") << true << " " << kLambda + kOmicron + kFinalSigma + " " << "";
    QTest::newRow("chord comma") << true << "," << kLambda + kOmicron + kFinalSigma + "," << "";
    QTest::newRow("chord enter") << true << "\n" << kLambda + kOmicron + kFinalSigma + "\n" << "";
}

void TypingTest::finalSigma()
{
    QFETCH(bool, chord);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, lastSpoken);
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    setText(f.RichEdit1, kLambda + kOmicron + kSigma, 3);
    if (chord) {
        QTest::keyClick(f.RichEdit1, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(app.state().keyboardMode == 1);
    }
    // Onto the σ and back: its echo leaves its name behind, which the
    // replacement must not speak.
    QTest::keyClick(f.RichEdit1, Qt::Key_Left);
    QTest::keyClick(f.RichEdit1, Qt::Key_Right);
    QCOMPARE(app.state().currentCharName, QStringLiteral("sigma"));
    app.clearSpoken();
    type(f.RichEdit1, key);
    QCOMPARE(app.unicodeText(), text);
    QCOMPARE(caretOf(f.RichEdit1), 4);
    QCOMPARE(app.spoken(), lastSpoken.isEmpty() ? QStringList{} : QStringList{lastSpoken});
    // In chord mode comma and full stop are no chord keys: they beep, and
    // still go into the pane.
    QCOMPARE(app.dialogs.beeps, chord && (key == "," || key == ".") ? 1 : 0);
}

void TypingTest::italianTypingSpeaksCharacters()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    QTest::keyClick(f.RichEdit1, Qt::Key_I, Qt::ControlModifier);
    app.clearSpoken();
    type(f.RichEdit1, "ab, c\n");
    QCOMPARE(app.unicodeText(), QStringLiteral("ab, c\n"));
    QCOMPARE(app.spoken(), (QStringList{"a", "b", "virgola", "spazio", "c", "a capo"}));
    // The mark keys put their signs into the pane.
    app.clearSpoken();
    type(f.RichEdit1, "(/");
    QCOMPARE(app.unicodeText(), QStringLiteral("ab, c\n(/"));
    QCOMPARE(app.spoken(), (QStringList{"parentesi tonda aperta", "barra"}));
    // "^" is an ordinary character in Italian.
    type(f.RichEdit1, "^");
    QCOMPARE(app.unicodeText(), QStringLiteral("ab, c\n(/^"));
    QVERIFY(!app.state().insertCharMode);
    QCOMPARE(f.Accentiediacritici1->text(), QStringLiteral("Accenti e diacritici"));
}

void TypingTest::deletionEcho_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("spoken");  // empty: nothing said
    QTest::addColumn<QString>("after");
    const QString ab = kAlpha + kBeta;
    QTest::newRow("backspace on a letter") << 1 << ab << 2 << int(Qt::Key_Backspace) << "cancellato beta" << kAlpha;
    QTest::newRow("delete on a letter") << 1 << ab << 0 << int(Qt::Key_Delete) << "cancellato alfa" << kBeta;
    QTest::newRow("backspace after a line break")
        << 1 << kAlpha + "\n" + kBeta << 2 << int(Qt::Key_Backspace) << "cancellato a capo" << ab;
    QTest::newRow("delete at the start of a line speaks its first character")
        << 1 << kAlpha + "\n" + kBeta << 2 << int(Qt::Key_Delete) << "cancellato beta" << kAlpha + "\n";
    QTest::newRow("backspace on a comma") << 1 << kAlpha + "," << 2 << int(Qt::Key_Backspace) << "cancellato virgola"
                                          << kAlpha;
    QTest::newRow("backspace at the start") << 1 << ab << 0 << int(Qt::Key_Backspace) << "" << ab;
    QTest::newRow("delete at the end") << 1 << ab << 2 << int(Qt::Key_Delete) << "" << ab;
    QTest::newRow("italian x") << 0 << "ax" << 2 << int(Qt::Key_Backspace) << "cancellato x" << "a";
    QTest::newRow("italian greek letter is spoken as itself")
        << 0 << ab << 2 << int(Qt::Key_Backspace) << "cancellato " + kBeta << kAlpha;
}

void TypingTest::deletionEcho()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(QString, spoken);
    QFETCH(QString, after);
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    if (language == 0)
        QTest::keyClick(f.RichEdit1, Qt::Key_I, Qt::ControlModifier);
    setText(f.RichEdit1, text, caret);
    app.clearSpoken();
    QTest::keyClick(f.RichEdit1, Qt::Key(key));
    QCOMPARE(app.unicodeText(), after);
    // The echo of a Greek letter spoken as itself does not survive the
    // engine's 8-bit text: count the calls instead of comparing.
    if (spoken.isEmpty())
        QVERIFY(app.spoken().isEmpty());
    else if (language == 0 && spoken.contains(kBeta))
        QCOMPARE(app.spoken().size(), 1);
    else
        QCOMPARE(app.spoken(), QStringList{spoken});
}

void TypingTest::arrowEchoInUnicodePane()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    setText(f.RichEdit1, kAlpha + "." + "\n" + kBeta, 0);
    app.clearSpoken();
    QTest::keyClick(f.RichEdit1, Qt::Key_Right);  // onto the full stop
    QTest::keyClick(f.RichEdit1, Qt::Key_Right);  // onto the end of the line: nothing
    QTest::keyClick(f.RichEdit1, Qt::Key_Right);  // onto β
    QTest::keyClick(f.RichEdit1, Qt::Key_Right);  // end of the text: nothing
    QTest::keyClick(f.RichEdit1, Qt::Key_Up);     // onto the line above
    QTest::keyClick(f.RichEdit1, Qt::Key_Home);   // not an arrow: nothing
    QCOMPARE(app.spoken(), (QStringList{"punto", "beta", "punto"}));
    QCOMPARE(app.state().lastChar, QStringLiteral("."));
}

// ------------------------------------------------------------------ diacritic commands

void TypingTest::markKeysCompose_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("lastSpoken");
    QTest::newRow("rough breathing") << kAlpha << "(" << "\u1f01" << "alfa con spirito aspro";
    QTest::newRow("toggled off") << "\u1f01" << "(" << kAlpha << "alfa";
    QTest::newRow("smooth replaced by rough") << "\u1f00" << "(" << "\u1f01" << "alfa con spirito aspro";
    QTest::newRow("rough on acute") << "\u1f04" << "(" << "\u1f05" << "alfa con spirito aspro e accento acuto";
    QTest::newRow("circumflex replaces acute")
        << "\u1f04" << "=" << "\u1f06" << "alfa con spirito dolce e accento circonflesso";
    QTest::newRow("acute off") << "\u03ac" << "/" << kAlpha << "alfa";
    QTest::newRow("diaeresis inside a word") << kAlpha + "\u03b9" << "+" << kAlpha + "\u03ca" << "iota con dieresi";
    QTest::newRow("diaeresis then acute")
        << kAlpha + "\u03b9" << "+/" << kAlpha + "\u0390" << "iota con dieresi e accento acuto";
    QTest::newRow("iota subscript by |")
        << "\u1f04" << "|" << "\u1f84" << "alfa con spirito dolce, accento acuto e iota sottoscritto";
    QTest::newRow("iota subscript by *")
        << "\u1f04" << "*" << "\u1f84" << "alfa con spirito dolce, accento acuto e iota sottoscritto";
    QTest::newRow("grave") << "\u03b5" << "\\" << "\u1f72" << "epsilon con accento grave";
    QTest::newRow("same slot twice") << kAlpha << "()" << "\u1f00" << "alfa con spirito dolce";
    QTest::newRow("same command twice") << kAlpha << "((" << kAlpha << "alfa";
    QTest::newRow("typed then composed") << "" << "a(/" << "\u1f05" << "alfa con spirito aspro e accento acuto";
}

void TypingTest::markKeysCompose()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, result);
    QFETCH(QString, lastSpoken);
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    setText(f.RichEdit1, start, start.size());
    app.clearSpoken();
    type(f.RichEdit1, keys);
    QCOMPARE(app.unicodeText(), result);
    QCOMPARE(caretOf(f.RichEdit1), result.size());
    QCOMPARE(app.spoken().value(app.spoken().size() - 1), lastSpoken);
    // The 6-dot pane follows the replaced letter.
    QCOMPARE(app.sixDotText(), app.fullSixDotConversion());
    QVERIFY(!app.sixDotText().isEmpty());
    QCOMPARE(app.dialogs.beeps, 0);
    QVERIFY(app.dialogs.messages.isEmpty());
}

void TypingTest::refreshOffersOnlyWhatTheTableHas()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    auto enabled = [&f] {
        QString s;
        for (TMenuItem *i : {f.spiritoaspro1, f.conspiritodolce1, f.conaccentoacuto1, f.conaccentocirconflesso1,
                             f.conaccentograve1, f.coniotasottoscritto1, f.iotasottoscritto1, f.condieresi1,
                             f.vocalelunga1, f.vocalebreve1, f.eliminaacc1})
            s += i->isEnabled() ? '1' : '0';
        return s;
    };
    struct Case { QString text; const char *menu; };
    const Case cases[] = {
        {kAlpha, "11111110110"},            // α: everything but diaeresis; bare: no elimina
        {QStringLiteral("\u1f04"), "11111110111"},
        {QStringLiteral("\u03b5"), "11101000000"},  // ε: no circumflex, no iota subscript
        {kAlpha + "\u03b9", "11111001110"},  // ι inside a word: diaeresis offered
        {QStringLiteral(" \u03b9"), "11111000110"},  // word-initial ι: no diaeresis
        {kBeta, "00000000000"},             // β takes no marks
    };
    for (const Case &c : cases) {
        setText(f.RichEdit1, c.text, c.text.size());
        f.Accentiediacritici1Click();
        QCOMPARE(enabled(), QString(c.menu));
    }
    // With ε before the caret, "=" does nothing and is consumed.
    setText(f.RichEdit1, QStringLiteral("\u03b5"), 1);
    app.clearSpoken();
    type(f.RichEdit1, "=");
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b5"));
    QVERIFY(app.spoken().isEmpty());
    QCOMPARE(app.dialogs.beeps, 0);
    // An empty focused pane changes nothing; the "^" mode enables the ten.
    f.RichEdit1->clear();
    f.Accentiediacritici1Click();
    QCOMPARE(enabled(), QString("11101000000"));
    setText(f.RichEdit1, kBeta, 1);
    type(f.RichEdit1, "^");
    QCOMPARE(f.Accentiediacritici1->text(), QStringLiteral("Inserisci caratteri"));
    f.Accentiediacritici1Click();
    QCOMPARE(enabled(), QString("11111111110"));
}

void TypingTest::diaeresisOnWordInitialLetter()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    // Through the key the refresh does not offer it: consumed, nothing happens.
    setText(f.RichEdit1, QStringLiteral("\u03b9"), 1);
    type(f.RichEdit1, "+");
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b9"));
    QVERIFY(app.dialogs.messages.isEmpty());
    // The command itself refuses with the message, after a space too.
    for (const QString &text : {QStringLiteral("\u03b9"), kAlpha + " \u03b9"}) {
        setText(f.RichEdit1, text, text.size());
        app.dialogs.messages.clear();
        f.condieresi1Click();
        QCOMPARE(app.dialogs.messages, QStringList{"Dieresi non ammessa\nsulla lettera iniziale della parola"});
        QCOMPARE(app.unicodeText(), text);
    }
}

void TypingTest::missingKeyBeeps()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    // A long α (key a%26) with a breathing: the key a(%26 has no row.
    setText(f.RichEdit1, QStringLiteral("\u1fb1"), 1);
    type(f.RichEdit1, "(");
    QCOMPARE(app.dialogs.beeps, 1);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1fb1"));
    // e= when the refresh is bypassed.
    setText(f.RichEdit1, QStringLiteral("\u03b5"), 1);
    app.clearSpoken();
    f.conaccentocirconflesso1Click();
    QCOMPARE(app.dialogs.beeps, 2);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b5"));
    QVERIFY(app.spoken().isEmpty());
}

void TypingTest::vowelLengthThroughTheMenu()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    setText(f.RichEdit1, QStringLiteral("\u1f04"), 1);
    // Ctrl+L reaches "controlla", never "vocale lunga".
    app.clearSpoken();
    QTest::keyClick(f.RichEdit1, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f04"));
    QCOMPARE(app.spoken(), QStringList{"la lingua attiva \u00e8 il greco"});
    // Through the menu: refresh, then the item.
    f.Accentiediacritici1Click();
    QVERIFY(f.vocalelunga1->isEnabled() && f.vocalebreve1->isEnabled());
    f.vocalelunga1->trigger();
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1fb1"));  // breathing and accent dropped
    QCOMPARE(app.spoken().last(), QStringLiteral("alfa lunga"));
    f.vocalebreve1->trigger();
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1fb0"));
    f.vocalebreve1->trigger();                                  // same length again: removed
    QCOMPARE(app.unicodeText(), kAlpha);
    // "vocale breve" on a character that takes no marks does nothing; "vocale
    // lunga" looks for the row whose key is the length code alone.
    setText(f.RichEdit1, kBeta, 1);
    f.vocalebreve1->trigger();
    QCOMPARE(app.unicodeText(), kBeta);
    f.vocalelunga1->trigger();
    QCOMPARE(app.unicodeText(), QStringLiteral("\u00af"));
    QCOMPARE(app.spoken().last(), QStringLiteral("segno di lunga"));
}

void TypingTest::eliminaRemovesAllMarks()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    setText(f.RichEdit1, kBeta + "\u1f84", 2);
    app.clearSpoken();
    QTest::keyClick(f.RichEdit1, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(app.unicodeText(), kBeta + kAlpha);
    QCOMPARE(app.spoken(), QStringList{"alfa"});
    // Disabled for a bare letter: the key does nothing.
    app.clearSpoken();
    QTest::keyClick(f.RichEdit1, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(app.unicodeText(), kBeta + kAlpha);
    QVERIFY(!f.eliminaacc1->isEnabled());
    QVERIFY(app.spoken().isEmpty());
}

void TypingTest::markKeysInsertSignsElsewhere()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    // "^" in Greek: the next mark key inserts its sign; the mode ends.
    setText(f.RichEdit1, kAlpha, 1);
    app.clearSpoken();
    type(f.RichEdit1, "^");
    QVERIFY(app.state().insertCharMode);
    QCOMPARE(f.Accentiediacritici1->text(), QStringLiteral("Inserisci caratteri"));
    QCOMPARE(app.unicodeText(), kAlpha);  // "^" itself is consumed
    type(f.RichEdit1, "(");
    QCOMPARE(app.unicodeText(), kAlpha + "(");
    QCOMPARE(app.spoken(), QStringList{"parentesi tonda aperta"});
    QVERIFY(!app.state().insertCharMode);
    QCOMPARE(f.Accentiediacritici1->text(), QStringLiteral("Accenti e diacritici"));
    // "^" twice: off again.
    type(f.RichEdit1, "^^");
    QVERIFY(!app.state().insertCharMode);
    QCOMPARE(f.Accentiediacritici1->text(), QStringLiteral("Accenti e diacritici"));

    // In the 6-dot pane the signs are inserted there.
    QTest::keyClick(f.RichEdit1, Qt::Key_6, Qt::ControlModifier);
    QVERIFY(f.RichEdit2->hasFocus());
    f.RichEdit2->clear();
    app.clearSpoken();
    type(f.RichEdit2, "(*");
    QCOMPARE(app.sixDotText(), QStringLiteral("(*"));
    QCOMPARE(app.spoken(), (QStringList{"parentesi tonda aperta", "asterisco"}));
    QCOMPARE(app.state().currentCharName, QStringLiteral("asterisco"));
}

void TypingTest::caretAtLineStartDoesNothing()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    setText(f.RichEdit1, kAlpha + "\n" + kBeta, 2);
    app.clearSpoken();
    type(f.RichEdit1, "(/");
    f.condieresi1Click();
    f.eliminaacc1Click();
    f.vocalebreve1Click();
    QCOMPARE(app.unicodeText(), kAlpha + "\n" + kBeta);
    QVERIFY(app.spoken().isEmpty());
    QCOMPARE(app.dialogs.beeps, 0);
    QVERIFY(app.dialogs.messages.isEmpty());
}

void TypingTest::selectionIsAbandonedNotDeleted()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    // α selected from 1 to 3 (β γ): the letter before the selection is composed.
    setText(f.RichEdit1, kAlpha + kBeta + QStringLiteral("\u03b3"), 3);
    QTextCursor c = f.RichEdit1->textCursor();
    c.setPosition(1, QTextCursor::KeepAnchor);
    f.RichEdit1->setTextCursor(c);
    type(f.RichEdit1, "(");
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f01") + kBeta + QStringLiteral("\u03b3"));
    QCOMPARE(caretOf(f.RichEdit1), 1);
    QVERIFY(!f.RichEdit1->textCursor().hasSelection());
}

void TypingTest::compositionLeavesAReadOnlyPaneAlone()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    // ἄ typed and composed in the Unicode pane: "elimina" is offered.
    type(f.RichEdit1, "a)/");
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f04"));
    QVERIFY(f.eliminaacc1->isEnabled());
    // With the 6-dot pane active the Unicode pane is read-only. Ctrl+Del in
    // the 6-dot pane still reaches "elimina", which works on the Unicode
    // pane: the new letter cannot go in there, so the old one must stay.
    QTest::keyClick(f.RichEdit1, Qt::Key_6, Qt::ControlModifier);
    QVERIFY(f.RichEdit2->hasFocus());
    QVERIFY(f.RichEdit1->isReadOnly());
    const QString sixDot = app.sixDotText();
    app.clearSpoken();
    QTest::keyClick(f.RichEdit2, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f04"));
    QCOMPARE(caretOf(f.RichEdit1), 1);
    QCOMPARE(app.sixDotText(), sixDot);
    // Back in the Unicode pane the letter is still there to work on.
    QTest::keyClick(f.RichEdit2, Qt::Key_8, Qt::ControlModifier);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f04"));
}

// ------------------------------------------------------------------ character list

void TypingTest::characterListOpenInsertClose()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    const GreekCharTable &table = app.program->tables.greek;
    int expected = 0;
    for (int r = 0; r <= table.lastGreekRow; ++r)
        expected += table.rows[r].betaCode.size() >= 2;

    QTest::keyClick(f.RichEdit1, Qt::Key_F9);
    QVERIFY(!f.ListBox1->isHidden());
    QVERIFY(f.ListBox1->hasFocus());
    QCOMPARE(f.ListBox1->count(), expected);
    QCOMPARE(f.ListBox2->count(), expected);
    QCOMPARE(f.ListBox1->currentRow(), 0);
    QCOMPARE(f.Mostra1->text(), QStringLiteral("Chiudi"));
    // Entry 0 is the first row whose key has two characters; its detail line.
    int first = 0;
    while (table.rows[first].betaCode.size() < 2)
        ++first;
    const GreekCharRow &row = table.rows[first];
    QCOMPARE(f.ListBox1->item(0)->text(), QString::fromStdU16String(row.name));
    QCOMPARE(f.ListBox2->item(0)->text(),
             QString::fromStdU16String(row.betaCode + u"#" + row.extra1 + u"#" + row.extra2 + u"#" + row.extra3
                                       + u"#" + row.chordCodeText));

    // Move to ἀ, speak it with V, insert it three times with Enter.
    const QList<QListWidgetItem *> found = f.ListBox1->findItems("alfa con spirito dolce", Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    f.ListBox1->setCurrentItem(found.first());
    const int row0 = f.ListBox1->currentRow();
    app.clearSpoken();
    QTest::keyClick(f.ListBox1, Qt::Key_V);
    QCOMPARE(app.spoken(), QStringList{"alfa con spirito dolce"});
    QCOMPARE(app.unicodeText(), QString());
    QCOMPARE(f.ListBox1->currentRow(), row0);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(f.ListBox1, Qt::Key_Return);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f00\u1f00\u1f00"));
    QCOMPARE(app.spoken().mid(1), QStringList(3, QStringLiteral("alfa con spirito dolce")));
    QVERIFY(!f.ListBox1->isHidden());
    QVERIFY(f.ListBox1->hasFocus());
    QCOMPARE(f.ListBox1->currentRow(), row0);
    QCOMPARE(app.state().lastInsertKey, QStringLiteral(" "));

    // In the double view the alignment after each insertion does not take
    // the focus from the list either.
    f.testodoppio1Click();
    f.ListBox1->setFocus();
    QTest::keyClick(f.ListBox1, Qt::Key_Return);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f00\u1f00\u1f00\u1f00"));
    QVERIFY(f.ListBox1->hasFocus());
    QCOMPARE(f.ListBox1->currentRow(), row0);

    // Esc closes and gives the focus back to the Unicode pane.
    QTest::keyClick(f.ListBox1, Qt::Key_Escape);
    QVERIFY(f.ListBox1->isHidden());
    QVERIFY(f.RichEdit1->hasFocus());
    QCOMPARE(f.Mostra1->text(), QStringLiteral("Mostra"));
    QCOMPARE(f.Soloaccentiediacritici1->text(), QStringLiteral("Solo accenti e diacritici"));
}

void TypingTest::characterListAccentsOnlyAndCaptions()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    const GreekCharTable &table = app.program->tables.greek;
    QStringList expected;
    for (int r = 0; r <= table.lastGreekRow; ++r) {
        const std::u16string &k = table.rows[r].betaCode;
        const bool letter = !k.empty() && ((k[0] >= u'a' && k[0] <= u'z') || (k[0] >= u'A' && k[0] <= u'Z') || k[0] == u'-');
        if (!k.empty() && !letter)
            expected << QString::fromStdU16String(table.rows[r].name);
    }
    QVERIFY(expected.contains("spirito aspro"));
    QTest::keyClick(f.RichEdit1, Qt::Key_F10);
    QStringList listed;
    for (int i = 0; i < f.ListBox1->count(); ++i)
        listed << f.ListBox1->item(i)->text();
    QCOMPARE(listed, expected);
    QCOMPARE(f.Mostra1->text(), QStringLiteral("Chiudi"));
    QCOMPARE(f.Soloaccentiediacritici1->text(), QString());
    // F9 closes the list opened by F10; the F10 caption stays empty.
    QTest::keyClick(f.ListBox1, Qt::Key_F9);
    QVERIFY(f.ListBox1->isHidden());
    QCOMPARE(f.Mostra1->text(), QStringLiteral("Mostra"));
    QCOMPARE(f.Soloaccentiediacritici1->text(), QString());
    // F9 opens the whole list again; Esc restores both captions.
    f.RichEdit1->setFocus();
    QTest::keyClick(f.RichEdit1, Qt::Key_F9);
    QVERIFY(!f.ListBox1->isHidden());
    QTest::keyClick(f.ListBox1, Qt::Key_Escape);
    QCOMPARE(f.Soloaccentiediacritici1->text(), QStringLiteral("Solo accenti e diacritici"));
}

void TypingTest::characterListDoubleClickAndContextMenu()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    setText(f.RichEdit1, kAlpha + kBeta, 1);
    QTest::keyClick(f.RichEdit1, Qt::Key_F9);
    const QList<QListWidgetItem *> found = f.ListBox1->findItems("alfa con spirito aspro", Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    f.ListBox1->setCurrentItem(found.first());
    app.clearSpoken();
    // Context menu: speaks the name.
    const QRect r = f.ListBox1->visualItemRect(found.first());
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, r.center());
    QApplication::sendEvent(f.ListBox1, &menuEvent);
    QCOMPARE(app.spoken(), QStringList{"alfa con spirito aspro"});
    QCOMPARE(app.unicodeText(), kAlpha + kBeta);
    // Double click: inserts at the caret, closes, caret after the new character.
    QTest::mouseClick(f.ListBox1->viewport(), Qt::LeftButton, {}, r.center());
    const QPointF at = r.center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, f.ListBox1->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.ListBox1->viewport(), &dbl);
    QVERIFY(f.ListBox1->isHidden());
    QCOMPARE(app.unicodeText(), kAlpha + "\u1f01" + kBeta);
    QCOMPARE(caretOf(f.RichEdit1), 2);
    QVERIFY(f.RichEdit1->hasFocus());
    QCOMPARE(f.Mostra1->text(), QStringLiteral("Mostra"));
    QCOMPARE(f.Soloaccentiediacritici1->text(), QStringLiteral("Solo accenti e diacritici"));
    QCOMPARE(app.state().lastInsertKey, QStringLiteral(" "));
    QCOMPARE(app.spoken().last(), QStringLiteral("alfa con spirito aspro"));
}

// ------------------------------------------------------------------ chord keyboard

void TypingTest::keyboardCommands()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    QCOMPARE(f.Tastiera1->text(), QStringLiteral("Tastiera"));
    QVERIFY(!f.Qwerty1->isEnabled() && f.Dattilobraille1->isEnabled() && f.Dattilobraille2->isEnabled());
    app.clearSpoken();
    QTest::keyClick(f.RichEdit1, Qt::Key_Q, Qt::ControlModifier);  // disabled: nothing
    QTest::keyClick(f.RichEdit1, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(app.state().keyboardMode, 1);
    QCOMPARE(f.Tastiera1->text(), QStringLiteral("Dattilobraille 6 p."));
    QVERIFY(f.Qwerty1->isEnabled() && !f.Dattilobraille1->isEnabled() && f.Dattilobraille2->isEnabled());
    f.Dattilobraille1Click();  // already in chord mode: nothing
    QTest::keyClick(f.RichEdit1, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(app.state().keyboardMode, 1);
    QTest::keyClick(f.RichEdit1, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(app.state().keyboardMode, 0);
    QCOMPARE(f.Tastiera1->text(), QStringLiteral("Tastiera"));
    QVERIFY(!f.Qwerty1->isEnabled() && f.Dattilobraille1->isEnabled() && f.Dattilobraille2->isEnabled());
    f.Qwerty1Click();  // already ordinary: nothing
    // The speech window keeps 30 characters of an announcement.
    QCOMPARE(app.spoken(), (QStringList{"Attivata dattilobraille 6 punt", "funzione non ancora attivata",
                                        "Attivata tastiera"}));
    // Announcements wait until spoken.
    QVERIFY(app.engine.callNames().contains("eciSynchronize"));
}

void TypingTest::chordsInGreekUnicodePane()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    f.Timer1->setInterval(40);
    QTest::keyClick(f.RichEdit1, Qt::Key_D, Qt::ControlModifier);
    app.clearSpoken();
    // Dot 1 (F) is a: α. Dots 1-2-3 (F D S) are l: λ.
    type(f.RichEdit1, "f");
    QVERIFY(f.Timer1->isActive());
    QCOMPARE(app.unicodeText(), QString());  // the key itself is swallowed
    QTRY_COMPARE(app.unicodeText(), kAlpha);
    type(f.RichEdit1, "FdS");
    QTRY_COMPARE(app.unicodeText(), kAlpha + kLambda);
    QCOMPARE(app.spoken(), (QStringList{"alfa", "lambda"}));
    QCOMPARE(app.state().chordKeys, QString());
    QVERIFY(!f.Timer1->isActive());
    // A non-chord key beeps and inserts nothing; space does not beep and is
    // inserted without being spoken.
    app.clearSpoken();
    type(f.RichEdit1, "a");
    QCOMPARE(app.dialogs.beeps, 1);
    type(f.RichEdit1, " ");
    QCOMPARE(app.dialogs.beeps, 1);
    QTest::qWait(100);
    QCOMPARE(app.unicodeText(), kAlpha + kLambda + " ");
    QVERIFY(app.spoken().isEmpty());
    // A pattern without row (dots 1 and 6: F L) inserts and says nothing.
    type(f.RichEdit1, "fl");
    QTest::qWait(100);
    QCOMPARE(app.unicodeText(), kAlpha + kLambda + " ");
    QVERIFY(app.spoken().isEmpty());
    QCOMPARE(app.dialogs.beeps, 1);
    // Leaving chord mode while a chord is collected: the timer still fires,
    // the ordinary keyboard's handler gets no typed character and does nothing.
    f.Timer1->setInterval(300);
    type(f.RichEdit1, "f");
    QTest::keyClick(f.RichEdit1, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(f.Timer1->isActive());
    QTRY_VERIFY(!f.Timer1->isActive());
    QTest::qWait(50);
    QCOMPARE(app.unicodeText(), kAlpha + kLambda + " ");
    QCOMPARE(app.spoken(), QStringList{"Attivata tastiera"});
}

void TypingTest::chordTimingAndCapitals()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    f.Timer1->setInterval(60);
    QTest::keyClick(f.RichEdit1, Qt::Key_D, Qt::ControlModifier);
    // F and J within the interval: one chord, dots 1 and 4 (c: ξ).
    type(f.RichEdit1, "fj");
    QTRY_COMPARE(app.unicodeText(), QStringLiteral("\u03be"));
    // Capital sign (dots 4 and 6: J L): nothing audible, then the next letter
    // is a capital.
    app.clearSpoken();
    type(f.RichEdit1, "jl");
    QTRY_VERIFY(app.state().capitalNext);
    QTest::qWait(100);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03be"));
    QVERIFY(app.spoken().isEmpty());
    type(f.RichEdit1, "f");
    QTRY_COMPARE(app.unicodeText(), QStringLiteral("\u03be\u0391"));
    QVERIFY(!app.state().capitalNext);
    QCOMPARE(app.spoken(), QStringList{"alfa maiuscola"});

    // In the 6-dot pane, where the chord's character goes in as it is:
    // F and J typed further apart than the interval make two chords.
    QTest::keyClick(f.RichEdit1, Qt::Key_6, Qt::ControlModifier);
    f.RichEdit2->clear();
    type(f.RichEdit2, "f");
    QTest::qWait(150);
    type(f.RichEdit2, "j");
    QTRY_COMPARE(app.sixDotText(), QStringLiteral("a\u00b4"));
    // Capital sign, then a cell that is no letter a to z: the capital
    // waits for the next letter.
    type(f.RichEdit2, "jl");
    QTRY_VERIFY(app.state().capitalNext);
    QTest::qWait(100);
    type(f.RichEdit2, "j");   // dot 4: not a letter, capital still pending
    QTRY_COMPARE(app.sixDotText(), QStringLiteral("a\u00b4\u00b4"));
    QVERIFY(app.state().capitalNext);
    QTest::qWait(100);
    type(f.RichEdit2, "fd");
    QTRY_COMPARE(app.sixDotText(), QStringLiteral("a\u00b4\u00b4B"));
    QVERIFY(!app.state().capitalNext);
}

void TypingTest::chordsInItalianAndSixDotPane()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    f.Timer1->setInterval(40);
    QTest::keyClick(f.RichEdit1, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(f.RichEdit1, Qt::Key_D, Qt::ControlModifier);
    app.clearSpoken();
    // Italian: the chord's character itself, spoken as itself.
    type(f.RichEdit1, "f");
    QTRY_COMPARE(app.unicodeText(), QStringLiteral("a"));
    type(f.RichEdit1, "jl");  // capital sign
    QTest::qWait(100);
    type(f.RichEdit1, "fd");
    QTRY_COMPARE(app.unicodeText(), QStringLiteral("aB"));
    QCOMPARE(app.spoken(), (QStringList{"a", "B"}));
    // A sign put in by a mark key leaves a space as the last chord
    // character; the chord keys typed next bring back nothing of it.
    type(f.RichEdit1, "(");
    QCOMPARE(app.unicodeText(), QStringLiteral("aB("));
    type(f.RichEdit1, "f");
    QCOMPARE(app.unicodeText(), QStringLiteral("aB("));
    QTRY_COMPARE(app.unicodeText(), QStringLiteral("aB(a"));
    QTest::qWait(100);
    QCOMPARE(app.unicodeText(), QStringLiteral("aB(a"));
    QCOMPARE(app.spoken().mid(2), (QStringList{"parentesi tonda aperta", "a"}));

    // The 6-dot pane: the chord's character goes in as it is.
    QTest::keyClick(f.RichEdit1, Qt::Key_6, Qt::ControlModifier);
    QVERIFY(f.RichEdit2->hasFocus());
    f.RichEdit2->clear();
    app.clearSpoken();
    type(f.RichEdit2, "f");
    QTRY_COMPARE(app.sixDotText(), QStringLiteral("a"));
    QCOMPARE(app.spoken(), QStringList{"a"});
    QCOMPARE(app.state().keyTrace, QString());
    // Typed characters, Enter included, are swallowed; Backspace still deletes.
    type(f.RichEdit2, " .\n");
    QTest::keyClick(f.RichEdit2, Qt::Key_Backspace);
    QTest::qWait(100);
    QCOMPARE(app.sixDotText(), QString());
}

// ------------------------------------------------------------------ 6-dot pane

void TypingTest::sixDotTypingEcho_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("spoken");
    QTest::newRow("whole code of a letter") << 1 << "a" << QStringList{"alfa"};
    QTest::newRow("one character of a longer code") << 1 << "h" << QStringList{"spirito aspro"};
    QTest::newRow("space and enter") << 1 << " \n" << QStringList{"spazio", "a capo"};
    QTest::newRow("full stop") << 1 << "." << QStringList{"punto"};
    QTest::newRow("no row, no name") << 1 << "9" << QStringList{"9"};
    // Italian, outside any Latin passage: no code is looked up.
    QTest::newRow("italian letter is itself") << 0 << "ah" << QStringList{"a", "h"};
    QTest::newRow("italian punctuation by name") << 0 << ", " << QStringList{"virgola", "spazio"};
}

void TypingTest::sixDotTypingEcho()
{
    QFETCH(int, language);
    QFETCH(QString, keys);
    QFETCH(QStringList, spoken);
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    QTest::keyClick(f.RichEdit1, Qt::Key_6, Qt::ControlModifier);
    if (language == 0) {
        // Italian puts an opening passage mark into the 6-dot pane; without
        // it the caret is outside any Latin passage.
        QTest::keyClick(f.RichEdit2, Qt::Key_I, Qt::ControlModifier);
        setText(f.RichEdit2, QString(), 0);
    }
    QCOMPARE(app.state().language, language);
    QCOMPARE(app.sixDotText(), QString());
    app.clearSpoken();
    type(f.RichEdit2, keys);
    QCOMPARE(app.sixDotText(), keys);
    QCOMPARE(app.spoken(), spoken);
}

void TypingTest::sixDotDeletionEcho()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    QTest::keyClick(f.RichEdit1, Qt::Key_6, Qt::ControlModifier);
    struct Case { QString text; int caret; Qt::Key key; QString spoken; };
    const Case cases[] = {
        {"ha", 1, Qt::Key_Backspace, "cancellato spirito aspro"},
        // One character of the three-character code of ἅ: only that character.
        {QStringLiteral("h\u00b4a"), 2, Qt::Key_Backspace, "cancellato accento acuto"},
        {QStringLiteral("h\u00b4a"), 2, Qt::Key_Delete, "cancellato alfa"},
        // A one-character code wins over the punctuation name.
        {"a\\", 2, Qt::Key_Backspace, "cancellato accento grave"},
        {"ab", 0, Qt::Key_Delete, "cancellato alfa"},
        {"a,", 2, Qt::Key_Backspace, "cancellato virgola"},
        {"a\nb", 2, Qt::Key_Backspace, "cancellato a capo"},
        {"a9", 2, Qt::Key_Backspace, "cancellato 9"},
        {"ab", 0, Qt::Key_Backspace, ""},
        {"ab", 2, Qt::Key_Delete, ""},
    };
    for (const Case &c : cases) {
        setText(f.RichEdit2, c.text, c.caret);
        app.clearSpoken();
        QTest::keyClick(f.RichEdit2, c.key);
        QCOMPARE(app.spoken(), c.spoken.isEmpty() ? QStringList{} : QStringList{c.spoken});
    }
    // Italian: the punctuation name once; letters, h included, as themselves.
    QTest::keyClick(f.RichEdit2, Qt::Key_I, Qt::ControlModifier);
    const Case italian[] = {
        {"a,", 2, Qt::Key_Backspace, "cancellato virgola"},
        {"ah", 2, Qt::Key_Backspace, "cancellato h"},
        {"ab", 0, Qt::Key_Delete, "cancellato a"},
    };
    for (const Case &c : italian) {
        setText(f.RichEdit2, c.text, c.caret);
        app.clearSpoken();
        QTest::keyClick(f.RichEdit2, c.key);
        QCOMPARE(app.spoken(), QStringList{c.spoken});
    }
    setText(f.RichEdit2, "a,", 2);
    QTest::keyClick(f.RichEdit2, Qt::Key_Backspace);
    QCOMPARE(app.state().currentCharName, QStringLiteral("virgola"));
}

void TypingTest::sixDotArrowsWalkWholeCodes()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    QTest::keyClick(f.RichEdit1, Qt::Key_6, Qt::ControlModifier);
    // b, then ἅ written as three characters, then b; a second line.
    const QString text = QStringLiteral("bh\u00b4ab\nha");
    setText(f.RichEdit2, text, 0);
    app.clearSpoken();
    QTest::keyClick(f.RichEdit2, Qt::Key_Right);  // onto h´a: the whole letter
    QCOMPARE(app.spoken().last(), QStringLiteral("alfa con spirito aspro e accento acuto"));
    QCOMPARE(caretOf(f.RichEdit2), 3);            // on the code's last character
    QTest::keyClick(f.RichEdit2, Qt::Key_Right);  // next letter
    QCOMPARE(app.spoken().last(), QStringLiteral("beta"));
    QCOMPARE(caretOf(f.RichEdit2), 4);
    app.clearSpoken();
    QTest::keyClick(f.RichEdit2, Qt::Key_Right);  // end of the line: nothing
    QVERIFY(app.spoken().isEmpty());
    QTest::keyClick(f.RichEdit2, Qt::Key_Right);  // start of the next line: ἁ
    QCOMPARE(app.spoken(), QStringList{"alfa con spirito aspro"});
    QCOMPARE(caretOf(f.RichEdit2), 7);
    // Left into the middle of a code: the longest code from there.
    QTextCursor c = f.RichEdit2->textCursor();
    c.setPosition(4);
    f.RichEdit2->setTextCursor(c);
    app.clearSpoken();
    QTest::keyClick(f.RichEdit2, Qt::Key_Left);   // onto a (the letter alone)
    QTest::keyClick(f.RichEdit2, Qt::Key_Left);   // onto ´a
    QCOMPARE(app.spoken(), (QStringList{"alfa", "alfa con accento acuto"}));
    QCOMPARE(caretOf(f.RichEdit2), 2);
}

void TypingTest::sixDotLatinPassage()
{
    TAppFixture app;
    app.show();
    TForm1 &f = app.form();
    QTest::keyClick(f.RichEdit1, Qt::Key_6, Qt::ControlModifier);
    setText(f.RichEdit2, QStringLiteral("a \\\\ "), 5);
    app.clearSpoken();
    type(f.RichEdit2, ",a");
    QCOMPARE(app.spoken(), (QStringList{"virgola", "a"}));
    // Arrows inside the passage name characters, not codes.
    QTextCursor c = f.RichEdit2->textCursor();
    c.setPosition(5);
    f.RichEdit2->setTextCursor(c);
    app.clearSpoken();
    QTest::keyClick(f.RichEdit2, Qt::Key_Right);
    QCOMPARE(app.spoken(), QStringList{"a"});
    // After the closing marker the codes count again.
    c.movePosition(QTextCursor::End);
    f.RichEdit2->setTextCursor(c);
    type(f.RichEdit2, QStringLiteral(" \\\\ "));
    app.clearSpoken();
    type(f.RichEdit2, "a");
    QCOMPARE(app.spoken().last(), QStringLiteral("alfa"));

    // A passage opened on one line goes on over the next ones; closing it on
    // the first line ends it on the lines below at once.
    setText(f.RichEdit2, QStringLiteral("a \\\\ x\nbb\nb"), 0);
    auto arrowOnto = [&](int pos) {
        QTextCursor cur = f.RichEdit2->textCursor();
        cur.setPosition(pos - 1);
        f.RichEdit2->setTextCursor(cur);
        app.clearSpoken();
        QTest::keyClick(f.RichEdit2, Qt::Key_Right);
        return app.spoken().value(0);
    };
    QCOMPARE(arrowOnto(8), QStringLiteral("b"));
    QCOMPARE(arrowOnto(10), QStringLiteral("b"));
    QTextCursor cur = f.RichEdit2->textCursor();
    cur.setPosition(6);
    f.RichEdit2->setTextCursor(cur);
    type(f.RichEdit2, QStringLiteral(" \\\\"));
    QCOMPARE(app.sixDotText(), QStringLiteral("a \\\\ x \\\\\nbb\nb"));
    QCOMPARE(arrowOnto(11), QStringLiteral("beta"));
    QCOMPARE(arrowOnto(13), QStringLiteral("beta"));
    // Opening it again at the start of the second line.
    cur.setPosition(10);
    f.RichEdit2->setTextCursor(cur);
    type(f.RichEdit2, QStringLiteral("\\\\"));
    QCOMPARE(arrowOnto(15), QStringLiteral("b"));
}

QTEST_MAIN(TypingTest)
#include "TypingTest.moc"
