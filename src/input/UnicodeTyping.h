#pragma once
// The input methods of the Unicode pane: Beta Code keys (Greek on the
// ordinary keyboard), Latin keys (Italian), and the chord keyboard in Greek
// (the chord's character looked up as a Beta Code key) and in Italian (the
// chord's character itself).

#include "input/TypingMode.h"

class BetaCodeKeys : public TypingMode {
public:
    using TypingMode::TypingMode;
    bool keyPress(QChar key) override;
};

class LatinKeys : public TypingMode {
public:
    using TypingMode::TypingMode;
    bool keyPress(QChar key) override;
};

class GreekChords : public TypingMode {
public:
    using TypingMode::TypingMode;
    bool keyPress(QChar key) override;
};

class LatinChords : public TypingMode {
public:
    using TypingMode::TypingMode;
    bool keyPress(QChar key) override;
};

// The final-sigma rule: a σ before the caret (or before the line break just
// before it) becomes ς; the caret stays where it was.
void MakeSigmaFinal(Typist &typist);
