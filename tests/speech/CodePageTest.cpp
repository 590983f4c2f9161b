#include <gtest/gtest.h>

#include "CodePage.h"

using namespace codepage;

TEST(CodePage, ToAnsiKeepsWindows1252AndReplacesTheRest) {
    struct Case {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"ciao", "ciao"},
        {u"perché è così", "perch\xE9 \xE8 cos\xEC"},
        {u"\u20AC \u2019 \u0153", "\x80 \x92 \x9C"},   // euro, right quote, oe: the 0x80-0x9F range
        {u"\u03B1\u1F00", "??"},                         // Greek letters become the default character
        {u"a\U0001F600b", "a?b"},                        // a surrogate pair is one character
        {std::u16string(u"x\xD800y", 3), "x?y"},         // unpaired surrogates
        {std::u16string(u"\xDC00", 1), "?"},
        {std::u16string(u"\x01\x1F\x7F", 3), "\x01\x1F\x7F"},  // control characters pass
    };
    for (const Case& c : cases) EXPECT_EQ(toAnsi(c.in), c.out);
}

TEST(CodePage, FromAnsiIsTheInverseAndMarksUndefinedBytes) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::u16string wide = fromAnsi(all);
    ASSERT_EQ(wide.size(), 255u);
    for (unsigned char undefinedByte : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(wide[undefinedByte - 1], u'\xFFFD') << int(undefinedByte);
    EXPECT_EQ(wide[0x80 - 1], u'\u20AC');
    EXPECT_EQ(wide[0xE0 - 1], u'\u00E0');
    // Every defined byte comes back as itself.
    std::string back = toAnsi(wide);
    for (int b = 1; b < 256; ++b) {
        if (wide[b - 1] == u'\xFFFD') continue;
        EXPECT_EQ(static_cast<unsigned char>(back[b - 1]), b);
    }
}

TEST(CodePage, Utf8Conversions) {
    EXPECT_EQ(ansiToUtf8("gi\xE0 \x80"), "gi\xC3\xA0 \xE2\x82\xAC");
    EXPECT_EQ(ansiToUtf8("\x81"), "\xEF\xBF\xBD");
    EXPECT_EQ(utf16ToUtf8(u"\u03BB\u1F79"), "\xCE\xBB\xE1\xBD\xB9");
    EXPECT_EQ(utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16ToUtf8(std::u16string(u"\xD800", 1)), "\xEF\xBF\xBD");
}
