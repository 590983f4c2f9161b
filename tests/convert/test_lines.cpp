// Splitting a text into rows and joining rows into a text.

#include "convert/Convert.h"

#include <gtest/gtest.h>

TEST(Lines, SplitAndJoin) {
    struct Case {
        std::u16string text;
        Rows rows;
    } cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\r\n", {u"a"}},                       // a final line break starts no row
        {u"a\r\nb", {u"a", u"b"}},
        {u"a\nb\n", {u"a", u"b"}},
        {u"a\rb", {u"a", u"b"}},                  // a lone CR ends a line too
        {u"\r\n", {u""}},
        {u"\r\n\r\n", {u"", u""}},
        {u"a\n\r\nb", {u"a", u"", u"b"}},
        {u"a\r\r\nb", {u"a", u"", u"b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.rows);
    EXPECT_EQ(JoinLines(Rows{u"a", u"", u"b"}), u"a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLines(Rows{}), u"");
    EXPECT_EQ(JoinLines(Rows{u"x"}, u"\n"), u"x\n");
}
