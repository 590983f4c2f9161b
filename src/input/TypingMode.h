#pragma once
// An input method of one pane: what a typed character does there. The typist
// picks the mode from the pane, the language and the keyboard (see
// Typist::modeFor) and hands it every typed character.

#include <QChar>

class Typist;

class TypingMode {
public:
    explicit TypingMode(Typist &typist) : f(typist) {}
    virtual ~TypingMode() = default;

    // A typed character: Backspace 8 and Enter 13 after the pane has acted,
    // Escape 27, any other character before the pane inserts it. The chord
    // timer hands a chord's character over as a null key. True when the mode
    // takes the key: the pane does not insert it.
    virtual bool keyPress(QChar key) = 0;

protected:
    Typist &f;
};
