#pragma once
// The two whole-text conversions between the Unicode pane and the 6-dot pane,
// as pure functions over a pane's rows and the character tables.
//
//   Unicode -> 6-dot:  SixDotByUnicode(table, rows)
//   6-dot -> Unicode:  UnicodeBySixDot(tables, rows, mode), built on MatchSixDotAt
//
// Rows are the pane's rows (lines as the pane wraps them, without line
// breaks). The result has one row per input row; the pane shows each result row
// followed by a line break. The single-row steps (SixDotRow, UnicodeRow) carry
// the state that runs over from one row to the next, so a caller can rebuild a
// part of a pane row by row.
//
// Plain C++ (no Qt). Positions in this header count from 1 (the first
// character of a text is at 1).

#include "Nfc.h"
#include "tables/CharTables.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Rows = std::vector<std::u16string>;

// ---------------------------------------------------------------- Unicode -> 6-dot

// Codes above this count as Greek.
inline constexpr char16_t kGreekThreshold = 0x0384;

// Below the threshold but never open a passage (U+02BC, the elision
// apostrophe of digital editions, counts here like the apostrophe; the square
// brackets are signs of the braille code inside a Greek word).
bool IsNeutral(char16_t c);
// Opens a passage: below the threshold, not neutral and held by Windows-1252.
// A code Windows-1252 lacks is written as an escape (kEscapeSign), inside a
// passage or outside it, and opens none.
bool OpensLatinPassage(char16_t c);
// Above the threshold but never close a passage: ’ “ ” …
bool IsPassageKeeping(char16_t c);

// Written before a word's first character where the conversion back would
// give a vowel the smooth breathing it has not (Αββα) or read a diphthong
// that is not there (ὁι): what follows it is read as it stands.
inline constexpr char16_t kNoBreathingSign = u'>';

// Passage markers put around runs of non-Greek characters.
inline constexpr std::u16string_view kOpeningMarker = u" \\\\";  // space, \, backslash
inline constexpr std::u16string_view kClosingMarker = u"\\\\ ";  // \, \, space

// One character to its 6-dot form: space ' , . ; unchanged; else the first row
// with that unicode gives its sixDot (a single space when sixDotCodes is
// "null"); no row -> the character itself when Windows-1252 holds it and no
// row has it as its whole text, else its escape ("#2e00").
std::u16string SixDotByUnicode(const GreekCharTable& table, char16_t c);

// State that runs from one row to the next.
struct SixDotState {
    bool inLatinPassage = false;
    bool wordRunsOn = false;  // the last row that was not blank ended with a hyphen
    bool operator==(const SixDotState&) const = default;
};

// Converts one row (already NFC) and returns it trimmed. `nextRow` is the
// following row, std::nullopt for the last one: it decides whether a passage
// open at the end of this row is closed here.
std::u16string SixDotRow(const GreekCharTable& table, std::u16string_view row,
                         std::optional<std::u16string_view> nextRow, SixDotState& state);

// A vowel with a bare smooth breathing (ἀ ... Ὠ) is written like its bare
// vowel only where the conversion back restores the breathing by itself (a
// word's first vowel that starts no diphthong, is not the whole word and is
// no capital before another capital, or the second vowel of a word-initial
// diphthong; a row after one ending with a hyphen starts no word); anywhere
// else the breathing is written out, with the table's alternativeSixDot.
//
// The whole conversion. Each row is normalised to NFC first. Returns
// std::nullopt when `rows` is empty (an empty Unicode pane leaves the 6-dot
// pane as it is); otherwise exactly one output row per input row.
std::optional<Rows> SixDotByUnicode(const GreekCharTable& table, const Rows& rows);

// The whole conversion of a text handed over one row at a time (a file read
// line by line), giving what SixDotByUnicode gives for all the rows at once.
// A row is normalised only when it holds a code that NFC may change. A row's
// text is final once the row after it is known (a passage open at its end
// closes there or not), so each Push returns the row before.
class SixDotRowStream {
public:
    explicit SixDotRowStream(const GreekCharTable& table) : table_(table) {}

    // Takes the next row; returns the 6-dot text of the row before it, none
    // for the first row. The text stays valid until the next call.
    std::optional<std::u16string_view> Push(std::u16string_view row);
    // The text of the last row, once no further row comes; none when no row
    // was pushed.
    std::optional<std::u16string_view> Finish();

private:
    std::u16string_view Finished(std::optional<std::u16string_view> next);

    const GreekCharTable& table_;
    std::u16string buffers_[2];  // the row awaiting the next one, and the next one
    std::size_t used_[2] = {};
    int pending_ = -1;            // buffer of the row not yet returned; -1 none
    bool inPassage_ = false;      // at the end of that row
    bool pendingEndsWithHyphen_ = false;  // that row ends with a hyphen
    bool rowContinuesWord_ = false;       // the next row carries on a word broken by a hyphen
    std::u16string normalised_;
};

// ---------------------------------------------------------------- 6-dot -> Unicode

// Word-initial smooth breathing: α -> ἀ, Α -> Ἀ, ... (13 vowels); 0 when `c`
// is not one of them.
char16_t WordInitialSmoothBreathing(char16_t c);

// Characters that end a word in a 6-dot text: LF CR space ' , . ;
bool IsSixDotDelimiter(char16_t c);

enum class MatchKind { Delimiter, Diphthong, Character, None };

struct SixDotMatch {
    MatchKind kind = MatchKind::None;
    std::u16string text;  // the character found (1 unit) or the diphthong's pair (2 units)
    int advance = 0;      // characters of s covered
};

// Examines s at `pos` (1-based) for a sequence of exactly `tryLength`
// characters (the diphthongs have their own lengths). Uses the indexes.
SixDotMatch MatchSixDotAt(const CharacterTables& tables, std::u16string_view s, int pos,
                           int tryLength, bool inLatinPassage);

// State that runs from one row to the next.
struct UnicodeState {
    bool inLatinPassage = false;
    char16_t previous = 0;  // last character appended (diphthong pairs excluded)
    bool operator==(const UnicodeState&) const = default;
};

// Converts one 6-dot row (Greek language) and returns it trimmed. The space
// on the outer side of a passage marker (before " \\", after "\\ ") is the
// conversion's own and is dropped, and leaves a word whole: a word starts at
// the row's start, after a space, or after a passage whose last character is
// a blank, not after a passage that ends otherwise (Ἰσθμί[ας). An escape
// (kEscapeSign and four hexadecimal digits) gives its code, in a passage or
// outside; a character that starts no sequence is copied as it is. A σ
// becomes ς only before a delimiter outside a passage (παθοῦσ- stays). A
// word-initial vowel takes the smooth breathing unless it is a capital
// followed by another capital, the whole word (a numeral, a letter's name)
// or follows kNoBreathingSign (which is dropped, and takes no diphthong
// either); the first word of a row after one that ended with a hyphen
// carries that word on (no word start there).
std::u16string UnicodeRow(const CharacterTables& tables, std::u16string_view row,
                          UnicodeState& state);

// Greek: the conversion; ItalianCopy: the rows copied unchanged (the Italian
// language mode).
enum class UnicodeMode { Greek, ItalianCopy };

// The whole conversion: exactly one output row per input row (none for none).
Rows UnicodeBySixDot(const CharacterTables& tables, const Rows& rows,
                      UnicodeMode mode = UnicodeMode::Greek);

// ---------------------------------------------------------------- what would not come back

// The rows of a Unicode text that their 6-dot form would not give back (none
// is known with the program's tables; tables whose rows share a text leave
// some).
struct UnkeptRows {
    std::size_t count = 0;        // rows that would not come back
    std::size_t firstRow = 0;     // the first of them, counting from 1
    char32_t firstCharacter = 0;  // its first character that would not
};

// Converts each 6-dot row back, in order (a row carries state into the
// next), and compares it with the Unicode row it was made from.
class RoundTripCheck {
public:
    explicit RoundTripCheck(const CharacterTables& tables) : tables_(tables) {}
    // `unicodeRow` as the conversion saw it (NFC), `sixDotRow` its 6-dot text.
    // A row too long to be held whole comes in pieces, each but the last
    // with `endsRow` false.
    void Add(std::u16string_view unicodeRow, std::u16string_view sixDotRow, bool endsRow = true);
    const UnkeptRows& Result() const { return result_; }

private:
    const CharacterTables& tables_;
    UnicodeState state_;
    std::size_t rows_ = 0;         // the rows before the one being added
    std::size_t lastUnkept_ = 0;   // the last row counted as not coming back
    UnkeptRows result_;
};

// The Unicode rows (any normal form) that would not come back, converted as
// SixDotByUnicode converts them.
UnkeptRows FindUnkeptRows(const CharacterTables& tables, const Rows& unicodeRows);

// The Italian words for it: "2 righe non si possono trascrivere a 6 punti in
// modo che tornino uguali; la prima è la riga 7, al carattere "ἁ" (U+1F01)."
// Empty when nothing is lost.
std::u16string UnkeptRowsMessage(const UnkeptRows& unkept);

// ---------------------------------------------------------------- rows and texts

// Splits a text at its line breaks (CR LF, LF or a lone CR). A final line
// break does not start another row; "" gives no rows.
Rows SplitLines(std::u16string_view text);
// Joins rows, each followed by `lineBreak` (so the text ends with one).
std::u16string JoinLines(const Rows& rows, std::u16string_view lineBreak = u"\r\n");
