#pragma once
// The braille print file (".prt"): the 6-dot rows cut into lines of a fixed
// number of characters, a form feed ending each full page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/WholeNumber.h"

namespace punctilla::docs {

inline constexpr char16_t kFormFeed = u'\f';

// The counts the program uses until the user sets others in "Opzioni", and
// the batch converter's when none is given.
inline constexpr int kDefaultCharsPerLine = 100;
inline constexpr int kDefaultLinesPerPage = 25;

// Output lines for the rows of the 6-dot pane. Each row longer than
// `charsPerLine` is cut after the last blank among its first `charsPerLine`
// characters (or after `charsPerLine` characters when there is no blank); an
// empty row gives no line. With `linesPerPage` > 0 the line that completes a
// page ends with a form feed. `charsPerLine` must be at least 1.
std::vector<std::u16string> BuildBraillePrintLines(const std::vector<std::u16string>& rows,
                                                   int charsPerLine, int linesPerPage);

// The print settings are read as whole numbers (empty text is none).
using ::ParseWholeNumber;

}  // namespace punctilla::docs
