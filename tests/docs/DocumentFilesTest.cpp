#include "docs/DocumentFiles.h"
#include "docs/HtmlExport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"

using namespace punctilla::docs;

namespace {

TEST(UnicodeDocument, BytesAreBomThenUtf16LeWithCrLf)
{
    EXPECT_EQ(UnicodeDocumentBytes(u"αβ\r\nγ"), Hex("FF FE B1 03 B2 03 0D 00 0A 00 B3 03"));
    // The pane's own line break forms are all written as CR LF.
    EXPECT_EQ(UnicodeDocumentBytes(u"αβ\nγ"), Hex("FF FE B1 03 B2 03 0D 00 0A 00 B3 03"));
    EXPECT_EQ(UnicodeDocumentBytes(u"αβ\u2029γ"), Hex("FF FE B1 03 B2 03 0D 00 0A 00 B3 03"));
    // A trailing line break only when the text has one; nothing else added.
    EXPECT_EQ(UnicodeDocumentBytes(u"α\n"), Hex("FF FE B1 03 0D 00 0A 00"));
    EXPECT_EQ(UnicodeDocumentBytes(u""), Hex("FF FE"));
    // Characters beyond the BMP stay as their surrogate pair.
    EXPECT_EQ(UnicodeDocumentBytes(u"\U0001D6FC"), Hex("FF FE 35 D8 FC DE"));
}

TEST(SixDotDocument, EveryRowInWindows1252EndsWithCrLf)
{
    EXPECT_EQ(SixDotDocumentBytes({u"abc", u"de ", u"f"}), "abc\r\nde \r\nf\r\n");
    EXPECT_EQ(SixDotDocumentBytes({}), "");
    EXPECT_EQ(SixDotDocumentBytes({u""}), "\r\n");
    // Windows-1252 characters, including those of the 0x80-0x9F range, and a
    // character the code page cannot hold.
    EXPECT_EQ(SixDotDocumentBytes({u"é´’˜", u"α"}), Hex("E9 B4 92 98 0D 0A 3F 0D 0A"));
}

struct DecodeCase {
    const char* what;
    std::string bytes;
    std::u16string text;
    bool isUnicode;
};

TEST(DecodeDocumentBytes, FormDecidedByTheFirstTwoBytes)
{
    const DecodeCase cases[] = {
        {"UTF-16 LE", Hex("FF FE B1 03 B2 03 0D 00 0A 00 B3 03"), u"αβ\r\nγ", true},
        {"UTF-16 BE", Hex("FE FF 03 B1 03 B2 00 0D 00 0A 03 B3"), u"αβ\r\nγ", true},
        {"byte-order mark alone", Hex("FF FE"), u"", true},
        {"text's own first U+FEFF kept (LE)", Hex("FF FE FF FE B1 03"), u"\uFEFFα", true},
        {"text's own first U+FEFF kept (BE)", Hex("FE FF FE FF 03 B1"), u"\uFEFFα", true},
        {"text's own first U+FEFF kept (UTF-8)", Hex("EF BB BF EF BB BF CE B1"), u"\uFEFFα", false},
        {"odd final byte ignored", Hex("FF FE B1 03 B2"), u"α", true},
        {"empty file", "", u"", false},
        {"one byte", "a", u"a", false},
        {"one byte 0xFF is not a mark", Hex("FF"), u"ÿ", false},
        {"UTF-8 with its mark", Hex("EF BB BF CE B1 0D 0A CE B2"), u"α\r\nβ", false},
        {"no mark: Windows-1252", Hex("E8 20 80 20 92"), u"è € ’", false},
        {"no mark, well-formed UTF-8: UTF-8", Hex("CE BC E1 BF 86 CE BD CE B9 CE BD 0D 0A CE B1"), u"μῆνιν\r\nα", false},
        {"no mark, UTF-8 of four bytes", Hex("F0 9D 84 9E"), u"\U0001D11E", false},
        {"no mark, ASCII alone", "ab\r\nc", u"ab\r\nc", false},
        {"no mark, a 6-dot document", "$m\x98\xfbnin \xb4" "a\r\nl\xb4ogo\xdf\xb7", u"$m˜ûnin ´a\r\nl´ogoß·", false},
        {"no mark, UTF-8 but one malformed byte: Windows-1252", Hex("CE B1 B4"), u"Î±´", false},
        {"no mark, UTF-8 cut short at the end: Windows-1252", Hex("CE B1 CE"), u"Î±Î", false},
        {"no mark, overlong sequence: Windows-1252", Hex("C0 AF CE B1"), u"À¯Î±", false},
        {"no mark, surrogate: Windows-1252", Hex("ED A0 80"), u"í\u00a0€", false},
        {"LF alone is a line break", "a\nb", u"a\r\nb", false},
        {"CR alone is a line break", "a\rb\r\n", u"a\r\nb\r\n", false},
        {"empty lines kept", "a\r\n\r\nb", u"a\r\n\r\nb", false},
        {"decomposed text is composed (UTF-16)", Hex("FF FE B1 03 13 03 01 03"), u"ἄ", true},
        {"decomposed text is composed (UTF-8)", Hex("EF BB BF CE B1 CC 94 CD 82"), u"ἇ", false},
        {"decomposed Latin (Windows-1252 has no combining marks, stays)", "e\xb4", u"e´", false},
        {"RTF gives its plain text", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ab\\'e8\\par c}", u"abè\r\nc",
         false},
    };
    for (const DecodeCase& c : cases) {
        DocumentContent doc = DecodeDocumentBytes(c.bytes);
        EXPECT_EQ(doc.text, c.text) << c.what;
        EXPECT_EQ(doc.isUnicodeDocument, c.isUnicode) << c.what;
    }
}

TEST(DocumentFiles, WrittenFilesReadBackTheSameText)
{
    TempDir dir;
    DocumentContent doc;
    // A text whose own first character is U+FEFF keeps it: only the file's
    // mark is taken off.
    for (const std::u16string text : {u"μῆνιν ἄειδε θεὰ\r\nΠηληϊάδεω Ἀχιλῆος\r\n", u"\uFEFFα", u"\uFEFF",
                                      u"\uFEFF\uFEFF\r\nβ"}) {
        ASSERT_TRUE(WriteUnicodeDocument(dir.file("iliade.8xt"), text).ok);
        ASSERT_TRUE(ReadDocumentFile(dir.file("iliade.8xt"), doc).ok);
        EXPECT_TRUE(doc.isUnicodeDocument);
        EXPECT_EQ(doc.text, text);
    }

    ASSERT_TRUE(WriteSixDotDocument(dir.file("iliade.6xt"), {u"$m^=nin", u"a/eide"}).ok);
    ASSERT_TRUE(ReadDocumentFile(dir.file("iliade.6xt"), doc).ok);
    EXPECT_FALSE(doc.isUnicodeDocument);
    EXPECT_EQ(doc.text, u"$m^=nin\r\na/eide\r\n");
}

TEST(DocumentFiles, ReadFailureGivesTheReasonAndKeepsTheDocument)
{
    TempDir dir;
    // A document too large to edit is refused by its size, before any of it
    // is read: the file here is sparse and takes no room on the disk.
    const std::string huge = dir.file("enorme.8xt");
    WriteBytes(huge, "\xFF\xFE");
    std::filesystem::resize_file(huge, MaxDocumentBytes + 1);

    struct {
        std::string path, error;
    } const cases[] = {
        {dir.file("missing.8xt"), "file o cartella inesistente"},
        {dir.path().string(), "\u00e8 una cartella"},
        {huge, "Il documento \u00e8 troppo grande per essere aperto: il limite \u00e8 di 256 MB."},
    };
    for (const auto& c : cases) {
        DocumentContent doc{u"keep", true};
        FileResult r = ReadDocumentFile(c.path, doc);
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_EQ(doc.text, u"keep") << c.path;
        EXPECT_TRUE(doc.isUnicodeDocument) << c.path;
    }
}

// The limit is a size: a file of exactly that many bytes is read whole.
TEST(ReadWholeFile, FileOfTheLimitIsReadOneMoreIsRefused)
{
    TempDir dir;
    const std::string path = dir.file("dieci.txt");
    WriteBytes(path, "0123456789");
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes, 10).ok);
    EXPECT_EQ(bytes, "0123456789");
    const FileResult r = ReadWholeFile(path, bytes, 9, "troppo");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "troppo");
    EXPECT_TRUE(bytes.empty());
}

// A file whose size is not known beforehand (the system's files under /proc
// say 0) is stopped as soon as it grows past the limit. (A device such as
// /dev/zero is no file to read at all.)
TEST(ReadWholeFile, EndlessFileStopsAtTheLimit)
{
    std::string bytes;
    const FileResult r = ReadWholeFile("/proc/self/maps", bytes, 64, "troppo");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "troppo");
    EXPECT_TRUE(bytes.empty());
}

TEST(BraillePrintFile, LinesInWindows1252WithCrLfAndFormFeeds)
{
    EXPECT_EQ(BraillePrintBytes({u"abc ", u"de\f", u"f"}), Hex("61 62 63 20 0D 0A 64 65 0C 0D 0A 66 0D 0A"));
    TempDir dir;
    ASSERT_TRUE(WriteBraillePrintFile(dir.file("a.prt"), {u"ab", u"c\f"}).ok);
    EXPECT_EQ(ReadBytes(dir.file("a.prt")), "ab\r\nc\f\r\n");
}

TEST(HtmlPageFile, Utf8WithoutByteOrderMark)
{
    // The encoding the page declares; a character beyond U+FFFF whole.
    EXPECT_EQ(HtmlPageBytes(u"<α\U0001D6FC>\r\n"), Hex("3C CE B1 F0 9D 9B BC 3E 0D 0A"));
    TempDir dir;
    ASSERT_TRUE(WriteHtmlPage(dir.file("x.html"), u"a").ok);
    EXPECT_EQ(ReadBytes(dir.file("x.html")), "a");
}

}  // namespace
