#include "convert/RowCuts.h"

#include "convert/Convert.h"
#include "convert/NfcStable.h"

#include <algorithm>

namespace {

// Kinds of codes beside a cut.
constexpr unsigned char kGreek = 1;   // Unicode row: closes a passage
constexpr unsigned char kLatin = 2;   // Unicode row: opens one
constexpr unsigned char kLetter = 4;  // 6-dot row: comes back as a character that is no blank
constexpr unsigned char kPause = 8;   // , . ; (and, in a Unicode row, the middle dot)

bool HasBlank(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c <= u' '; });
}

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Whether the tables keep the promise the cuts rely on: no sequence holds a
// blank, no row stands for one.
bool TablesAllowCuts(const CharacterTables& tables) {
    const GreekCharTable& g = tables.greek;
    if (g.sixDotByUnicode.empty()) return false;  // nothing converts: every row comes out empty
    for (int r = 0; r <= g.lastGreekRow && r < static_cast<int>(g.rows.size()); ++r)
        if (HasBlank(g.rows[r].sixDot) || g.rows[r].unicode <= u' ') return false;
    for (const DiphthongTable* d : {&tables.diphthongs, &g.wordStartDiphthongs})
        for (const DiphthongRow& row : d->rows)
            if (!row.sixDot.empty() && (HasBlank(row.sixDot) || HasBlank(row.pair))) return false;
    return true;
}

bool CutBetween(const std::vector<unsigned char>& kinds, std::u16string_view text, std::size_t k, unsigned char side) {
    const unsigned char before = kinds[text[k - 1]], after = kinds[text[k + 1]];
    if (!(after & side)) return false;
    return (before & side) || ((before & kPause) && k >= 2 && (kinds[text[k - 2]] & side));
}

}  // namespace

RowCuts::RowCuts(const CharacterTables& tables) : unicodeKinds_(0x10000, 0), sixDotKinds_(0x10000, 0) {
    if (!TablesAllowCuts(tables)) return;
    const GreekCharTable& g = tables.greek;

    for (char32_t code = u'!'; code < 0x10000; ++code) {
        const auto c = static_cast<char16_t>(code);
        if (IsSurrogate(c) || c == u'\\' || c == u'-') continue;

        // In a Unicode row.
        const std::u16string six = SixDotByUnicode(g, c);
        if (IsNfcStableCode(c) && !six.empty() && six.front() > u' ' && six.back() > u' ') {
            if (c == u',' || c == u'.' || c == u';' || c == 0x00B7)
                unicodeKinds_[c] = kPause;
            else if (c > kGreekThreshold && !IsPassageKeeping(c))
                unicodeKinds_[c] = kGreek;
            else if (c < kGreekThreshold && !IsNeutral(c))
                unicodeKinds_[c] = kLatin;
        }

        // In a 6-dot row.
        if (c == u',' || c == u'.' || c == u';') {
            sixDotKinds_[c] = kPause;
        } else {
            const int node = g.sixDotTrie.Child(0, c);
            const int row = node < 0 ? -1 : g.sixDotTrie.nodes[node].firstRow;
            if (c > kGreekThreshold || (row >= 0 && row <= g.lastGreekRow)) sixDotKinds_[c] = kLetter;
        }
    }
}

bool RowCuts::InUnicodeRow(std::u16string_view text, std::size_t k) const {
    if (k == 0 || k + 1 >= text.size() || text[k] != u' ') return false;
    return CutBetween(unicodeKinds_, text, k, kGreek) || CutBetween(unicodeKinds_, text, k, kLatin);
}

bool RowCuts::InSixDotRow(std::u16string_view text, std::size_t k) const {
    if (k == 0 || k + 1 >= text.size() || text[k] != u' ') return false;
    const unsigned char before = sixDotKinds_[text[k - 1]], after = sixDotKinds_[text[k + 1]];
    return (after & kLetter) && (before & (kLetter | kPause));
}
