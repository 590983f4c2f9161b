#include "input/BrailleTyping.h"

#include "convert/Convert.h"
#include "editor/AppState.h"
#include "editor/Panes.h"
#include "editor/Punctuation.h"
#include "input/KeyEcho.h"
#include "input/KeyRules.h"
#include "input/PaneText.h"
#include "input/Typist.h"
#include "input/UnicodeTyping.h"
#include "tables/CharTables.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {

constexpr char16_t kSixDotFinalSigma = u'\u00df';
constexpr char16_t kCapitalSign = u'$';

bool EndsWordBefore(QChar c) { return IsLineBreak(c) || EndsGreekWord(c.unicode()); }

// The speech of a key that ends a word: the pane inserts it.
QString EndOfWordEcho(QChar key)
{
    return key.unicode() == kEnter ? QStringLiteral("a capo") : PunctuationName(key);
}

}  // namespace

// ======================================================================== the word in the Unicode pane

// The word before the caret, as the notation typed for it: the one this
// typing left there, or else the Greek text back to the previous space, line
// break or punctuation mark, written in the notation.
void BrailleWord::takeWordBeforeCaret()
{
    QTextCursor cursor = f.unicodePane->textCursor();
    if (cursor.hasSelection()) {
        cursor.removeSelectedText();
        f.unicodePane->setTextCursor(cursor);
    }
    const QTextDocument *doc = f.unicodePane->document();
    const int caret = cursor.position();
    if (start_ >= 0 && caret == start_ + shown_.size()) {
        QString there;
        for (int p = start_; p < caret; ++p)
            there += doc->characterAt(p);
        if (there == shown_)
            return;
    }
    int start = caret;
    while (start > 0) {
        const std::optional<QChar> c = CharAt(doc, start - 1);
        if (!c || EndsWordBefore(*c))
            break;
        --start;
    }
    start_ = start;
    shown_.clear();
    for (int p = start; p < caret; ++p)
        shown_ += doc->characterAt(p);
    SixDotState state;
    sixDot_ = shown_.isEmpty() ? QString() : Q(SixDotRow(f.tables().greek, U16(shown_), std::nullopt, state));
}

// Puts the Greek of `sixDot` in place of the word's, changing only what
// differs, so that a screen reader hears the change.
void BrailleWord::show(const QString &sixDot)
{
    UnicodeState state;
    const QString greek = Q(UnicodeRow(f.tables(), U16(sixDot), state));
    int same = 0;
    while (same < greek.size() && same < shown_.size() && greek.at(same) == shown_.at(same))
        ++same;
    QTextCursor cursor = f.unicodePane->textCursor();
    cursor.beginEditBlock();
    cursor.setPosition(start_ + same);
    cursor.setPosition(start_ + int(shown_.size()), QTextCursor::KeepAnchor);
    cursor.insertText(greek.mid(same), f.insertionFormat);
    cursor.endEditBlock();
    setCaret(f.unicodePane, start_ + int(greek.size()));
    sixDot_ = sixDot;
    shown_ = greek;
}

void BrailleWord::type(QChar c)
{
    if (f.unicodePane->isReadOnly())
        return;
    takeWordBeforeCaret();
    const QString before = shown_;
    QString sixDot = sixDot_;
    const bool endsWord = EndsGreekWord(c.unicode());
    if (SigmaIsFinal(U16(sixDot), c.unicode(), false))
        sixDot.back() = QChar(kSixDotFinalSigma);
    show(sixDot + c);
    KeyEcho &echo = f.echo();
    if (c == kCapitalSign)
        f.speak(QStringLiteral("maiuscola"));
    else if (shown_ == before || shown_.isEmpty())
        f.speak(echo.sixDotCodeEcho(c));  // nothing to show yet: what the character is
    else
        f.speak(echo.unicodeEcho(shown_.back()));
    if (endsWord)
        start_ = -1;
}

bool BrailleWord::holds(QChar c)
{
    if (notation_.isEmpty()) {
        const GreekCharTable &table = f.tables().greek;
        for (const GreekCharRow &row : table.rows)
            for (const char16_t ch : row.sixDot)
                notation_.insert(QChar(ch));
        for (const DiphthongRow &row : f.tables().diphthongs.rows)
            for (const char16_t ch : row.sixDot)
                notation_.insert(QChar(ch));
    }
    return notation_.contains(c) || IsSixDotDelimiter(c.unicode());
}

void BrailleWord::finish()
{
    MakeSigmaFinal(f);
    start_ = -1;
}

// ======================================================================== input methods

bool UnicodeBrailleKeys::keyPress(QChar key)
{
    const char16_t c = key.unicode();
    if (key.isNull() || c == kBackspace || c == kEscape)
        return false;
    if (c == kEnter || c == u' ') {
        word_.finish();
        f.speak(EndOfWordEcho(key));
        return false;
    }
    if (!word_.holds(key)) {
        // No character of the notation (a digit, a bracket): it goes in as typed.
        word_.finish();
        f.speak(f.echo().punctuationOrSelf(key));
        return false;
    }
    word_.type(key);
    return true;
}

bool UnicodeEightDotChords::keyPress(QChar key)
{
    const char16_t c = key.unicode();
    TypingState &ts = f.typingState;
    if (c == kBackspace || c == kEnter || c == kEscape || c == u' ') {
        f.chordTimer->stop();
        ts.chordChar.clear();
        ts.chordKeys.clear();
        ts.keyTrace.clear();
        if (c == kEnter || c == u' ')
            word_.finish();
        return false;
    }
    if (key.isNull() && ts.keyTrace.contains(u'T') && !ts.chordChar.isEmpty()) {
        ts.lastInsertKey = ts.chordChar;
        word_.type(ts.chordChar.at(0));
        ts.chordChar.clear();
    }
    return true;
}

void MakeSixDotSigmaFinal(Typist &f, QChar next)
{
    if (f.state().language != 1 || f.sixDotPane->isReadOnly())
        return;
    QTextCursor cursor = f.sixDotPane->textCursor();
    const int caret = cursor.position();
    QTextBlock line = cursor.block();
    if (next.unicode() == kEnter && cursor.atBlockStart() && line.previous().isValid())
        line = line.previous();  // the line the Enter just typed has ended
    const QString before = line.text().left(std::min(caret - line.position(), int(line.text().size())));
    const int sigma = line.position() + int(before.size()) - 1;
    if (!SigmaIsFinal(U16(before), next.unicode(), LatinPassageAt(f.sixDotPane->document(), sigma)))
        return;
    cursor.setPosition(sigma);
    cursor.setPosition(sigma + 1, QTextCursor::KeepAnchor);
    cursor.insertText(QString(QChar(kSixDotFinalSigma)));
    setCaret(f.sixDotPane, caret);
}

bool SixDotBrailleKeys::keyPress(QChar key)
{
    if (!key.isNull())
        MakeSixDotSigmaFinal(f, key);
    return keys_.keyPress(key);
}

bool SixDotEightDotChords::keyPress(QChar key)
{
    const char16_t c = key.unicode();
    TypingState &ts = f.typingState;
    if (key.isNull()) {
        if (ts.keyTrace.contains(u'T') && !ts.chordChar.isEmpty()) {
            MakeSixDotSigmaFinal(f, ts.chordChar.at(0));
            f.insertIntoSixDotPane(ts.chordChar);
            ts.keyTrace.clear();
            ts.chordChar.clear();
        }
        return true;
    }
    if (c == kBackspace || c == kEscape)
        return false;
    if (c == kEnter || c == u' ') {
        MakeSixDotSigmaFinal(f, key);
        f.speak(c == kEnter ? QStringLiteral("a capo") : QStringLiteral("spazio"));
        return false;
    }
    return true;
}
