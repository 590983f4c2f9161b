#include "input/KeyEcho.h"

#include "convert/Compose.h"
#include "editor/AppState.h"
#include "editor/Panes.h"
#include "editor/Punctuation.h"
#include "editor/RemovedText.h"
#include "input/KeyRules.h"
#include "input/PaneText.h"
#include "input/Typist.h"
#include "tables/CharTables.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {
const QString kLineBreakDeleted = QStringLiteral("cancellato a capo");
const QString kDeleted = QStringLiteral("cancellato ");
}  // namespace

QString KeyEcho::unicodeEcho(QChar c)
{
    const QString punctuation = PunctuationName(c);
    if (!punctuation.isEmpty()) {
        f.typingState.currentCharName = punctuation;
        return punctuation;
    }
    if (f.state().language == 0)
        return QString(c);
    const char16_t ch = c.unicode();
    const BetaCodeResult found = BetaCodeByUnicode(f.tables().greek, std::u16string_view(&ch, 1));
    f.setCurrentName(found.name);
    if (!TrimView(found.betaCode).empty())
        return f.typingState.currentCharName;
    return QString(c);
}

QString KeyEcho::punctuationOrSelf(QChar c)
{
    const QString punctuation = PunctuationName(c);
    if (!punctuation.isEmpty()) {
        f.typingState.currentCharName = punctuation;
        return punctuation;
    }
    return QString(c);
}

QString KeyEcho::sixDotCodeEcho(QChar c)
{
    f.typingState.currentCharName.clear();
    if (const auto name = OneCharCodeName(f.tables().greek, c.unicode())) {
        f.typingState.currentCharName = Q(*name);
        return f.typingState.currentCharName;
    }
    // A Latin letter that no Greek code has (c): it stays in both panes as a
    // Latin letter, and is said to be one.
    if (c.unicode() < 0x80 && c.isLetter()) {
        f.typingState.currentCharName = QString(c) + QStringLiteral(" lettera latina");
        return f.typingState.currentCharName;
    }
    return punctuationOrSelf(c);
}

void KeyEcho::speakKeyName(QChar key)
{
    const char16_t c = key.unicode();
    if (key.isNull() || c == kBackspace || c == kEscape)
        return;
    if (c == kEnter)
        f.speak(QStringLiteral("a capo"));
    else if (!PunctuationName(key).isEmpty())
        f.speak(PunctuationName(key));
    else
        f.speak(QString(key));
}

bool KeyEcho::inLatinPassageAt(int pos) { return LatinPassageAt(f.sixDotPane->document(), pos); }

// What the pane's own Backspace or Delete is about to remove, told to the
// screen reader layer so that it hears the text, not blanks.
template <class Pane>
void KeyEcho::expectDeletion(Pane *pane, int key)
{
    QTextCursor c = pane->textCursor();
    if (!c.hasSelection()) {
        // Backspace takes one code unit (a whole surrogate pair), Delete a
        // whole character, as the pane itself does.
        if (key == Qt::Key_Backspace) {
            const int pos = c.position();
            const QChar before = pos > 0 ? pane->document()->characterAt(pos - 1) : QChar();
            const bool pair =
                pos > 1 && before.isLowSurrogate() && pane->document()->characterAt(pos - 2).isHighSurrogate();
            c.setPosition(std::max(pos - (pair ? 2 : 1), 0), QTextCursor::KeepAnchor);
        } else
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    }
    ExpectRemovedText(pane->document(), c.selectionStart(), c.selectedText());
}

// Steps shared by the deletion echo of both panes: the character that
// Backspace (before the caret) or Delete (after it) is about to remove,
// kept in lastChar. A line break is announced here. nullopt when there is
// nothing more to say: another key, a read-only or empty pane, no such
// character, or the line break.
template <class Pane>
std::optional<QChar> KeyEcho::charToDelete(Pane *pane, int key)
{
    if (key != Qt::Key_Backspace && key != Qt::Key_Delete)
        return std::nullopt;
    const QTextDocument *doc = pane->document();
    if (pane->isReadOnly() || doc->isEmpty())
        return std::nullopt;
    const int caret = CaretOf(pane);
    const std::optional<QChar> c = CharAt(doc, key == Qt::Key_Backspace ? caret - 1 : caret);
    expectDeletion(pane, key);
    f.typingState.lastChar = c ? QString(*c) : QString();
    if (c && *c == u'\n') {
        f.speak(kLineBreakDeleted);
        return std::nullopt;
    }
    return c;
}

// Steps shared by the arrow echo of both panes: the character the caret now
// stands on, kept in lastChar; nullopt for another key, an empty pane, the
// end of the text or a line break (nothing is said).
template <class Pane>
std::optional<QChar> KeyEcho::charReachedByArrow(Pane *pane, int key)
{
    if (key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Right && key != Qt::Key_Down)
        return std::nullopt;
    const QTextDocument *doc = pane->document();
    if (doc->isEmpty())
        return std::nullopt;
    const std::optional<QChar> c = CharAt(doc, pane->textCursor().position());
    f.typingState.lastChar = c ? QString(*c) : QString();
    if (!c || *c == u'\n')
        return std::nullopt;
    return c;
}

void KeyEcho::unicodeDeletion(int key)
{
    if (const std::optional<QChar> c = charToDelete(f.unicodePane, key))
        f.speak(kDeleted + unicodeEcho(*c));
}

void KeyEcho::unicodeArrow(int key)
{
    if (const std::optional<QChar> c = charReachedByArrow(f.unicodePane, key))
        f.speak(unicodeEcho(*c));
}

void KeyEcho::sixDotDeletion(int key)
{
    const std::optional<QChar> c = charToDelete(f.sixDotPane, key);
    if (!c)
        return;
    if (f.state().language == 0) {
        f.speak(kDeleted + punctuationOrSelf(*c));
        return;
    }
    if (*c == u'h') {
        f.speak(QStringLiteral("cancellato spirito aspro"));
        return;
    }
    f.speak(kDeleted + sixDotCodeEcho(*c));
}

void KeyEcho::sixDotArrow(int key, bool shift)
{
    const std::optional<QChar> c = charReachedByArrow(f.sixDotPane, key);
    if (!c)
        return;
    QTextDocument *doc = f.sixDotPane->document();
    const int caret = f.sixDotPane->textCursor().position();
    if (inLatinPassageAt(caret)) {
        f.speak(punctuationOrSelf(*c));
        return;
    }
    if (*c == u' ') {
        f.speak(QStringLiteral("spazio"));
        return;
    }
    const QString ahead = TextFrom(doc, caret, 4);
    const CaretCodeMatch code = CodeAtCaret(f.tables().greek, U16(ahead));
    if (code.emptyAfterTrim)
        return;
    if (code.length > 0) {
        f.typingState.currentCharName = Q(code.name);
        f.speak(f.typingState.currentCharName);
        if (key == Qt::Key_Right && code.length > 1) {
            // Onto the code's last character, so that the next right arrow
            // reaches the next code.
            QTextCursor cursor = f.sixDotPane->textCursor();
            cursor.movePosition(QTextCursor::Right, shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor,
                                code.length - 1);
            f.sixDotPane->setTextCursor(cursor);
        }
        return;
    }
    f.speak(punctuationOrSelf(*c));
}
