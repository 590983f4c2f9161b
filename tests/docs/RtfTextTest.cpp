/*
 * Tests RtfPlainText, which turns RTF bytes into UTF-16 text using a decoder it is handed for
 * hex-escaped bytes, and IsRtf, which recognises an RTF opening.
 */
#include "docs/RtfText.h"

#include <gtest/gtest.h>

#include "tables/CodePage.h"

using namespace punctilla::docs;

namespace {

// The decoder given here reads \' bytes as Windows-1252, so \'e8 gives è and \'80 gives €.
std::u16string Plain(const std::string& rtf)
{
    return RtfPlainText(rtf, [](std::string_view b) { return DecodeWindows1252(b); });
}

TEST(RtfPlainText, Cases)
{
    struct {
        const char* what;
        std::string rtf;
        std::u16string text;
    } const cases[] = {
        {"tables and document properties are not text",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
         "{\\*\\generator Riched20 10.0;}{\\info{\\title Titolo}}\\viewkind4\\uc1\\pard\\f0\\fs24 Ciao\\par\r\n}",
         u"Ciao\r\n"},
        {"formatting words vanish, delimiting blank eaten", "{\\rtf1 a\\b bold\\b0  c}", u"abold c"},
        {"hex bytes in Windows-1252", "{\\rtf1 perch\\'e8 \\'80}", u"perchè €"},
        {"escaped braces and backslash", "{\\rtf1 \\{x\\}\\\\}", u"{x}\\"},
        {"unicode with one fallback character", "{\\rtf1\\uc1 \\u945?\\u-3970?x}", u"α\uF07Ex"},
        {"unicode with two fallback bytes", "{\\rtf1\\uc2 \\u7940\\'e1\\'e2y}", u"ἄy"},
        {"uc0 skips nothing", "{\\rtf1\\uc0\\u955 x}", u"λx"},
        {"raw line breaks are not text", "{\\rtf1 ab\r\ncd}", u"abcd"},
        {"line, tab and special characters", "{\\rtf1 a\\line b\\tab c\\~d\\emdash\\lquote\\rquote}",
         u"a\r\nb\tc\u00A0d\u2014\u2018\u2019"},
        {"ignorable destination", "{\\rtf1 a{\\*\\bkmkstart x}b{\\*\\unknown zzz}c}", u"abc"},
        {"field shows its result only", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", u"link"},
        {"picture data skipped", "{\\rtf1 a{\\pict\\pngblip 89504e47}b}", u"ab"},
        {"binary data skipped", "{\\rtf1 a{\\*\\objdata\\bin3 {}\\}b}", u"ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Plain(c.rtf), c.text) << c.what;
    }
}

// The opening must start at the very first byte, and "{\rt" is too short to count.
TEST(RtfPlainText, RecognisedByItsOpening)
{
    EXPECT_TRUE(IsRtf("{\\rtf1\\ansi}"));
    EXPECT_FALSE(IsRtf("{\\rt"));
    EXPECT_FALSE(IsRtf(" {\\rtf1"));
    EXPECT_FALSE(IsRtf(""));
}

}  // namespace
