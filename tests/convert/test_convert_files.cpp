// The batch converter's file handling: lines read block by block decode and
// split exactly as the whole file would, wherever the blocks end.

#include "ConvertFiles.h"

#include "../tables/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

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

struct ReadResult {
    Rows rows;
    std::string error;
};

ReadResult ReadFrom(const std::string& path, TextEncoding encoding, std::size_t block) {
    InputFile file;
    ReadResult r;
    if (!file.Open(path, r.error)) return r;
    LineReader reader(file, encoding, block);
    std::u16string_view line;
    while (reader.Next(line)) r.rows.emplace_back(line);
    r.error = reader.Error();
    return r;
}

// The bytes as a pipe gives them: a file that cannot be read twice.
ReadResult ReadThroughPipe(const std::string& bytes, TextEncoding encoding, std::size_t block) {
    int fds[2];
    if (::pipe(fds) != 0) return {{}, "pipe"};
    std::thread writer([&] {
        std::string_view rest = bytes;
        while (!rest.empty()) {
            const ssize_t n = ::write(fds[1], rest.data(), rest.size());
            if (n <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        ::close(fds[1]);
    });
    ReadResult r = ReadFrom("/dev/fd/" + std::to_string(fds[0]), encoding, block);
    writer.join();
    ::close(fds[0]);
    return r;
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
        {"UTF-8", EncodeUtf8(text), TextEncoding::Detected, SplitLines(text)},
        {"UTF-8 with mark", "\xef\xbb\xbf" + EncodeUtf8(text), TextEncoding::Detected, SplitLines(text)},
        {"UTF-16 LE", EncodeUtf16Le(text, true), TextEncoding::Detected, SplitLines(text)},
        {"UTF-16 BE", Utf16Be(text), TextEncoding::Detected, SplitLines(text)},
        {"UTF-16 LE, odd last byte", EncodeUtf16Le(u"ab\nc", true) + "x", TextEncoding::Detected, {u"ab", u"c"}},
        {"UTF-8 with its mark, malformed (cut sequences, stray continuation bytes)",
         "\xef\xbb\xbf" "a\xe1\xbc\n\xf0\x9d\x84" "b\x80\xc3\r\n\xe1", TextEncoding::Detected,
         SplitLines(DecodeUtf8("a\xe1\xbc\n\xf0\x9d\x84" "b\x80\xc3\r\n\xe1"))},
        {"no mark, malformed UTF-8: Windows-1252", "a\xe1\xbc\n\xf0\x9d\x84" "b\x80\xc3\r\n\xe1", TextEncoding::Detected,
         SplitLines(DecodeWindows1252("a\xe1\xbc\n\xf0\x9d\x84" "b\x80\xc3\r\n\xe1"))},
        {"only a mark", "\xff\xfe", TextEncoding::Detected, {}},
        {"nothing", "", TextEncoding::Detected, {}},
        {"a final line without a break", "ab\ncd", TextEncoding::Detected, {u"ab", u"cd"}},
        {"empty lines", "\n\n", TextEncoding::Detected, {u"", u""}},
        {"Windows-1252", "\xb4" "a\r\n$\x92\x81\r", TextEncoding::Windows1252, {u"\u00b4a", u"$\u2019\u0081"}},
        {"Windows-1252 bytes are not UTF-8", "\xef\xbb\xbf", TextEncoding::Windows1252, {u"\u00ef\u00bb\u00bf"}},
    };
    TempFolder dir;
    for (const auto& c : cases)
        for (const std::size_t block : {4, 5, 6, 7, 64, 1 << 16})
            EXPECT_EQ(ReadAllLines(dir, c.bytes, c.encoding, block), c.expected) << c.what << ", blocks of " << block;
}

// A file without a byte-order mark is UTF-8 when all of it is well-formed
// UTF-8 with multi-byte sequences, else Windows-1252; read from a pipe, it is
// taken as UTF-8 from its first multi-byte sequence and a malformed one later
// stops the reading with an error, never with a wrong text.
TEST(LineReader, EncodingOfAFileWithoutMarkIsDetected) {
    const std::string greek = "\xce\xbc\xe1\xbf\x86\xce\xbd\xce\xb9\xce\xbd";  // μῆνιν
    const std::string late(200, 'a');
    struct {
        const char* what;
        std::string bytes;
        TextEncoding encoding;
        Rows file;           // read from a file
        const char* pipe;    // from a pipe: nullptr when the same rows, else a piece of the error
    } const cases[] = {
        {"UTF-8 Greek", greek + "\r\n" + greek, TextEncoding::Detected, {u"μῆνιν", u"μῆνιν"}, nullptr},
        {"a 6-dot document", "$m\x98\xfbnin \xb4" "a\r\nl\xb4ogo\xdf\xb7\r\n", TextEncoding::Detected,
         {u"$m˜ûnin ´a", u"l´ogoß·"}, nullptr},
        {"ASCII alone", "abc\ndef", TextEncoding::Detected, {u"abc", u"def"}, nullptr},
        {"a four-byte sequence", "\xf0\x9d\x84\x9e", TextEncoding::Detected, {u"\U0001D11E"}, nullptr},
        {"Windows-1252 first, then bytes that UTF-8 would take", "\xe8 " + greek, TextEncoding::Detected,
         {DecodeWindows1252("\xe8 " + greek)}, nullptr},
        {"UTF-8, then a malformed byte far on", greek + late + "\xb4", TextEncoding::Detected,
         {DecodeWindows1252(greek + late + "\xb4")}, "al byte 212 il testo non è UTF-8"},
        {"UTF-8, cut short at the end", greek + "\xce", TextEncoding::Detected, {DecodeWindows1252(greek + "\xce")},
         "al byte 12 il testo"},
        {"an overlong sequence is not UTF-8", "\xc0\xaf" + greek, TextEncoding::Detected,
         {DecodeWindows1252("\xc0\xaf" + greek)}, nullptr},
        {"a surrogate is not UTF-8", greek + "\xed\xa0\x80", TextEncoding::Detected,
         {DecodeWindows1252(greek + "\xed\xa0\x80")}, "al byte 12"},
        {"told Windows-1252", greek, TextEncoding::Windows1252, {DecodeWindows1252(greek)}, nullptr},
        {"told UTF-8", greek, TextEncoding::Utf8, {u"μῆνιν"}, nullptr},
    };
    TempFolder dir;
    for (const auto& c : cases)
        for (const std::size_t block : {4, 5, 64, 1 << 16}) {
            dir.Write("in.bin", c.bytes);
            const ReadResult fromFile = ReadFrom((dir / "in.bin").string(), c.encoding, block);
            EXPECT_EQ(fromFile.error, "") << c.what << ", blocks of " << block;
            EXPECT_EQ(fromFile.rows, c.file) << c.what << ", blocks of " << block;
            const ReadResult fromPipe = ReadThroughPipe(c.bytes, c.encoding, block);
            if (!c.pipe) {
                EXPECT_EQ(fromPipe.error, "") << c.what << ", pipe, blocks of " << block;
                EXPECT_EQ(fromPipe.rows, c.file) << c.what << ", pipe, blocks of " << block;
            } else {
                EXPECT_NE(fromPipe.error.find(c.pipe), std::string::npos)
                    << c.what << ", pipe, blocks of " << block << ": " << fromPipe.error;
            }
        }
    // Told UTF-8, a malformed sequence is an error from a file too, after
    // the UTF-8 mark as well.
    for (const std::string mark : {"", "\xef\xbb\xbf"}) {
        dir.Write("in.bin", mark + greek + "\xb4");
        const std::string error = ReadFrom((dir / "in.bin").string(), TextEncoding::Utf8, 64).error;
        EXPECT_NE(error.find("al byte 12 il testo non è UTF-8 valido"), std::string::npos) << error;
    }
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
        EXPECT_EQ(ReadAllLines(dir, EncodeUtf16Le(text, true), TextEncoding::Detected, block), SplitLines(text))
            << "blocks of " << block;
}

TEST(LineReader, LongLinesGrowAcrossManyBlocks) {
    TempFolder dir;
    const std::u16string line(100'000, u'\u03b1');
    const Rows rows = ReadAllLines(dir, EncodeUtf8(line + u"\n" + line), TextEncoding::Detected, 4096);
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
