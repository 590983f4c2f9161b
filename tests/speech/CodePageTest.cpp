// What the speech layers do with the program's Windows-1252 codec: the text
// handed to the engine (speak), the engine's way back to UTF-8 for the
// synthesizer (eciSynthesize), and the Greek voice's words.

#include <gtest/gtest.h>

#include "tables/CodePage.h"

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
    for (const Case& c : cases) EXPECT_EQ(EncodeWindows1252(c.in), c.out);
}

TEST(CodePage, FromAnsiIsTheInverseAndKeepsUndefinedBytes) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::u16string wide = DecodeWindows1252(all);
    ASSERT_EQ(wide.size(), 255u);
    // The five bytes the code page leaves undefined stand for the C1 control
    // of the same value, as on Windows.
    for (unsigned char undefinedByte : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(wide[undefinedByte - 1], char16_t{undefinedByte}) << int(undefinedByte);
    EXPECT_EQ(wide[0x80 - 1], u'\u20AC');
    EXPECT_EQ(wide[0xE0 - 1], u'\u00E0');
    // Every byte comes back as itself.
    std::string back = EncodeWindows1252(wide);
    ASSERT_EQ(back.size(), 255u);
    for (int b = 1; b < 256; ++b) EXPECT_EQ(static_cast<unsigned char>(back[b - 1]), b);
}

TEST(CodePage, Utf8Conversions) {
    // The engine's pending Windows-1252 text on its way to the synthesizer.
    const auto ansiToUtf8 = [](std::string_view ansi) { return EncodeUtf8(DecodeWindows1252(ansi)); };
    EXPECT_EQ(ansiToUtf8("gi\xE0 \x80"), "gi\xC3\xA0 \xE2\x82\xAC");
    EXPECT_EQ(ansiToUtf8("\x81"), "\xC2\x81");
    // A Greek voice word.
    EXPECT_EQ(EncodeUtf8(u"\u03BB\u1F79"), "\xCE\xBB\xE1\xBD\xB9");
    EXPECT_EQ(EncodeUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(EncodeUtf8(std::u16string(u"\xD800", 1)), "\xEF\xBF\xBD");
}
