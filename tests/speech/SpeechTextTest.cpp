#include <gtest/gtest.h>

#include "SpeechText.h"

TEST(PrepareSpeech, Cases) {
    struct Case {
        std::string in;
        bool spoken;
        std::string out;
        bool announcement;
    } cases[] = {
        {"", false, "", false},
        {"m", true, "emme", false},
        {"M", true, "M", false},
        {"mm", true, "mm", false},
        {" m", true, " m", false},
        {"n", true, "n", false},
        {"&", true, "&", false},  // "&" alone is no announcement
        {"&A", true, "A", true},
        {"&Attivata tastiera", true, "Attivata tastiera", true},
        {"&Attivata dattilobraille 6 punti", true, "Attivata dattilobraille 6 punt", true},
        {"&" + std::string(30, 'x'), true, std::string(30, 'x'), true},
        {"&&m", true, "&m", true},
        {"&m", true, "m", true},  // only the exact text "m" is spelled out
        {"a&b", true, "a&b", false},
    };
    for (const Case& c : cases) {
        auto p = prepareSpeech(c.in);
        ASSERT_EQ(p.has_value(), c.spoken) << c.in;
        if (!p) continue;
        EXPECT_EQ(p->text, c.out) << c.in;
        EXPECT_EQ(p->announcement, c.announcement) << c.in;
    }
}

TEST(ParseSpeechRate, WholeDecimalNumbersOnly) {
    struct Case {
        std::u16string in;
        std::optional<int> out;
    } cases[] = {
        {u"50", 50},      {u"40", 40},   {u"080", 80},  {u"+7", 7},     {u"-3", -3},
        {u"2147483647", 2147483647},     {u"-2147483648", -2147483648LL},
        {u"2147483648", std::nullopt},   {u"99999999999999999999", std::nullopt},
        {u"", std::nullopt},  {u"-", std::nullopt},  {u"abc", std::nullopt}, {u"5 0", std::nullopt},
        {u" 50", std::nullopt}, {u"50 ", std::nullopt}, {u"5.0", std::nullopt}, {u"0x32", std::nullopt},
        {u"\u0665\u0660", std::nullopt},  // Arabic-Indic digits are not decimal text here
    };
    for (const Case& c : cases) EXPECT_EQ(parseSpeechRate(c.in), c.out);
}
