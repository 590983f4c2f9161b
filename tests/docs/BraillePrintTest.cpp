/*
 * Checks how BuildBraillePrintLines splits rows into printed lines of at most C characters and
 * ends each full page's last line with a form feed, and how ParseWholeNumber reads an int. The
 * line-break cases show where a cut falls relative to blanks. The page cases show that only
 * non-empty lines count toward a page.
 */
#include "docs/BraillePrint.h"

#include <gtest/gtest.h>

#include <climits>

using punctilla::docs::BuildBraillePrintLines;
using punctilla::docs::ParseWholeNumber;

namespace {

using Lines = std::vector<std::u16string>;

// One case: the input rows, the characters per line, the lines per page (0 or a negative value
// gives no form feeds), and the lines expected.
struct PrintCase {
    const char* what;
    Lines rows;
    int chars, lines;
    Lines expected;
};

TEST(BuildBraillePrintLines, Cases)
{
    // Trace of "abc defgh ijkl" with C = 10: the first 10 characters end with the blank at index
    // 9, so the cut falls after it. For "abcde fg" with C = 5, the blank at index 5 lies beyond
    // the first 5, so the cut is at 5 and the blank opens the next line.
    const PrintCase cases[] = {
        {"cut after the last blank among the first C", {u"abc defgh ijkl"}, 10, 0, {u"abc defgh ", u"ijkl"}},
        {"no blank: cut at C", {u"abcdefghij"}, 4, 0, {u"abcd", u"efgh", u"ij"}},
        {"leading blanks make a line of their own", {u"   abcdefgh"}, 5, 0, {u"   ", u"abcde", u"fgh"}},
        {"a row of exactly C characters stays whole", {u"abcde"}, 5, 0, {u"abcde"}},
        {"blank at position C+1 does not count", {u"abcde fg"}, 5, 0, {u"abcde", u" fg"}},
        {"every row starts a new line", {u"ab", u"cd"}, 10, 0, {u"ab", u"cd"}},
        {"empty row gives nothing", {u"ab", u"", u"cd"}, 10, 0, {u"ab", u"cd"}},
        {"one character per line", {u"a b"}, 1, 0, {u"a", u" ", u"b"}},
        {"form feed ends lines 2 and 4 of five", {u"ab", u"cd", u"ef", u"gh", u"ij"}, 10, 2,
         {u"ab", u"cd\f", u"ef", u"gh\f", u"ij"}},
        {"empty row does not advance the page", {u"ab", u"", u"cd", u"ef"}, 10, 2, {u"ab", u"cd\f", u"ef"}},
        {"a full last page ends with a form feed", {u"abcdef"}, 3, 2, {u"abc", u"def\f"}},
        {"pieces of one row count as lines", {u"abcdefghi"}, 3, 2, {u"abc", u"def\f", u"ghi"}},
        {"negative page length: no form feeds", {u"ab", u"cd"}, 10, -1, {u"ab", u"cd"}},
        {"one line per page", {u"ab", u"cd"}, 10, 1, {u"ab\f", u"cd\f"}},
        {"no rows", {}, 10, 2, {}},
    };
    for (const PrintCase& c : cases) {
        EXPECT_EQ(BuildBraillePrintLines(c.rows, c.chars, c.lines), c.expected) << c.what;
    }
}

// A count of 0 or less gives no lines at all, whatever the rows and page length.
TEST(BuildBraillePrintLines, CountBelowOneGivesNoLines)
{
    EXPECT_TRUE(BuildBraillePrintLines({u"abc"}, 0, 0).empty());
    EXPECT_TRUE(BuildBraillePrintLines({u"abc"}, -5, 2).empty());
}

// Accepts an optional sign and ASCII digits within int range: INT_MIN is read and one past INT_MAX
// is refused. Blanks, exponents, hexadecimal forms and non-ASCII digits give nullopt.
TEST(ParseWholeNumber, OptionalSignAndDecimalDigitsOnly)
{
    struct {
        std::u16string text;
        std::optional<int> expected;
    } const cases[] = {
        {u"100", 100}, {u"0", 0}, {u"+25", 25}, {u"-3", -3}, {u"007", 7},
        {u"2147483647", INT_MAX}, {u"-2147483648", INT_MIN},
        {u"", std::nullopt}, {u"abc", std::nullopt}, {u"+", std::nullopt}, {u"-", std::nullopt},
        {u" 5", std::nullopt}, {u"5 ", std::nullopt}, {u"1e3", std::nullopt}, {u"$1F", std::nullopt},
        {u"12a", std::nullopt}, {u"2147483648", std::nullopt}, {u"99999999999999999999", std::nullopt},
        {u"١٢", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseWholeNumber(c.text), c.expected);
    }
}

}  // namespace
