#pragma once
// Braille files for embossers and braille software: the 6-dot text's cells
// as North American Braille ASCII (".brf") or as PEF 2008 (".pef", XML with
// Unicode braille cells), cut into lines and pages as the braille print file
// is.
//
// A character's cell is the one braille6.tab gives it (the row whose
// character code is that character), so the paper shows what the chord
// keyboard types and the braille display shows. Characters the chord table
// does not list take the cells the braille display shows them with
// (data/screenreader/it-it-comp6-grc.utb): the capital sign "$" 46, "?" 26,
// "ß" 234, "’" and "‘" 3, "¯" 456, the quotation marks (the straight one
// 236), an upper-case Latin letter as 46 and its letter, a run of digits as
// the number sign 3456 and the letters a to j (so an escape, "#2e00", is the
// number sign 3456 and its digits and letters). Any other character has no
// cell: it is embossed as the full cell 123456 and counted.

#include "tables/CharTables.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace punctilla::docs {

// A cell as its dots: bit 0 is dot 1, ... bit 5 is dot 6.
using BrailleCell = unsigned char;
inline constexpr BrailleCell kFullCell = 0x3F;

// The North American Braille ASCII character of a cell, and back (-1 for a
// character that is none; lower-case letters read as upper-case ones).
char BrfCharacter(BrailleCell cell);
int BrfCell(char c);

// Which cells each character of a 6-dot text is embossed as.
class BrailleCellMap {
public:
    explicit BrailleCellMap(const BrailleTable& braille6);
    // Appends the cells of one row. Returns how many characters had no cell;
    // the first of them goes to `firstMissing` when it is still 0.
    std::size_t AppendCells(std::u16string_view row, std::vector<BrailleCell>& cells, char32_t& firstMissing) const;

private:
    int CellOf(char16_t c) const;  // -1: none from the table or the fixed cells
    std::vector<std::pair<char16_t, BrailleCell>> table_;  // sorted by character, first row wins
};

// The bytes of a braille file and what could not be embossed.
struct BrailleFile {
    std::string bytes;
    std::size_t missingCells = 0;  // characters embossed as the full cell
    char32_t firstMissing = 0;
};

// The Italian warning for a braille file with characters that have no cell
// (how many, the first one); empty when there are none.
std::u16string MissingCellsMessage(const BrailleFile& file);

// ".brf": one Braille ASCII character per cell, each line followed by CR LF,
// a form feed between pages. The 6-dot text's lines are cut into lines of at
// most `charsPerLine` cells and pages of `linesPerPage` lines (0: one page)
// as the braille print file cuts them. `charsPerLine` must be at least 1.
BrailleFile BuildBrfFile(std::u16string_view sixDotText, const BrailleTable& braille6, int charsPerLine,
                         int linesPerPage);

struct PefMetadata {
    std::string title;       // dc:title (UTF-8); left out when empty
    std::string identifier;  // dc:identifier; empty: one derived from the cells
    std::string date;        // dc:date, YYYY-MM-DD; left out when empty
};

// ".pef": PEF 2008-1, one volume of one section; each page a <page> of
// <row>s of Unicode braille cells (U+2800 + dots), cut as BuildBrfFile cuts.
// The volume is `charsPerLine` cells wide and `linesPerPage` rows high (with
// 0, as high as the text's one page).
BrailleFile BuildPefFile(std::u16string_view sixDotText, const BrailleTable& braille6, int charsPerLine,
                         int linesPerPage, const PefMetadata& metadata);

}  // namespace punctilla::docs
