#include "convert/Convert.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char16_t kSigma = 0x03C3;
constexpr char16_t kFinalSigma = 0x03C2;
constexpr char16_t kLoneRoughBreathing = 0x1FFE;

inline bool IsFixed(char16_t c) {
    return c <= u';' && (c == u' ' || c == u'\'' || c == u',' || c == u'.' || c == u';');
}

inline bool IsDelimiterFast(char16_t c) { return c <= u';' && (IsFixed(c) || c == 0x000A || c == 0x000D); }

inline bool IsNeutralFast(char16_t c) {
    if (c > 0x02BC) return false;
    switch (c) {
    case 0x000A: case 0x000D: case 0x0020: case 0x0022: case 0x0027: case 0x002C: case 0x002E: case 0x003B:
    case 0x00AB: case 0x00AE: case 0x00AF: case 0x00B7: case 0x00BB:
    case 0x02BC:  // modifier letter apostrophe: elision in digital editions
        return true;
    default:
        return false;
    }
}

// The 6-dot form of one character, as a pointer and a length (the character
// itself when it is fixed or has no row).
inline std::u16string_view SixDotOf(const TGreekCharTable& table, const char16_t& c) {
    if (table.sixDotSliceByUnicode.empty()) return {&c, 1};  // indexes not built
    const std::uint32_t slice = table.sixDotSliceByUnicode[c];
    return {table.sixDotPool.data() + (slice >> 8), slice & 0xFF};
}

void AppendSixDot(const TGreekCharTable& table, char16_t c, std::u16string& out) { out += SixDotOf(table, c); }

void TrimInPlace(std::u16string& s) {
    std::u16string_view t = TrimView(s);
    if (t.size() == s.size()) return;
    const std::size_t start = static_cast<std::size_t>(t.data() - s.data());
    s = std::u16string(s.substr(start, t.size()));
}

bool IsMarkerAt(std::u16string_view s, std::size_t i0) {  // 0-based
    return i0 + 1 < s.size() && s[i0] == u'\\' && s[i0 + 1] == u'\\';
}

bool IsWordStart(std::u16string_view s, std::size_t i0) { return i0 == 0 || s[i0 - 1] == u' '; }

// First diphthong row (in row order) whose sixDot starts s at i0; -1 none.
int FindDiphthong(const TDiphthongTable& d, std::u16string_view s, std::size_t i0) {
    const TSequenceTrie& trie = d.sixDotTrie;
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

}  // namespace

// ------------------------------------------------------------------ Unicode -> 6-dot

bool IsNeutral(char16_t c) { return IsNeutralFast(c); }

bool IsPassageKeeping(char16_t c) { return c == 0x2019 || c == 0x201C || c == 0x201D || c == 0x2026; }

std::u16string SixDotByUnicode(const TGreekCharTable& table, char16_t c) {
    std::u16string out;
    AppendSixDot(table, c, out);
    return out;
}

std::u16string SixDotRow(const TGreekCharTable& table, std::u16string_view row,
                         std::optional<std::u16string_view> nextRow, TSixDotState& state) {
    const std::size_t n = row.size();
    if (n == 0) return {};
    if (table.sixDotSliceByUnicode.empty()) return {};  // indexes not built: nothing to convert with
    // Worst case per character: a marker and the longest sequence. The row
    // goes in chunks, so that room is made for a chunk at a time.
    const std::size_t perChar = 3 + static_cast<std::size_t>(std::max(table.longestSixDot, 1));
    constexpr std::size_t kChunk = 4096;
    constexpr std::size_t kSlack = 3 + TGreekCharTable::kPoolPadding;  // final marker, padded copy
    thread_local std::u16string buffer;
    std::size_t used = 0;
    char16_t* w = nullptr;
    const auto put = [&w](std::u16string_view t) {
        for (char16_t ch : t) *w++ = ch;
    };
    const std::uint32_t* const slices = table.sixDotSliceByUnicode.data();
    const char16_t* const pool = table.sixDotPool.data();
    bool inPassage = state.inLatinPassage;
    for (std::size_t start = 0; start < n; start += kChunk) {
        const std::size_t end = std::min(n, start + kChunk);
        const std::size_t need = used + (end - start) * perChar + kSlack;
        if (buffer.size() < need) buffer.resize(std::max(need, buffer.size() * 2));
        w = buffer.data() + used;
        for (std::size_t i = start; i < end; ++i) {
            const char16_t c = row[i];
            if (c < kGreekThreshold) {
                if (!inPassage && !IsNeutralFast(c)) {
                    put(kOpeningMarker);
                    inPassage = true;
                }
            } else if (c > kGreekThreshold && inPassage && !IsPassageKeeping(c)) {
                put(kClosingMarker);
                inPassage = false;
            }
            const std::uint32_t slice = slices[c];
            const char16_t* src = pool + (slice >> 8);
            const std::size_t len = slice & 0xFF;
            if (len <= TGreekCharTable::kPoolPadding) {
                std::memcpy(w, src, TGreekCharTable::kPoolPadding * sizeof(char16_t));
            } else {
                std::memcpy(w, src, len * sizeof(char16_t));
            }
            w += len;
        }
        used = static_cast<std::size_t>(w - buffer.data());
    }
    if (inPassage && (!nextRow || nextRow->empty() || (*nextRow)[0] > kGreekThreshold)) {
        put(kClosingMarker);
        inPassage = false;
    }
    state.inLatinPassage = inPassage;
    std::u16string result(TrimView(std::u16string_view(buffer.data(), static_cast<std::size_t>(w - buffer.data()))));
    if (buffer.size() > (std::size_t{1} << 20)) std::u16string().swap(buffer);  // keep no huge buffer
    return result;
}

std::optional<TRows> SixDotByUnicode(const TGreekCharTable& table, const TRows& rows) {
    if (rows.empty()) return std::nullopt;
    // Rows already in NFC (nearly always) are used as they are.
    std::vector<std::u16string_view> source(rows.begin(), rows.end());
    std::vector<std::u16string> normalised;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        if (IsNfc(rows[j])) continue;
        if (normalised.empty()) normalised.resize(rows.size());
        normalised[j] = NormalizeNfc(rows[j]);
        source[j] = normalised[j];
    }
    TRows out;
    out.reserve(source.size());
    TSixDotState state;
    for (std::size_t j = 0; j < source.size(); ++j) {
        std::optional<std::u16string_view> next;
        if (j + 1 < source.size()) next = source[j + 1];
        out.push_back(SixDotRow(table, source[j], next, state));
    }
    return out;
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

TSixDotMatch MatchSixDotAt(const TCharacterTables& tables, std::u16string_view s, int pos, int tryLength,
                           bool inLatinPassage) {
    if (pos < 1 || static_cast<std::size_t>(pos) > s.size()) return {};
    const std::size_t i0 = static_cast<std::size_t>(pos - 1);
    const char16_t c = s[i0];
    if (IsSixDotDelimiter(c) || inLatinPassage) return {TMatchKind::Delimiter, std::u16string(1, c), 1};
    if (IsWordStart(s, i0)) {
        const int d = FindDiphthong(tables.diphthongs, s, i0);
        if (d >= 0) {
            const TDiphthongRow& row = tables.diphthongs.rows[d];
            return {TMatchKind::Diphthong, row.pair, static_cast<int>(row.sixDot.size())};
        }
    }
    const TGreekCharTable& g = tables.greek;
    if (tryLength < 1 || i0 + static_cast<std::size_t>(tryLength) > s.size() || g.sixDotTrie.nodes.empty()) return {};
    int node = 0;
    for (int k = 0; k < tryLength && node >= 0; ++k) node = g.sixDotTrie.Child(node, s[i0 + k]);
    if (node < 0) return {};
    const int r = g.sixDotTrie.nodes[node].firstRow;
    if (r < 0 || r > g.lastGreekRow) return {};
    const char16_t x = (tryLength == 1 && c == u'h') ? kLoneRoughBreathing : g.rows[r].unicode;
    return {TMatchKind::Character, std::u16string(1, x), tryLength};
}

std::u16string UnicodeRow(const TCharacterTables& tables, std::u16string_view row, TUnicodeState& state) {
    if (row.empty()) return {};
    const TGreekCharTable& g = tables.greek;
    const TSequenceTrie& trie = g.sixDotTrie;
    std::u16string s;
    s.reserve(row.size() + 1);
    s.assign(row);
    s += u' ';
    const std::size_t len = s.size();
    const int longest = g.longestSixDot;
    std::u16string out;
    out.reserve(row.size());

    std::size_t i0 = 0;  // pos - 1
    int tryLength = longest;
    while (i0 < len && tryLength >= 1) {
        if (IsMarkerAt(s, i0)) {
            state.inLatinPassage = !state.inLatinPassage;
            i0 += 2;
            if (i0 >= len) break;  // cannot happen: s ends with a space
        }
        const char16_t c = s[i0];
        char16_t x;
        bool delimiter = false;
        int advance = 1;
        if (IsDelimiterFast(c) || state.inLatinPassage) {
            x = c;
            delimiter = true;
        } else {
            const bool wordStart = IsWordStart(s, i0);
            if (wordStart) {
                const int d = FindDiphthong(tables.diphthongs, s, i0);
                if (d >= 0) {
                    const TDiphthongRow& drow = tables.diphthongs.rows[d];
                    out += drow.pair;
                    i0 += drow.sixDot.size();
                    tryLength = longest;
                    continue;
                }
            }
            // The longest sequence of at most tryLength characters that a row
            // has, first row within one length.
            int bestRow = -1, bestLen = 0;
            if (!trie.nodes.empty()) {
                int node = 0;
                for (int k = 0; k < tryLength && i0 + k < len; ++k) {
                    node = trie.Child(node, s[i0 + k]);
                    if (node < 0) break;
                    const int r = trie.nodes[node].firstRow;
                    if (r >= 0 && r <= g.lastGreekRow) {
                        bestRow = r;
                        bestLen = k + 1;
                    }
                }
            }
            if (bestLen != tryLength) {
                // No sequence of exactly tryLength characters here. The rules
                // shorten tryLength one step at a time, testing for a marker at
                // each step; a marker can stand here only right after another
                // one was skipped, and then the steps are taken one by one.
                if (IsMarkerAt(s, i0) || bestRow < 0) {
                    const bool stepwise = IsMarkerAt(s, i0);
                    if (stepwise) {
                        --tryLength;
                    } else {
                        tryLength = 0;
                    }
                    if (tryLength == 0) {
                        tryLength = longest;
                        ++i0;  // the character matches nothing: dropped
                    }
                    continue;
                }
                tryLength = bestLen;
            }
            x = (tryLength == 1 && c == u'h') ? kLoneRoughBreathing : g.rows[bestRow].unicode;
            advance = tryLength;
        }
        if (delimiter && state.previous == kSigma && !out.empty()) out.back() = kFinalSigma;
        if (IsWordStart(s, i0)) {
            if (const char16_t t = WordInitialSmoothBreathing(x)) x = t;
        }
        out += x;
        state.previous = x;
        tryLength = longest;
        i0 += static_cast<std::size_t>(advance);
    }
    TrimInPlace(out);
    return out;
}

TRows UnicodeBySixDot(const TCharacterTables& tables, const TRows& rows, TUnicodeMode mode) {
    if (mode == TUnicodeMode::ItalianCopy) return rows;
    TRows out;
    out.reserve(rows.size());
    TUnicodeState state;
    for (const auto& r : rows) out.push_back(UnicodeRow(tables, r, state));
    return out;
}

// ------------------------------------------------------------------ rows and texts

TRows SplitLines(std::u16string_view text) {
    TRows rows;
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

std::u16string JoinLines(const TRows& rows, std::u16string_view lineBreak) {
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
