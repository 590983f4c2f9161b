#include "ReferenceConvert.h"

#include <algorithm>
#include <unordered_map>

namespace reference {

namespace {
// What the scans over the tables given to RememberLookups answer: the
// answers per character kept as they are asked, the first row of each text
// gathered by one pass over the rows.
struct Remembered {
    const CharacterTables* tables = nullptr;
    std::vector<std::optional<std::u16string>> sixDot;                      // per code
    std::vector<std::optional<std::optional<std::u16string>>> alternative;  // per code
    TU16Index wordStartDiphthong;  // greek.wordStartDiphthongs: non-empty sixDot -> first row
    TU16Index diphthong;           // diphthongs: the same
    TU16Index characterRow;        // greek: sixDot -> first row
    std::size_t longestDiphthong = 0;  // the longest sixDot of the two diphthong tables
    // The diphthong last found at a word start: the conversion asks the same
    // place again for every shorter length.
    std::optional<std::pair<std::u16string, int>> lastDiphthong;  // text (cut to longestDiphthong), row
};

Remembered& Memo() {
    static Remembered memo;
    return memo;
}

bool Remembers(const GreekCharTable& t) { return Memo().tables && &Memo().tables->greek == &t; }

// The answer kept for `c`, or `scan`'s answer kept for the next time.
template <typename T, typename Scan>
const T& Kept(std::vector<std::optional<T>>& answers, char16_t c, Scan scan) {
    std::optional<T>& kept = answers[c];
    if (!kept) kept = scan();
    return *kept;
}

// The first row (in row order) whose non-empty text begins `s`, -1 none.
int FirstBeginning(const TU16Index& firstRow, std::u16string_view s) {
    int first = -1;
    for (std::size_t n = 1; n <= std::min(Memo().longestDiphthong, s.size()); ++n)
        if (auto it = firstRow.find(s.substr(0, n)); it != firstRow.end() && (first < 0 || it->second < first))
            first = it->second;
    return first;
}


std::u16string TrimmedCopy(std::u16string s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    return s.substr(b, e - b);
}

const std::u16string kSmoothVowels = u"\u1F00\u1F08\u1F10\u1F18\u1F20\u1F28\u1F30\u1F38\u1F40\u1F48\u1F50\u1F60\u1F68";
const std::u16string kCapitalBareVowels = u"\u0391\u0395\u0397\u0399\u039F\u03A9";
// 6-dot characters after which a word has ended.
const std::u16string kWordEnds = u" \t\r\n,.;'?\u00B7\u00BB\u201D";

char16_t BareVowel(char16_t c) {
    for (char16_t v : u"\u03B1\u0391\u03B5\u0395\u03B7\u0397\u03B9\u0399\u03BF\u039F\u03C5\u03C9\u03A9")
        if (v && WordInitialSmoothBreathing(v) == c) return v;
    return 0;
}

bool AtWordStart(const std::u16string& out) { return TrimmedCopy(out).empty() || out.back() == u' '; }

// First word-start diphthong row whose text begins `text`, -1 none.
int ScanDiphthongBeginning(const DiphthongTable& d, const std::u16string& text) {
    for (int r = 0; r < static_cast<int>(d.rows.size()); ++r)
        if (!d.rows[r].sixDot.empty() && text.compare(0, d.rows[r].sixDot.size(), d.rows[r].sixDot) == 0) return r;
    return -1;
}

int DiphthongBeginning(const GreekCharTable& t, const std::u16string& text) {
    if (!Remembers(t)) return ScanDiphthongBeginning(t.wordStartDiphthongs, text);
    return FirstBeginning(Memo().wordStartDiphthong, text);
}

// The first later row of c with another text that reads back as c.
std::optional<std::u16string> ScanAlternative(const GreekCharTable& t, char16_t c) {
    int first = -1;
    for (int r = 0; r <= t.lastGreekRow; ++r) {
        if (t.rows[r].unicode != c) continue;
        if (first < 0) {
            first = r;
            continue;
        }
        if (t.rows[r].sixDot.empty() || t.rows[r].sixDot == t.rows[first].sixDot) continue;
        for (int q = 0; q <= t.lastGreekRow; ++q)
            if (t.rows[q].sixDot == t.rows[r].sixDot) {
                if (t.rows[q].unicode == c) return t.rows[r].sixDot;
                break;
            }
    }
    return std::nullopt;
}

std::optional<std::u16string> Alternative(const GreekCharTable& t, char16_t c) {
    if (!Remembers(t)) return ScanAlternative(t, c);
    return Kept(Memo().alternative, c, [&] { return ScanAlternative(t, c); });
}

// The text written for L[i] when it is a vowel with a bare smooth breathing:
// the breathing is written out unless the conversion back restores it.
std::u16string SmoothVowel(const GreekCharTable& t, const std::u16string& out, const std::u16string& L, std::size_t i,
                           bool runsOn) {
    const std::u16string text = reference::SixDotByUnicode(t, L[i]);
    const char16_t bare = BareVowel(L[i]);
    const std::optional<std::u16string> alt = Alternative(t, L[i]);
    if (!bare || !alt || text != reference::SixDotByUnicode(t, bare)) return text;
    const auto from = [&](std::size_t f) {
        // (Only the beginning that a diphthong can cover counts, when that is known.)
        const std::size_t enough = Remembers(t) ? Memo().longestDiphthong : std::u16string::npos;
        std::u16string rest;
        for (std::size_t k = f; k < L.size() && rest.size() < enough; ++k) rest += reference::SixDotByUnicode(t, L[k]);
        return rest;
    };
    const auto givesPair = [&](std::size_t f) {
        const int r = DiphthongBeginning(t, from(f));
        if (r < 0 || f + 1 >= L.size()) return false;
        const DiphthongRow& d = t.wordStartDiphthongs.rows[r];
        return d.pair == std::u16string{L[f], L[f + 1]} &&
               d.sixDot.size() == reference::SixDotByUnicode(t, L[f]).size() + reference::SixDotByUnicode(t, L[f + 1]).size();
    };
    // A row carrying on a word that a hyphen broke starts no word.
    const auto wordStart = [&](const std::u16string& before) {
        return AtWordStart(before) && !(runsOn && TrimmedCopy(before).empty());
    };
    if (wordStart(out)) {
        if (i + 1 >= L.size() || (L[i + 1] < 0x0384 && !IsNeutral(L[i + 1]))) return *alt;
        if (const std::u16string next = reference::SixDotByUnicode(t, L[i + 1]);
            !next.empty() && kWordEnds.find(next[0]) != std::u16string::npos)
            return *alt;
        if (kCapitalBareVowels.find(bare) != std::u16string::npos && i + 1 < L.size() &&
            reference::SixDotByUnicode(t, L[i + 1]).starts_with(u"$"))
            return *alt;
        if (DiphthongBeginning(t, from(i)) < 0 || givesPair(i)) return text;
        return *alt;
    }
    if (i == 0) return *alt;
    const std::u16string previous = reference::SixDotByUnicode(t, L[i - 1]);
    if (out.size() < previous.size() || !out.ends_with(previous)) return *alt;
    if (!wordStart(out.substr(0, out.size() - previous.size()))) return *alt;
    return givesPair(i - 1) ? text : *alt;
}
}  // namespace

namespace {
std::u16string ScanSixDotByUnicode(const GreekCharTable& table, char16_t c) {
    if (c == u' ' || c == u'\'' || c == u',' || c == u'.' || c == u';') return std::u16string(1, c);
    for (int r = 0; r <= table.lastGreekRow; ++r) {
        if (table.rows[r].unicode == c) {
            if (table.rows[r].sixDotCodes == u"null") return u" ";
            return table.rows[r].sixDot;
        }
    }
    return std::u16string(1, c);
}
}  // namespace

std::u16string SixDotByUnicode(const GreekCharTable& table, char16_t c) {
    if (!Remembers(table)) return ScanSixDotByUnicode(table, c);
    return Kept(Memo().sixDot, c, [&] { return ScanSixDotByUnicode(table, c); });
}

std::optional<Rows> SixDotRows(const GreekCharTable& table, const Rows& rows) {
    if (rows.empty()) return std::nullopt;
    Rows result;
    bool inLatinPassage = false;
    bool runsOn = false;  // the last row written that was not blank ended with "-"
    const int lineCount = static_cast<int>(rows.size());
    for (int j = 0; j < lineCount; ++j) {
        const std::u16string& L = rows[j];
        std::u16string out;
        const int n = static_cast<int>(L.size());
        for (int i = 1; i <= n; ++i) {
            const char16_t c = L[i - 1];
            if (c < 0x0384 && !IsNeutral(c) && !inLatinPassage) {
                out += u" \\\\";
                inLatinPassage = true;
            }
            if (inLatinPassage && c > 0x0384 && !IsPassageKeeping(c)) {
                out += u"\\\\ ";
                inLatinPassage = false;
            }
            out += SmoothVowel(table, out, L, static_cast<std::size_t>(i - 1), runsOn);
            if (i == n && inLatinPassage) {
                if (j == lineCount - 1 || rows[j + 1].empty() || rows[j + 1][0] > 0x0384) {
                    out += u"\\\\ ";
                    inLatinPassage = false;
                }
            }
        }
        result.push_back(TrimmedCopy(out));
        if (!result.back().empty()) {
            const std::u16string trimmed = TrimmedCopy(L);
            runsOn = !trimmed.empty() && trimmed.back() == u'-';
        }
    }
    return result;
}

namespace {
// First diphthong row whose text `s` begins with, -1 none.
int ScanDiphthongAt(const DiphthongTable& d, std::u16string_view s) {
    for (int r = 0; r < kDiphthongCapacity; ++r) {
        const DiphthongRow& row = d.rows[r];
        if (row.sixDot.empty()) continue;
        if (row.sixDot.size() > s.size()) continue;
        if (s.substr(0, row.sixDot.size()) == row.sixDot) return r;
    }
    return -1;
}

// First Greek row whose sixDot is `q`, -1 none.
int ScanCharacterRow(const GreekCharTable& g, std::u16string_view q) {
    for (int r = 0; r <= g.lastGreekRow; ++r)
        if (g.rows[r].sixDot == q) return r;
    return -1;
}

// `wordStart`: whether a word may start at pos (not in a row that carries on
// a word broken by a hyphen).
SixDotMatch MatchAt(const CharacterTables& tables, std::u16string_view s, int pos, int tryLength, bool inLatinPassage,
                    bool wordStart) {
    const char16_t c = s[pos - 1];
    if (IsSixDotDelimiter(c) || inLatinPassage) return {MatchKind::Delimiter, std::u16string(1, c), 1};
    const bool remembered = Memo().tables == &tables;
    const std::u16string_view rest = s.substr(pos - 1);
    if (wordStart && (pos == 1 || s[pos - 2] == u' ')) {
        int r;
        if (remembered) {
            auto& last = Memo().lastDiphthong;
            const std::u16string_view key = rest.substr(0, Memo().longestDiphthong);
            if (!last || last->first != key) last.emplace(std::u16string(key), FirstBeginning(Memo().diphthong, key));
            r = last->second;
        } else {
            r = ScanDiphthongAt(tables.diphthongs, rest);
        }
        if (r >= 0) {
            const DiphthongRow& d = tables.diphthongs.rows[r];
            return {MatchKind::Diphthong, d.pair, static_cast<int>(d.sixDot.size())};
        }
    }
    const GreekCharTable& g = tables.greek;
    if (rest.size() < static_cast<std::size_t>(tryLength)) return {};  // (a negative length matches nothing)
    const std::u16string_view q = rest.substr(0, tryLength);
    int r = -1;
    if (!remembered) {
        r = ScanCharacterRow(g, q);
    } else if (auto it = Memo().characterRow.find(q); it != Memo().characterRow.end()) {
        r = it->second;
    }
    if (r < 0) return {};
    const char16_t x = (tryLength == 1 && c == u'h') ? char16_t(0x1FFE) : g.rows[r].unicode;
    return {MatchKind::Character, std::u16string(1, x), tryLength};
}
}  // namespace

SixDotMatch MatchSixDotAt(const CharacterTables& tables, std::u16string_view s, int pos, int tryLength,
                           bool inLatinPassage) {
    return MatchAt(tables, s, pos, tryLength, inLatinPassage, true);
}

Rows UnicodeRows(const CharacterTables& tables, const Rows& rows, UnicodeMode mode) {
    if (mode == UnicodeMode::ItalianCopy) return rows;
    Rows result;
    bool inLatinPassage = false;
    char16_t previous = 0;
    const int longest = tables.greek.longestSixDot;
    for (const std::u16string& L : rows) {
        if (L.empty()) {
            result.emplace_back();
            continue;
        }
        const std::u16string s = L + u" ";
        const int len = static_cast<int>(s.size());
        int pos = 1;
        int tryLength = longest;
        std::u16string out;
        const bool runsOn = previous == u'-';  // the row before ended with a hyphen
        while (pos <= len && tryLength >= 1) {
            if (pos + 1 <= len && s[pos - 1] == u'\\' && s[pos] == u'\\') {
                inLatinPassage = !inLatinPassage;
                // the space the conversion put on the marker's outer side is dropped
                if (inLatinPassage && pos > 1 && s[pos - 2] == u' ' && !out.empty() && out.back() == u' ') out.pop_back();
                pos += 2;
                if (!inLatinPassage && pos <= len && s[pos - 1] == u' ') pos += 1;
                if (pos > len) break;
            }
            const bool wordMayStart = !(runsOn && TrimmedCopy(out).empty());
            SixDotMatch r = MatchAt(tables, s, pos, tryLength, inLatinPassage, wordMayStart);
            if (r.kind == MatchKind::Diphthong) {
                out += r.text;
                pos += r.advance;
                tryLength = longest;
                continue;
            }
            if (r.kind == MatchKind::None) {
                tryLength -= 1;
                if (tryLength > 0) continue;
                tryLength = longest;
                if (s[pos - 1] <= 0x0384) {  // matches nothing: dropped
                    pos += 1;
                    continue;
                }
                r = {MatchKind::Character, std::u16string(1, s[pos - 1]), 1};  // above the threshold: copied
            }
            char16_t x = r.text[0];
            if (r.kind == MatchKind::Delimiter && previous == 0x03C3 && !out.empty()) out.back() = 0x03C2;
            if (wordMayStart && (pos == 1 || s[pos - 2] == u' ')) {
                const bool capitalFollows = kCapitalBareVowels.find(x) != std::u16string::npos &&
                                            pos + r.advance <= len && s[pos - 1 + r.advance] == u'$';
                const int after = pos - 1 + r.advance;  // 0-based
                const bool alone = after >= len || kWordEnds.find(s[after]) != std::u16string::npos;
                if (const char16_t t = WordInitialSmoothBreathing(x); t && !capitalFollows && !alone) x = t;
            }
            out += x;
            previous = x;
            tryLength = longest;
            pos += r.advance;
        }
        result.push_back(TrimmedCopy(out));
    }
    return result;
}

BetaCodeResult BetaCodeByUnicode(const GreekCharTable& table, std::u16string_view text) {
    if (text.empty()) return {};
    const char16_t ch = text[0];
    if (ch == u' ') return {u" ", std::nullopt};
    BetaCodeResult result;
    for (int r = 0; r <= table.lastGreekRow; ++r) {
        result.betaCode.assign(1, u' ');
        if (table.rows[r].unicode == ch) return {table.rows[r].betaCode, table.rows[r].name};
    }
    return result;
}

UnicodeResult UnicodeByBetaCode(const GreekCharTable& table, std::u16string_view composeKey) {
    const std::u16string key = TrimmedCopy(std::u16string(composeKey));
    for (int r = 0; r <= table.lastGreekRow; ++r)
        if (TrimmedCopy(table.rows[r].betaCode) == key)
            return {std::u16string(1, table.rows[r].unicode), table.rows[r].name};
    return {};
}

void RememberLookups(const CharacterTables& tables) {
    ForgetLookups();
    Remembered& m = Memo();
    m.tables = &tables;
    m.sixDot.resize(0x10000);
    m.alternative.resize(0x10000);
    // emplace keeps the earlier row of a text.
    for (int r = 0; r <= tables.greek.lastGreekRow; ++r) m.characterRow.emplace(tables.greek.rows[r].sixDot, r);
    for (int r = 0; r < kDiphthongCapacity; ++r) {
        const std::u16string& q = tables.diphthongs.rows[r].sixDot;
        if (!q.empty()) m.diphthong.emplace(q, r);
        m.longestDiphthong = std::max(m.longestDiphthong, q.size());
    }
    const std::vector<DiphthongRow>& wordStart = tables.greek.wordStartDiphthongs.rows;
    for (int r = 0; r < static_cast<int>(wordStart.size()); ++r) {
        const std::u16string& q = wordStart[r].sixDot;
        if (!q.empty()) m.wordStartDiphthong.emplace(q, r);
        m.longestDiphthong = std::max(m.longestDiphthong, q.size());
    }
}

void ForgetLookups() { Memo() = Remembered{}; }

int CharCodeByDots(const BrailleTable& braille6, std::u16string_view pattern) {
    for (int r = 0; r <= 115 && r < static_cast<int>(braille6.rows.size()); ++r)
        if (braille6.rows[r].dots == pattern) return ReadTableNumber(braille6.rows[r].charCode);
    return 0;
}

std::u16string DecodeUtf8(std::string_view s) {
    // A sequence's length by its first byte (0: never a first byte), then
    // its continuation bytes, then its value's range.
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto at = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
        const unsigned b = at(i);
        const std::size_t len = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        std::uint32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        bool ok = len > 0;
        for (std::size_t k = 1; ok && k < len; ++k) {
            ok = (at(i + k) & 0xC0) == 0x80;
            cp = cp << 6 | (at(i + k) & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= least[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!ok) {
            out += u'\uFFFD';
            ++i;
        } else if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            i += len;
        } else {
            out += static_cast<char16_t>(cp);
            i += len;
        }
    }
    return out;
}

}  // namespace reference
