// The batch converter's file handling: lines read block by block decode and
// split exactly as the whole file would, wherever the blocks end.

#include "ConvertFiles.h"
#include "Fixture.h"

#include "../tables/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

namespace {

// Long lines of words drawn from `words`, joined by one or two spaces, some
// with a line break after them.
std::u16string LongLines(const std::vector<std::u16string>& words, std::size_t length, unsigned seed) {
    std::u16string text;
    unsigned x = seed;
    while (text.size() < length) {
        x = x * 1103515245u + 12345u;
        text += words[(x >> 16) % words.size()];
        const unsigned r = (x >> 8) % 256;
        text += r == 0 ? u"\r\n" : r == 1 ? u"  " : u" ";
    }
    return text;
}

// How many cuts a text of that many codes should at least have been cut at
// in pieces of about `piece`: a good part of its lines' length over the
// piece, but not more than a good part of its spaces.
std::size_t FewestCuts(std::u16string_view text, std::size_t piece) {
    const auto spaces = static_cast<std::size_t>(std::count(text.begin(), text.end(), u' '));
    return std::min(text.size() / (4 * piece), spaces / 4);
}

// What the converter writes for `text` when its lines are handed on in
// pieces of about `piece` codes, and how many of them were cut at a space.
struct PiecedRun {
    std::string bytes;
    std::size_t cuts = 0;
};

PiecedRun ConvertInPieces(const TempFolder& dir, const std::string& input, TextEncoding encoding,
                          std::size_t piece, const std::function<ConvertResult(LineReader&, AtomicOutput&)>& convert) {
    dir.Write("in.bin", input);
    PiecedRun run;
    {
        InputFile file;
        std::string error;
        EXPECT_TRUE(file.Open((dir / "in.bin").string(), error)) << error;
        LineReader counter(file, encoding, 7, piece);
        std::u16string_view text;
        PieceEnd end;
        const LineCut cut = encoding == TextEncoding::Windows1252 ? LineCut::InSixDotRows(ProgramTables())
                                                                  : LineCut::InUnicodeRows(ProgramTables());
        while (counter.NextPiece(text, end, cut)) run.cuts += end == PieceEnd::Space;
    }
    InputFile file;
    std::string error;
    EXPECT_TRUE(file.Open((dir / "in.bin").string(), error)) << error;
    LineReader reader(file, encoding, 7, piece);
    AtomicOutput out;
    EXPECT_TRUE(out.Open((dir / "out.bin").string(), error)) << error;
    const ConvertResult result = convert(reader, out);
    EXPECT_TRUE(result.ok) << result.error;
    run.bytes = dir.Read("out.bin");
    return run;
}

}  // namespace

// Lines far longer than a piece, of words that open and close Latin passages
// (digits, Latin words, brackets), carry punctuation, smooth breathings that
// the conversion leaves out or writes, diphthongs, decomposed accents, quotes
// that keep a passage, hyphens and marks that match nothing: converted piece
// by piece (cut only where the conversion carries nothing over a space), they
// give what the whole lines give, both ways and as a copy.
TEST(LineReader, LongLinesConvertPieceByPieceAsWhole) {
    const CharacterTables& tables = ProgramTables();
    const std::vector<std::u16string> words = {
        u"\u03bc\u1fc6\u03bd\u03b9\u03bd", u"\u1f04\u03b5\u03b9\u03b4\u03b5,", u"\u03b8\u03b5\u03ac.",
        u"\u1f00\u03b5\u03b9\u03b4\u03ad", u"\u1f00", u"\u1f08\u03c7\u03b9\u03bb\u03bb\u1fc6\u03bf\u03c2;",
        u"\u03bf\u1f50\u03bb\u03bf\u03bc\u03ad\u03bd\u03b7\u03bd", u"\u1f00\u03b9",
        u"\u03b1\u0301\u03b5\u0313", u"(12,", u"ab)", u"\u2019", u"7\u2019", u"x.", u"Troia", u"7", u"x,", u"\u00ab\u1f08\u03c7\u03b1\u03b9\u03bf\u1f76\u00bb",
        u"\u2019\u03bb\u03bb\u2019", u"\u03bc\u03ad\u03b3\u03b1-", u"\u03bb\u03bf\u03c5", u"-",
        u"\u03c3", u"\u03bb\u03cc\u03b3\u03bf\u03c3", u"\u00b7", u"\u2e00", u"\\", u"\u1f21\u03b9",
        u"\u0391\u0398\u0397\u039d\u0391\u0399", u"\u1f41", u"\u1f10\u03bd", u"\t", u"\u03c9\u0345",
    };
    const std::u16string text = LongLines(words, 60'000, 11);
    const Rows rows = SplitLines(text);
    const Rows sixDotRows = *SixDotByUnicode(tables.greek, rows);
    const std::u16string sixDot = JoinLines(sixDotRows);
    TempFolder dir;
    for (const std::size_t piece : {2, 9, 40, 300}) {
        const PiecedRun toSixDot = ConvertInPieces(dir, EncodeUtf8(text), TextEncoding::Detected, piece,
                                                   [&](LineReader& in, AtomicOutput& out) {
                                                       return ConvertToSixDot(tables, in, out, SixDotOutputForm::Utf8);
                                                   });
        EXPECT_TRUE(toSixDot.bytes == EncodeUtf8(sixDot)) << "pieces of " << piece;
        EXPECT_GT(toSixDot.cuts, FewestCuts(text, piece)) << "pieces of " << piece;

        const PiecedRun back =
            ConvertInPieces(dir, EncodeWindows1252(sixDot), TextEncoding::Windows1252, piece,
                            [&](LineReader& in, AtomicOutput& out) {
                                return ConvertToUnicode(tables, in, out, UnicodeMode::Greek, UnicodeOutputForm::Utf8);
                            });
        EXPECT_TRUE(back.bytes == EncodeUtf8(JoinLines(UnicodeBySixDot(tables, SplitLines(DecodeWindows1252(
                                                               EncodeWindows1252(sixDot)))))))
            << "pieces of " << piece;
        EXPECT_GT(back.cuts, FewestCuts(text, piece)) << "pieces of " << piece;

        const PiecedRun copy = ConvertInPieces(dir, EncodeWindows1252(sixDot), TextEncoding::Windows1252, piece,
                                               [&](LineReader& in, AtomicOutput& out) {
                                                   return ConvertToUnicode(tables, in, out, UnicodeMode::ItalianCopy,
                                                                           UnicodeOutputForm::Utf16Document);
                                               });
        EXPECT_TRUE(copy.bytes == EncodeUtf16Le(DecodeWindows1252(EncodeWindows1252(sixDot)), true))
            << "pieces of " << piece;
    }
}

// 6-dot text typed by hand: words that are no conversion's output, markers
// with and without their spaces, capital signs, lone rough breathings,
// hyphens, codes no row stands for.
TEST(LineReader, HandWrittenSixDotLinesConvertPieceByPieceAsWhole) {
    const CharacterTables& tables = ProgramTables();
    const std::vector<std::u16string> words = {
        u"min", u"aeide,", u"$a$x$i$l$l$e$u$s", u"\\\\", u"\\\\12\\\\", u"ab\\\\", u"h", u"ho", u"ai", u"au;", u"-",
        u"log-", u"os.", u"$", u"\u00b4a", u"\u00ba", u"?", u"\u20ac", u"w,", u"ou", u"\u00dfs", u"x\\\\y",
    };
    const std::u16string text = LongLines(words, 40'000, 5);
    const std::u16string expected = JoinLines(UnicodeBySixDot(tables, SplitLines(text)));
    TempFolder dir;
    for (const std::size_t piece : {2, 13, 300}) {
        const PiecedRun back =
            ConvertInPieces(dir, EncodeWindows1252(text), TextEncoding::Windows1252, piece,
                            [&](LineReader& in, AtomicOutput& out) {
                                return ConvertToUnicode(tables, in, out, UnicodeMode::Greek, UnicodeOutputForm::Utf8);
                            });
        EXPECT_TRUE(back.bytes == EncodeUtf8(expected)) << "pieces of " << piece;
        EXPECT_GT(back.cuts, FewestCuts(text, piece)) << "pieces of " << piece;
    }
}

// A line with no place to cut it is held up to the limit and then refused,
// naming the line and the limit; the lines before it were read.
TEST(LineReader, ALineWithNoPlaceToCutIsRefusedAtTheLimit) {
    TempFolder dir;
    dir.Write("in.bin", "ab cd\n" + std::string(150, 'x') + " " + std::string(10, 'y') + "\nz\n");
    InputFile file;
    std::string error;
    ASSERT_TRUE(file.Open((dir / "in.bin").string(), error)) << error;
    LineReader reader(file, TextEncoding::Detected, 16, 20, 100);
    const LineCut cut = LineCut::InUnicodeRows(ProgramTables());
    std::u16string_view piece;
    PieceEnd end;
    ASSERT_TRUE(reader.NextPiece(piece, end, cut));
    EXPECT_EQ(piece, u"ab cd");
    EXPECT_FALSE(reader.NextPiece(piece, end, cut));
    EXPECT_EQ(reader.Error(), "la riga 2 \u00e8 troppo lunga: oltre 100 caratteri senza uno spazio fra due parole dove dividerla");

    // Copied text can be cut anywhere (pieces of about 20 codes: at most a
    // block more, when the line's end has been read); whole lines are refused
    // over the limit.
    InputFile again;
    ASSERT_TRUE(again.Open((dir / "in.bin").string(), error)) << error;
    LineReader copy(again, TextEncoding::Detected, 16, 20, 100);
    std::u16string copied;
    while (copy.NextPiece(piece, end, LineCut::Anywhere())) {
        EXPECT_LE(piece.size(), 20u + 16u);
        (copied += piece) += end == PieceEnd::Line ? u"\n" : u"";
    }
    EXPECT_FALSE(copy.Failed()) << copy.Error();
    EXPECT_EQ(copied, u"ab cd\n" + std::u16string(150, u'x') + u" " + std::u16string(10, u'y') + u"\nz\n");
    InputFile third;
    ASSERT_TRUE(third.Open((dir / "in.bin").string(), error)) << error;
    LineReader whole(third, TextEncoding::Detected, 16, 20, 100);
    ASSERT_TRUE(whole.Next(piece));
    EXPECT_FALSE(whole.Next(piece));
    EXPECT_EQ(whole.Error(), "la riga 2 \u00e8 troppo lunga: oltre 100 caratteri");
}

// The output may be neither the input nor, when named, anything but a plain
// file or a new one; standard output may be what the shell made it, but not
// the input.
TEST(AtomicOutput, JudgesWhereItMayWrite) {
    using K = FileIdentity::Kind;
    const FileIdentity input{1, 10, K::Regular};
    const struct {
        const char* what;
        std::optional<FileIdentity> input, output;
        bool standardOutput;
        OutputVerdict verdict;
    } cases[] = {
        {"a new file", input, std::nullopt, false, OutputVerdict::Writable},
        {"another plain file", input, FileIdentity{1, 11, K::Regular}, false, OutputVerdict::Writable},
        {"the same inode on another device", input, FileIdentity{2, 10, K::Regular}, false, OutputVerdict::Writable},
        {"the input itself", input, FileIdentity{1, 10, K::Regular}, false, OutputVerdict::SameAsInput},
        {"a device", input, FileIdentity{1, 12, K::Other}, false, OutputVerdict::NotRegularFile},
        {"a folder", input, FileIdentity{1, 13, K::Directory}, false, OutputVerdict::Directory},
        {"input unknown, a plain file", std::nullopt, FileIdentity{1, 10, K::Regular}, false, OutputVerdict::Writable},
        {"standard output to a device", input, FileIdentity{1, 12, K::Other}, true, OutputVerdict::Writable},
        {"standard output to the input", input, FileIdentity{1, 10, K::Regular}, true, OutputVerdict::SameAsInput},
        {"the terminal typed at", FileIdentity{3, 5, K::Other}, FileIdentity{3, 5, K::Other}, true,
         OutputVerdict::Writable},
    };
    for (const auto& c : cases) EXPECT_EQ(JudgeOutput(c.input, c.output, c.standardOutput), c.verdict) << c.what;
}
