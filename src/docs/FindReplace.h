#pragma once
// Find and replace over a pane's text. Positions are UTF-16 offsets from 0,
// a line break counting as the pane counts it (the caller passes the text
// in the pane's own form, so offsets map straight onto the pane's carets).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace punctilla::docs {

struct SearchOptions {
    bool matchCase = false;   // upper and lower case must agree
    bool wholeWord = false;   // the match must start and end at word boundaries
    bool ignoreMarks = false; // accents, breathings and other marks need not agree
};

// Position of the first match that begins at or after `start` and lies wholly
// inside `text`; nothing when there is none (or the search text is empty).
// The search never wraps to the beginning.
std::optional<std::size_t> FindInPane(std::u16string_view text, std::u16string_view searchText,
                                      std::size_t start, const SearchOptions& options);

struct ReplaceAllResult {
    std::u16string text;        // the text after every replacement
    int count = 0;              // number of replacements
    std::size_t caret = 0;      // just after the last inserted text (0 when none)
    // Where each replacement was made, in order, as a position in the text as
    // it stood at that moment (the earlier replacements made): a pane applies
    // them one after the other to reach `text`.
    std::vector<std::size_t> replacedAt;
};

// Replaces every occurrence, scanning forward from 0; the search goes on just
// after each inserted text, so a replace text that holds the search text is
// never searched again.
ReplaceAllResult ReplaceAllInPane(std::u16string_view text, std::u16string_view searchText,
                                   std::u16string_view replaceText, const SearchOptions& options);

// The case folding of a search without case: one code unit to one (upper
// case to lower case, final sigma to the ordinary one; surrogates unchanged).
char16_t FoldCase(char16_t u);

// Letter, digit or combining mark: what the whole-word option counts as part
// of a word (Greek and Latin alike).
bool IsWordCodePoint(char32_t c);

}  // namespace punctilla::docs
