#pragma once
// Diacritic composition: the rules by which the commands of "Accenti e
// diacritici" turn the letter before the caret into the table character with
// one mark more, one mark less or another mark of the same slot, and the
// refresh that decides which of those commands apply to that letter.
//
// Plain C++ over the Greek character table (no Qt). A Beta Code key is a base
// letter followed by its marks in slot order:
//   slot 1  ( rough breathing, ) smooth breathing, + diaeresis
//   slot 2  / acute, = circumflex, \ grave
//   slot 3  | iota subscript
//   slot 4  always empty
// or a base letter followed by a length code, "%26" long or "%27" short.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tables/CharTables.h"

// The base letters that take marks (α ε η ι ο ρ ω υ and their capitals).
inline constexpr std::u16string_view kMarkableLetters = u"aehiorwuAEHIORWU";
inline constexpr std::u16string_view kLongVowelCode = u"%26";
inline constexpr std::u16string_view kShortVowelCode = u"%27";

bool TakesMarks(char16_t letter);

// The eight mark commands, in menu order.
enum MarkCommandId {
    kRoughBreathing,      // spiritoaspro1
    kSmoothBreathing,     // conspiritodolce1
    kAcute,               // conaccentoacuto1
    kCircumflex,          // conaccentocirconflesso1
    kGrave,               // conaccentograve1
    kIotaSubscriptBar,    // coniotasottoscritto1
    kIotaSubscriptStar,   // iotasottoscritto1
    kDiaeresis,           // condieresi1
    kMarkCommandCount
};

struct MarkCommandDef {
    char16_t mark;  // the mark in the key
    int slot;       // 1..3
    char16_t sign;  // what the command inserts literally (6-dot pane, Italian, "^" mode)
};

inline constexpr std::array<MarkCommandDef, kMarkCommandCount> kMarkCommands = {{
    {u'(', 1, u'('},
    {u')', 1, u')'},
    {u'/', 2, u'/'},
    {u'=', 2, u'='},
    {u'\\', 2, u'\\'},
    {u'|', 3, u'|'},
    {u'|', 3, u'*'},
    {u'+', 1, u'+'},
}};

// The Beta Code of the character before the caret as composition sees it
// (caretBetaCode): " " when there is no character, no row for it, or its key
// does not start with a markable letter. `name` is the new currentCharName
// left by the table lookup (nullopt = unchanged).
struct CaretCode {
    std::u16string betaCode;
    std::optional<std::u16string> name;
};
CaretCode CaretBetaCode(const GreekCharTable& table, std::optional<char16_t> charBeforeCaret);

// Four characters, one per slot, a space for an empty slot; a key with a
// length code gives the whole key instead (letter included).
std::u16string BuildMarkTemplate(std::u16string_view caretBetaCode);

// The work of a mark command on caretBetaCode: toggling `mark` in `slot`
// (removing it when present, else putting it in, replacing a rival of the
// same slot), and the key that names the result.
struct MarkKey {
    std::u16string caretBetaCode;  // after removing the mark, if it was there
    std::u16string markTemplate;   // with the slot set
    std::u16string composeKey;     // letter + the template's non-blank characters
};
MarkKey MarkComposeKey(std::u16string_view caretBetaCode, char16_t mark, int slot);

// The key of a vowel-length command: the bare letter when the key carries
// exactly this length code, otherwise the letter followed by the code (every
// other mark dropped).
std::u16string LengthComposeKey(std::u16string_view caretBetaCode, std::u16string_view lengthCode);

// The key of "elimina accenti e diacritici": the bare letter; nullopt when
// the character takes no marks (nothing to do).
std::optional<std::u16string> BareLetterKey(std::u16string_view caretBetaCode);

// A letter is word-initial when it is the first character of the text or the
// character before it is a space. `charBeforeLetter` is nullopt for the first.
bool IsWordInitial(std::optional<char16_t> charBeforeLetter);

// The marks and length codes the table combines with `letter`: for every row
// whose key begins with `letter`, characters 2 to 5 of the key, each added
// once ("%" with the two characters after it counts as one length code).
std::u16string AllowedMarks(const GreekCharTable& table, char16_t letter);

// Which commands of "Accenti e diacritici" the refresh enables for a letter.
// Indexes 0..7 are the mark commands (MarkCommandId), then these two.
enum { kVowelLong = kMarkCommandCount, kVowelShort, kComposeCommandCount };
struct MarkMenuState {
    std::array<bool, kComposeCommandCount> enabled{};
    bool eliminaEnabled = false;
    std::u16string allowed;
};
MarkMenuState RefreshMarkMenu(const GreekCharTable& table, std::u16string_view caretBetaCode,
                               bool letterIsWordInitial);
