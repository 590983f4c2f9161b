// Typing Greek through the real main window: real key events on the panes and
// the character list, the real table files, the recording speech engine.

#include "AppFixture.h"
#include "TypeKeys.h"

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
    void characterListAnnouncesTheSelectedName_data();
    void characterListAnnouncesTheSelectedName();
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
    AppFixture app;
    app.show();
    app.clearSpoken();
    type(app.form().unicodePane, keys);
    QCOMPARE(app.unicodeText(), text);
    QCOMPARE(caretOf(app.form().unicodePane), text.size());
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
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    setText(f.unicodePane, kLambda + kOmicron + kSigma, 3);
    if (chord) {
        QTest::keyClick(f.unicodePane, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(app.typing().keyboardMode == 1);
    }
    // Onto the σ and back: its echo leaves its name behind, which the
    // replacement must not speak.
    QTest::keyClick(f.unicodePane, Qt::Key_Left);
    QTest::keyClick(f.unicodePane, Qt::Key_Right);
    QCOMPARE(app.typing().currentCharName, QStringLiteral("sigma"));
    app.clearSpoken();
    type(f.unicodePane, key);
    QCOMPARE(app.unicodeText(), text);
    QCOMPARE(caretOf(f.unicodePane), 4);
    QCOMPARE(app.spoken(), lastSpoken.isEmpty() ? QStringList{} : QStringList{lastSpoken});
    // In chord mode comma and full stop are no chord keys: they beep, and
    // still go into the pane.
    QCOMPARE(app.dialogs.beeps, chord && (key == "," || key == ".") ? 1 : 0);
}

void TypingTest::italianTypingSpeaksCharacters()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_I, Qt::ControlModifier);
    app.clearSpoken();
    type(f.unicodePane, "ab, c\n");
    QCOMPARE(app.unicodeText(), QStringLiteral("ab, c\n"));
    QCOMPARE(app.spoken(), (QStringList{"a", "b", "virgola", "spazio", "c", "a capo"}));
    // The mark keys put their signs into the pane.
    app.clearSpoken();
    type(f.unicodePane, "(/");
    QCOMPARE(app.unicodeText(), QStringLiteral("ab, c\n(/"));
    QCOMPARE(app.spoken(), (QStringList{"parentesi tonda aperta", "barra"}));
    // "^" is an ordinary character in Italian.
    type(f.unicodePane, "^");
    QCOMPARE(app.unicodeText(), QStringLiteral("ab, c\n(/^"));
    QVERIFY(!app.typing().insertCharMode);
    QCOMPARE(f.marksMenu->text(), QStringLiteral("Accenti e diacritici"));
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
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    if (language == 0)
        QTest::keyClick(f.unicodePane, Qt::Key_I, Qt::ControlModifier);
    setText(f.unicodePane, text, caret);
    app.clearSpoken();
    QTest::keyClick(f.unicodePane, Qt::Key(key));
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
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    setText(f.unicodePane, kAlpha + "." + "\n" + kBeta, 0);
    app.clearSpoken();
    QTest::keyClick(f.unicodePane, Qt::Key_Right);  // onto the full stop
    QTest::keyClick(f.unicodePane, Qt::Key_Right);  // onto the end of the line: nothing
    QTest::keyClick(f.unicodePane, Qt::Key_Right);  // onto β
    QTest::keyClick(f.unicodePane, Qt::Key_Right);  // end of the text: nothing
    QTest::keyClick(f.unicodePane, Qt::Key_Up);     // onto the line above
    QTest::keyClick(f.unicodePane, Qt::Key_Home);   // not an arrow: nothing
    QCOMPARE(app.spoken(), (QStringList{"punto", "beta", "punto"}));
    QCOMPARE(app.typing().lastChar, QStringLiteral("."));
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
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    setText(f.unicodePane, start, start.size());
    app.clearSpoken();
    type(f.unicodePane, keys);
    QCOMPARE(app.unicodeText(), result);
    QCOMPARE(caretOf(f.unicodePane), result.size());
    QCOMPARE(app.spoken().value(app.spoken().size() - 1), lastSpoken);
    // The 6-dot pane follows the replaced letter.
    QCOMPARE(app.sixDotText(), app.fullSixDotConversion());
    QVERIFY(!app.sixDotText().isEmpty());
    QCOMPARE(app.dialogs.beeps, 0);
    QVERIFY(app.dialogs.messages.isEmpty());
}

void TypingTest::refreshOffersOnlyWhatTheTableHas()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    auto enabled = [&f] {
        QString s;
        for (MenuCommand *i : {f.roughBreathingAction, f.smoothBreathingAction, f.acuteAction, f.circumflexAction,
                             f.graveAction, f.iotaSubscriptAction, f.iotaSubscriptStarAction, f.diaeresisAction,
                             f.longVowelAction, f.shortVowelAction, f.removeMarksAction})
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
        setText(f.unicodePane, c.text, c.text.size());
        f.typist().updateMarksMenu();
        QCOMPARE(enabled(), QString(c.menu));
    }
    // With ε before the caret, "=" does nothing and is consumed.
    setText(f.unicodePane, QStringLiteral("\u03b5"), 1);
    app.clearSpoken();
    type(f.unicodePane, "=");
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b5"));
    QVERIFY(app.spoken().isEmpty());
    QCOMPARE(app.dialogs.beeps, 0);
    // An empty focused pane changes nothing; the "^" mode enables the ten.
    f.unicodePane->clear();
    f.typist().updateMarksMenu();
    QCOMPARE(enabled(), QString("11101000000"));
    setText(f.unicodePane, kBeta, 1);
    type(f.unicodePane, "^");
    QCOMPARE(f.marksMenu->text(), QStringLiteral("Inserisci caratteri"));
    f.typist().updateMarksMenu();
    QCOMPARE(enabled(), QString("11111111110"));
}

void TypingTest::diaeresisOnWordInitialLetter()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // Through the key the refresh does not offer it: consumed, nothing happens.
    setText(f.unicodePane, QStringLiteral("\u03b9"), 1);
    type(f.unicodePane, "+");
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b9"));
    QVERIFY(app.dialogs.messages.isEmpty());
    // The command itself refuses with the message, after a space too.
    for (const QString &text : {QStringLiteral("\u03b9"), kAlpha + " \u03b9"}) {
        setText(f.unicodePane, text, text.size());
        app.dialogs.messages.clear();
        f.typist().applyDiaeresis();
        QCOMPARE(app.dialogs.messages, QStringList{"Dieresi non ammessa\nsulla lettera iniziale della parola"});
        QCOMPARE(app.unicodeText(), text);
    }
}

void TypingTest::missingKeyBeeps()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // A long α (key a%26) with a breathing: the key a(%26 has no row.
    setText(f.unicodePane, QStringLiteral("\u1fb1"), 1);
    type(f.unicodePane, "(");
    QCOMPARE(app.dialogs.beeps, 1);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1fb1"));
    // e= when the refresh is bypassed.
    setText(f.unicodePane, QStringLiteral("\u03b5"), 1);
    app.clearSpoken();
    f.typist().applyCircumflex();
    QCOMPARE(app.dialogs.beeps, 2);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03b5"));
    QVERIFY(app.spoken().isEmpty());
}

void TypingTest::vowelLengthThroughTheMenu()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    setText(f.unicodePane, QStringLiteral("\u1f04"), 1);
    // Ctrl+L reaches "controlla", never "vocale lunga".
    app.clearSpoken();
    QTest::keyClick(f.unicodePane, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f04"));
    QCOMPARE(app.spoken(), QStringList{"la lingua attiva \u00e8 il greco"});
    // Through the menu: refresh, then the item.
    f.typist().updateMarksMenu();
    QVERIFY(f.longVowelAction->isEnabled() && f.shortVowelAction->isEnabled());
    f.longVowelAction->trigger();
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1fb1"));  // breathing and accent dropped
    QCOMPARE(app.spoken().last(), QStringLiteral("alfa lunga"));
    f.shortVowelAction->trigger();
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1fb0"));
    f.shortVowelAction->trigger();                                  // same length again: removed
    QCOMPARE(app.unicodeText(), kAlpha);
    // "vocale breve" on a character that takes no marks does nothing; "vocale
    // lunga" looks for the row whose key is the length code alone.
    setText(f.unicodePane, kBeta, 1);
    f.shortVowelAction->trigger();
    QCOMPARE(app.unicodeText(), kBeta);
    f.longVowelAction->trigger();
    QCOMPARE(app.unicodeText(), QStringLiteral("\u00af"));
    QCOMPARE(app.spoken().last(), QStringLiteral("segno di lunga"));
}

void TypingTest::eliminaRemovesAllMarks()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    setText(f.unicodePane, kBeta + "\u1f84", 2);
    app.clearSpoken();
    QTest::keyClick(f.unicodePane, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(app.unicodeText(), kBeta + kAlpha);
    QCOMPARE(app.spoken(), QStringList{"alfa"});
    // Disabled for a bare letter: the key does nothing.
    app.clearSpoken();
    QTest::keyClick(f.unicodePane, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(app.unicodeText(), kBeta + kAlpha);
    QVERIFY(!f.removeMarksAction->isEnabled());
    QVERIFY(app.spoken().isEmpty());
}

void TypingTest::markKeysInsertSignsElsewhere()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // "^" in Greek: the next mark key inserts its sign; the mode ends.
    setText(f.unicodePane, kAlpha, 1);
    app.clearSpoken();
    type(f.unicodePane, "^");
    QVERIFY(app.typing().insertCharMode);
    QCOMPARE(f.marksMenu->text(), QStringLiteral("Inserisci caratteri"));
    QCOMPARE(app.unicodeText(), kAlpha);  // "^" itself is consumed
    type(f.unicodePane, "(");
    QCOMPARE(app.unicodeText(), kAlpha + "(");
    QCOMPARE(app.spoken(), QStringList{"parentesi tonda aperta"});
    QVERIFY(!app.typing().insertCharMode);
    QCOMPARE(f.marksMenu->text(), QStringLiteral("Accenti e diacritici"));
    // "^" twice: off again.
    type(f.unicodePane, "^^");
    QVERIFY(!app.typing().insertCharMode);
    QCOMPARE(f.marksMenu->text(), QStringLiteral("Accenti e diacritici"));

    // In the 6-dot pane the signs are inserted there.
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QVERIFY(f.sixDotPane->hasFocus());
    f.sixDotPane->clear();
    app.clearSpoken();
    type(f.sixDotPane, "(*");
    QCOMPARE(app.sixDotText(), QStringLiteral("(*"));
    QCOMPARE(app.spoken(), (QStringList{"parentesi tonda aperta", "asterisco"}));
    QCOMPARE(app.typing().currentCharName, QStringLiteral("asterisco"));
}

void TypingTest::caretAtLineStartDoesNothing()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    setText(f.unicodePane, kAlpha + "\n" + kBeta, 2);
    app.clearSpoken();
    type(f.unicodePane, "(/");
    f.typist().applyDiaeresis();
    f.typist().removeMarks();
    f.typist().markShortVowel();
    QCOMPARE(app.unicodeText(), kAlpha + "\n" + kBeta);
    QVERIFY(app.spoken().isEmpty());
    QCOMPARE(app.dialogs.beeps, 0);
    QVERIFY(app.dialogs.messages.isEmpty());
}

void TypingTest::selectionIsAbandonedNotDeleted()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // α selected from 1 to 3 (β γ): the letter before the selection is composed.
    setText(f.unicodePane, kAlpha + kBeta + QStringLiteral("\u03b3"), 3);
    QTextCursor c = f.unicodePane->textCursor();
    c.setPosition(1, QTextCursor::KeepAnchor);
    f.unicodePane->setTextCursor(c);
    type(f.unicodePane, "(");
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f01") + kBeta + QStringLiteral("\u03b3"));
    QCOMPARE(caretOf(f.unicodePane), 1);
    QVERIFY(!f.unicodePane->textCursor().hasSelection());
}

void TypingTest::compositionLeavesAReadOnlyPaneAlone()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    // ἄ typed and composed in the Unicode pane: "elimina" is offered.
    type(f.unicodePane, "a)/");
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f04"));
    QVERIFY(f.removeMarksAction->isEnabled());
    // With the 6-dot pane active the Unicode pane is read-only. Ctrl+Del in
    // the 6-dot pane still reaches "elimina", which works on the Unicode
    // pane: the new letter cannot go in there, so the old one must stay.
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QVERIFY(f.sixDotPane->hasFocus());
    QVERIFY(f.unicodePane->isReadOnly());
    const QString sixDot = app.sixDotText();
    app.clearSpoken();
    QTest::keyClick(f.sixDotPane, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f04"));
    QCOMPARE(caretOf(f.unicodePane), 1);
    QCOMPARE(app.sixDotText(), sixDot);
    // Back in the Unicode pane the letter is still there to work on.
    QTest::keyClick(f.sixDotPane, Qt::Key_8, Qt::ControlModifier);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f04"));
}

// ------------------------------------------------------------------ character list

void TypingTest::characterListOpenInsertClose()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    const GreekCharTable &table = app.program->tables.greek;
    int expected = 0;
    for (int r = 0; r <= table.lastGreekRow; ++r)
        expected += table.rows[r].betaCode.size() >= 2;

    QTest::keyClick(f.unicodePane, Qt::Key_F9);
    QVERIFY(!f.characterList->isHidden());
    QVERIFY(f.characterList->hasFocus());
    QCOMPARE(f.characterList->count(), expected);
    QCOMPARE(f.characterDetails->count(), expected);
    QCOMPARE(f.characterList->currentRow(), 0);
    QCOMPARE(f.showAllCharactersAction->text(), QStringLiteral("Chiudi"));
    // Entry 0 is the first row whose key has two characters; its detail line.
    int first = 0;
    while (table.rows[first].betaCode.size() < 2)
        ++first;
    const GreekCharRow &row = table.rows[first];
    QCOMPARE(f.characterList->item(0)->text(), QString::fromStdU16String(row.name));
    QCOMPARE(f.characterDetails->item(0)->text(),
             QString::fromStdU16String(row.betaCode + u"#" + row.extra1 + u"#" + row.extra2 + u"#" + row.extra3
                                       + u"#" + row.chordCodeText));

    // Move to ἀ, speak it with V, insert it three times with Enter.
    const QList<QListWidgetItem *> found = f.characterList->findItems("alfa con spirito dolce", Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    f.characterList->setCurrentItem(found.first());
    const int row0 = f.characterList->currentRow();
    app.clearSpoken();
    QTest::keyClick(f.characterList, Qt::Key_V);
    QCOMPARE(app.spoken(), QStringList{"alfa con spirito dolce"});
    QCOMPARE(app.unicodeText(), QString());
    QCOMPARE(f.characterList->currentRow(), row0);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(f.characterList, Qt::Key_Return);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f00\u1f00\u1f00"));
    QCOMPARE(app.spoken().mid(1), QStringList(3, QStringLiteral("alfa con spirito dolce")));
    QVERIFY(!f.characterList->isHidden());
    QVERIFY(f.characterList->hasFocus());
    QCOMPARE(f.characterList->currentRow(), row0);
    QCOMPARE(app.typing().lastInsertKey, QStringLiteral(" "));

    // In the double view the alignment after each insertion does not take
    // the focus from the list either.
    f.showDoubleView();
    f.characterList->setFocus();
    QTest::keyClick(f.characterList, Qt::Key_Return);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u1f00\u1f00\u1f00\u1f00"));
    QVERIFY(f.characterList->hasFocus());
    QCOMPARE(f.characterList->currentRow(), row0);

    // Esc closes and gives the focus back to the Unicode pane.
    QTest::keyClick(f.characterList, Qt::Key_Escape);
    QVERIFY(f.characterList->isHidden());
    QVERIFY(f.unicodePane->hasFocus());
    QCOMPARE(f.showAllCharactersAction->text(), QStringLiteral("Mostra"));
    QCOMPARE(f.showMarksOnlyAction->text(), QStringLiteral("Solo accenti e diacritici"));
}

void TypingTest::characterListAnnouncesTheSelectedName_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("F9 all characters") << int(Qt::Key_F9);
    QTest::newRow("F10 marks only") << int(Qt::Key_F10);
}

// The entry is selected while the list has the focus: only then does the
// list send the entry's focus event, so a screen reader reads its name and
// not only "list".
void TypingTest::characterListAnnouncesTheSelectedName()
{
    QFETCH(int, key);
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QList<bool> focusedAtSelection;
    QObject::connect(f.characterList, &QListWidget::currentRowChanged, f.characterList,
                     [&](int row) { if (row >= 0) focusedAtSelection << f.characterList->hasFocus(); });
    QTest::keyClick(f.unicodePane, Qt::Key(key));
    QVERIFY(f.characterList->hasFocus());
    QCOMPARE(f.characterList->currentRow(), 0);
    QCOMPARE(focusedAtSelection, QList<bool>{true});
}

void TypingTest::characterListAccentsOnlyAndCaptions()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    const GreekCharTable &table = app.program->tables.greek;
    QStringList expected;
    for (int r = 0; r <= table.lastGreekRow; ++r) {
        const std::u16string &k = table.rows[r].betaCode;
        const bool letter = !k.empty() && ((k[0] >= u'a' && k[0] <= u'z') || (k[0] >= u'A' && k[0] <= u'Z') || k[0] == u'-');
        if (!k.empty() && !letter)
            expected << QString::fromStdU16String(table.rows[r].name);
    }
    QVERIFY(expected.contains("spirito aspro"));
    QTest::keyClick(f.unicodePane, Qt::Key_F10);
    QStringList listed;
    for (int i = 0; i < f.characterList->count(); ++i)
        listed << f.characterList->item(i)->text();
    QCOMPARE(listed, expected);
    QCOMPARE(f.showAllCharactersAction->text(), QStringLiteral("Chiudi"));
    QCOMPARE(f.showMarksOnlyAction->text(), QString());
    // F9 closes the list opened by F10; the F10 caption stays empty.
    QTest::keyClick(f.characterList, Qt::Key_F9);
    QVERIFY(f.characterList->isHidden());
    QCOMPARE(f.showAllCharactersAction->text(), QStringLiteral("Mostra"));
    QCOMPARE(f.showMarksOnlyAction->text(), QString());
    // F9 opens the whole list again; Esc restores both captions.
    f.unicodePane->setFocus();
    QTest::keyClick(f.unicodePane, Qt::Key_F9);
    QVERIFY(!f.characterList->isHidden());
    QTest::keyClick(f.characterList, Qt::Key_Escape);
    QCOMPARE(f.showMarksOnlyAction->text(), QStringLiteral("Solo accenti e diacritici"));
}

void TypingTest::characterListDoubleClickAndContextMenu()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    setText(f.unicodePane, kAlpha + kBeta, 1);
    QTest::keyClick(f.unicodePane, Qt::Key_F9);
    const QList<QListWidgetItem *> found = f.characterList->findItems("alfa con spirito aspro", Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    f.characterList->setCurrentItem(found.first());
    app.clearSpoken();
    // Context menu: speaks the name.
    const QRect r = f.characterList->visualItemRect(found.first());
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, r.center());
    QApplication::sendEvent(f.characterList, &menuEvent);
    QCOMPARE(app.spoken(), QStringList{"alfa con spirito aspro"});
    QCOMPARE(app.unicodeText(), kAlpha + kBeta);
    // Double click: inserts at the caret, closes, caret after the new character.
    QTest::mouseClick(f.characterList->viewport(), Qt::LeftButton, {}, r.center());
    const QPointF at = r.center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, f.characterList->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.characterList->viewport(), &dbl);
    QVERIFY(f.characterList->isHidden());
    QCOMPARE(app.unicodeText(), kAlpha + "\u1f01" + kBeta);
    QCOMPARE(caretOf(f.unicodePane), 2);
    QVERIFY(f.unicodePane->hasFocus());
    QCOMPARE(f.showAllCharactersAction->text(), QStringLiteral("Mostra"));
    QCOMPARE(f.showMarksOnlyAction->text(), QStringLiteral("Solo accenti e diacritici"));
    QCOMPARE(app.typing().lastInsertKey, QStringLiteral(" "));
    QCOMPARE(app.spoken().last(), QStringLiteral("alfa con spirito aspro"));
}

// ------------------------------------------------------------------ chord keyboard

void TypingTest::keyboardCommands()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    MenuCommand *const items[] = {f.qwertyAction, f.sixDotChordsAction, f.eightDotChordsAction, f.brailleDisplayAction};
    auto enabled = [&] {
        QString out;
        for (MenuCommand *item : items)
            out += item->isEnabled() ? u'1' : u'0';
        return out;
    };
    QCOMPARE(f.keyboardMenu->text(), QStringLiteral("Tastiera"));
    QCOMPARE(enabled(), QStringLiteral("0111"));
    // Each command in turn: its mode, the menu's caption, the items enabled
    // (all but the mode's own: Qwerty, 6p, 8p, Barra braille) and what is
    // said (the speech window keeps 30 characters of an announcement).
    struct Step {
        Qt::Key key;
        int mode;
        const char *caption, *items, *spoken;
    } const steps[] = {
        {Qt::Key_Q, 0, "Tastiera", "0111", nullptr},  // already set: nothing
        {Qt::Key_D, 1, "Dattilobraille 6 p.", "1011", "Attivata dattilobraille 6 punt"},
        {Qt::Key_D, 1, "Dattilobraille 6 p.", "1011", nullptr},
        {Qt::Key_W, 2, "Dattilobraille 8 p.", "1101", "Attivata dattilobraille 8 punt"},
        {Qt::Key_K, 3, "Barra braille", "1110", "Attivata tastiera della barra "},
        {Qt::Key_Q, 0, "Tastiera", "0111", "Attivata tastiera"},
    };
    for (const Step &step : steps) {
        app.clearSpoken();
        QTest::keyClick(f.unicodePane, step.key, Qt::ControlModifier);
        QCOMPARE(app.typing().keyboardMode, step.mode);
        QCOMPARE(f.keyboardMenu->text(), QString::fromUtf8(step.caption));
        QCOMPARE(enabled(), QString::fromUtf8(step.items));
        QCOMPARE(app.spoken(), step.spoken ? QStringList{QString::fromUtf8(step.spoken)} : QStringList{});
    }
    // Announcements wait until spoken.
    QVERIFY(app.engine.callNames().contains("eciSynchronize"));
    // In Italian the 8-dot item stays off, whatever the mode.
    QTest::keyClick(f.unicodePane, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(f.unicodePane, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(!f.eightDotChordsAction->isEnabled());
}

void TypingTest::chordsInGreekUnicodePane()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.typist().chordTimer->setInterval(40);
    QTest::keyClick(f.unicodePane, Qt::Key_D, Qt::ControlModifier);
    app.clearSpoken();
    // Dot 1 (F) is a: α. Dots 1-2-3 (F D S) are l: λ.
    type(f.unicodePane, "f");
    QVERIFY(f.typist().chordTimer->isActive());
    QCOMPARE(app.unicodeText(), QString());  // the key itself is swallowed
    QTRY_COMPARE(app.unicodeText(), kAlpha);
    type(f.unicodePane, "FdS");
    QTRY_COMPARE(app.unicodeText(), kAlpha + kLambda);
    QCOMPARE(app.spoken(), (QStringList{"alfa", "lambda"}));
    QCOMPARE(app.typing().chordKeys, QString());
    QVERIFY(!f.typist().chordTimer->isActive());
    // A non-chord key beeps and inserts nothing; space does not beep and is
    // inserted without being spoken.
    app.clearSpoken();
    type(f.unicodePane, "a");
    QCOMPARE(app.dialogs.beeps, 1);
    type(f.unicodePane, " ");
    QCOMPARE(app.dialogs.beeps, 1);
    QTest::qWait(100);
    QCOMPARE(app.unicodeText(), kAlpha + kLambda + " ");
    QVERIFY(app.spoken().isEmpty());
    // A pattern without row (dots 1 and 6: F L) inserts and says nothing.
    type(f.unicodePane, "fl");
    QTest::qWait(100);
    QCOMPARE(app.unicodeText(), kAlpha + kLambda + " ");
    QVERIFY(app.spoken().isEmpty());
    QCOMPARE(app.dialogs.beeps, 1);
    // Leaving chord mode while a chord is collected: the timer still fires,
    // the ordinary keyboard's handler gets no typed character and does nothing.
    f.typist().chordTimer->setInterval(300);
    type(f.unicodePane, "f");
    QTest::keyClick(f.unicodePane, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(f.typist().chordTimer->isActive());
    QTRY_VERIFY(!f.typist().chordTimer->isActive());
    QTest::qWait(50);
    QCOMPARE(app.unicodeText(), kAlpha + kLambda + " ");
    QCOMPARE(app.spoken(), QStringList{"Attivata tastiera"});
}

void TypingTest::chordTimingAndCapitals()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.typist().chordTimer->setInterval(60);
    QTest::keyClick(f.unicodePane, Qt::Key_D, Qt::ControlModifier);
    // F and J within the interval: one chord, dots 1 and 4 (c: ξ).
    type(f.unicodePane, "fj");
    QTRY_COMPARE(app.unicodeText(), QStringLiteral("\u03be"));
    // Capital sign (dots 4 and 6: J L): nothing audible, then the next letter
    // is a capital.
    app.clearSpoken();
    type(f.unicodePane, "jl");
    QTRY_VERIFY(app.typing().capitalNext);
    QTest::qWait(100);
    QCOMPARE(app.unicodeText(), QStringLiteral("\u03be"));
    QVERIFY(app.spoken().isEmpty());
    type(f.unicodePane, "f");
    QTRY_COMPARE(app.unicodeText(), QStringLiteral("\u03be\u0391"));
    QVERIFY(!app.typing().capitalNext);
    QCOMPARE(app.spoken(), QStringList{"alfa maiuscola"});

    // In the 6-dot pane, where the chord's character goes in as it is:
    // F and J typed further apart than the interval make two chords.
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    f.sixDotPane->clear();
    type(f.sixDotPane, "f");
    QTest::qWait(150);
    type(f.sixDotPane, "j");
    QTRY_COMPARE(app.sixDotText(), QStringLiteral("a\u00b4"));
    // Capital sign, then a cell that is no letter a to z: the capital
    // waits for the next letter.
    type(f.sixDotPane, "jl");
    QTRY_VERIFY(app.typing().capitalNext);
    QTest::qWait(100);
    type(f.sixDotPane, "j");   // dot 4: not a letter, capital still pending
    QTRY_COMPARE(app.sixDotText(), QStringLiteral("a\u00b4\u00b4"));
    QVERIFY(app.typing().capitalNext);
    QTest::qWait(100);
    type(f.sixDotPane, "fd");
    QTRY_COMPARE(app.sixDotText(), QStringLiteral("a\u00b4\u00b4B"));
    QVERIFY(!app.typing().capitalNext);
}

void TypingTest::chordsInItalianAndSixDotPane()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    f.typist().chordTimer->setInterval(40);
    QTest::keyClick(f.unicodePane, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(f.unicodePane, Qt::Key_D, Qt::ControlModifier);
    app.clearSpoken();
    // Italian: the chord's character itself, spoken as itself.
    type(f.unicodePane, "f");
    QTRY_COMPARE(app.unicodeText(), QStringLiteral("a"));
    type(f.unicodePane, "jl");  // capital sign
    QTest::qWait(100);
    type(f.unicodePane, "fd");
    QTRY_COMPARE(app.unicodeText(), QStringLiteral("aB"));
    QCOMPARE(app.spoken(), (QStringList{"a", "B"}));
    // A sign put in by a mark key leaves a space as the last chord
    // character; the chord keys typed next bring back nothing of it.
    type(f.unicodePane, "(");
    QCOMPARE(app.unicodeText(), QStringLiteral("aB("));
    type(f.unicodePane, "f");
    QCOMPARE(app.unicodeText(), QStringLiteral("aB("));
    QTRY_COMPARE(app.unicodeText(), QStringLiteral("aB(a"));
    QTest::qWait(100);
    QCOMPARE(app.unicodeText(), QStringLiteral("aB(a"));
    QCOMPARE(app.spoken().mid(2), (QStringList{"parentesi tonda aperta", "a"}));

    // The 6-dot pane: the chord's character goes in as it is.
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    QVERIFY(f.sixDotPane->hasFocus());
    f.sixDotPane->clear();
    app.clearSpoken();
    type(f.sixDotPane, "f");
    QTRY_COMPARE(app.sixDotText(), QStringLiteral("a"));
    QCOMPARE(app.spoken(), QStringList{"a"});
    QCOMPARE(app.typing().keyTrace, QString());
    // Typed characters, Enter included, are swallowed; Backspace still deletes.
    type(f.sixDotPane, " .\n");
    QTest::keyClick(f.sixDotPane, Qt::Key_Backspace);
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
    QTest::newRow("a Latin letter no Greek code has") << 1 << "cb" << QStringList{"c lettera latina", "beta"};
    // Italian, outside any Latin passage: no code is looked up.
    QTest::newRow("italian letter is itself") << 0 << "ah" << QStringList{"a", "h"};
    QTest::newRow("italian punctuation by name") << 0 << ", " << QStringList{"virgola", "spazio"};
}

void TypingTest::sixDotTypingEcho()
{
    QFETCH(int, language);
    QFETCH(QString, keys);
    QFETCH(QStringList, spoken);
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    if (language == 0) {
        // Italian puts an opening passage mark into the 6-dot pane; without
        // it the caret is outside any Latin passage.
        QTest::keyClick(f.sixDotPane, Qt::Key_I, Qt::ControlModifier);
        setText(f.sixDotPane, QString(), 0);
    }
    QCOMPARE(app.state().language, language);
    QCOMPARE(app.sixDotText(), QString());
    app.clearSpoken();
    type(f.sixDotPane, keys);
    QCOMPARE(app.sixDotText(), keys);
    QCOMPARE(app.spoken(), spoken);
}

void TypingTest::sixDotDeletionEcho()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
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
        setText(f.sixDotPane, c.text, c.caret);
        app.clearSpoken();
        QTest::keyClick(f.sixDotPane, c.key);
        QCOMPARE(app.spoken(), c.spoken.isEmpty() ? QStringList{} : QStringList{c.spoken});
    }
    // Italian: the punctuation name once; letters, h included, as themselves.
    QTest::keyClick(f.sixDotPane, Qt::Key_I, Qt::ControlModifier);
    const Case italian[] = {
        {"a,", 2, Qt::Key_Backspace, "cancellato virgola"},
        {"ah", 2, Qt::Key_Backspace, "cancellato h"},
        {"ab", 0, Qt::Key_Delete, "cancellato a"},
    };
    for (const Case &c : italian) {
        setText(f.sixDotPane, c.text, c.caret);
        app.clearSpoken();
        QTest::keyClick(f.sixDotPane, c.key);
        QCOMPARE(app.spoken(), QStringList{c.spoken});
    }
    setText(f.sixDotPane, "a,", 2);
    QTest::keyClick(f.sixDotPane, Qt::Key_Backspace);
    QCOMPARE(app.typing().currentCharName, QStringLiteral("virgola"));
}

void TypingTest::sixDotArrowsWalkWholeCodes()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    // b, then ἅ written as three characters, then b; a second line.
    const QString text = QStringLiteral("bh\u00b4ab\nha");
    setText(f.sixDotPane, text, 0);
    app.clearSpoken();
    QTest::keyClick(f.sixDotPane, Qt::Key_Right);  // onto h´a: the whole letter
    QCOMPARE(app.spoken().last(), QStringLiteral("alfa con spirito aspro e accento acuto"));
    QCOMPARE(caretOf(f.sixDotPane), 3);            // on the code's last character
    QTest::keyClick(f.sixDotPane, Qt::Key_Right);  // next letter
    QCOMPARE(app.spoken().last(), QStringLiteral("beta"));
    QCOMPARE(caretOf(f.sixDotPane), 4);
    app.clearSpoken();
    QTest::keyClick(f.sixDotPane, Qt::Key_Right);  // end of the line: nothing
    QVERIFY(app.spoken().isEmpty());
    QTest::keyClick(f.sixDotPane, Qt::Key_Right);  // start of the next line: ἁ
    QCOMPARE(app.spoken(), QStringList{"alfa con spirito aspro"});
    QCOMPARE(caretOf(f.sixDotPane), 7);
    // Left into the middle of a code: the longest code from there.
    QTextCursor c = f.sixDotPane->textCursor();
    c.setPosition(4);
    f.sixDotPane->setTextCursor(c);
    app.clearSpoken();
    QTest::keyClick(f.sixDotPane, Qt::Key_Left);   // onto a (the letter alone)
    QTest::keyClick(f.sixDotPane, Qt::Key_Left);   // onto ´a
    QCOMPARE(app.spoken(), (QStringList{"alfa", "alfa con accento acuto"}));
    QCOMPARE(caretOf(f.sixDotPane), 2);
}

void TypingTest::sixDotLatinPassage()
{
    AppFixture app;
    app.show();
    MainWindow &f = app.form();
    QTest::keyClick(f.unicodePane, Qt::Key_6, Qt::ControlModifier);
    setText(f.sixDotPane, QStringLiteral("a \\\\ "), 5);
    app.clearSpoken();
    type(f.sixDotPane, ",a");
    QCOMPARE(app.spoken(), (QStringList{"virgola", "a"}));
    // Arrows inside the passage name characters, not codes.
    QTextCursor c = f.sixDotPane->textCursor();
    c.setPosition(5);
    f.sixDotPane->setTextCursor(c);
    app.clearSpoken();
    QTest::keyClick(f.sixDotPane, Qt::Key_Right);
    QCOMPARE(app.spoken(), QStringList{"a"});
    // After the closing marker the codes count again.
    c.movePosition(QTextCursor::End);
    f.sixDotPane->setTextCursor(c);
    type(f.sixDotPane, QStringLiteral(" \\\\ "));
    app.clearSpoken();
    type(f.sixDotPane, "a");
    QCOMPARE(app.spoken().last(), QStringLiteral("alfa"));

    // A passage opened on one line goes on over the next ones; closing it on
    // the first line ends it on the lines below at once.
    setText(f.sixDotPane, QStringLiteral("a \\\\ x\nbb\nb"), 0);
    auto arrowOnto = [&](int pos) {
        QTextCursor cur = f.sixDotPane->textCursor();
        cur.setPosition(pos - 1);
        f.sixDotPane->setTextCursor(cur);
        app.clearSpoken();
        QTest::keyClick(f.sixDotPane, Qt::Key_Right);
        return app.spoken().value(0);
    };
    QCOMPARE(arrowOnto(8), QStringLiteral("b"));
    QCOMPARE(arrowOnto(10), QStringLiteral("b"));
    QTextCursor cur = f.sixDotPane->textCursor();
    cur.setPosition(6);
    f.sixDotPane->setTextCursor(cur);
    type(f.sixDotPane, QStringLiteral(" \\\\"));
    QCOMPARE(app.sixDotText(), QStringLiteral("a \\\\ x \\\\\nbb\nb"));
    QCOMPARE(arrowOnto(11), QStringLiteral("beta"));
    QCOMPARE(arrowOnto(13), QStringLiteral("beta"));
    // Opening it again at the start of the second line.
    cur.setPosition(10);
    f.sixDotPane->setTextCursor(cur);
    type(f.sixDotPane, QStringLiteral("\\\\"));
    QCOMPARE(arrowOnto(15), QStringLiteral("b"));
}

QTEST_MAIN(TypingTest)
#include "TypingTest.moc"
