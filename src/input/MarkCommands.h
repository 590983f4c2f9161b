#pragma once
// The commands of "Accenti e diacritici": each puts its mark onto the letter
// before the Unicode pane's caret (through the Beta Code key of the letter
// with the mark, convert/Compose.h), or inserts the mark's own character in
// the 6-dot pane, in Italian and in the "Inserisci caratteri" mode ("^").

#include "convert/Compose.h"

#include <string>
#include <string_view>

class Typist;

class MarkCommands {
public:
    explicit MarkCommands(Typist &typist) : f(typist) {}

    void apply(MarkCommandId command);
    void markLength(std::u16string_view code, bool shortVowel);
    void removeMarks();
    // Enables the commands that can act on the letter before the caret.
    void updateMenu();

    // The key of the character before the Unicode pane's caret as
    // composition sees it (" " when it is no letter); its name becomes the
    // current name.
    std::u16string readCharBeforeCaret();
    // The letter before the caret is word-initial: it is the first character
    // of the text, or the character before it is a space.
    bool letterIsWordInitial();

private:
    bool unicodePaneFocusedAndEmpty() const;

    Typist &f;
};
