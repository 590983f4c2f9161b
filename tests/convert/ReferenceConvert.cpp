#include "ReferenceConvert.h"

#include "tables/CodePage.h"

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
// The vowels the conversion back may change at a word start.
const std::u16string kBareVowels = u"\u03B1\u0391\u03B5\u0395\u03B7\u0397\u03B9\u0399\u03BF\u039F\u03C5\u03A5\u03C9\u03A9";
const std::u16string kClosing = u"\\\\ ";

bool HeldByWindows1252(char16_t c) { return IsWindows1252Representable(std::u16string_view(&c, 1)); }
// What a passage cannot hold as itself.
bool NoSelfForm(char16_t c) { return !HeldByWindows1252(c) || c == u'\\' || c == u'#'; }
bool Opens(char16_t c) { return c < 0x0384 && !IsNeutral(c) && HeldByWindows1252(c); }
bool Closes(char16_t c) { return c > 0x0384 && !IsPassageKeeping(c); }
bool StandAloneMark(char16_t c) {
    return c == 0x00AF || c == 0x02D8 || c == 0x0384 || c == 0x0385 || c == 0x037A || (c >= 0x1FBD && c <= 0x1FC1) ||
           (c >= 0x1FCD && c <= 0x1FCF) || (c >= 0x1FDD && c <= 0x1FDF) || (c >= 0x1FED && c <= 0x1FEF) ||
           c == 0x1FFD || c == 0x1FFE;
}
std::u16string Escape(char16_t c) {
    const char* digits = "0123456789abcdef";
    std::u16string e = u"#";
    for (int shift = 12; shift >= 0; shift -= 4) e += static_cast<char16_t>(digits[(c >> shift) & 0xF]);
    return e;
}
// The code of "#" and four lower-case hexadecimal digits at s[i], -1 none.
int EscapeCode(std::u16string_view s, std::size_t i) {
    if (i + 5 > s.size() || s[i] != u'#') return -1;
    int code = 0;
    for (std::size_t k = 1; k < 5; ++k) {
        const std::u16string hex = u"0123456789abcdef";
        const std::size_t v = hex.find(s[i + k]);
        if (v == std::u16string::npos) return -1;
        code = code * 16 + static_cast<int>(v);
    }
    return code;
}

char16_t BareVowel(char16_t c) {
    for (char16_t v : u"\u03B1\u0391\u03B5\u0395\u03B7\u0397\u03B9\u0399\u03BF\u039F\u03C5\u03C9\u03A9")
        if (v && WordInitialSmoothBreathing(v) == c) return v;
    return 0;
}

// Whether the conversion back sees a word start after `out` (this row's
// 6-dot text so far): at the row's start unless the row carries on a word
// broken by a hyphen, after a space, after a passage ending with a blank.
bool AtWordStart(std::u16string out, bool runsOn) {
    const bool afterPassage = out.ends_with(kClosing);
    if (afterPassage) out.resize(out.size() - kClosing.size());
    if (TrimmedCopy(out).empty()) return !runsOn;
    return afterPassage ? out.back() <= u' ' : out.back() == u' ';
}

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

// The texts of L[f...] as the conversion back reads them at a word start (a
// passage opening there puts its marker's space); `second`, when given, is
// the text written for L[f + 1].
std::u16string TextsFrom(const GreekCharTable& t, const std::u16string& L, std::size_t f,
                         const std::optional<std::u16string>& second = std::nullopt) {
    // (Only the beginning that a diphthong can cover counts, when that is known.)
    const std::size_t enough = Remembers(t) ? Memo().longestDiphthong : std::u16string::npos;
    std::u16string rest;
    for (std::size_t k = f; k < L.size() && rest.size() < enough; ++k) {
        if (k > f && Opens(L[k])) return rest + u' ';
        rest += k == f + 1 && second ? *second : reference::SixDotByUnicode(t, L[k]);
    }
    return rest;
}

// Whether word-start diphthong row r gives back L[f] and L[f + 1] themselves.
bool PairOf(const GreekCharTable& t, const std::u16string& L, int r, std::size_t f) {
    if (r < 0 || f + 1 >= L.size()) return false;
    const DiphthongRow& d = t.wordStartDiphthongs.rows[r];
    return d.pair == std::u16string{L[f], L[f + 1]} &&
           d.sixDot.size() == reference::SixDotByUnicode(t, L[f]).size() + reference::SixDotByUnicode(t, L[f + 1]).size();
}

bool GivesPair(const GreekCharTable& t, const std::u16string& L, std::size_t f) {
    return PairOf(t, L, DiphthongBeginning(t, TextsFrom(t, L, f)), f);
}

// The first 6-dot unit after the text of L[i]: a space where a passage opens
// there, 0 at the end of the row.
bool TextsJoin(const GreekCharTable& t, const std::u16string& before, const std::u16string& after);

// (A rho written as its escape, before a vowel with the rough breathing,
// begins with "#".)
char16_t UnitAfter(const GreekCharTable& t, const std::u16string& L, std::size_t i) {
    if (i + 1 >= L.size()) return 0;
    if (Opens(L[i + 1])) return u' ';
    const std::u16string next = reference::SixDotByUnicode(t, L[i + 1]);
    if ((L[i + 1] == 0x03C1 || L[i + 1] == 0x03A1) && i + 2 < L.size() && !Opens(L[i + 2]) &&
        TextsJoin(t, next, reference::SixDotByUnicode(t, L[i + 2])))
        return u'#';
    return next.empty() ? 0 : next[0];
}

// The text written for L[i] when it is a vowel with a bare smooth breathing:
// the breathing is written out unless the conversion back restores it.
std::u16string SmoothVowel(const GreekCharTable& t, const std::u16string& out, const std::u16string& L, std::size_t i,
                           bool runsOn) {
    const std::u16string text = reference::SixDotByUnicode(t, L[i]);
    const char16_t bare = BareVowel(L[i]);
    const std::optional<std::u16string> alt = Alternative(t, L[i]);
    if (!bare || !alt || text != reference::SixDotByUnicode(t, bare)) return text;
    if (AtWordStart(out, runsOn)) {
        const char16_t after = UnitAfter(t, L, i);
        if (after == 0 || kWordEnds.find(after) != std::u16string::npos) return *alt;
        if (kCapitalBareVowels.find(bare) != std::u16string::npos && after == u'$') return *alt;
        if (DiphthongBeginning(t, TextsFrom(t, L, i)) < 0 || GivesPair(t, L, i)) return text;
        return *alt;
    }
    if (i == 0) return *alt;
    const std::u16string previous = reference::SixDotByUnicode(t, L[i - 1]);
    if (out.size() < previous.size() || !out.ends_with(previous)) return *alt;
    if (!AtWordStart(out.substr(0, out.size() - previous.size()), runsOn)) return *alt;
    return GivesPair(t, L, i - 1) ? text : *alt;
}

// Whether the character at a word start, L[i], comes back as it is: a
// diphthong read there is its own pair (a vowel with an unwritten smooth
// breathing after it writes the breathing out where it is not), or else a
// bare vowel takes no breathing.
bool KeepsWordStart(const GreekCharTable& t, const std::u16string& L, std::size_t i) {
    int r = DiphthongBeginning(t, TextsFrom(t, L, i));
    if (r >= 0) {
        if (PairOf(t, L, r, i)) return true;
        if (i + 1 < L.size() && BareVowel(L[i + 1]) &&
            reference::SixDotByUnicode(t, L[i + 1]) == reference::SixDotByUnicode(t, BareVowel(L[i + 1])))
            if (const std::optional<std::u16string> alt = Alternative(t, L[i + 1]))
                r = DiphthongBeginning(t, TextsFrom(t, L, i, alt));
        if (r >= 0) return false;
    }
    if (!WordInitialSmoothBreathing(L[i])) return true;
    const char16_t after = UnitAfter(t, L, i);
    if (after == 0 || kWordEnds.find(after) != std::u16string::npos) return true;
    return kCapitalBareVowels.find(L[i]) != std::u16string::npos && after == u'$';
}

// Whether `before` then `after` read back otherwise: a row's text starts with
// `before` and the first unit of `after`, or two grave cells make a marker.
bool TextsJoin(const GreekCharTable& t, const std::u16string& before, const std::u16string& after) {
    if (before.empty() || after.empty()) return false;
    if (before.back() == u'\\' && after.front() == u'\\') return true;
    const std::u16string joined = before + after.front();
    for (int r = 0; r <= t.lastGreekRow; ++r)
        if (t.rows[r].sixDot.starts_with(joined)) return true;
    return false;
}

// The text of L[i] outside a passage, after what the row has written.
std::u16string GreekText(const GreekCharTable& t, const std::u16string& out, const std::u16string& L, std::size_t i,
                         bool runsOn) {
    const char16_t c = L[i];
    const std::u16string text = reference::SixDotByUnicode(t, c);
    if (BareVowel(c)) return SmoothVowel(t, out, L, i, runsOn);
    // A stand-alone mark, or rho, whose text would join the next one's (or,
    // for a mark, an end of what is written before it): its escape.
    if (StandAloneMark(c) || c == 0x03C1 || c == 0x03A1) {
        const std::u16string next =
            i + 1 < L.size() && !Opens(L[i + 1]) ? reference::SixDotByUnicode(t, L[i + 1]) : std::u16string();
        bool joins = TextsJoin(t, text, next);
        for (std::size_t n = 1; StandAloneMark(c) && !joins && n <= out.size() && n <= std::size_t(t.longestSixDot); ++n)
            joins = TextsJoin(t, out.substr(out.size() - n), text);
        // a mark at a word start may begin a diphthong's text there
        if (StandAloneMark(c) && !joins && AtWordStart(out, runsOn)) joins = DiphthongBeginning(t, TextsFrom(t, L, i)) >= 0;
        return joins ? Escape(c) : text;
    }
    if (c < 0x100 && !HeldByWindows1252(c)) return Escape(c);
    // A medial σ before a delimiter or at the end of the row would come back final.
    if (c == 0x03C3 && !text.empty() && text != Escape(c) && (i + 1 == L.size() || IsSixDotDelimiter(L[i + 1])))
        return Escape(c);
    // A word's first character, at the row's start, after a space or first
    // after a passage, where the conversion back would read a diphthong that
    // is not there or give a bare vowel a breathing: the sign before it.
    const bool placed = i == 0 || L[i - 1] == u' ' || out.ends_with(kClosing);
    if (placed && AtWordStart(out, runsOn) && !KeepsWordStart(t, L, i)) return u">" + text;
    return text;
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
    // No row: itself, unless Windows-1252 lacks it or (above U+00FF) a row has
    // it as its whole text; then its escape.
    if (c < 0x100) return HeldByWindows1252(c) ? std::u16string(1, c) : Escape(c);
    if (NoSelfForm(c)) return Escape(c);
    for (int r = 0; r <= table.lastGreekRow; ++r)
        if (table.rows[r].sixDot == std::u16string(1, c)) return Escape(c);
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
            if (Opens(c) && !inLatinPassage) {
                out += u" \\\\";
                inLatinPassage = true;
            }
            if (inLatinPassage && Closes(c)) {
                out += u"\\\\ ";
                inLatinPassage = false;
            }
            // In a passage a code is itself, or its escape where it has no
            // form of its own there.
            if (inLatinPassage)
                out += NoSelfForm(c) ? Escape(c) : std::u16string(1, c);
            else
                out += GreekText(table, out, L, static_cast<std::size_t>(i - 1), runsOn);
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

// `wordStart`: whether a word starts at pos, where a diphthong is read.
SixDotMatch MatchAt(const CharacterTables& tables, std::u16string_view s, int pos, int tryLength, bool inLatinPassage,
                    bool wordStart) {
    const char16_t c = s[pos - 1];
    if (IsSixDotDelimiter(c) || inLatinPassage) return {MatchKind::Delimiter, std::u16string(1, c), 1};
    const bool remembered = Memo().tables == &tables;
    const std::u16string_view rest = s.substr(pos - 1);
    if (wordStart) {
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
    return MatchAt(tables, s, pos, tryLength, inLatinPassage, pos == 1 || s[pos - 2] == u' ');
}

Rows UnicodeRows(const CharacterTables& tables, const Rows& rows, UnicodeMode mode) {
    if (mode == UnicodeMode::ItalianCopy) return rows;
    Rows result;
    bool inLatinPassage = false;
    char16_t previous = 0;
    const int longest = tables.greek.longestSixDot;
    const auto isMarker = [](const std::u16string& s, int pos) {  // at pos (1-based)
        return pos + 1 <= static_cast<int>(s.size()) && s[pos - 1] == u'\\' && s[pos] == u'\\';
    };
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
        // A word starts at the row's start, unless the row carries on a word
        // broken by a hyphen at the end of the row before; after a space;
        // after a passage whose last character is a blank.
        bool wordStart = previous != u'-';
        bool bare = false;  // after the sign, until the next character is read
        while (pos <= len && tryLength >= 1) {
            if (isMarker(s, pos)) {
                inLatinPassage = !inLatinPassage;
                pos += 2;
                // the space the conversion put after a closing marker is its own
                if (!inLatinPassage && pos <= len && s[pos - 1] == u' ') pos += 1;
                if (pos > len) break;
            }
            const char16_t c = s[pos - 1];
            if (!inLatinPassage && c == u' ' && isMarker(s, pos + 1)) {  // the opening marker's own space
                pos += 1;
                tryLength = longest;
                continue;
            }
            if (const int code = EscapeCode(s, static_cast<std::size_t>(pos - 1)); code >= 0) {
                out += static_cast<char16_t>(code);
                previous = 0;
                wordStart = false;
                pos += 5;
                tryLength = longest;
                continue;
            }
            if (inLatinPassage || IsSixDotDelimiter(c)) {
                // σ becomes ς before a delimiter outside a passage only
                if (!inLatinPassage && previous == 0x03C3 && !out.empty()) out.back() = 0x03C2;
                out += c;
                previous = c;
                wordStart = inLatinPassage ? c <= u' ' : c == u' ';
                pos += 1;
                tryLength = longest;
                continue;
            }
            // The sign before a word's first character: what follows is read
            // as it stands, where a diphthong would be read or a bare vowel
            // take a breathing; anywhere else it is copied.
            if (c == u'>' && pos < len && !bare) {
                for (int n = longest; n >= 1 && !bare; --n) {
                    const SixDotMatch m = MatchAt(tables, s, pos + 1, n, false, true);
                    if (m.kind == MatchKind::Diphthong) {
                        bare = true;
                    } else if (m.kind == MatchKind::Character) {
                        bare = kBareVowels.find(m.text[0]) != std::u16string::npos;
                        break;
                    }
                }
                if (bare) {
                    pos += 1;
                    tryLength = longest;
                }
            }
            SixDotMatch r = MatchAt(tables, s, pos, tryLength, false, wordStart && !bare);
            if (r.kind == MatchKind::Diphthong) {
                out += r.text;
                wordStart = false;
                pos += r.advance;
                tryLength = longest;
                continue;
            }
            if (r.kind == MatchKind::None) {
                tryLength -= 1;
                if (tryLength > 0) continue;
                tryLength = longest;
                r = {MatchKind::Character, std::u16string(1, s[pos - 1]), 1};  // matches nothing: copied
            }
            char16_t x = r.text[0];
            if (wordStart && !bare) {
                const bool capitalFollows = kCapitalBareVowels.find(x) != std::u16string::npos &&
                                            pos + r.advance <= len && s[pos - 1 + r.advance] == u'$';
                const int after = pos - 1 + r.advance;  // 0-based
                const bool alone = after >= len || kWordEnds.find(s[after]) != std::u16string::npos;
                if (const char16_t t = WordInitialSmoothBreathing(x); t && !capitalFollows && !alone) x = t;
            }
            out += x;
            previous = x;
            wordStart = false;
            bare = false;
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
