#include "input/UnicodeTyping.h"

#include "editor/Panes.h"
#include "editor/Punctuation.h"
#include "input/PaneText.h"
#include "input/Typist.h"

#include <QTextCursor>
#include <QTimer>

#include <algorithm>

void MakeSigmaFinal(Typist &f)
{
    const QTextDocument *doc = f.unicodePane->document();
    const int caret = CaretOf(f.unicodePane);
    int pos = caret - 1;
    std::optional<QChar> c = CharAt(doc, pos);
    if (c && *c == u'\n') {
        --pos;
        c = CharAt(doc, pos);
    }
    f.typingState.lastChar = c ? QString(*c) : QString();
    if (!c || c->unicode() != kSmallSigma)
        return;
    f.typingState.composedChars = QString(QChar(kFinalSigma));
    // The replacement is silent: the name left by an earlier echo (an
    // arrow, a deletion) belongs to another character.
    f.typingState.currentCharName.clear();
    QTextCursor cursor = f.unicodePane->textCursor();
    cursor.setPosition(pos + 1);
    f.unicodePane->setTextCursor(cursor);
    f.replaceCharBeforeCaret();
    cursor = f.unicodePane->textCursor();
    cursor.setPosition(std::min(caret, DocLength(f.unicodePane->document())));
    f.unicodePane->setTextCursor(cursor);
}

bool BetaCodeKeys::keyPress(QChar key)
{
    if (key.isNull())
        return false;  // a chord handed over after leaving chord mode: nothing typed
    const char16_t c = key.unicode();
    if ((c == kEnter || c == u' ' || c == u',' || c == u'.') && CaretOf(f.unicodePane) > 0)
        MakeSigmaFinal(f);
    if (c == kEnter) {
        f.speak(QStringLiteral("a capo"));
        return false;
    }
    if (c == kBackspace)
        return false;
    if (c != u':' && !PunctuationName(key).isEmpty()) {
        f.speak(PunctuationName(key));
        return false;
    }
    f.lookupBetaCode(QString(key));
    if (f.typingState.composedChars.isEmpty()) {
        f.speak(QString(key));
        return false;
    }
    f.insertIntoUnicodePane(f.typingState.composedChars);
    return true;
}

bool LatinKeys::keyPress(QChar key)
{
    if (key.isNull())
        return false;  // a chord handed over after leaving chord mode: nothing typed
    const char16_t c = key.unicode();
    if (c == kEnter) {
        f.speak(QStringLiteral("a capo"));
        f.chordTimer->stop();
    } else if (!PunctuationName(key).isEmpty()) {
        f.speak(PunctuationName(key));
    } else if (c != kBackspace) {
        f.speak(QString(key));
    }
    return false;
}

bool GreekChords::keyPress(QChar key)
{
    const char16_t c = key.unicode();
    TypingState &ts = f.typingState;
    if (c == kBackspace || c == kEnter || c == kEscape || c == u' ' || c == u',' || c == u'.') {
        f.chordTimer->stop();
        ts.chordChar.clear();
        ts.chordKeys.clear();
        ts.keyTrace.clear();
        MakeSigmaFinal(f);
        return false;
    }
    if (key.isNull() && ts.keyTrace.contains(u'T') && !ts.chordChar.isEmpty()) {
        f.lookupBetaCode(ts.chordChar);
        ts.lastInsertKey = ts.chordChar;
        if (!ts.composedChars.isEmpty())
            f.insertIntoUnicodePane(ts.composedChars);
    }
    return true;
}

bool LatinChords::keyPress(QChar key)
{
    const char16_t c = key.unicode();
    TypingState &ts = f.typingState;
    if (c == kBackspace || c == kEnter || c == kEscape || c == u' ') {
        f.chordTimer->stop();
        return false;
    }
    if (key.isNull() && ts.keyTrace.contains(u'T')) {
        if (!ts.chordChar.isEmpty()) {
            ts.lastInsertKey = ts.chordChar;
            f.insertIntoUnicodePane(ts.chordChar);
        }
        ts.chordChar.clear();
    }
    return true;
}
