// Braille files for embossers: cells, pagination, the BRF and PEF bytes, and
// the PEF checked against its published schema where one is installed.

#include "docs/BrailleExport.h"

#include "TempDir.h"
#include "convert/Convert.h"
#include "tables/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

using namespace punctilla::docs;

namespace {

// The data folder under the source tree, from which the real character tables are read;
// PUNCTILLA_SOURCE_DIR is set by the build.
const std::filesystem::path kData = std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "data";

// Loads the tables once, on the first call, and every later test shares them. A load that fails or
// leaves any message is reported as a failed expectation in whichever test calls first, and the
// tables are still returned.
const CharacterTables& RealTables() {
    // A function-local static runs the lambda once. The unique_ptr keeps the tables alive until
    // the program exits.
    static const auto tables = [] {
        auto t = std::make_unique<CharacterTables>();
        CollectedTableMessages messages;
        EXPECT_TRUE(LoadCharacterTables(kData, *t, messages));
        EXPECT_TRUE(messages.messages.empty());
        return t;
    }();
    return *tables;
}

// Turns a string of dot numbers into a cell: dot n sets bit n-1. So "1" gives 1, "12" gives 3 and
// "1356" gives 1+4+16+32 = 53, while "" gives 0, the blank cell. Characters outside '1'..'6' are
// not checked.
BrailleCell Dots(std::string_view dots) {
    BrailleCell cell = 0;
    for (char d : dots) cell |= static_cast<BrailleCell>(1u << (d - '1'));
    return cell;
}

// Reads the whole file as raw bytes. Binary mode keeps line ends as they are, and a file that
// cannot be opened yields an empty string.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small 6-dot text: the table's characters, the capital sign, digits and
// capital Latin letters, the fixed cells, one character without a cell, an
// empty line; cut at 10 cells, 2 lines a page.
const std::u16string kSample = u"$mhnin a\u02dceide\n\n12 AB \u00df\u2019?\u03c6\n";

}  // namespace

// Each pair is checked both ways: from the cell to its BRF character, and from that character back
// to the cell.
TEST(BrailleExport, BrailleAsciiIsTheNorthAmericanTable) {
    struct {
        const char* dots;
        char brf;
    } const cases[] = {
        {"", ' '},      {"1", 'A'},     {"12", 'B'},     {"1356", 'Z'},   {"2", '1'},    {"356", '0'},
        {"3456", '#'},  {"4", '@'},     {"5", '"'},      {"6", ','},      {"46", '.'},   {"456", '_'},
        {"45", '^'},    {"1256", '\\'}, {"12456", ']'},  {"246", '['},    {"123456", '='}, {"1456", '?'},
        {"2346", '!'},  {"3", '\''},    {"36", '-'},     {"34", '/'},     {"16", '*'},   {"12356", '('},
        {"23456", ')'}, {"1246", '$'},  {"146", '%'},    {"12346", '&'},  {"346", '+'},  {"56", ';'},
        {"156", ':'},   {"126", '<'},   {"345", '>'},    {"2456", 'W'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrfCharacter(Dots(c.dots)), c.brf) << c.dots;
        EXPECT_EQ(BrfCell(c.brf), Dots(c.dots)) << c.brf;
    }
    // All 64 cells, 64 different characters from space to underscore, each read back.
    std::string seen;
    // Every 6-bit value from 0 to 63. seen collects the characters already produced, so a
    // character given to two cells is caught by find.
    for (int cell = 0; cell < 64; ++cell) {
        const char c = BrfCharacter(static_cast<BrailleCell>(cell));
        // 0x20..0x5F holds exactly 64 codes, so these bounds together with the distinctness check
        // make the mapping one-to-one onto that range.
        EXPECT_GE(c, 0x20);
        EXPECT_LE(c, 0x5F);
        EXPECT_EQ(BrfCell(c), cell);
        EXPECT_EQ(seen.find(c), std::string::npos) << c;
        seen += c;
    }
    // Lower-case letters read back as the same cell as upper-case ones.
    EXPECT_EQ(BrfCell('a'), BrfCell('A'));
    // Characters outside the table, such as a newline or a byte above 0x7F, give -1.
    EXPECT_EQ(BrfCell('\n'), -1);
    EXPECT_EQ(BrfCell('\x80'), -1);
}

// AppendCells returns how many characters had no cell and reports the first of them; each such
// character is written as the full cell 123456. Some characters expand to several cells: the
// ellipsis gives three cells of dots 256, the dash gives two of dots 36, and a capital is preceded
// by dots 46.
TEST(BrailleExport, CellsOfEachKindOfCharacter) {
    const BrailleCellMap map(RealTables().braille6);
    struct {
        const char* what;
        std::u16string text;
        std::vector<const char*> dots;
        std::size_t missing;
    } const cases[] = {
        {"letters of the chord table", u"abg", {"1", "12", "1245"}, 0},
        {"marks of the chord table", u"\u00b4\u02dc\\)h*:_<", {"4", "5", "6", "356", "125", "35", "25", "456", "56"}, 0},
        {"eta, theta, ano teleia", u"\u00fb\u00f4\u00b7", {"156", "1456", "23"}, 0},
        {"delimiters", u" ',.;", {"", "3", "2", "256", "26"}, 0},
        {"capital sign, final sigma, koronis, question mark", u"$\u00df\u2019?", {"46", "234", "3", "26"}, 0},
        {"quotation marks", u"\u00ab\u00bb\u201c\u201d\"", {"236", "356", "236", "356", "236"}, 0},
        {"ellipsis and dash", u"\u2026\u2014", {"256", "256", "256", "36", "36"}, 0},
        {"a capital letter", u"Ab", {"46", "1", "12"}, 0},
        {"a run of digits has one number sign", u"10 2a3", {"3456", "1", "245", "", "3456", "12", "1", "3456", "14"}, 0},
        {"signs of editions: brackets, dot below, angle brackets, no-breathing sign",
         u"[]|@<@>>", {"12356", "23456", "34", "345", "56", "345", "45", "45"}, 0},
        {"an escape: the number sign, its digits and letters", u"#2e00", {"3456", "3456", "12", "15", "3456", "245", "245"}, 0},
        {"the apostrophe U+2019 of the text, the macron in a passage", u"\u2018\u00af", {"3", "456"}, 0},
        {"no cell: the full cell", u"a\u03c6\U0001D11E", {"1", "123456", "123456"}, 2},
    };
    // first starts at 0 and must stay 0 when nothing is missing.
    for (const auto& c : cases) {
        std::vector<BrailleCell> cells, want;
        // Trace of "10 2a3": the number sign 3456 opens the run, then 1 and 245, then the blank.
        // 3456 again with 12 for the 2, then the letter a is 1, and because the letter ended the
        // run, 3 gets a fresh 3456 before its 14.
        for (const char* d : c.dots) want.push_back(Dots(d));
        char32_t first = 0;
        EXPECT_EQ(map.AppendCells(c.text, cells, first), c.missing) << c.what;
        EXPECT_EQ(cells, want) << c.what;
        // In the last case two characters lack a cell, but first holds U+03C6, the earlier of the
        // two.
        EXPECT_EQ(first, c.missing ? char32_t{0x03C6} : 0) << c.what;
    }
}

// Arguments: 10 cells per line, 2 lines per page. Lines end with CRLF, and a form feed opens the
// first line of each new page. ".MHNIN " is cut after its blank because adding the next 6 cells
// would exceed 10. The empty line of the sample gives no output line, and the cell-less character
// becomes '=', the full cell.
TEST(BrailleExport, SmallTextAsBrfByteForByte) {
    const BrailleFile brf = BuildBrfFile(kSample, RealTables().braille6, 10, 2);
    EXPECT_EQ(brf.bytes, ".MHNIN \r\nA\"EIDE\r\n\f#AB .A.B \r\nS'5=\r\n");
    EXPECT_EQ(brf.missingCells, 1u);
    EXPECT_EQ(brf.firstMissing, U'\u03c6');
    struct {
        const char* what;
        int chars, lines;
        std::string bytes;
    } const cases[] = {
        {"no page breaks", 10, 0, ".MHNIN \r\nA\"EIDE\r\n#AB .A.B \r\nS'5=\r\n"},
        {"wide lines, one line a page", 100, 1, ".MHNIN A\"EIDE\r\n\f#AB .A.B S'5=\r\n"},
        {"a page of three lines", 10, 3, ".MHNIN \r\nA\"EIDE\r\n#AB .A.B \r\n\fS'5=\r\n"},
    };
    // With 0 lines per page no form feed appears. A page of 1 line puts the form feed before the
    // second line, and a page of 3 puts it before the fourth. No form feed follows the last line,
    // even when it fills its page.
    for (const auto& c : cases) EXPECT_EQ(BuildBrfFile(kSample, RealTables().braille6, c.chars, c.lines).bytes, c.bytes) << c.what;
    EXPECT_EQ(BuildBrfFile(u"", RealTables().braille6, 10, 2).bytes, "");
}

TEST(BrailleExport, SmallTextAsPefByteForByte) {
    const BrailleFile pef =
        BuildPefFile(kSample, RealTables().braille6, 10, 2, {"Iliade & \"Odissea\" <1>", "test-1", "2026-12-15"});
    // Each cell is written as U+2800 plus the cell's bits. For example '.' is dots 46 = 8+32 =
    // 0x28, giving U+2828, and the full cell gives U+283F. Trailing blanks stay as U+2800, and the
    // title's &, ", < and > are escaped.
    EXPECT_EQ(pef.bytes,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<pef version=\"2008-1\" xmlns=\"http://www.daisy.org/ns/2008/pef\">\n"
              "  <head>\n"
              "    <meta xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
              "      <dc:format>application/x-pef+xml</dc:format>\n"
              "      <dc:identifier>test-1</dc:identifier>\n"
              "      <dc:title>Iliade &amp; &quot;Odissea&quot; &lt;1&gt;</dc:title>\n"
              "      <dc:date>2026-12-15</dc:date>\n"
              "    </meta>\n"
              "  </head>\n"
              "  <body>\n"
              "    <volume cols=\"10\" rows=\"2\" rowgap=\"0\" duplex=\"false\">\n"
              "      <section>\n"
              "        <page>\n"
              "          <row>\u2828\u280d\u2813\u281d\u280a\u281d\u2800</row>\n"
              "          <row>\u2801\u2810\u2811\u280a\u2819\u2811</row>\n"
              "        </page>\n"
              "        <page>\n"
              "          <row>\u283c\u2801\u2803\u2800\u2828\u2801\u2828\u2803\u2800</row>\n"
              "          <row>\u280e\u2804\u2822\u283f</row>\n"
              "        </page>\n"
              "      </section>\n"
              "    </volume>\n"
              "  </body>\n"
              "</pef>\n");
    EXPECT_EQ(pef.missingCells, 1u);

    // Without an identifier one is derived from the cells: the same cells give the same one.
    const auto id = [](std::u16string_view text) {
        const std::string b = BuildPefFile(text, RealTables().braille6, 10, 2, {}).bytes;
        const auto s = b.find("<dc:identifier>") + 15;
        return b.substr(s, b.find('<', s) - s);
    };
    EXPECT_EQ(id(kSample), id(kSample));
    EXPECT_NE(id(kSample), id(u"abc"));
    // A derived identifier is "punctilla-" followed by 16 characters.
    EXPECT_EQ(id(u"abc").size(), std::string("punctilla-").size() + 16);
    // No title, no date: left out. No text: one empty page.
    const std::string empty = BuildPefFile(u"", RealTables().braille6, 10, 0, {}).bytes;
    EXPECT_EQ(empty.find("dc:title"), std::string::npos);
    EXPECT_EQ(empty.find("dc:date"), std::string::npos);
    EXPECT_NE(empty.find("rows=\"1\""), std::string::npos);
    EXPECT_NE(empty.find("<page>\n        </page>"), std::string::npos);
}

// Read back through the 6-dot table (the chord keyboard's way from dots to
// characters), the BRF gives back the 6-dot text it was made from.
TEST(BrailleExport, BrfReadBackThroughTheTableGivesTheSixDotText) {
    const BrailleTable& b6 = RealTables().braille6;
    // Table characters are packed 20 to a row, starting from one empty row.
    Rows rows(1);
    // ReadTableNumber turns each loaded row's charCode into the character it stands for.
    for (int r = 0; r < b6.loadedRows; ++r) {
        const char16_t code = ReadTableNumber(b6.rows[r].charCode);
        if (code < 0x20 || code == u' ') continue;  // the capital sign's row stands for a key, not a character
        if (rows.back().size() == 20) rows.emplace_back();
        rows.back() += code;
    }
    // At least two rows are needed, so that the newline join and the CRLF split are exercised.
    ASSERT_GT(rows.size(), 1u);
    // 250 cells per line never cuts a 20-character row, and 0 lines per page adds no form feed, so
    // each row becomes exactly one CRLF line.
    const std::string brf = BuildBrfFile(JoinLines(rows, u"\n"), b6, 250, 0).bytes;
    Rows back(1);
    // Each CRLF ends a row; every other byte is decoded back to a cell and then to a character.
    for (std::size_t i = 0; i < brf.size(); ++i) {
        if (brf[i] == '\r' && brf[i + 1] == '\n') {
            back.emplace_back();
            ++i;
            continue;
        }
        std::u16string dots;
        const int cell = BrfCell(brf[i]);
        // Builds the table's dot pattern with dot 1 first, for example cell 3 gives "110000".
        for (int d = 0; d < 6; ++d) dots += (cell >> d & 1) ? u'1' : u'0';
        back.back() += static_cast<char16_t>(CharCodeByDots(b6, dots));
    }
    // The final CRLF opens an empty row, which is dropped before the comparison.
    back.pop_back();
    EXPECT_EQ(back, rows);
}

// The whole Iliad: every character of its 6-dot text has a cell, and the
// pages keep their size.
TEST(BrailleExport, EveryCharacterOfTheIliadHasACell) {
    const std::filesystem::path corpus = std::filesystem::path(PUNCTILLA_CORPUS_DIR) / "iliad-all.txt";
    ASSERT_TRUE(std::filesystem::exists(corpus)) << "no corpus at " << corpus;
    // The Unicode corpus is converted line by line to 6-dot text through the Greek table, as the
    // exported file would be.
    const Rows sixDot = *SixDotByUnicode(RealTables().greek, SplitLines(DecodeUtf8(ReadFile(corpus))));
    const BrailleFile brf = BuildBrfFile(JoinLines(sixDot, u"\n"), RealTables().braille6, 40, 25);
    EXPECT_EQ(brf.missingCells, 0u) << std::hex << static_cast<unsigned>(brf.firstMissing);
    // pages starts at 1 because the first page has no form feed in front of it.
    std::size_t linesOnPage = 0, pages = 1, start = 0;
    for (std::size_t end; (end = brf.bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string_view line(brf.bytes.data() + start, end - start);
        // A leading form feed starts a new page, so the page before it must hold exactly 25 lines.
        // The last page may be shorter and is not checked.
        if (!line.empty() && line[0] == '\f') {
            EXPECT_EQ(linesOnPage, 25u);
            linesOnPage = 0;
            ++pages;
            line.remove_prefix(1);
        }
        ++linesOnPage;
        ASSERT_LE(line.size(), 40u);
        for (char c : line) ASSERT_GE(BrfCell(c), 0) << c;
    }
    // The bytes end with a CRLF and nothing follows it.
    EXPECT_EQ(start, brf.bytes.size());
    EXPECT_GT(pages, 1000u);
}

// The PEF of a few pages of real text, against the PEF 2008-1 schema that
// Debian's libbrailleutils-java ships, and read by an XML parser.
TEST(BrailleExport, PefIsValidAgainstTheSchema) {
    const std::filesystem::path corpus = std::filesystem::path(PUNCTILLA_CORPUS_DIR) / "iliad1.txt";
    // Without the corpus, a single short line is exported instead.
    const std::u16string unicode =
        std::filesystem::exists(corpus) ? DecodeUtf8(ReadFile(corpus)) : u"\u03bc\u1fc6\u03bd\u03b9\u03bd \u1f04\u03b5\u03b9\u03b4\u03b5\n";
    const Rows sixDot = *SixDotByUnicode(RealTables().greek, SplitLines(unicode));
    TempDir dir;
    const std::filesystem::path pef = dir.path() / "iliade.pef";
    // The title is set while the identifier and date are left empty, so the identifier is derived
    // from the cells.
    std::ofstream(pef, std::ios::binary)
        << BuildPefFile(JoinLines(sixDot, u"\n"), RealTables().braille6, 40, 25, {"Iliade, libro I", {}, {}}).bytes;

    const std::string script = std::string(PUNCTILLA_SOURCE_DIR) + "/tests/docs/check_pef.py";
    // Runs the structure check with the file, 40 columns and 25 rows. The paths are single-quoted
    // for the shell, and std::system returning 0 means the script succeeded.
    const std::string structure = "python3 '" + script + "' '" + pef.string() + "' 40 25";
    EXPECT_EQ(std::system(structure.c_str()), 0) << structure;

    const char* jar = "/usr/share/java/brailleUtils-core.jar";
    // The schema step is skipped without the jar or xmllint, but only after the structure check
    // has already run.
    if (!std::filesystem::exists(jar) || std::system("command -v xmllint > /dev/null") != 0)
        GTEST_SKIP() << "no PEF schema: install libbrailleutils-java and libxml2-utils";
    const std::string validate = "python3 '" + script + "' --schema '" + jar + "' '" + pef.string() + "'";
    EXPECT_EQ(std::system(validate.c_str()), 0) << validate;
}
