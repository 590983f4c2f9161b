#include "input/MarkCommands.h"

#include "editor/AppState.h"
#include "editor/DialogService.h"
#include "editor/MenuCommand.h"
#include "editor/Panes.h"
#include "input/BrailleTyping.h"
#include "input/PaneText.h"
#include "input/Typist.h"
#include "tables/CharTables.h"

#include <QTextDocument>

bool MarkCommands::unicodePaneFocusedAndEmpty() const
{
    return f.unicodePane->hasFocus() && f.unicodePane->document()->isEmpty();
}

std::u16string MarkCommands::readCharBeforeCaret()
{
    const QTextDocument *doc = f.unicodePane->document();
    const int caret = CaretOf(f.unicodePane);
    const std::optional<QChar> c = CharAt(doc, caret - 1);
    f.typingState.charBeforeCaret = c ? QString(*c) : QString();
    const CaretCode code =
        CaretBetaCode(f.tables().greek, c ? std::optional<char16_t>(c->unicode()) : std::nullopt);
    f.setCurrentName(code.name);
    return code.betaCode;
}

bool MarkCommands::letterIsWordInitial()
{
    const int caret = CaretOf(f.unicodePane);
    const std::optional<QChar> before = CharAt(f.unicodePane->document(), caret - 2);
    return IsWordInitial(before ? std::optional<char16_t>(before->unicode()) : std::nullopt);
}

void MarkCommands::apply(MarkCommandId command)
{
    const MarkCommandDef &def = kMarkCommands[command];
    const AppState &st = f.state();
    if (f.typingState.keyboardMode == kBrailleDisplayKeyboard && f.unicodePane->hasFocus() && st.language == 1) {
        // Typed on a braille display, the key is a character of the 6-dot
        // text: a mark of the next letter, or a sign that goes in as it is.
        const QChar sign(def.sign);
        if (f.brailleWord().holds(sign))
            f.brailleWord().type(sign);
        else
            f.insertIntoUnicodePane(QString(sign));
        return;
    }
    if (unicodePaneFocusedAndEmpty() && st.language == 1)
        return;
    if (f.sixDotPane->hasFocus()) {
        f.insertIntoSixDotPane(QString(QChar(def.sign)));
        return;
    }
    if (f.typingState.insertCharMode || st.language == 0) {
        f.insertIntoUnicodePane(QString(QChar(def.sign)));
        f.typingState.insertCharMode = false;
        return;
    }
    const std::u16string caretCode = readCharBeforeCaret();
    if (caretCode == u" ")
        return;
    const MarkKey key = MarkComposeKey(caretCode, def.mark, def.slot);
    if (command == kDiaeresis && letterIsWordInitial()) {
        f.dialogs().message(f.window, QStringLiteral("Dieresi non ammessa\nsulla lettera iniziale della parola"));
        return;
    }
    f.lookupBetaCode(Q(key.composeKey));
    f.replaceCharBeforeCaret();
}

void MarkCommands::markLength(std::u16string_view code, bool shortVowel)
{
    if (unicodePaneFocusedAndEmpty() && f.state().language == 1)
        return;
    const std::u16string caretCode = readCharBeforeCaret();
    if (shortVowel && caretCode == u" ")
        return;
    f.lookupBetaCode(Q(LengthComposeKey(caretCode, code)));
    f.replaceCharBeforeCaret();
}

void MarkCommands::removeMarks()
{
    if (f.unicodePane->hasFocus() && f.unicodePane->document()->isEmpty())
        return;
    const auto key = BareLetterKey(readCharBeforeCaret());
    if (!key)
        return;
    f.lookupBetaCode(Q(*key));
    f.replaceCharBeforeCaret();
}

void MarkCommands::updateMenu()
{
    if (f.unicodePane->hasFocus() && f.unicodePane->document()->isEmpty())
        return;
    MenuCommand *const commands[kComposeCommandCount] = {
        f.roughBreathingAction, f.smoothBreathingAction, f.acuteAction,    f.circumflexAction,
        f.graveAction,          f.iotaSubscriptAction,   f.iotaSubscriptStarAction, f.diaeresisAction,
        f.longVowelAction,      f.shortVowelAction,
    };
    // Signs that go in as they are (in the 6-dot pane, in Italian, in the
    // "^" mode, from a braille display) can always be typed.
    if (f.typingState.insertCharMode || f.state().language == 0 || f.sixDotPane->hasFocus()
        || f.typingState.keyboardMode == kBrailleDisplayKeyboard) {
        for (MenuCommand *item : commands)
            item->setEnabled(true);
        return;
    }
    const std::u16string caretCode = readCharBeforeCaret();
    const bool wordInitial = caretCode != u" " && letterIsWordInitial();
    const MarkMenuState menu = RefreshMarkMenu(f.tables().greek, caretCode, wordInitial);
    f.removeMarksAction->setEnabled(menu.eliminaEnabled);
    for (int i = 0; i < kComposeCommandCount; ++i)
        commands[i]->setEnabled(menu.enabled[i]);
}
