#include "input/KeyRules.h"

#include <algorithm>

namespace {

// Keys of dots 1 to 6, in pattern order; on the 8-dot keyboard dot 7 and
// dot 8 follow (dot 8 has two keys: ";" and the Italian "ò").
constexpr std::u16string_view kDotKeys = u"FDSJKL";
constexpr std::u16string_view kEightDotKeys = u"FDSJKLA;\u00d2";

// Dot of a chord key (0 for dot 1), npos for another key.
std::size_t DotOfKey(char16_t c, bool eightDots) {
    const std::size_t dot = (eightDots ? kEightDotKeys : kDotKeys).find(ChordKeyUpper(c));
    return dot == 8 ? 7 : dot;
}

}  // namespace

char16_t ChordKeyUpper(char16_t c) {
    if ((c >= u'a' && c <= u'z') || c == u'\u00f2')
        return static_cast<char16_t>(c - 32);
    return c;
}

bool IsChordKey(char16_t c, bool eightDots) {
    return DotOfKey(c, eightDots) != std::u16string_view::npos;
}

std::u16string ChordPattern(std::u16string_view chordKeys, bool eightDots) {
    std::u16string pattern(eightDots ? 8 : 6, u'0');
    for (char16_t c : chordKeys) {
        const std::size_t dot = DotOfKey(c, eightDots);
        if (dot != std::u16string_view::npos)
            pattern[dot] = u'1';
    }
    return pattern;
}

std::u16string DecodeEightDotChord(const BrailleTable& braille8, std::u16string_view chordKeys) {
    const int code = CharCodeByDots(braille8, ChordPattern(chordKeys, true));
    return code == 0 ? std::u16string() : std::u16string(1, static_cast<char16_t>(code));
}

bool EndsGreekWord(char16_t c) {
    static constexpr std::u16string_view kEnds = u" \r\n,.;'\u00b7?!\"\u00ab\u00bb\u201c\u201d\u2026\u2014]";
    return kEnds.find(c) != std::u16string_view::npos;
}

ChordResult DecodeChord(const BrailleTable& braille6, std::u16string_view chordKeys, bool capitalNext) {
    ChordResult result;
    result.capitalNext = capitalNext;
    int code = CharCodeByDots(braille6, ChordPattern(chordKeys));
    if (code == kCapitalSignCode) {
        result.capitalSign = true;
        result.capitalNext = true;
        return result;
    }
    if (capitalNext && code >= 97 && code <= 122) {
        code -= 32;
        result.capitalNext = false;
    }
    if (code != 0)
        result.chordChar = std::u16string(1, static_cast<char16_t>(code));
    return result;
}

bool SigmaIsFinal(std::u16string_view textBefore, char16_t next, bool inLatinPassage) {
    return !textBefore.empty() && textBefore.back() == u's' && EndsGreekWord(next) && !inLatinPassage;
}

bool InLatinPassage(std::u16string_view text) {
    bool open = false;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = text.find(u'\\', from);
        if (at == std::u16string_view::npos)
            break;
        if (at + 1 < text.size() && text[at + 1] == u'\\')
            open = !open;
        from = at + 3;
    }
    return open;
}

std::optional<std::u16string> OneCharCodeName(const GreekCharTable& table, char16_t c) {
    const SequenceTrie& trie = table.sixDotTrie;
    if (trie.rootChild.empty())
        return std::nullopt;
    const int node = trie.rootChild[c];
    if (node < 0)
        return std::nullopt;
    const int row = trie.nodes[node].firstRow;
    if (row < 0 || row > table.lastGreekRow)
        return std::nullopt;
    return table.rows[row].name;
}

CaretCodeMatch CodeAtCaret(const GreekCharTable& table, std::u16string_view atCaret) {
    CaretCodeMatch result;
    const std::u16string_view t = TrimView(atCaret.substr(0, 4));
    if (t.empty()) {
        result.emptyAfterTrim = true;
        return result;
    }
    const SequenceTrie& trie = table.sixDotTrie;
    if (trie.rootChild.empty())
        return result;
    // Walk the prefix tree along t; the deepest node that ends a row's code
    // is the longest code (the first such row of that length).
    const std::size_t limit = std::min<std::size_t>(t.size(), static_cast<std::size_t>(std::max(table.longestSixDot, 0)));
    int node = -1;
    for (std::size_t i = 0; i < limit; ++i) {
        node = i == 0 ? trie.rootChild[t[0]] : trie.Child(node, t[i]);
        if (node < 0)
            break;
        const int row = trie.nodes[node].firstRow;
        if (row >= 0 && row <= table.lastGreekRow) {
            result.length = static_cast<int>(i) + 1;
            result.name = table.rows[row].name;
        }
    }
    return result;
}
