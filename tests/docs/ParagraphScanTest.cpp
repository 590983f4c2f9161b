#include "docs/ParagraphScan.h"

#include "docs/DocumentFiles.h"
#include "tables/CodePage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempDir.h"

using namespace punctilla::docs;

namespace {

// What the reader itself gives: the first paragraph of its text longer than
// `limit` (the text has CR LF line breaks only), 0 when none is.
std::size_t FirstLongerInReadText(std::string_view bytes, std::size_t limit)
{
    const std::u16string text = DecodeDocumentBytes(bytes).text;
    std::size_t number = 1, length = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r') {
            ++length;
            continue;
        }
        if (length > limit) return number;
        ++number;
        length = 0;
        ++i;  // the LF
    }
    return 0;
}

// The scan over `bytes` handed over in pieces of `piece` bytes.
std::size_t ScanInPieces(std::string_view bytes, std::size_t limit, std::size_t piece)
{
    ParagraphScan scan(limit);
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        if (!scan.Add(bytes.substr(at, piece))) break;
    return scan.Finish();
}

// The scan and the reader give `expected`, whole and in pieces of any size
// (a CR LF, a UTF-8 sequence, a UTF-16 code or a surrogate pair cut between
// two pieces).
void ExpectFirstLonger(const std::string& what, std::string_view bytes, std::size_t limit, std::size_t expected)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(FirstLongerInReadText(bytes, limit), expected) << "the reader";
    EXPECT_EQ(FirstParagraphLongerThan(bytes, limit), expected);
    for (std::size_t piece : {1, 2, 3, 5, 7, 4096})
        EXPECT_EQ(ScanInPieces(bytes, limit, piece), expected) << "in pieces of " << piece;
}

std::string Utf16Be(std::u16string_view text)
{
    std::string out = "\xFE\xFF";
    for (char16_t c : text) {
        out.push_back(char(c >> 8));
        out.push_back(char(c & 0xFF));
    }
    return out;
}

// Every form a document file may have that can hold `text`.
std::vector<std::pair<std::string, std::string>> Forms(std::u16string_view text)
{
    std::vector<std::pair<std::string, std::string>> forms{
        {"UTF-16 LE", EncodeUtf16Le(text, true)},
        {"UTF-16 BE", Utf16Be(text)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + EncodeUtf8(text)},
        {"UTF-8 without mark", EncodeUtf8(text)},
    };
    if (IsWindows1252Representable(text)) forms.emplace_back("Windows-1252", EncodeWindows1252(text));
    return forms;
}

std::u16string Repeated(std::u16string_view part, std::size_t times)
{
    std::u16string out;
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

TEST(ParagraphScan, MeasuresParagraphsAsTheReaderGivesThem)
{
    const std::u16string alphaWithMarks = u"\u03b1\u0313\u0301";  // ἄ written with combining marks
    const struct {
        const char* what;
        std::u16string text;
        std::size_t limit, expected;
    } cases[] = {
        {"empty", u"", 0, 0},
        {"one character, no room", u"a", 0, 1},
        {"just the limit", u"abcdefghij", 10, 0},
        {"one over the limit", u"abcdefghijk", 10, 1},
        {"the first of two long paragraphs", u"ab\nabcdefghijkl\nabcdefghijklmnop", 10, 2},
        {"every line break ends a paragraph", u"abcde\r\nab\rabc\nabcd\u2028a\u2029abcdefghijk\r\n", 10, 6},
        {"CR LF is one line break, CR CR LF two", u"a\r\r\nabcdefghijk", 10, 3},
        {"empty paragraphs", u"\n\n\n\nabcdefghijk", 10, 5},
        {"a line break at the end", u"abcdefghij\r\n", 10, 0},
        {"Greek letters of two UTF-8 bytes each", u"\u03bc\u1fc6\u03bd\u03b9\u03bd \u1f04\u03b5\u03b9", 10, 0},
        {"a pair of surrogates is two", Repeated(u"\U0001D11E", 5), 10, 0},
        {"six pairs are twelve", Repeated(u"\U0001D11E", 6), 10, 1},
        // The reader composes accents written as combining marks: three
        // codes become one.
        {"combining marks composed", Repeated(alphaWithMarks, 10), 10, 0},
        {"combining marks composed, still too long", Repeated(alphaWithMarks, 11), 10, 1},
        // ... and NFC writes some characters as two or three.
        {"characters that NFC lengthens", u"\uFB2C\uFB2C\uFB2C\uFB2C", 10, 1},
        // Long paragraphs are measured in parts: what follows a part can
        // still compose with its last letter.
        {"20000 letters, the last with a combining acute",
         Repeated(u"\u03b1", 20000) + u"\u0301", 20000, 0},
        {"20000 letters, the last with two combining acutes",
         Repeated(u"\u03b1", 20000) + u"\u0301\u0301", 20000, 1},
        {"19999 letters of three codes each", Repeated(alphaWithMarks, 19999), 20000, 0},
        {"20001 letters of three codes each", u"\n" + Repeated(alphaWithMarks, 20001), 20000, 2},
    };
    for (const auto& c : cases)
        for (const auto& [form, bytes] : Forms(c.text))
            ExpectFirstLonger(std::string(c.what) + ", " + form, bytes, c.limit, c.expected);
}

TEST(ParagraphScan, ReadsEachFileAsTheReaderDoes)
{
    const std::string greek = "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6";  // αβγδεζ: 12 bytes
    const std::string manyLines = [] {
        std::string s;
        for (int i = 0; i < 5000; ++i) s += "abc\r\n";
        return s;
    }();
    const struct {
        const char* what;
        std::string bytes;
        std::size_t limit, expected;
    } cases[] = {
        {"UTF-8 mark, then a U+FEFF of the text", "\xEF\xBB\xBF\xEF\xBB\xBF" "abcdefghij", 10, 1},
        {"UTF-16, a U+FEFF of the text", Hex("FF FE FF FE 61 00 62 00"), 2, 1},
        {"UTF-16, an odd last byte left out", Hex("FF FE 61 00 62 00 63"), 2, 0},
        {"UTF-8 mark, malformed bytes", "\xEF\xBB\xBF" "ab\xE2\x82\xFF\xC0\xAF" "cd", 6, 1},
        {"no mark, well-formed UTF-8: as UTF-8", greek + "\n" + manyLines, 10, 0},
        // One byte at the very end makes the whole file Windows-1252.
        {"no mark, not UTF-8 at the end: as Windows-1252", greek + "\n" + manyLines + "\xE9", 10, 1},
        {"no mark, U+2028 as UTF-8", "abcdef\xE2\x80\xA8" "abcdef", 10, 0},
        {"no mark, U+2028's bytes as Windows-1252", "abcdef\xE2\x80\xA8" "abcdef\xE9", 10, 1},
        {"UTF-8 and Windows-1252 long in different paragraphs, UTF-8", greek + "\nabcdefghijk", 10, 2},
        {"UTF-8 and Windows-1252 long in different paragraphs, Windows-1252", greek + "\nabcdefghijk\x80", 10, 1},
        {"Windows-1252 6-dot text", manyLines + "\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8", 10, 5001},
        {"fewer than five bytes", "abcd", 3, 1},
    };
    for (const auto& c : cases) ExpectFirstLonger(c.what, c.bytes, c.limit, c.expected);
    // A rich-text file is not looked into: its paragraphs are known only
    // once it is read whole.
    EXPECT_EQ(FirstParagraphLongerThan("{\\rtf1 " + std::string(50, 'a') + "}", 10), 0u);
}

// A book in one line is answered from its first blocks, whatever its form.
TEST(ParagraphScan, StopsAtTheFirstParagraphTooLong)
{
    const std::u16string words = Repeated(u"\u03bc\u1fc6\u03bd\u03b9\u03bd \u1f04\u03b5\u03b9\u03b4\u03b5 ", 300);
    const std::u16string sixDot = Repeated(u"m{nin a/eide ", 300);
    const struct {
        const char* what;
        std::string start, block;
    } forms[] = {
        {"UTF-16 LE", "\xFF\xFE", EncodeUtf16Le(words, false)},
        {"UTF-16 BE", "", Utf16Be(words)},  // each block starts with its mark: a U+FEFF of the text
        {"UTF-8 with mark", "\xEF\xBB\xBF", EncodeUtf8(words)},
        {"UTF-8 without mark", "", EncodeUtf8(words)},
        {"Windows-1252", "", EncodeWindows1252(sixDot) + "\xE8"},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.what);
        ParagraphScan scan(20000);
        std::size_t given = f.start.size();
        scan.Add(f.start);
        while (given < 10'000'000 && scan.Add(f.block)) given += f.block.size();
        EXPECT_LT(given, 200'000u);
        EXPECT_EQ(scan.Finish(), 1u);
    }
}

TEST(ParagraphScan, FilesOnDisk)
{
    TempDir dir;
    const std::string oneLine = dir.file("una riga.txt");
    WriteBytes(oneLine, EncodeUtf16Le(Repeated(u"\u03bc\u1fc6\u03bd\u03b9\u03bd ", 600'000), true));  // 7 MB
    EXPECT_EQ(FirstParagraphLongerThanInFile(oneLine, 20000), 1u);
    const std::string lines = dir.file("righe.txt");
    WriteBytes(lines, EncodeUtf8(Repeated(u"\u03b1bc\r\n", 100'000)));
    EXPECT_EQ(FirstParagraphLongerThanInFile(lines, 3), 0u);
    EXPECT_EQ(FirstParagraphLongerThanInFile(lines, 2), 1u);
    // Nothing that is not a regular file is read (a pipe without a writer
    // would never answer): the reader says what it is.
    const std::string pipe = dir.file("tubo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(FirstParagraphLongerThanInFile(pipe, 0), 0u);
    EXPECT_EQ(FirstParagraphLongerThanInFile(dir.path().string(), 0), 0u);
    EXPECT_EQ(FirstParagraphLongerThanInFile(dir.file("manca.txt"), 0), 0u);
}

}  // namespace
