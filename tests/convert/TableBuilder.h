#pragma once
// Greek tables made in the test itself, for cases the fixture files do not show.

#include "tables/CharTables.h"

#include <initializer_list>

struct RowSpec {
    char16_t unicode;
    std::u16string sixDotCodes;  // as in field 9: "#65#66" or "null"
};

inline GreekCharTable MakeGreekTable(std::initializer_list<RowSpec> specs) {
    GreekCharTable t;
    for (const auto& s : specs) {
        GreekCharRow r;
        r.unicode = s.unicode;
        r.sixDotCodes = s.sixDotCodes;
        r.sixDot = DecodeSixDotCodes(s.sixDotCodes);
        t.longestSixDot = std::max<int>(t.longestSixDot, static_cast<int>(r.sixDot.size()));
        t.rows.push_back(r);
    }
    t.lastGreekRow = static_cast<int>(t.rows.size()) - 1;
    t.BuildIndexes();
    return t;
}
