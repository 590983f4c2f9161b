#include "convert/Convert.h"

#include "convert/NfcStable.h"
#include "tables/CodePage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr char16_t kSigma = 0x03C3;
constexpr char16_t kFinalSigma = 0x03C2;
constexpr char16_t kLoneRoughBreathing = 0x1FFE;
constexpr char16_t kCapitalSign = u'$';

// The vowels whose smooth breathing the conversion back puts on a bare vowel
// at a word start, and those bare vowels.
constexpr char16_t BareVowelOf(char16_t c) {
    switch (c) {
    case 0x1F00: return 0x03B1;
    case 0x1F08: return 0x0391;
    case 0x1F10: return 0x03B5;
    case 0x1F18: return 0x0395;
    case 0x1F30: return 0x03B9;
    case 0x1F38: return 0x0399;
    case 0x1F40: return 0x03BF;
    case 0x1F48: return 0x039F;
    case 0x1F60: return 0x03C9;
    case 0x1F68: return 0x03A9;
    case 0x1F20: return 0x03B7;
    case 0x1F28: return 0x0397;
    case 0x1F50: return 0x03C5;
    default: return 0;
    }
}

bool IsCapitalBareVowel(char16_t c) {
    return c == 0x0391 || c == 0x0395 || c == 0x0399 || c == 0x039F || c == 0x03A9 || c == 0x0397;
}

constexpr bool IsFixed(char16_t c) {
    return c <= u';' && (c == u' ' || c == u'\'' || c == u',' || c == u'.' || c == u';');
}

// A 6-dot character after which a word has ended: blanks and the punctuation
// that closes a word. A vowel standing alone before one of these (a numeral,
// a letter's name: "Α", "τοῦ ι,") gets no breathing on the way back.
inline bool EndsWordInSixDot(char16_t c) {
    switch (c) {
    case u' ': case u'\t': case u'\r': case u'\n': case u',': case u'.': case u';': case u'\'': case u'?':
    case 0x00B7: case 0x00BB: case 0x201D:
        return true;
    default:
        return false;
    }
}

constexpr bool IsDelimiterFast(char16_t c) { return c <= u';' && (IsFixed(c) || c == 0x000A || c == 0x000D); }

constexpr bool IsNeutralFast(char16_t c) {
    if (c > 0x02BC) return false;
    switch (c) {
    case 0x000A: case 0x000D: case 0x0020: case 0x0022: case 0x0027: case 0x002C: case 0x002E: case 0x003B:
    case 0x00AB: case 0x00AE: case 0x00AF: case 0x00B7: case 0x00BB:
    case 0x005B: case 0x005D:  // square brackets: signs of the braille code inside a Greek word
    case 0x02BC:  // modifier letter apostrophe: elision in digital editions
        return true;
    default:
        return false;
    }
}

// Whether Windows-1252 holds the code (the five bytes the code page leaves
// undefined stand for the codes of the same value, as its decoder gives them).
constexpr bool IsWindows1252Code(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    switch (c) {
    case 0x81: case 0x8D: case 0x8F: case 0x90: case 0x9D:
    case 0x20AC: case 0x201A: case 0x0192: case 0x201E: case 0x2026: case 0x2020: case 0x2021: case 0x02C6:
    case 0x2030: case 0x0160: case 0x2039: case 0x0152: case 0x017D: case 0x2018: case 0x2019: case 0x201C:
    case 0x201D: case 0x2022: case 0x2013: case 0x2014: case 0x02DC: case 0x2122: case 0x0161: case 0x203A:
    case 0x0153: case 0x017E: case 0x0178:
        return true;
    default:
        return false;
    }
}

// Codes that cannot stand for themselves in a passage: what Windows-1252
// lacks, and the backslash and the escape sign, which the conversion back
// would read as a marker or an escape. A passage holds them as escapes.
constexpr bool HasNoSelfForm(char16_t c) { return !IsWindows1252Code(c) || c == u'\\' || c == kEscapeSign; }

// A code that opens a passage: below the threshold, not neutral, and held by
// Windows-1252. The other codes below the threshold (combining marks, Latin
// letters that Windows-1252 lacks) are written as escapes, which leave a word
// whole and a passage as it was.
constexpr bool OpensPassage(char16_t c) { return c < kGreekThreshold && !IsNeutralFast(c) && IsWindows1252Code(c); }
constexpr bool IsPassageKeepingFast(char16_t c) { return c == 0x2019 || c == 0x201C || c == 0x201D || c == 0x2026; }
constexpr bool ClosesPassage(char16_t c) { return c > kGreekThreshold && !IsPassageKeepingFast(c); }

// The vowels the conversion back may change at a word start: the 13 of
// WordInitialSmoothBreathing take a smooth breathing, and these with υ Υ
// start the diphthongs it reads there.
constexpr bool IsBareVowel(char16_t c) {
    switch (c) {
    case 0x03B1: case 0x0391: case 0x03B5: case 0x0395: case 0x03B7: case 0x0397: case 0x03B9: case 0x0399:
    case 0x03BF: case 0x039F: case 0x03C5: case 0x03A5: case 0x03C9: case 0x03A9:
        return true;
    default:
        return false;
    }
}

// Spacing marks that stand alone in a text (a breathing, an accent, a length
// sign by itself): made of a mark's cells, their text may join the letter's
// text after it, or the text before it, into another character.
constexpr bool IsStandAloneMark(char16_t c) {
    return c == 0x00AF || c == 0x02D8 || c == 0x0384 || c == 0x0385 || c == 0x037A || (c >= 0x1FBD && c <= 0x1FC1) ||
           (c >= 0x1FCD && c <= 0x1FCF) || (c >= 0x1FDD && c <= 0x1FDF) || (c >= 0x1FED && c <= 0x1FEF) ||
           c == 0x1FFD || c == 0x1FFE;
}

// The codes whose text the next character's text may extend into another
// row's: the stand-alone marks, and rho (ρ before a vowel with the rough
// breathing reads as ῥ).
constexpr bool MayJoinTheNext(char16_t c) { return IsStandAloneMark(c) || c == 0x03C1 || c == 0x03A1; }

// Whether a code without a row is written as an escape outside a passage:
// Windows-1252 lacks it, or it is the whole text of a row (written as itself
// it would come back as that row's character).
bool EscapedWithoutRow(const GreekCharTable& table, char16_t c) {
    return HasNoSelfForm(c) ||
           std::binary_search(table.oneCharacterTexts.begin(), table.oneCharacterTexts.end(), c);
}

// The 6-dot form of one character outside a passage, before the context is
// taken into account: its row's text, else itself or its escape. `escape`
// holds an escape's text.
std::u16string_view SixDotOf(const GreekCharTable& table, const char16_t& c, char16_t (&escape)[kEscapeLength]) {
    const bool row = !table.rowByUnicode.empty() && table.rowByUnicode[c] >= 0;
    if (!table.sixDotByUnicode.empty() && !table.sixDotByUnicode[c].IsSelf() && (row || IsWindows1252Code(c)))
        return table.sixDotByUnicode[c].Text(table.sixDotPool);
    if (c < 0x100 ? IsWindows1252Code(c) : !EscapedWithoutRow(table, c)) return {&c, 1};
    WriteEscape(c, escape);
    return {escape, kEscapeLength};
}

// The first unit of that form, 0 for an empty one.
char16_t FirstSixDotUnit(const GreekCharTable& table, char16_t c) {
    char16_t escape[kEscapeLength];
    const std::u16string_view text = SixDotOf(table, c, escape);
    return text.empty() ? 0 : text[0];
}

bool TextsJoin(const GreekCharTable& t, std::u16string_view before, std::u16string_view after);

// What the conversion back reads right after the text of row[i] (outside a
// passage): the first unit of the next character's text, a space when a
// passage opens there (the marker's own), 0 at the end of the row. A rho
// written as its escape (before a vowel with the rough breathing) begins with
// the escape sign.
char16_t UnitAfter(const GreekCharTable& table, std::u16string_view row, std::size_t i) {
    if (i + 1 >= row.size()) return 0;
    if (OpensPassage(row[i + 1])) return u' ';
    if ((row[i + 1] == 0x03C1 || row[i + 1] == 0x03A1) && i + 2 < row.size() && !OpensPassage(row[i + 2])) {
        char16_t e1[kEscapeLength], e2[kEscapeLength];
        if (TextsJoin(table, SixDotOf(table, row[i + 1], e1), SixDotOf(table, row[i + 2], e2))) return kEscapeSign;
    }
    return FirstSixDotUnit(table, row[i + 1]);
}

// What a code does to the Unicode -> 6-dot conversion, one byte per code.
// The low two bits tell the loop to look closer (bit 0 outside a passage, bit
// 1 inside one); the next two whether the code opens a passage (outside) or
// closes it (inside); then that NFC may change the row, that the code is a
// vowel with an unwritten smooth breathing, and that it has no form of its
// own in a passage.
constexpr unsigned kLookOutside = 1;
constexpr unsigned kLookInside = 2;
constexpr unsigned kPassageShift = 2;
constexpr unsigned kOpensPassage = 1 << kPassageShift;   // OpensPassage
constexpr unsigned kClosesPassage = 2 << kPassageShift;  // ClosesPassage
constexpr unsigned kMayChangeUnderNfc = 16;              // not NFC-stable: the row needs a full NFC check
constexpr unsigned kSmoothVowel = 32;                    // ἀ ... Ὠ: the smooth breathing may need writing out
constexpr unsigned kNoSelfForm = 64;                     // HasNoSelfForm

// Unit 3 of a slot read as one 64-bit number.
inline std::size_t LengthOfSlotBits(std::uint64_t units) {
    static_assert(sizeof(SixDotSlot) == sizeof(std::uint64_t));
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<std::size_t>(units >> 48);
    } else {
        return static_cast<std::size_t>(units & 0xFFFF);
    }
}

// Constant data: a program started once per file finds it ready, and reads
// only the pages of the codes its text holds.
constexpr std::array<unsigned char, 0x10000> kCodeClasses = [] {
    std::array<unsigned char, 0x10000> bits{};
    for (std::uint32_t code = 0; code < 0x10000; ++code) {
        const auto c = static_cast<char16_t>(code);
        unsigned b = 0;
        if (OpensPassage(c)) b |= kOpensPassage | kLookOutside;
        if (ClosesPassage(c)) b |= kClosesPassage | kLookInside;
        if (!IsNfcStableCode(c)) b |= kMayChangeUnderNfc | kLookOutside | kLookInside;
        if (BareVowelOf(c)) b |= kSmoothVowel | kLookOutside | kLookInside;
        if (HasNoSelfForm(c)) b |= kNoSelfForm;
        // In a passage: the codes above U+00FF (written as themselves or as
        // escapes) and those below without a form of their own.
        if (c >= 0x100 || HasNoSelfForm(c)) b |= kLookInside;
        // Outside: a delimiter (a medial σ before it, a word's first vowel
        // after it), a text that may join its neighbour's, a code below
        // U+0100 that Windows-1252 lacks (its slot holds it as itself).
        if (IsDelimiterFast(c) || MayJoinTheNext(c) || (c < 0x100 && !IsWindows1252Code(c))) b |= kLookOutside;
        bits[code] = static_cast<unsigned char>(b);
    }
    return bits;
}();

const unsigned char* CodeClasses() { return kCodeClasses.data(); }

// Every code below U+0100 as itself: what a passage holds for them (those
// without a form of their own are looked at instead).
constexpr std::array<SixDotSlot, 0x100> kSelfSlots = [] {
    std::array<SixDotSlot, 0x100> slots{};
    for (unsigned c = 0; c < 0x100; ++c) slots[c] = SixDotSlot::Self(static_cast<char16_t>(c));
    return slots;
}();

// First diphthong row (in row order) whose sixDot starts s at i0; -1 none.
int FindDiphthong(const DiphthongTable& d, std::u16string_view s, std::size_t i0) {
    const SequenceTrie& trie = d.sixDotTrie;
    if (trie.nodes.empty()) return -1;
    int best = -1, node = 0;
    for (std::size_t k = i0; k < s.size(); ++k) {
        node = trie.Child(node, s[k]);
        if (node < 0) break;
        const int r = trie.nodes[node].firstRow;
        if (r >= 0 && (best < 0 || r < best)) best = r;
    }
    return best;
}

// A row whose last character is a hyphen: a word broken across two rows.
bool EndsWithHyphen(std::u16string_view row) {
    const std::u16string_view t = TrimView(row);
    return !t.empty() && t.back() == u'-';
}

// Whether `written` (a row's 6-dot text so far, not trimmed) ends where the
// conversion back sees a word start: at the start of a row that does not
// carry on a word broken by a hyphen, after a space, or after a passage
// whose last character is a blank (the closing marker and its space are the
// conversion's own and leave a word whole: Ἰσθμί[ας, παθοῦσ-).
bool EndsAtWordStart(std::u16string_view written, bool rowContinuesWord) {
    const bool afterPassage = written.ends_with(kClosingMarker);
    if (afterPassage) written.remove_suffix(kClosingMarker.size());
    if (TrimView(written).empty()) return !rowContinuesWord;
    return afterPassage ? written.back() <= u' ' : written.back() == u' ';
}

// How the conversion back reads a word start at row[first]: the first
// diphthong row (in row order) whose text starts the 6-dot text made of the
// texts of the row's characters from `first` on, as FindDiphthong finds it,
// walking the texts only as far as the diphthongs' prefix tree goes (and no
// further than the longest one); and whether that row gives back the two
// characters themselves.
struct WordStartReading {
    const GreekCharTable& t;
    std::u16string_view row;

    // `second`, when not empty, is the text written for row[first + 1].
    int DiphthongAt(std::size_t first, std::u16string_view second = {}) const {
        const DiphthongTable& d = t.wordStartDiphthongs;
        const SequenceTrie& trie = d.sixDotTrie;
        if (trie.nodes.empty()) return -1;
        constexpr std::size_t kMaxLook = 32;
        const std::size_t look = std::min(kMaxLook, d.longestSixDot);
        int best = -1, node = 0;
        std::size_t n = 0;
        char16_t escape[kEscapeLength];
        for (std::size_t k = first; k < row.size(); ++k) {
            if (k > first && OpensPassage(row[k])) return best;  // the marker's space ends the walk
            for (char16_t x : k == first + 1 && !second.empty() ? second : SixDotOf(t, row[k], escape)) {
                if (n++ == look) return best;
                node = trie.Child(node, x);
                if (node < 0) return best;
                const int r = trie.nodes[node].firstRow;
                if (r >= 0 && (best < 0 || r < best)) best = r;
            }
        }
        return best;
    }
    bool GivesPair(int r, std::size_t first) const {
        if (r < 0 || first + 1 >= row.size()) return false;
        char16_t e1[kEscapeLength], e2[kEscapeLength];
        const DiphthongRow& d = t.wordStartDiphthongs.rows[r];
        return d.pair.size() == 2 && d.pair[0] == row[first] && d.pair[1] == row[first + 1] &&
               d.sixDot.size() == SixDotOf(t, row[first], e1).size() + SixDotOf(t, row[first + 1], e2).size();
    }
    // The text of row[i + 1] where a diphthong read from row[i] on is not
    // their own pair: a vowel with an unwritten smooth breathing writes it
    // out then (SmoothVowelText). Empty where it is written as usual.
    std::u16string_view SecondWrittenOut(std::size_t i) const {
        if (i + 1 >= row.size() || !BareVowelOf(row[i + 1])) return {};
        char16_t e1[kEscapeLength], e2[kEscapeLength];
        if (SixDotOf(t, row[i + 1], e1) != SixDotOf(t, BareVowelOf(row[i + 1]), e2)) return {};
        const auto a = t.alternativeSixDot.find(row[i + 1]);
        return a == t.alternativeSixDot.end() ? std::u16string_view() : std::u16string_view(a->second);
    }
    // Whether the conversion back, at a word start on row[i], gives back
    // what stands there: a diphthong it reads there is the row's own pair,
    // or else a bare vowel takes no breathing (a capital before another
    // capital, a vowel that is a word by itself).
    bool KeepsWordStart(std::size_t i) const {
        int r = DiphthongAt(i);
        if (r >= 0) {
            if (GivesPair(r, i)) return true;
            if (const std::u16string_view second = SecondWrittenOut(i); !second.empty()) r = DiphthongAt(i, second);
            if (r >= 0) return false;
        }
        if (!WordInitialSmoothBreathing(row[i])) return true;
        const char16_t after = UnitAfter(t, row, i);
        return (IsCapitalBareVowel(row[i]) && after == kCapitalSign) || after == 0 || EndsWordInSixDot(after);
    }
};

// The 6-dot text for row[i], a vowel with a bare smooth breathing (ἀ ... Ὠ),
// given `written`, the row's 6-dot text before it. Its usual text is the
// bare vowel's, which comes back with the breathing only where the conversion
// back puts it by itself: on a word's first vowel that starts no diphthong,
// is not the whole word and is not a capital followed by another capital, or
// on the second vowel of a word-initial diphthong. Anywhere else the
// breathing is written out, with the table's alternative text for the vowel.
std::u16string_view SmoothVowelText(const GreekCharTable& t, std::u16string_view written, std::u16string_view row,
                                    std::size_t i, bool rowContinuesWord) {
    const char16_t c = row[i];
    char16_t e1[kEscapeLength], e2[kEscapeLength];
    const std::u16string_view usual = SixDotOf(t, row[i], e1);
    const char16_t bare = BareVowelOf(c);
    if (usual != SixDotOf(t, bare, e2)) return usual;  // the table writes the breathing already
    // Looked up only where the usual text will not do (seldom).
    const auto alternative = [&]() -> std::u16string_view {
        const auto a = t.alternativeSixDot.find(c);
        return a == t.alternativeSixDot.end() ? usual : std::u16string_view(a->second);
    };
    const WordStartReading reading{t, row};
    bool comesBack;
    if (EndsAtWordStart(written, rowContinuesWord)) {
        // A word of one letter comes back without a breathing, so ἀ alone
        // writes its breathing out (a passage opening after it puts a space
        // there).
        const char16_t after = UnitAfter(t, row, i);
        if (after == 0 || EndsWordInSixDot(after)) return alternative();
        if (IsCapitalBareVowel(bare) && after == kCapitalSign) return alternative();
        const int r = reading.DiphthongAt(i);
        comesBack = r < 0 || reading.GivesPair(r, i);
    } else {
        // The second vowel of a diphthong that starts the word.
        comesBack = false;
        if (i > 0) {
            char16_t e3[kEscapeLength];
            const std::u16string_view previous = SixDotOf(t, row[i - 1], e3);
            if (written.ends_with(previous) &&
                EndsAtWordStart(written.substr(0, written.size() - previous.size()), rowContinuesWord))
                comesBack = reading.GivesPair(reading.DiphthongAt(i - 1), i - 1);
        }
    }
    return comesBack ? usual : alternative();
}

// Whether the text `before` and the text `after`, written one after the
// other, would be read back otherwise: a longer row's text starts with
// `before` and the first unit of `after`, or two grave cells make a marker.
bool TextsJoin(const GreekCharTable& t, std::u16string_view before, std::u16string_view after) {
    if (before.empty() || after.empty()) return false;
    if (before.back() == u'\\' && after.front() == u'\\') return true;
    const SequenceTrie& trie = t.sixDotTrie;
    if (trie.nodes.empty()) return false;
    int node = 0;
    for (char16_t x : before) {
        node = trie.Child(node, x);
        if (node < 0) return false;
    }
    return trie.Child(node, after.front()) >= 0;
}

// Whether `text` written after `written` may join what stands before it: a
// row's text starts with an end of `written` and the first unit of `text`
// (where the match before it began is not looked for: at worst an escape is
// written where the text would have done).
bool JoinsWhatIsWritten(const GreekCharTable& t, std::u16string_view written, std::u16string_view text) {
    if (text.empty()) return false;
    const std::size_t longest = std::min(written.size(), static_cast<std::size_t>(t.longestSixDot));
    for (std::size_t n = 1; n <= longest; ++n)
        if (TextsJoin(t, written.substr(written.size() - n), text)) return true;
    return false;
}


// Writes the 6-dot form of rows into a buffer that is reused row after row
// (the caller's, so that it may outlive the writer). Needs the table's indexes.
class SixDotWriter {
public:
    SixDotWriter(const GreekCharTable& table, std::u16string& buffer)
        : table_(table),
          buffer_(buffer),
          slots_(table.sixDotByUnicode.data()),
          pool_(table.sixDotPool.data()),
          classes_(CodeClasses()),
          perChar_(kOpeningMarker.size() +
                   std::max({table.longestSlot, static_cast<std::size_t>(table.longestSixDot), kEscapeLength + 1})) {}

    // Appends the 6-dot form of `row` (already NFC, or to be checked by the
    // caller), opening and closing passages as its codes ask; `inPassage`
    // runs through. Returns the classes of the row's codes, OR-ed.
    [[gnu::always_inline]] unsigned Convert(std::u16string_view row, bool& inPassage) {
        // Locals, so that the copies into the buffer need not reload them.
        // In a passage every code that reaches copy() is below U+0100 and
        // stands for itself.
        const SixDotSlot* slots = inPassage ? kSelfSlots.data() : slots_;
        const char16_t* const pool = pool_;
        const unsigned char* const classes = classes_;
        unsigned seen = 0;
        // kLookOutside outside a passage, kLookInside inside one; shifted by
        // kPassageShift it is the bit that opens or closes a passage.
        unsigned look = inPassage ? kLookInside : kLookOutside;
        char16_t* w = nullptr;
        const auto written = [&] { return std::u16string_view(buffer_.data(), static_cast<std::size_t>(w - buffer_.data())); };
        const auto put = [&](std::u16string_view text) {
            std::copy(text.begin(), text.end(), w);
            w += text.size();
        };
        const auto putEscape = [&](char16_t c) {
            WriteEscape(c, w);
            w += kEscapeLength;
        };
        const auto copy = [&](char16_t c) {
            std::uint64_t units;  // the slot in one register
            std::memcpy(&units, slots[c].units, sizeof units);
            if (units == 0) [[unlikely]] {  // no row: the code itself, or its escape
                if (EscapedWithoutRow(table_, c)) {
                    putEscape(c);
                    return;
                }
                const SixDotSlot self = SixDotSlot::Self(c);
                std::memcpy(&units, self.units, sizeof units);
            }
            std::memcpy(w, &units, sizeof units);
            const std::size_t len = LengthOfSlotBits(units);
            if (len > SixDotSlot::kInline) [[unlikely]] {
                std::memcpy(w, pool + slots[c].PoolOffset(), len * sizeof(char16_t));
            }
            w += len;
        };
        // The sign before a word's first character where the conversion back
        // would read a diphthong that is not there (ὁι), or give a bare vowel
        // a breathing it has not (Αββα). A vowel with an unwritten smooth
        // breathing writes it out instead (SmoothVowelText).
        const auto markWordStart = [&](std::size_t i) {
            if (i < row.size() && !(classes[row[i]] & (kSmoothVowel | kOpensPassage)) && !IsStandAloneMark(row[i]) &&
                EndsAtWordStart(written(), rowContinuesWord_) && !WordStartReading{table_, row}.KeepsWordStart(i))
                *w++ = kNoBreathingSign;
        };
        // A medial σ (its text just written) that the conversion back would
        // make final, before a delimiter or the end of the row: its escape.
        const auto keepMedialSigma = [&] {
            const std::u16string_view sigma = slots_[kSigma].IsSelf() ? std::u16string_view() : slots_[kSigma].Text(table_.sixDotPool);
            if (sigma.empty() || !written().ends_with(sigma)) return;
            w -= sigma.size();
            putEscape(kSigma);
        };
        const auto step = [&](const char16_t* at) {
            const char16_t c = *at;
            const unsigned k = classes[c];
            const std::size_t i = static_cast<std::size_t>(at - row.data());
            if (k & look) {  // a passage opens or closes, a vowel's breathing may need writing, or an NFC check is due
                seen |= k;
                if (k & (look << kPassageShift)) {
                    const bool opening = look == kLookOutside;
                    put(opening ? kOpeningMarker : kClosingMarker);
                    look ^= kLookOutside | kLookInside;
                    slots = opening ? kSelfSlots.data() : slots_;
                    if (!opening) markWordStart(i);
                }
                if (look == kLookInside) {  // in a passage: itself or its escape
                    if (k & kNoSelfForm) {
                        putEscape(c);
                    } else if (c >= 0x100) {
                        *w++ = c;
                    } else {
                        copy(c);
                    }
                    return;
                }
                if (k & kSmoothVowel) [[unlikely]] {
                    put(SmoothVowelText(table_, written(), row, i, rowContinuesWord_));
                    return;
                }
                if (MayJoinTheNext(c)) [[unlikely]] {
                    // A text that would join its neighbour's is an escape.
                    char16_t e1[kEscapeLength], e2[kEscapeLength];
                    const std::u16string_view text = SixDotOf(table_, c, e1);
                    const std::u16string_view next = i + 1 < row.size() && !OpensPassage(row[i + 1])
                                                         ? SixDotOf(table_, row[i + 1], e2)
                                                         : std::u16string_view();
                    // (A mark at a word start may also begin a diphthong's text there.)
                    const bool joins =
                        TextsJoin(table_, text, next) ||
                        (IsStandAloneMark(c) &&
                         (JoinsWhatIsWritten(table_, written(), text) ||
                          (EndsAtWordStart(written(), rowContinuesWord_) && WordStartReading{table_, row}.DiphthongAt(i) >= 0)));
                    if (joins)
                        putEscape(c);
                    else
                        put(text);
                    return;
                }
                if (c < 0x100 && !IsWindows1252Code(c)) [[unlikely]] {
                    putEscape(c);
                    return;
                }
                if (IsDelimiterFast(c)) {
                    if (i > 0 && row[i - 1] == kSigma) keepMedialSigma();
                    copy(c);
                    if (c == u' ') markWordStart(i + 1);
                    return;
                }
            }
            copy(c);
        };
        const char16_t* p = row.data();
        const char16_t* const rowEnd = p + row.size();
        if (look == kLookOutside && p != rowEnd) {
            w = Room(1);
            markWordStart(0);
            used_ = static_cast<std::size_t>(w - buffer_.data());
        }
        while (p != rowEnd) {
            // Room is made a chunk at a time: a marker and the longest
            // sequence per code, and the whole slot copied for the last one.
            const std::size_t chunk = std::min<std::size_t>(static_cast<std::size_t>(rowEnd - p), kChunk);
            w = Room(chunk * perChar_);
            const char16_t* const chunkEnd = p + chunk;
            // Two codes at a time: when neither asks for a closer look (nearly
            // always), both are just copied.
            for (; chunkEnd - p >= 2; p += 2) {
                const char16_t c0 = p[0], c1 = p[1];
                if ((classes[c0] | classes[c1]) & look) [[unlikely]] {
                    step(p);
                    step(p + 1);
                } else {
                    copy(c0);
                    copy(c1);
                }
            }
            if (p != chunkEnd) step(p++);
            used_ = static_cast<std::size_t>(w - buffer_.data());
        }
        if (look == kLookOutside && !row.empty() && row.back() == kSigma) {
            w = buffer_.data() + used_;
            keepMedialSigma();
            used_ = static_cast<std::size_t>(w - buffer_.data());
        }
        inPassage = look == kLookInside;
        return seen;
    }

    void Put(std::u16string_view text) {
        std::copy(text.begin(), text.end(), Room(text.size()));
        used_ += text.size();
    }

    // The row written so far without the codes <= U+0020 at both ends.
    std::u16string Trimmed() const {
        const char16_t* b = buffer_.data();
        const char16_t* e = b + used_;
        while (b != e && *b <= u' ') ++b;
        while (e != b && e[-1] <= u' ') --e;
        return std::u16string(b, e);
    }

    void Clear() { used_ = 0; }
    std::size_t Used() const { return used_; }

    // Whether the next row carries on a word that a hyphen broke at the end
    // of the last row that was not blank.
    void SetRowContinuesWord(bool continues) { rowContinuesWord_ = continues; }

private:
    static constexpr std::size_t kChunk = 4096;
    static_assert(kOpeningMarker.size() == 3 && kClosingMarker.size() == 3);

    // Room for `count` more characters (and a whole slot copied after
    // them); where they go.
    char16_t* Room(std::size_t count) {
        const std::size_t need = used_ + count + std::size(SixDotSlot{}.units);
        if (buffer_.size() < need) [[unlikely]] Grow(need);
        return buffer_.data() + used_;
    }
    [[gnu::noinline]] void Grow(std::size_t need) { buffer_.resize(std::max(need, buffer_.size() * 2)); }

    const GreekCharTable& table_;
    std::u16string& buffer_;
    const SixDotSlot* slots_;
    const char16_t* pool_;
    const unsigned char* classes_;
    std::size_t perChar_;
    bool rowContinuesWord_ = false;
    std::size_t used_ = 0;
};

void TrimInPlace(std::u16string& s) {
    std::u16string_view t = TrimView(s);
    if (t.size() == s.size()) return;
    const std::size_t start = static_cast<std::size_t>(t.data() - s.data());
    s = std::u16string(s.substr(start, t.size()));
}

bool IsMarkerAt(std::u16string_view s, std::size_t i0) {  // 0-based
    return i0 + 1 < s.size() && s[i0] == u'\\' && s[i0 + 1] == u'\\';
}


}  // namespace

// ------------------------------------------------------------------ Unicode -> 6-dot

bool IsNeutral(char16_t c) { return IsNeutralFast(c); }

bool IsPassageKeeping(char16_t c) { return IsPassageKeepingFast(c); }

bool OpensLatinPassage(char16_t c) { return OpensPassage(c); }

std::u16string SixDotByUnicode(const GreekCharTable& table, char16_t c) {
    char16_t escape[kEscapeLength];
    return std::u16string(SixDotOf(table, c, escape));
}

std::u16string SixDotRow(const GreekCharTable& table, std::u16string_view row,
                         std::optional<std::u16string_view> nextRow, SixDotState& state) {
    if (row.empty() || table.sixDotByUnicode.empty()) return {};  // no indexes: nothing to convert with
    // One buffer per thread for the row-by-row callers; none kept that is huge.
    thread_local std::u16string buffer;
    struct HugeBufferRelease {
        std::u16string& b;
        ~HugeBufferRelease() {
            if (b.size() > (std::size_t{1} << 20)) std::u16string().swap(b);
        }
    } dropHuge{buffer};
    SixDotWriter writer(table, buffer);
    writer.SetRowContinuesWord(state.wordRunsOn);
    bool inPassage = state.inLatinPassage;
    writer.Convert(row, inPassage);
    if (inPassage && (!nextRow || nextRow->empty() || (*nextRow)[0] > kGreekThreshold)) {
        writer.Put(kClosingMarker);
        inPassage = false;
    }
    state.inLatinPassage = inPassage;
    std::u16string written = writer.Trimmed();
    if (!written.empty()) state.wordRunsOn = EndsWithHyphen(row);
    return written;
}

std::optional<Rows> SixDotByUnicode(const GreekCharTable& table, const Rows& rows) {
    if (rows.empty()) return std::nullopt;
    Rows out;
    if (table.sixDotByUnicode.empty()) {  // no indexes: nothing to convert with
        out.resize(rows.size());
        return out;
    }
    out.reserve(rows.size());
    std::u16string buffer;
    SixDotWriter writer(table, buffer);
    bool inPassage = false;
    // Rows are converted as they are and checked for NFC on the way: only a
    // row holding a code that NFC may change is checked in full, and only a
    // row that is not in NFC is normalised and converted again. The NFC form
    // of the following row, when it had to be known early (for its first
    // code), is kept in `ahead`.
    std::u16string current, ahead;
    std::size_t aheadIndex = rows.size();  // none
    bool aheadNormalised = false;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        std::u16string_view row = rows[j];
        const bool checked = aheadIndex == j;
        if (checked && aheadNormalised) {
            current.swap(ahead);
            row = current;
        }
        if (!row.empty()) {
            const bool passageBefore = inPassage;
            const unsigned seen = writer.Convert(row, inPassage);
            if (!checked && (seen & kMayChangeUnderNfc) && !IsNfc(row)) {
                current = NormalizeNfc(row);
                row = current;
                inPassage = passageBefore;
                writer.Clear();
                writer.Convert(row, inPassage);
            }
            if (inPassage) {
                bool close = j + 1 == rows.size() || rows[j + 1].empty();
                if (!close) {
                    const std::u16string& next = rows[j + 1];
                    aheadIndex = j + 1;
                    aheadNormalised = !IsNfc(next);
                    if (aheadNormalised) ahead = NormalizeNfc(next);
                    close = (aheadNormalised ? ahead : next)[0] > kGreekThreshold;
                }
                if (close) {
                    writer.Put(kClosingMarker);
                    inPassage = false;
                }
            }
        }
        out.push_back(writer.Trimmed());
        writer.Clear();
        if (!out.back().empty()) writer.SetRowContinuesWord(EndsWithHyphen(row));
    }
    return out;
}

std::u16string_view SixDotRowStream::Finished(std::optional<std::u16string_view> next) {
    std::u16string& b = buffers_[pending_];
    std::size_t& used = used_[pending_];
    if (inPassage_) {
        // Closed unless the next row, as NFC, goes on with non-Greek codes.
        bool close = !next || next->empty();
        if (!close) close = (IsNfc(*next) ? (*next)[0] : NormalizeNfc(*next)[0]) > kGreekThreshold;
        if (close) {
            if (b.size() < used + kClosingMarker.size()) b.resize(used + kClosingMarker.size());
            std::copy(kClosingMarker.begin(), kClosingMarker.end(), b.begin() + static_cast<std::ptrdiff_t>(used));
            used += kClosingMarker.size();
            inPassage_ = false;
        }
    }
    return TrimView(std::u16string_view(b.data(), used));
}

std::optional<std::u16string_view> SixDotRowStream::Push(std::u16string_view row) {
    std::optional<std::u16string_view> done;
    if (pending_ >= 0) {
        done = Finished(row);
        // A row that wrote something and ended with a hyphen: this one
        // carries on its last word.
        if (!done->empty()) rowContinuesWord_ = pendingEndsWithHyphen_;
    }
    const int next = pending_ == 0 ? 1 : 0;
    used_[next] = 0;
    // An empty row, or a table without indexes, gives an empty text and
    // leaves the passage as it was.
    if (!row.empty() && !table_.sixDotByUnicode.empty()) {
        SixDotWriter writer(table_, buffers_[next]);
        writer.SetRowContinuesWord(rowContinuesWord_);
        bool inPassage = inPassage_;
        const unsigned seen = writer.Convert(row, inPassage);
        if ((seen & kMayChangeUnderNfc) && !IsNfc(row)) {
            normalised_ = NormalizeNfc(row);
            row = normalised_;
            writer.Clear();
            inPassage = inPassage_;
            writer.Convert(row, inPassage);
        }
        inPassage_ = inPassage;
        used_[next] = writer.Used();
        pendingEndsWithHyphen_ = EndsWithHyphen(row);
    }
    pending_ = next;
    return done;
}

std::optional<std::u16string_view> SixDotRowStream::Finish() {
    if (pending_ < 0) return std::nullopt;
    const std::u16string_view last = Finished(std::nullopt);
    pending_ = -1;
    return last;
}

// ------------------------------------------------------------------ 6-dot -> Unicode

char16_t WordInitialSmoothBreathing(char16_t c) {
    switch (c) {
    case 0x03B1: return 0x1F00;
    case 0x0391: return 0x1F08;
    case 0x03B5: return 0x1F10;
    case 0x0395: return 0x1F18;
    case 0x03B9: return 0x1F30;
    case 0x0399: return 0x1F38;
    case 0x03BF: return 0x1F40;
    case 0x039F: return 0x1F48;
    case 0x03C9: return 0x1F60;
    case 0x03A9: return 0x1F68;
    case 0x03B7: return 0x1F20;
    case 0x0397: return 0x1F28;
    case 0x03C5: return 0x1F50;
    default: return 0;
    }
}

bool IsSixDotDelimiter(char16_t c) { return IsDelimiterFast(c); }

SixDotMatch MatchSixDotAt(const CharacterTables& tables, std::u16string_view s, int pos, int tryLength,
                           bool inLatinPassage) {
    if (pos < 1 || static_cast<std::size_t>(pos) > s.size()) return {};
    const std::size_t i0 = static_cast<std::size_t>(pos - 1);
    const char16_t c = s[i0];
    if (IsSixDotDelimiter(c) || inLatinPassage) return {MatchKind::Delimiter, std::u16string(1, c), 1};
    if (i0 == 0 || s[i0 - 1] == u' ') {
        const int d = FindDiphthong(tables.diphthongs, s, i0);
        if (d >= 0) {
            const DiphthongRow& row = tables.diphthongs.rows[d];
            return {MatchKind::Diphthong, row.pair, static_cast<int>(row.sixDot.size())};
        }
    }
    const GreekCharTable& g = tables.greek;
    if (tryLength < 1 || i0 + static_cast<std::size_t>(tryLength) > s.size() || g.sixDotTrie.nodes.empty()) return {};
    int node = 0;
    for (int k = 0; k < tryLength && node >= 0; ++k) node = g.sixDotTrie.Child(node, s[i0 + k]);
    if (node < 0) return {};
    const int r = g.sixDotTrie.nodes[node].firstRow;
    if (r < 0 || r > g.lastGreekRow) return {};
    const char16_t x = (tryLength == 1 && c == u'h') ? kLoneRoughBreathing : g.rows[r].unicode;
    return {MatchKind::Character, std::u16string(1, x), tryLength};
}

std::u16string UnicodeRow(const CharacterTables& tables, std::u16string_view row, UnicodeState& state) {
    if (row.empty()) return {};
    const GreekCharTable& g = tables.greek;
    const SequenceTrie& trie = g.sixDotTrie;
    std::u16string s;
    s.reserve(row.size() + 1);
    s.assign(row);
    s += u' ';
    const std::size_t len = s.size();
    const int longest = g.longestSixDot;
    std::u16string out;
    out.reserve(row.size());

    // The longest sequence of at most `limit` characters at i that a row
    // has, the first row within one length: its row (-1 none) and length.
    const auto longestMatch = [&](std::size_t i, int limit, int& length) {
        int bestRow = -1;
        length = 0;
        if (trie.nodes.empty()) return bestRow;
        int node = 0;
        for (int k = 0; k < limit && i + k < len; ++k) {
            node = trie.Child(node, s[i + k]);
            if (node < 0) break;
            const int r = trie.nodes[node].firstRow;
            if (r >= 0 && r <= g.lastGreekRow) {
                bestRow = r;
                length = k + 1;
            }
        }
        return bestRow;
    };
    const auto characterOf = [&](int r, int length, char16_t first) {
        return (length == 1 && first == u'h') ? kLoneRoughBreathing : g.rows[r].unicode;
    };

    // A word starts at the start of the row (unless the row carries on a word
    // that a hyphen broke at the end of the row before), after a space, and
    // after a passage whose last character is a blank. The markers and their
    // own spaces leave a word whole.
    bool wordStart = state.previous != u'-';
    std::size_t i0 = 0;  // pos - 1
    int tryLength = longest;
    while (i0 < len && tryLength >= 1) {
        if (IsMarkerAt(s, i0)) {
            // The space on the marker's outer side is the conversion's own
            // (it writes " \\" and "\\ "): dropped, so that a passage comes
            // back as it was.
            const bool opening = !state.inLatinPassage;
            state.inLatinPassage = opening;
            i0 += 2;
            if (!opening && i0 < len && s[i0] == u' ') ++i0;
            if (i0 >= len) break;
        }
        const char16_t c = s[i0];
        bool taken = true;  // the code at i0 is dealt with below
        if (!state.inLatinPassage && c == u' ' && IsMarkerAt(s, i0 + 1)) {
            ++i0;  // the opening marker's own space
        } else if (const int code = c == kEscapeSign ? EscapeAt(s, i0) : -1; code >= 0) {
            out += static_cast<char16_t>(code);
            state.previous = 0;  // an escaped σ stays as it is
            wordStart = false;
            i0 += kEscapeLength;
        } else if (state.inLatinPassage) {
            out += c;
            state.previous = c;
            wordStart = c <= u' ';
            ++i0;
        } else if (IsDelimiterFast(c)) {
            if (state.previous == kSigma && !out.empty()) out.back() = kFinalSigma;
            out += c;
            state.previous = c;
            wordStart = c == u' ';
            ++i0;
        } else {
            taken = false;
        }
        if (taken) {
            tryLength = longest;
            continue;
        }

        // The sign before a word's first character, where it keeps a
        // diphthong from being read or a bare vowel from taking a breathing:
        // what follows it is read as it stands. Anywhere else it is copied.
        bool bare = false;
        if (c == kNoBreathingSign && i0 + 1 < len) {
            bare = FindDiphthong(tables.diphthongs, s, i0 + 1) >= 0;
            if (!bare) {
                int length;
                const int r = longestMatch(i0 + 1, longest, length);
                bare = r >= 0 && IsBareVowel(characterOf(r, length, s[i0 + 1]));
            }
            if (bare) {
                ++i0;
                tryLength = longest;
            }
        }
        const bool atWordStart = wordStart && !bare;
        if (atWordStart) {
            const int d = FindDiphthong(tables.diphthongs, s, i0);
            if (d >= 0) {
                const DiphthongRow& drow = tables.diphthongs.rows[d];
                out += drow.pair;
                wordStart = false;
                i0 += drow.sixDot.size();
                tryLength = longest;
                continue;
            }
        }
        // The longest sequence of at most tryLength characters that a row
        // has, first row within one length.
        int bestLen;
        const int bestRow = longestMatch(i0, tryLength, bestLen);
        char16_t x;
        int advance = 1;
        if (bestLen != tryLength && IsMarkerAt(s, i0)) {
            // No sequence of exactly tryLength characters here. The rules
            // shorten tryLength one step at a time, testing for a marker at
            // each step; a marker can stand here only right after another one
            // was skipped, and then the steps are taken one by one.
            if (--tryLength > 0) continue;
            tryLength = longest;
            x = c;  // (matches nothing: copied)
        } else if (bestRow < 0) {
            // The character matches nothing: copied as it is, a Latin letter
            // typed in the 6-dot pane as much as a Greek sign.
            x = c;
        } else {
            x = characterOf(bestRow, bestLen, c);
            advance = bestLen;
        }
        if (atWordStart) {
            // No breathing on a capital followed by another capital (a word
            // in capitals, ΑΘΗΝΑΙ, has none), nor on a vowel that is a word
            // by itself (a numeral or a letter's name: "Α", "τοῦ ι,").
            const std::size_t after = i0 + static_cast<std::size_t>(advance);
            const bool capitals = IsCapitalBareVowel(x) && after < len && s[after] == kCapitalSign;
            const bool alone = after >= len || EndsWordInSixDot(s[after]);
            if (const char16_t t = WordInitialSmoothBreathing(x); t && !capitals && !alone) x = t;
        }
        out += x;
        state.previous = x;
        wordStart = false;
        tryLength = longest;
        i0 += static_cast<std::size_t>(advance);
    }
    TrimInPlace(out);
    return out;
}

Rows UnicodeBySixDot(const CharacterTables& tables, const Rows& rows, UnicodeMode mode) {
    if (mode == UnicodeMode::ItalianCopy) return rows;
    Rows out;
    out.reserve(rows.size());
    UnicodeState state;
    for (const auto& r : rows) out.push_back(UnicodeRow(tables, r, state));
    return out;
}

// ------------------------------------------------------------------ what would not come back

void RoundTripCheck::Add(std::u16string_view unicodeRow, std::u16string_view sixDotRow, bool endsRow) {
    const std::size_t row = rows_ + 1;
    if (endsRow) ++rows_;
    const std::u16string back = UnicodeRow(tables_, sixDotRow, state_);
    const std::u16string_view expected = TrimView(unicodeRow);
    if (back == expected || NormalizeNfc(back) == expected || lastUnkept_ == row) return;
    lastUnkept_ = row;
    if (result_.count++ > 0) return;
    result_.firstRow = row;
    std::size_t k = 0;
    while (k < back.size() && k < expected.size() && back[k] == expected[k]) ++k;
    const std::u16string_view from = k < expected.size() ? expected : std::u16string_view(back);
    if (k >= from.size()) return;
    char32_t c = from[k];
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < from.size() && from[k + 1] >= 0xDC00 && from[k + 1] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (from[k + 1] - 0xDC00);
    result_.firstCharacter = c;
}

UnkeptRows FindUnkeptRows(const CharacterTables& tables, const Rows& unicodeRows) {
    RoundTripCheck check(tables);
    const std::optional<Rows> sixDot = SixDotByUnicode(tables.greek, unicodeRows);
    if (!sixDot) return {};
    for (std::size_t j = 0; j < unicodeRows.size(); ++j) check.Add(NormalizeNfc(unicodeRows[j]), (*sixDot)[j]);
    return check.Result();
}

std::u16string UnkeptRowsMessage(const UnkeptRows& unkept) {
    if (unkept.count == 0) return {};
    const auto number = [](std::size_t n) {
        std::u16string out;
        for (const char c : std::to_string(n)) out += static_cast<char16_t>(c);
        return out;
    };
    std::u16string text = unkept.count == 1 ? u"1 riga non si pu\u00f2 trascrivere a 6 punti in modo che torni uguale; \u00e8 la riga "
                                            : number(unkept.count) +
                                                  u" righe non si possono trascrivere a 6 punti in modo che tornino uguali; la prima \u00e8 la riga ";
    text += number(unkept.firstRow);
    if (unkept.firstCharacter) text += u", al carattere " + CharacterInMessage(unkept.firstCharacter);
    return text + u".";
}

// ------------------------------------------------------------------ rows and texts

Rows SplitLines(std::u16string_view text) {
    Rows rows;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            rows.emplace_back(text.substr(start, i - start));
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) rows.emplace_back(text.substr(start));
    return rows;
}

std::u16string JoinLines(const Rows& rows, std::u16string_view lineBreak) {
    std::size_t total = 0;
    for (const auto& r : rows) total += r.size() + lineBreak.size();
    std::u16string out;
    out.reserve(total);
    for (const auto& r : rows) {
        out += r;
        out += lineBreak;
    }
    return out;
}
