#pragma once
// Where a caret in one form of a row falls in the other form: the column of
// the other row that corresponds, through the conversion, to a column of this
// one. Used to move to "the same place" when the student switches panes.
//
// Plain C++ (no Qt). Columns count from 0, in UTF-16 units.

#include "Convert.h"

#include <string_view>

// `unicodeRow` and `sixDotRow` are the same row of the two panes (the 6-dot
// row being the conversion of the Unicode row). Returns a column of
// `sixDotRow` (0..its size) for `column` of `unicodeRow`.
int SixDotColumnOf(const GreekCharTable& table, std::u16string_view unicodeRow, int column,
                   std::u16string_view sixDotRow);

// The reverse: the column of `unicodeRow` whose character the 6-dot caret is
// on (or after).
int UnicodeColumnOf(const CharacterTables& tables, std::u16string_view sixDotRow, int column,
                    std::u16string_view unicodeRow);
