// A caret moved to the other form lands on the same character: at each word
// start of real rows, and at both ends, in both directions, through the real
// tables.

#include "convert/CaretPlace.h"
#include "tables/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const CharacterTables& RealTables() {
    static const CharacterTables tables = [] {
        CharacterTables t;
        CollectedTableMessages m;
        LoadCharacterTables(std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "data", t, m);
        return t;
    }();
    return tables;
}

std::vector<std::size_t> WordStarts(std::u16string_view row) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < row.size(); ++i)
        if (row[i] != u' ' && (i == 0 || row[i - 1] == u' ')) starts.push_back(i);
    return starts;
}

std::u16string SixDotOf(std::u16string_view unicode) {
    SixDotState state;
    return SixDotRow(RealTables().greek, NormalizeNfc(unicode), std::nullopt, state);
}

struct CaretRow {
    const char* what;
    std::u16string unicode;
};

class CaretPlace : public testing::TestWithParam<CaretRow> {};

// Each word's own 6-dot form is found in the row's 6-dot form, in order; a
// caret at the start of the word goes to the start of that form (past a
// passage marker) and back.
TEST_P(CaretPlace, WordStartsAndEndsCorrespondBothWays) {
    const std::u16string& unicode = GetParam().unicode;
    const std::u16string sixDot = SixDotOf(unicode);
    std::size_t from = 0;
    for (const std::size_t start : WordStarts(unicode)) {
        std::size_t end = unicode.find(u' ', start);
        if (end == std::u16string::npos) end = unicode.size();
        // A word of a passage alone carries both markers; the row has them
        // around the whole passage.
        std::u16string word = SixDotOf(unicode.substr(start, end - start));
        if (word.starts_with(u"\\\\")) word.erase(0, 2);
        if (word.ends_with(u"\\\\")) word.erase(word.size() - 2);
        const std::size_t expected = sixDot.find(word, from);
        ASSERT_NE(expected, std::u16string::npos);
        from = expected + word.size();
        std::string where = "word at " + std::to_string(start);
        EXPECT_EQ(SixDotColumnOf(RealTables().greek, unicode, int(start), sixDot), int(expected)) << where;
        EXPECT_EQ(UnicodeColumnOf(RealTables(), sixDot, int(expected), unicode), int(start)) << where;
    }
    EXPECT_EQ(SixDotColumnOf(RealTables().greek, unicode, int(unicode.size()), sixDot), int(sixDot.size()));
    EXPECT_EQ(UnicodeColumnOf(RealTables(), sixDot, int(sixDot.size()), unicode), int(unicode.size()));
}

TEST_P(CaretPlace, EveryColumnLandsInsideTheOtherRowInOrder) {
    const std::u16string& unicode = GetParam().unicode;
    const std::u16string sixDot = SixDotOf(unicode);
    int last = 0;
    for (int column = 0; column <= int(unicode.size()); ++column) {
        const int place = SixDotColumnOf(RealTables().greek, unicode, column, sixDot);
        EXPECT_GE(place, last) << "column " << column;
        EXPECT_LE(place, int(sixDot.size()));
        last = place;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CaretPlace,
    testing::Values(CaretRow{"Homer", u"μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος"},
                    CaretRow{"diphthongs and breathings", u"οὐλομένην, ἣ μυρί᾽ Ἀχαιοῖς ἄλγε᾽ ἔθηκε,"},
                    CaretRow{"a Latin passage", u"ὁ Cicero ἔφη 12 λόγους"},
                    CaretRow{"a passage at the start", u"Aeneid ἔπος"}),
    [](const testing::TestParamInfo<CaretRow>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

// A row that carries on a word broken by a hyphen writes the breathing of its
// first vowel out: the caret after ἀ goes past both cells.
TEST(CaretPlace, RowAfterAHyphen) {
    const std::u16string unicode = u"\u1f00\u03b3\u03bf\u1fe6\u03bd";  // ἀγοῦν
    SixDotState state{false, true};
    const std::u16string sixDot = SixDotRow(RealTables().greek, unicode, std::nullopt, state);
    ASSERT_EQ(sixDot.substr(0, 3), u")ag");
    EXPECT_EQ(SixDotColumnOf(RealTables().greek, unicode, 1, sixDot), 2);
    EXPECT_EQ(SixDotColumnOf(RealTables().greek, unicode, 2, sixDot), 3);
    EXPECT_EQ(UnicodeColumnOf(RealTables(), sixDot, 2, unicode), 1);
}

TEST(CaretPlace, ColumnsOutsideTheRowAreHeldToIt) {
    const std::u16string unicode = u"λόγος";
    const std::u16string sixDot = SixDotOf(unicode);
    EXPECT_EQ(SixDotColumnOf(RealTables().greek, unicode, -4, sixDot), 0);
    EXPECT_EQ(SixDotColumnOf(RealTables().greek, unicode, 99, sixDot), int(sixDot.size()));
    EXPECT_EQ(UnicodeColumnOf(RealTables(), sixDot, 99, unicode), int(unicode.size()));
    EXPECT_EQ(SixDotColumnOf(RealTables().greek, u"", 0, u""), 0);
}

}  // namespace
