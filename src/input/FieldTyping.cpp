#include "input/FieldTyping.h"

#include "convert/Compose.h"
#include "editor/AppState.h"
#include "editor/DialogService.h"
#include "editor/Punctuation.h"
#include "input/KeyEcho.h"
#include "input/KeyRules.h"
#include "input/PaneText.h"
#include "input/Typist.h"
#include "tables/CharTables.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

// What a mark key (the character of a command of "Accenti e diacritici")
// does; nullptr for another key.
const MarkCommandDef *MarkOfKey(char16_t c)
{
    for (const MarkCommandDef &def : kMarkCommands) {
        if (def.sign == c)
            return &def;
    }
    return nullptr;
}

std::optional<char16_t> LastOf(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.back().unicode();
}

}  // namespace

// The field holds no final sigma of its own until a space or a punctuation
// mark, as the pane does; a search text usually ends on a word's end, so a σ
// at the field's end is shown as ς until a letter follows it.
FieldEdit FieldKey(Typist &f, QChar key, const QString &beforeCaret, const QString &afterCaret)
{
    const TypingState saved = f.typingState;
    KeyEcho &echo = f.echo();
    FieldEdit edit;
    const char16_t c = key.unicode();
    const std::optional<char16_t> before = LastOf(beforeCaret);
    const bool greek = f.state().language == 1;
    const bool sixDot = f.state().activeWindow == 2;

    if (c == kBackspace) {
        if (before && !IsLineBreak(QChar(*before))) {
            const QChar gone(*before);
            if (f.state().activeWindow == 1)
                edit.echo = QStringLiteral("cancellato ") + echo.unicodeEcho(gone);
            else if (greek && gone == u'h')
                edit.echo = QStringLiteral("cancellato spirito aspro");
            else if (greek && !InLatinPassage(U16(beforeCaret.left(beforeCaret.size() - 1))))
                edit.echo = QStringLiteral("cancellato ") + echo.sixDotCodeEcho(gone);
            else
                edit.echo = QStringLiteral("cancellato ") + echo.punctuationOrSelf(gone);
        }
    } else if (c == kEnter || c == kEscape || key.isNull()) {
        // the dialog's own keys
    } else if (sixDot) {
        // The 6-dot pane takes every key as typed; only the echo is its own.
        if (!greek || InLatinPassage(U16(beforeCaret)))
            edit.echo = echo.punctuationOrSelf(key);
        else if (c == u' ')
            edit.echo = QStringLiteral("spazio");
        else
            edit.echo = echo.sixDotCodeEcho(key);
    } else if (!greek) {
        const QString punctuation = PunctuationName(key);
        edit.echo = punctuation.isEmpty() ? QString(key) : punctuation;
    } else if (const MarkCommandDef *def = MarkOfKey(c)) {
        // The mark goes onto the letter before the caret, as the command does
        // in the pane; a letter that cannot take it stays as it is.
        edit.taken = true;
        const CaretCode code = CaretBetaCode(f.tables().greek, before);
        const bool wordInitial = IsWordInitial(
            beforeCaret.size() >= 2 ? std::optional<char16_t>(beforeCaret.at(beforeCaret.size() - 2).unicode())
                                    : std::nullopt);
        if (code.betaCode != u" " && !(def == &kMarkCommands[kDiaeresis] && wordInitial)) {
            if (code.name)
                f.typingState.currentCharName = Q(*code.name);
            f.lookupBetaCode(Q(MarkComposeKey(code.betaCode, def->mark, def->slot).composeKey));
            edit.removeBefore = 1;
            edit.insert = f.typingState.composedChars;
            edit.echo = f.typingState.currentCharName;
        }
        if (edit.insert.isEmpty()) {
            edit.removeBefore = 0;
            f.dialogs().beep();
        }
    } else if ((c == u' ' || c == u',' || c == u'.') && before == kSmallSigma) {
        edit.taken = true;
        edit.removeBefore = 1;
        edit.insert = QString(QChar(kFinalSigma)) + key;
        edit.echo = PunctuationName(key);
    } else if (c != u':' && !PunctuationName(key).isEmpty()) {
        edit.echo = PunctuationName(key);
    } else {
        f.lookupBetaCode(QString(key));
        if (f.typingState.composedChars.isEmpty()) {
            edit.echo = QString(key);
        } else {
            edit.taken = true;
            edit.insert = f.typingState.composedChars;
            edit.echo = f.typingState.currentCharName;
            if (edit.insert == QChar(kSmallSigma) && afterCaret.isEmpty())
                edit.insert = QChar(kFinalSigma);
            if (before == kFinalSigma) {
                edit.removeBefore = 1;
                edit.insert.prepend(QChar(kSmallSigma));
            }
        }
    }
    f.typingState = saved;
    return edit;
}

FieldTyping::FieldTyping(Typist &typist, QObject *parent) : QObject(parent), typist_(typist) {}

bool FieldTyping::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field || event->type() != QEvent::KeyPress || field->isReadOnly())
        return QObject::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    QChar key;
    if (ke->key() == Qt::Key_Backspace && !field->hasSelectedText())
        key = QChar(8);
    else if (ke->text().size() == 1 && ke->text().at(0).isPrint())
        key = ke->text().at(0);
    else
        return false;

    // A selection is what the key replaces: the caret stands where it begins.
    const QString text = field->text();
    const int start = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    const int end = field->hasSelectedText() ? start + int(field->selectedText().size()) : start;
    const FieldEdit edit = FieldKey(typist_, key, text.left(start), text.mid(end));
    if (edit.taken) {
        const int from = std::max(0, start - edit.removeBefore);
        field->setSelection(from, end - from);
        field->insert(edit.insert);
    }
    if (!edit.echo.isEmpty())
        typist_.speak(edit.echo);
    return edit.taken;
}
