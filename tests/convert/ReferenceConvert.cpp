#include "ReferenceConvert.h"

namespace reference {

namespace {
std::u16string TrimmedCopy(std::u16string s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    return s.substr(b, e - b);
}
}  // namespace

std::u16string SixDotByUnicode(const GreekCharTable& table, char16_t c) {
    if (c == u' ' || c == u'\'' || c == u',' || c == u'.' || c == u';') return std::u16string(1, c);
    for (int r = 0; r <= table.lastGreekRow; ++r) {
        if (table.rows[r].unicode == c) {
            if (table.rows[r].sixDotCodes == u"null") return u" ";
            return table.rows[r].sixDot;
        }
    }
    return std::u16string(1, c);
}

std::optional<Rows> SixDotRows(const GreekCharTable& table, const Rows& rows) {
    if (rows.empty()) return std::nullopt;
    Rows result;
    bool inLatinPassage = false;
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
            out += reference::SixDotByUnicode(table, c);
            if (i == n && inLatinPassage) {
                if (j == lineCount - 1 || rows[j + 1].empty() || rows[j + 1][0] > 0x0384) {
                    out += u"\\\\ ";
                    inLatinPassage = false;
                }
            }
        }
        result.push_back(TrimmedCopy(out));
    }
    return result;
}

SixDotMatch MatchSixDotAt(const CharacterTables& tables, std::u16string_view s, int pos, int tryLength,
                           bool inLatinPassage) {
    const char16_t c = s[pos - 1];
    if (IsSixDotDelimiter(c) || inLatinPassage) return {MatchKind::Delimiter, std::u16string(1, c), 1};
    if (pos == 1 || s[pos - 2] == u' ') {
        for (int r = 0; r < kDiphthongCapacity; ++r) {
            const DiphthongRow& d = tables.diphthongs.rows[r];
            if (d.sixDot.empty()) continue;
            if (pos - 1 + d.sixDot.size() > s.size()) continue;
            if (s.substr(pos - 1, d.sixDot.size()) == d.sixDot)
                return {MatchKind::Diphthong, d.pair, static_cast<int>(d.sixDot.size())};
        }
    }
    const GreekCharTable& g = tables.greek;
    for (int r = 0; r <= g.lastGreekRow; ++r) {
        const std::u16string& q = g.rows[r].sixDot;
        if (static_cast<int>(q.size()) != tryLength) continue;
        if (pos - 1 + q.size() > s.size()) continue;
        if (s.substr(pos - 1, q.size()) == q) {
            const char16_t x = (tryLength == 1 && c == u'h') ? char16_t(0x1FFE) : g.rows[r].unicode;
            return {MatchKind::Character, std::u16string(1, x), tryLength};
        }
    }
    return {};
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
        while (pos <= len && tryLength >= 1) {
            if (pos + 1 <= len && s[pos - 1] == u'\\' && s[pos] == u'\\') {
                inLatinPassage = !inLatinPassage;
                pos += 2;
            }
            const SixDotMatch r = reference::MatchSixDotAt(tables, s, pos, tryLength, inLatinPassage);
            if (r.kind == MatchKind::Diphthong) {
                out += r.text;
                pos += r.advance;
                tryLength = longest;
                continue;
            }
            if (r.kind == MatchKind::None) {
                tryLength -= 1;
                if (tryLength == 0) {
                    tryLength = longest;
                    pos += 1;
                }
                continue;
            }
            char16_t x = r.text[0];
            if (r.kind == MatchKind::Delimiter && previous == 0x03C3 && !out.empty()) out.back() = 0x03C2;
            if (pos == 1 || s[pos - 2] == u' ') {
                if (const char16_t t = WordInitialSmoothBreathing(x)) x = t;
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

int CharCodeByDots(const BrailleTable& braille6, std::u16string_view pattern) {
    for (int r = 0; r <= 115 && r < static_cast<int>(braille6.rows.size()); ++r)
        if (braille6.rows[r].dots == pattern) return ReadTableNumber(braille6.rows[r].charCode);
    return 0;
}

}  // namespace reference
