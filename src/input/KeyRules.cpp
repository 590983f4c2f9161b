#include "input/KeyRules.h"

#include <algorithm>

namespace {

// Keys of dots 1 to 6, in pattern order.
constexpr std::u16string_view kDotKeys = u"FDSJKL";

}  // namespace

char16_t ChordKeyUpper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

bool IsChordKey(char16_t c) {
    return kDotKeys.find(ChordKeyUpper(c)) != std::u16string_view::npos;
}

std::u16string ChordPattern(std::u16string_view chordKeys) {
    std::u16string pattern(6, u'0');
    for (char16_t c : chordKeys) {
        const std::size_t dot = kDotKeys.find(ChordKeyUpper(c));
        if (dot != std::u16string_view::npos)
            pattern[dot] = u'1';
    }
    return pattern;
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
