// The batch converter's file handling: lines read block by block decode and
// split exactly as the whole file would, wherever the blocks end.

#include "ConvertFiles.h"

#include "../tables/TempFolder.h"

#include <gtest/gtest.h>

namespace {

Rows ReadAllLines(const TempFolder& dir, const std::string& bytes, TextEncoding encoding, std::size_t block) {
    dir.Write("in.bin", bytes);
    InputFile file;
    std::string error;
    EXPECT_TRUE(file.Open((dir / "in.bin").string(), error)) << error;
    LineReader reader(file, encoding, block);
    Rows rows;
    std::u16string_view line;
    while (reader.Next(line)) rows.emplace_back(line);
    EXPECT_FALSE(reader.Failed()) << reader.Error();
    return rows;
}

std::string Utf16Be(std::u16string_view text) {
    std::string s = "\xfe\xff";
    for (char16_t c : text) s += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    return s;
}

}  // namespace

TEST(LineReader, BlocksDecodeAndSplitAsTheWholeFile) {
    const std::u16string text = u"\u1f00\u03bb\u03c2 \U0001D11E\r\n\r\r\n\u03b1\u0301b\nc\r\u00e8\r";
    struct {
        const char* what;
        std::string bytes;
        TextEncoding encoding;
        Rows expected;
    } const cases[] = {
        {"UTF-8", EncodeUtf8(text), TextEncoding::Unicode, SplitLines(text)},
        {"UTF-8 with mark", "\xef\xbb\xbf" + EncodeUtf8(text), TextEncoding::Unicode, SplitLines(text)},
        {"UTF-16 LE", EncodeUtf16Le(text, true), TextEncoding::Unicode, SplitLines(text)},
        {"UTF-16 BE", Utf16Be(text), TextEncoding::Unicode, SplitLines(text)},
        {"UTF-16 LE, odd last byte", EncodeUtf16Le(u"ab\nc", true) + "x", TextEncoding::Unicode, {u"ab", u"c"}},
        {"malformed UTF-8 (cut sequences, stray continuation bytes)",
         "a\xe1\xbc\n\xf0\x9d\x84" "b\x80\xc3\r\n\xe1", TextEncoding::Unicode,
         SplitLines(DecodeUtf8("a\xe1\xbc\n\xf0\x9d\x84" "b\x80\xc3\r\n\xe1"))},
        {"only a mark", "\xff\xfe", TextEncoding::Unicode, {}},
        {"nothing", "", TextEncoding::Unicode, {}},
        {"a final line without a break", "ab\ncd", TextEncoding::Unicode, {u"ab", u"cd"}},
        {"empty lines", "\n\n", TextEncoding::Unicode, {u"", u""}},
        {"Windows-1252", "\xb4" "a\r\n$\x92\x81\r", TextEncoding::Windows1252, {u"\u00b4a", u"$\u2019\u0081"}},
        {"Windows-1252 bytes are not UTF-8", "\xef\xbb\xbf", TextEncoding::Windows1252, {u"\u00ef\u00bb\u00bf"}},
    };
    TempFolder dir;
    for (const auto& c : cases)
        for (const std::size_t block : {4, 5, 6, 7, 64, 1 << 16})
            EXPECT_EQ(ReadAllLines(dir, c.bytes, c.encoding, block), c.expected) << c.what << ", blocks of " << block;
}

// Line breaks and other low codes (tab, form feed, U+0001) at every place
// in lines of every length up to a few dozen codes, where the search for a
// break goes several codes at a time.
TEST(LineReader, BreaksAnywhereInLinesOfAnyLength) {
    const std::u16string breaks[] = {u"\n", u"\r", u"\r\n", u"\n\n"};
    const char16_t fillers[] = {u'\u03b1', u'\t', u'\f', u'\u0001', u'\u000e', u'\uffff', u'x'};
    std::u16string text;
    unsigned x = 3;
    for (int line = 0; line < 400; ++line) {
        const unsigned length = line % 41;
        for (unsigned k = 0; k < length; ++k) {
            x = x * 1103515245u + 12345u;
            text += fillers[(x >> 16) % 8 < 6 ? 0 : (x >> 20) % std::size(fillers)];
        }
        text += breaks[(x >> 24) % std::size(breaks)];
    }
    TempFolder dir;
    for (const std::size_t block : {7, 64, 1 << 16})
        EXPECT_EQ(ReadAllLines(dir, EncodeUtf16Le(text, true), TextEncoding::Unicode, block), SplitLines(text))
            << "blocks of " << block;
}

TEST(LineReader, LongLinesGrowAcrossManyBlocks) {
    TempFolder dir;
    const std::u16string line(100'000, u'\u03b1');
    const Rows rows = ReadAllLines(dir, EncodeUtf8(line + u"\n" + line), TextEncoding::Unicode, 4096);
    EXPECT_EQ(rows, (Rows{line, line}));
}

TEST(AtomicOutput, WithoutCommitTheTargetStaysAndNoTemporaryFileIsLeft) {
    TempFolder dir;
    dir.Write("out.txt", "old");
    std::string error;
    {
        AtomicOutput out;
        ASSERT_TRUE(out.Open((dir / "out.txt").string(), error)) << error;
        ASSERT_TRUE(out.Write("new, in part", error)) << error;
    }
    EXPECT_EQ(dir.Read("out.txt"), "old");
    {
        AtomicOutput out;
        ASSERT_TRUE(out.Open((dir / "out.txt").string(), error)) << error;
        ASSERT_TRUE(out.Write("new", error));
        ASSERT_TRUE(out.Write(" whole", error));
        EXPECT_EQ(dir.Read("out.txt"), "old");  // nothing shows before the end
        ASSERT_TRUE(out.Commit(error)) << error;
    }
    EXPECT_EQ(dir.Read("out.txt"), "new whole");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}
