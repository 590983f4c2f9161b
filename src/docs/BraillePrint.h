#pragma once
// The braille print file (".prt"): the 6-dot rows cut into lines of a fixed
// number of characters, a form feed ending each full page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace punctilla::docs {

inline constexpr char16_t kFormFeed = u'\f';

// Output lines for the rows of the 6-dot pane. Each row longer than
// `charsPerLine` is cut after the last blank among its first `charsPerLine`
// characters (or after `charsPerLine` characters when there is no blank); an
// empty row gives no line. With `linesPerPage` > 0 the line that completes a
// page ends with a form feed. `charsPerLine` must be at least 1.
std::vector<std::u16string> BuildBraillePrintLines(const std::vector<std::u16string>& rows,
                                                   int charsPerLine, int linesPerPage);

// A setting read as a whole number: an optional sign and decimal digits, nothing
// else, within the range of int. Empty text is not a whole number.
std::optional<int> ParseWholeNumber(std::u16string_view text);

}  // namespace punctilla::docs
