#include "CaretPlace.h"

#include <algorithm>
#include <string>

namespace {

std::size_t CommonPrefix(std::u16string_view a, std::u16string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The converted rows are trimmed, so a caret after spaces at the end of the
// part before it lands after the same spaces of the other row, if it has them.
std::size_t AfterTrailingSpaces(std::u16string_view before, std::u16string_view other, std::size_t column) {
    std::size_t spaces = 0;
    while (spaces < before.size() && before[before.size() - 1 - spaces] == u' ') ++spaces;
    if (spaces == before.size()) return column;  // nothing but spaces: the row starts here
    while (spaces > 0 && column < other.size() && other[column] == u' ') {
        ++column;
        --spaces;
    }
    return column;
}

}  // namespace

int SixDotColumnOf(const GreekCharTable& table, std::u16string_view unicodeRow, int column,
                   std::u16string_view sixDotRow) {
    // The part before the caret converts to a prefix of the 6-dot row, except
    // where the caret splits a passage marker's run: there the common part is
    // taken. The state carried into the row (a passage open, a word broken by
    // a hyphen at the end of the row before) is not known here, so each is
    // tried and the one that agrees best with the 6-dot row wins.
    column = std::clamp(column, 0, static_cast<int>(unicodeRow.size()));
    const auto placeAfter = [&](std::size_t length) {
        const std::u16string_view before = unicodeRow.substr(0, length);
        const std::u16string normalBefore = NormalizeNfc(before);
        std::size_t best = 0;
        for (const bool inPassage : {false, true})
            for (const bool wordRunsOn : {false, true}) {
                SixDotState state{inPassage, wordRunsOn};
                // What follows stands in for the next row: it decides whether a
                // passage open there is closed.
                const std::u16string converted = SixDotRow(table, normalBefore, unicodeRow.substr(length), state);
                std::size_t place = CommonPrefix(converted, sixDotRow);
                if (place == converted.size()) place = AfterTrailingSpaces(before, sixDotRow, place);
                best = std::max(best, place);
            }
        return best;
    };
    std::size_t place = placeAfter(static_cast<std::size_t>(column));
    // On a character that opens a passage the caret goes past the marker, to
    // the character's own code: the end of that code less its length.
    if (column < static_cast<int>(unicodeRow.size()) && unicodeRow[static_cast<std::size_t>(column)] != u' ') {
        const std::size_t end = placeAfter(static_cast<std::size_t>(column) + 1);
        const std::size_t code = SixDotByUnicode(table, unicodeRow[static_cast<std::size_t>(column)]).size();
        if (end >= code) place = std::max(place, end - code);
    }
    return static_cast<int>(std::min(place, sixDotRow.size()));
}

int UnicodeColumnOf(const CharacterTables& tables, std::u16string_view sixDotRow, int column,
                    std::u16string_view unicodeRow) {
    // The reverse conversion need not give the Unicode row back character for
    // character (an apostrophe comes back as U+02BC), so the place is found
    // through the forward conversion: the last Unicode column whose 6-dot place
    // is not past the caret. The places grow with the column.
    column = std::clamp(column, 0, static_cast<int>(sixDotRow.size()));
    int low = 0, high = static_cast<int>(unicodeRow.size());
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (SixDotColumnOf(tables.greek, unicodeRow, middle, sixDotRow) <= column)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}
