#pragma once
// Typing braille cells: the keys of a braille display (through the shipped
// screen-reader tables every cell typed arrives as the 6-dot text's character
// for it) and the 8-dot chord keyboard (braille8.tab gives each chord the
// same character). Both panes take the 6-dot notation:
//
// * the 6-dot pane inserts each character as it comes; an "s" that ends a
//   Greek word becomes the final sigma "ß", as the conversion writes it;
// * the Unicode pane composes the notation of the word being typed into
//   Greek letters (marks before the letter, iota subscript after it, the
//   capital sign, the diphthongs of a word's start, final sigma), through the
//   conversion of the 6-dot text; in Italian the characters go in as typed.

#include "input/TypingMode.h"

#include <QSet>
#include <QString>

// The Greek word being typed in braille into the Unicode pane.
class BrailleWord {
public:
    explicit BrailleWord(Typist &typist) : f(typist) {}

    // Adds a character of the notation to the word before the caret and
    // speaks the character it makes.
    void type(QChar c);
    // The word ends here (a space or a line break follows): an "s" at its
    // end is the final sigma.
    void finish();
    // Whether `c` is a character of the notation of Greek words (a letter, a
    // mark, a punctuation mark of the 6-dot text).
    bool holds(QChar c);

private:
    void takeWordBeforeCaret();
    void show(const QString &sixDot);

    Typist &f;
    QString sixDot_;    // the notation typed for the word
    QString shown_;     // its Greek, as put into the pane
    int start_ = -1;    // where the word starts in the pane
    QSet<QChar> notation_;
};

// The display's keys in the Unicode pane, Greek.
class UnicodeBrailleKeys : public TypingMode {
public:
    explicit UnicodeBrailleKeys(Typist &typist, BrailleWord &word) : TypingMode(typist), word_(word) {}
    bool keyPress(QChar key) override;

private:
    BrailleWord &word_;
};

// The 8-dot chord keyboard in the Unicode pane, Greek.
class UnicodeEightDotChords : public TypingMode {
public:
    explicit UnicodeEightDotChords(Typist &typist, BrailleWord &word) : TypingMode(typist), word_(word) {}
    bool keyPress(QChar key) override;

private:
    BrailleWord &word_;
};

// The display's keys in the 6-dot pane: the keys as typed (SixDotKeys), with
// the final sigma.
class SixDotBrailleKeys : public TypingMode {
public:
    explicit SixDotBrailleKeys(Typist &typist, TypingMode &keys) : TypingMode(typist), keys_(keys) {}
    bool keyPress(QChar key) override;

private:
    TypingMode &keys_;
};

// The 8-dot chord keyboard in the 6-dot pane: each chord's character goes
// in; space, Enter and Backspace work as on the ordinary keyboard.
class SixDotEightDotChords : public TypingMode {
public:
    using TypingMode::TypingMode;
    bool keyPress(QChar key) override;
};

// The final sigma of the 6-dot pane: when `next` ends a Greek word, an "s"
// before the caret (before the line break just typed, for Enter) becomes
// "ß". Nothing in Italian or in a Latin passage.
void MakeSixDotSigmaFinal(Typist &typist, QChar next);
