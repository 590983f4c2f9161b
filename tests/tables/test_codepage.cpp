// Windows-1252, UTF-8 and UTF-16 LE codecs.

#include "tables/CodePage.h"

#include "ReferenceConvert.h"

#include <gtest/gtest.h>

#include <iconv.h>

TEST(CodePage, Windows1252AllBytesRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::u16string text = DecodeWindows1252(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(EncodeWindows1252(text), all);
    EXPECT_TRUE(IsWindows1252Representable(text));
}

// The code page's table is our own (a static program cannot count on
// iconv's modules); it must say what glibc's iconv says for every byte it
// defines.
TEST(CodePage, Windows1252AgreesWithIconv) {
    iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no WINDOWS-1252";
    for (int b = 0; b < 256; ++b) {
        char in[1] = {static_cast<char>(b)};
        char out[4];
        char* ip = in;
        char* op = out;
        std::size_t il = 1, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) continue;  // undefined byte
        ASSERT_EQ(op - out, 2);
        const char16_t expected = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                        (static_cast<unsigned char>(out[1]) << 8));
        EXPECT_EQ(DecodeWindows1252(std::string(1, static_cast<char>(b))), std::u16string(1, expected)) << "byte " << b;
    }
    iconv_close(cd);
}

TEST(CodePage, Windows1252Characters) {
    struct Case {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"abc", u"abc"},
        {"\x80", u"\u20ac"},   // euro sign
        {"\x92", u"\u2019"},   // right single quotation mark
        {"\x98", u"\u02dc"},   // small tilde
        {"\xb4\xfb\xf4\xdf\xb7", u"\u00b4\u00fb\u00f4\u00df\u00b7"},
        {"\x81\x8d\x8f\x90\x9d", u"\u0081\u008d\u008f\u0090\u009d"},  // undefined bytes keep their value
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeWindows1252(c.bytes), c.text);
        EXPECT_EQ(EncodeWindows1252(c.text), c.bytes);
    }
}

// Every code of the BMP, in one text: the byte that decodes to it, or "?".
TEST(CodePage, EveryCodeEncodesToTheByteThatDecodesToIt) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::u16string decoded = DecodeWindows1252(all);
    std::u16string text;
    std::string expected;
    std::size_t lost = 0;
    for (unsigned c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // surrogates: their own test
        text += static_cast<char16_t>(c);
        const std::size_t b = decoded.find(static_cast<char16_t>(c));
        expected += b == std::u16string::npos ? '?' : static_cast<char>(b);
        lost += b == std::u16string::npos;
    }
    EXPECT_TRUE(EncodeWindows1252(text) == expected);
    const Windows1252Loss loss = FindWindows1252Loss(text);
    EXPECT_EQ(loss.count, lost);
    EXPECT_EQ(loss.first, U'\u0080');
}

// A surrogate pair, a lone surrogate and a C1 control at every place in a
// longer text (where codes are taken eight at a time): one "?" each, counted.
TEST(CodePage, LostCharactersAnywhereInALongText) {
    const struct {
        std::u16string lost;
        char32_t first;
    } cases[] = {{u"\U0001D11E", U'\U0001D11E'}, {std::u16string(1, char16_t(0xDC00)), 0xDC00}, {u"\u0085", 0x85},
                 {u"\u03b1", 0x3B1}};
    for (const auto& c : cases)
        for (std::size_t at = 0; at < 20; ++at) {
            const std::u16string text = std::u16string(at, u'\u00e8') + c.lost + u"\u2019bcdefghijklm";
            const std::string expected = std::string(at, '\xe8') + "?\x92" "bcdefghijklm";
            std::string out = "x";
            const Windows1252Loss loss = AppendWindows1252(text, out);
            EXPECT_EQ(out, "x" + expected) << at;
            EXPECT_EQ(loss.count, 1u) << at;
            EXPECT_EQ(loss.first, c.first) << at;
        }
}

TEST(CodePage, CharactersOutsideWindows1252BecomeQuestionMarks) {
    EXPECT_EQ(EncodeWindows1252(u"a\u03b1b"), "a?b");
    EXPECT_EQ(EncodeWindows1252(u"\U0001D11E."), "?.");   // a surrogate pair is one character
    EXPECT_EQ(EncodeWindows1252(u"\xd800x"), "?x");        // lone surrogate
    EXPECT_EQ(EncodeWindows1252(u"\u0080"), "?");          // C1 control that 0x80 does not mean
    EXPECT_FALSE(IsWindows1252Representable(u"\u1f00"));
    EXPECT_TRUE(IsWindows1252Representable(u"\u2019\u02dc?"));
}

// What becomes "?" is counted and named, for the warning every 8-bit writer gives.
TEST(CodePage, Windows1252LossIsCountedAndNamed) {
    struct {
        std::u16string text;
        std::size_t count;
        char32_t first;
        std::u16string message;
    } const cases[] = {
        {u"\u20ac a \u00e8 \u2019", 0, 0, u""},
        {u"ab\u2e00c", 1, 0x2E00,
         u"1 carattere non \u00e8 rappresentabile in Windows-1252 e diventa \"?\": \"\u2e00\" (U+2E00)."},
        {u"\u03b1 \u2e02\U0001D11E\u03b1", 4, 0x03B1,
         u"4 caratteri non sono rappresentabili in Windows-1252 e diventano \"?\"; il primo \u00e8 \"\u03b1\" (U+03B1)."},
        {u"\U0001D11E", 1, 0x1D11E,
         u"1 carattere non \u00e8 rappresentabile in Windows-1252 e diventa \"?\": \"\U0001D11E\" (U+1D11E)."},
        {std::u16string(u"x\xD800", 2), 1, 0xD800,  // a lone surrogate is named by its code only
         u"1 carattere non \u00e8 rappresentabile in Windows-1252 e diventa \"?\": U+D800."},
    };
    for (const auto& c : cases) {
        const Windows1252Loss loss = FindWindows1252Loss(c.text);
        EXPECT_EQ(loss.count, c.count);
        EXPECT_EQ(loss.first, c.first);
        EXPECT_EQ(Windows1252LossMessage(loss), c.message);
        std::string appended = "kept";
        const Windows1252Loss same = AppendWindows1252(c.text, appended);
        EXPECT_EQ(same.count, c.count);
        EXPECT_EQ(appended, "kept" + EncodeWindows1252(c.text));
        EXPECT_EQ(IsWindows1252Representable(c.text), c.count == 0);
    }
}

// Random bytes, mostly pieces of real UTF-8: the decoder agrees with the
// rules, a text decoded in two pieces, the first cut back to its complete
// prefix, decodes as the whole, and the UTF-8 check that decides how a file
// without byte-order mark is read agrees with the decoder, whole or in pieces.
TEST(CodePage, Utf8DecodingAgreesWithTheRulesAndSplitsAnywhere) {
    const std::string pieces[] = {"a", " ", "\xce\xb1", "\xe1\xbc\x80", "\xf0\x9d\x84\x9e", "\xed\xa0\x80", "\xe0\x80\xaf",
                                  "\xe0\xa4\x85", "\xc0\xaf", "\x80", "\xbf", "\xf4\x90\x80\x80", "\xff", "\xe1", "\xce",
                                  "\xf0\x9d", "\xee\x80\x80", "\xef\xbf\xbd", "\n"};
    unsigned x = 1;
    for (int round = 0; round < 400; ++round) {
        std::string s;
        const int count = round % 23;
        for (int k = 0; k < count; ++k) {
            x = x * 1103515245u + 12345u;
            s += pieces[(x >> 16) % std::size(pieces)];
        }
        const std::u16string whole = DecodeUtf8(s);
        ASSERT_EQ(whole, reference::DecodeUtf8(s)) << round;
        // Well-formed exactly when decoding loses nothing; multi-byte when
        // there are fewer characters than bytes; the same in pieces.
        const Utf8Check check = CheckUtf8(s);
        ASSERT_EQ(check.wellFormed, EncodeUtf8(whole) == s) << round;
        if (check.wellFormed) {
            ASSERT_EQ(check.multiByte, whole.size() < s.size()) << round;
        } else {
            ASSERT_TRUE(CheckUtf8(std::string_view(s).substr(0, check.firstMalformed)).wellFormed) << round;
        }
        for (std::size_t piece = 1; piece <= 5; ++piece) {
            Utf8Checker checker;
            for (std::size_t at = 0; at < s.size(); at += piece) checker.Add(std::string_view(s).substr(at, piece));
            const Utf8Check inPieces = checker.Finish();
            ASSERT_EQ(inPieces.wellFormed, check.wellFormed) << round << " in pieces of " << piece;
            if (check.wellFormed) {
                ASSERT_EQ(inPieces.multiByte, check.multiByte) << round;
            }
        }
        for (std::size_t cut = 0; cut <= s.size(); ++cut) {
            const std::string_view head = std::string_view(s).substr(0, cut);
            const std::size_t complete = CompleteUtf8Prefix(head);
            ASSERT_LE(complete, cut);
            ASSERT_GE(complete + 3, cut);
            std::u16string two;
            AppendUtf8(head.substr(0, complete), two);
            AppendUtf8(std::string_view(s).substr(complete), two);
            ASSERT_EQ(two, whole) << round << " cut at " << cut;
        }
    }
}

// Long texts of Greek, where the decoder takes many bytes at a time, with a
// fault here and there: every fault at every place and alignment decodes as
// the plain one-by-one decoder decodes it.
TEST(CodePage, Utf8DecodingOfLongTextsAgreesWithTheRules) {
    const std::string good[] = {"\xce\xb1", "\xcf\x89", "\xe1\xbc\x80", "\xe1\xbf\xb6", " ", "a", "\n", "\xc3\xa8"};
    const std::string bad[] = {"\x80", "\xbf\xbf", "\xce", "\xe1\xbc", "\xf0\x9d\x84\x9e", "\xed\xa0\x80",
                               "\xe0\xa4\x85", "\xc0\xaf", "\xff", "\xf0\x9d", "\xef\xbf\xbd", "\xe0\x80\xaf"};
    unsigned x = 7;
    const auto random = [&] { return (x = x * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 300; ++round) {
        std::string s;
        const unsigned count = 20 + random() % 120;
        for (unsigned k = 0; k < count; ++k)
            s += random() % 16 == 0 ? bad[random() % std::size(bad)] : good[random() % std::size(good)];
        for (std::size_t from = 0; from < 20 && from < s.size(); ++from) {
            const std::string_view text = std::string_view(s).substr(from);
            ASSERT_EQ(DecodeUtf8(text), reference::DecodeUtf8(text)) << round << " from " << from;
        }
    }
}

TEST(CodePage, Utf8) {
    const std::u16string text = u"a\u00e8\u1f00\U0001D11E";
    const std::string bytes = "a\xc3\xa8\xe1\xbc\x80\xf0\x9d\x84\x9e";
    EXPECT_EQ(EncodeUtf8(text), bytes);
    EXPECT_EQ(DecodeUtf8(bytes), text);
    // Malformed input: each bad byte becomes U+FFFD, good text around it survives.
    EXPECT_EQ(DecodeUtf8("x\xc3(\xff\xed\xa0\x80y"), u"x\ufffd(\ufffd\ufffd\ufffd\ufffdy");
    EXPECT_EQ(DecodeUtf8("\xe1\xbc"), u"\ufffd\ufffd");  // truncated at the end
    EXPECT_EQ(EncodeUtf8(u"\xdc00"), "\xef\xbf\xbd");

    std::string_view withBom = "\xef\xbb\xbf\xce\xb1";
    EXPECT_TRUE(StripUtf8Bom(withBom));
    EXPECT_EQ(DecodeUtf8(withBom), u"\u03b1");
    EXPECT_FALSE(StripUtf8Bom(withBom));
}

TEST(CodePage, Utf16Le) {
    const std::u16string text = u"\u03b1\r\nb";
    const std::string bytes = EncodeUtf16Le(text, true);
    EXPECT_EQ(bytes, std::string("\xff\xfe\xb1\x03\r\0\n\0b\0", 10));
    EXPECT_EQ(DecodeUtf16Le(bytes), text);
    EXPECT_EQ(DecodeUtf16Le(bytes.substr(2)), text);
    EXPECT_EQ(DecodeUtf16Le(bytes + "x"), text);  // odd final byte ignored
}
