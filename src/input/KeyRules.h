#pragma once
// The rules of the typing handlers that are operations on texts and tables:
// chord decoding, the Latin passage test of the 6-dot pane and the names of
// 6-dot codes. Plain C++ (no Qt).

#include <optional>
#include <string>
#include <string_view>

#include "tables/CharTables.h"

// Chord keys: F D S J K L stand for dots 1 to 6; on the 8-dot keyboard A
// stands for dot 7 and ";" (or "ò", the key beside L on an Italian keyboard)
// for dot 8. `c` is a typed character; letters count in either case.
char16_t ChordKeyUpper(char16_t c);
bool IsChordKey(char16_t c, bool eightDots = false);

// The dot pattern of the chord keys typed: six (or eight) "0"/"1", position
// i set when the key of dot i is among them (order and repetition do not
// matter).
std::u16string ChordPattern(std::u16string_view chordKeys, bool eightDots = false);

// Code 19 of the 6-dot table is the capital sign.
inline constexpr int kCapitalSignCode = 19;

// Result of decoding one chord.
struct ChordResult {
    bool capitalSign = false;   // the chord was the capital sign: nothing produced
    std::u16string chordChar;   // produced character, empty when the pattern has no row
    bool capitalNext = false;   // capital pending after this chord
};
// Decodes `chordKeys` through the 6-dot braille table; `capitalNext` is the
// pending capital before the chord.
ChordResult DecodeChord(const BrailleTable& braille6, std::u16string_view chordKeys, bool capitalNext);
// Decodes `chordKeys` through the 8-dot braille table, where a capital is a
// cell of its own (dot 7): the capital sign is a character like any other.
std::u16string DecodeEightDotChord(const BrailleTable& braille8, std::u16string_view chordKeys);

// Whether a character typed after "s" in a Greek word of the 6-dot text ends
// the word, so that the "s" is the final sigma "ß": a space, a line break,
// a punctuation mark or the closing square bracket of an edition. The
// elision apostrophe "’" does not: an elided word keeps its σ. A mark of the notation ("´", ")", "\\" ...) stands before
// the next letter of the same word.
bool EndsGreekWord(char16_t c);

// Whether the "s" that ends `textBefore` (the 6-dot text up to it) is the
// final sigma, now that `next` is typed after it: `next` ends the word and
// the "s" stands in Greek (`inLatinPassage`: the "s" stands in a Latin
// passage).
bool SigmaIsFinal(std::u16string_view textBefore, char16_t next, bool inLatinPassage);

// Whether the caret (after `textBeforeCaret`) lies inside a Latin passage of
// the 6-dot text: after an odd number of marker pairs (two backslashes).
bool InLatinPassage(std::u16string_view textBeforeCaret);

// Name of the first row whose 6-dot code is exactly the one character `c`;
// nullopt when no row has it.
std::optional<std::u16string> OneCharCodeName(const GreekCharTable& table, char16_t c);

// The longest 6-dot code that begins the text at the caret. `atCaret` is the
// text from the caret on (only its first four characters are looked at,
// trimmed of blanks and control characters at both ends).
struct CaretCodeMatch {
    int length = 0;        // 0 = nothing found
    std::u16string name;
    bool emptyAfterTrim = false;  // nothing but blanks and control characters
};
CaretCodeMatch CodeAtCaret(const GreekCharTable& table, std::u16string_view atCaret);
