#pragma once
// The input methods of the 6-dot pane: on the ordinary keyboard the pane
// inserts each key as typed and this is its echo; with the chord keyboard
// every typed key is swallowed and each chord's character goes in.

#include "input/TypingMode.h"

class SixDotKeys : public TypingMode {
public:
    using TypingMode::TypingMode;
    bool keyPress(QChar key) override;
};

class SixDotChords : public TypingMode {
public:
    using TypingMode::TypingMode;
    bool keyPress(QChar key) override;
};
