// Loader, file format pieces and lookups of the character tables.

#include "tables/CharTables.h"
#include "TempFolder.h"
#include "../convert/ReferenceConvert.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::filesystem::path kSmall = std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "tests/tables/fixtures/greek-small";

struct LoadedTables {
    CharacterTables tables;
    CollectedTableMessages messages;
    bool ok = false;
};

std::unique_ptr<LoadedTables> Load(const std::filesystem::path& folder) {
    auto l = std::make_unique<LoadedTables>();
    l->ok = LoadCharacterTables(folder, l->tables, l->messages);
    return l;
}

std::u16string U(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string PathText(const std::filesystem::path& p) { return U(p.string()); }

// Writes all four files; an empty optional leaves that file out.
void WriteTables(const TempFolder& dir, const std::string* greek, const std::string* b6, const std::string* d,
                 const std::string* b8) {
    if (greek) dir.Write("grecunic.tab", *greek);
    if (b6) dir.Write("braille6.tab", *b6);
    if (d) dir.Write("dittonghi.tab", *d);
    if (b8) dir.Write("braille8.tab", *b8);
}

}  // namespace

// ------------------------------------------------------------------ format pieces

TEST(TableFormat, FieldSplitting) {
    struct Case {
        std::u16string line;
        std::vector<std::u16string> fields;
    } cases[] = {
        {u"", {u""}},
        {u"a", {u"a"}},
        {u"a\tb", {u"a", u"b"}},
        {u" a \t\x01 b\x02 \t", {u"a", u"b", u""}},  // blanks and controls trimmed; trailing tab gives an empty field
        {u"\t\t", {u"", u"", u""}},
        {u"1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13", {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitTableFields(c.line), c.fields);

    // Everything after the first tab is cut to 100 characters, again after each field.
    std::u16string longRest = u"first\t" + std::u16string(98, u'x') + u"\tgone\tgone";
    EXPECT_EQ(SplitTableFields(longRest), (std::vector<std::u16string>{u"first", std::u16string(98, u'x')}));
    std::u16string longFirst = std::u16string(500, u'y') + u"\tb";
    EXPECT_EQ(SplitTableFields(longFirst), (std::vector<std::u16string>{std::u16string(500, u'y'), u"b"}));
    // With the tab already appended (grecunic.tab) none is added.
    EXPECT_EQ(SplitTableFields(u"a\tb\t", true), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(TableFormat, NumberReading) {
    struct Case {
        std::u16string text;
        char16_t value;
    } cases[] = {
        {u"945", 945},  {u"  945", 945}, {u"+7", 7},         {u"-1", 0xFFFF}, {u"12abc", 12},
        {u"abc", 0},    {u"", 0},        {u"70000", 70000 - 65536}, {u"65535", 65535}, {u"1 2", 1},
        {u"99999999999999999999", 0xFFFF},  // low 16 bits of 10^20 - 1
    };
    for (const auto& c : cases) EXPECT_EQ(ReadTableNumber(c.text), c.value) << std::string(c.text.begin(), c.text.end());
}

TEST(TableFormat, SixDotDecoding) {
    struct Case {
        std::u16string field;
        std::u16string sixDot;
    } cases[] = {
        {u"#945#769", std::u16string{char16_t(945), char16_t(769)}},
        {u"null", std::u16string(1, u'\0')},
        {u"", u""},
        {u"#97", u"a"},
        {u"#12345#97", std::u16string{char16_t(12345), u'a'}},
        {u"#123456#97", u""},            // more than 5 digits ends the decoding
        {u"#97#123456", u"a"},
        {u"##", std::u16string(2, u'\0')},  // empty numbers read as 0
        {u"x65", u"A"},                  // the first character is skipped whatever it is
        {u"#8217", u"\u2019"},
        {u"# 97#+98", u"ab"},               // a code is read as a number field: blanks and a sign
        {u"#-1", u"\uffff"},                // low 16 bits of -1
        {u"#9x7#98", u"\u0009b"},           // reading stops at the first other character
        {u"#97#", std::u16string{u'a', u'\0'}},  // a final "#" starts one more, empty code
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeSixDotCodes(c.field), c.sixDot) << std::string(c.field.begin(), c.field.end());
}

// ------------------------------------------------------------------ loader

TEST(TableLoader, SmallFixture) {
    auto l = Load(kSmall);
    ASSERT_TRUE(l->ok);
    EXPECT_TRUE(l->messages.messages.empty());
    const GreekCharTable& g = l->tables.greek;
    EXPECT_EQ(g.lastGreekRow, 23);  // 24 lines with a row; the blank line makes none
    EXPECT_EQ(g.rows.size(), 24u);
    EXPECT_EQ(g.longestSixDot, 3);

    const GreekCharRow& lambda = g.rows[3];
    EXPECT_EQ(lambda.name, u"lambda");
    EXPECT_EQ(lambda.betaCode, u"l");
    EXPECT_EQ(lambda.chordCodeText, u"4");
    EXPECT_EQ(lambda.chordCode, 4);
    EXPECT_EQ(lambda.unicode, 955);
    EXPECT_EQ(lambda.unicodeText, u"955");
    EXPECT_EQ(lambda.sixDotCodes, u"#76");
    EXPECT_EQ(lambda.sixDot, u"L");
    EXPECT_EQ(g.rows[4].name, u"sigma");  // the row after the blank line

    EXPECT_EQ(g.rows[14].name, u"\u00e8ta");  // Windows-1252 "è"
    EXPECT_EQ(g.rows[14].sixDot, u"\u00fb");
    EXPECT_EQ(g.rows[16].sixDot, u"\u2019");
    EXPECT_EQ(g.rows[17].sixDotCodes, u"null");
    EXPECT_EQ(g.rows[17].sixDot, std::u16string(1, u'\0'));
    EXPECT_EQ(g.rows[19].sixDot, u")\u02dcW");

    const BrailleTable& b6 = l->tables.braille6;
    EXPECT_EQ(b6.rows.size(), 117u);
    EXPECT_EQ(b6.loadedRows, 6);
    EXPECT_EQ(b6.rows[4].dots, u"000101");
    EXPECT_EQ(b6.rows[4].charCode, u"19");
    EXPECT_EQ(l->tables.braille8.rows.size(), 257u);
    EXPECT_EQ(l->tables.braille8.rows[1].dots, u"11000000");

    const DiphthongTable& d = l->tables.diphthongs;
    EXPECT_EQ(d.rows.size(), std::size_t(kDiphthongCapacity));
    EXPECT_EQ(d.loadedRows, 5);
    EXPECT_EQ(d.rows[0].sixDot, u"AI");
    EXPECT_EQ(d.rows[0].pair, (std::u16string{char16_t(945), char16_t(0x1F30)}));
    EXPECT_TRUE(d.rows[3].sixDot.empty());  // the blank line: an unused row
    EXPECT_EQ(d.rows[3].pair, d.rows[2].pair);  // its codes carried over
    EXPECT_TRUE(d.rows[5].sixDot.empty());
}

TEST(TableLoader, MissingFieldsCarryOverWithinAndAcrossFiles) {
    TempFolder dir;
    // The last grecunic.tab line has fields 2..4 set; braille6.tab's first line
    // has only one field, so its fields 2..4 are those values.
    const std::string greek = "alfa&a\tE1\tE2\tE3\t1\t0\t945\t\t#97\n";
    const std::string b6 = "solo\n"
                           "b\t110000\t12\t98\n"
                           "\n"                // empty line: a row, field 1 empty, the rest carried
                           "c\t100100\n";     // fields 3 and 4 carried
    const std::string d = "AI\t945\n";        // field 3 carried from braille6.tab's last line (field 3 = "12")
    const std::string b8 = "x\n";
    WriteTables(dir, &greek, &b6, &d, &b8);
    auto l = Load(dir.path());
    ASSERT_TRUE(l->ok);
    const auto& r = l->tables.braille6.rows;
    EXPECT_EQ(r[0].extra1, u"solo");
    EXPECT_EQ(r[0].dots, u"E1");
    EXPECT_EQ(r[0].extra2, u"E2");
    EXPECT_EQ(r[0].charCode, u"E3");
    EXPECT_EQ(r[2].extra1, u"");
    EXPECT_EQ(r[2].dots, u"110000");
    EXPECT_EQ(r[2].charCode, u"98");
    EXPECT_EQ(r[3].dots, u"100100");
    EXPECT_EQ(r[3].extra2, u"12");
    EXPECT_EQ(r[3].charCode, u"98");
    EXPECT_EQ(l->tables.braille6.loadedRows, 4);
    EXPECT_EQ(l->tables.diphthongs.rows[0].secondCode, 12);
    EXPECT_EQ(l->tables.braille8.rows[0].dots, u"945");  // from dittonghi.tab's field 2

    // Within grecunic.tab: a short line keeps the earlier line's later fields.
    const std::string greek2 = "alfa&a\tx\ty\tz\t1\t2\t945\tw\t#97\nbeta&b\n";
    WriteTables(dir, &greek2, nullptr, nullptr, nullptr);
    auto l2 = Load(dir.path());
    ASSERT_EQ(l2->tables.greek.lastGreekRow, 1);
    EXPECT_EQ(l2->tables.greek.rows[1].betaCode, u"b");
    EXPECT_EQ(l2->tables.greek.rows[1].unicode, 945);
    EXPECT_EQ(l2->tables.greek.rows[1].sixDot, u"a");
}

// Missing and unreadable files are reported with the reason, and never
// waited on: a named pipe in the place of a table is refused at once (a
// reader would wait for a writer for ever).
TEST(TableLoader, MissingFilesAreReportedAndLoadingGoesOn) {
    TempFolder dir;
    const std::string b6 = "a\t100000\t1\t97\n";
    WriteTables(dir, nullptr, &b6, nullptr, nullptr);
    std::filesystem::create_directory(dir / "dittonghi.tab");  // a folder is no table file
    ASSERT_EQ(::mkfifo((dir / "braille8.tab").c_str(), 0600), 0);
    ::alarm(20);  // a load that waits on the pipe ends the test program
    auto l = Load(dir.path());
    ::alarm(0);
    EXPECT_TRUE(l->ok);
    const auto p = [&](const char* f) { return PathText(dir / f); };
    EXPECT_EQ(l->messages.messages,
              (std::vector<std::u16string>{
                  u"Tabella " + p("grecunic.tab") + u" non trovata ",
                  u"Tabella " + p("dittonghi.tab") + u" \u00e8 una cartella, non un file ",
                  u"Tabella " + p("braille8.tab") + u" \u00e8 una pipe con nome (FIFO), non un file "}));
    // A missing grecunic.tab leaves one empty row.
    EXPECT_EQ(l->tables.greek.lastGreekRow, 0);
    EXPECT_EQ(l->tables.greek.longestSixDot, 0);
    EXPECT_EQ(l->tables.greek.rows[0].unicode, 0);
    EXPECT_EQ(CharCodeByDots(l->tables.braille6, u"100000"), 97);
}

TEST(TableLoader, GreekLineWithoutAmpersandStopsLoading) {
    TempFolder dir;
    const std::string greek = "alfa&a\t\t\t\t1\t0\t945\t\t#97\n\nbeta&b\t\t\t\t2\t0\t946\t\t#98\nno ampersand here\ngamma&g\n";
    const std::string other = "a\t100000\t1\t97\n";
    WriteTables(dir, &greek, &other, &other, &other);
    auto l = Load(dir.path());
    EXPECT_FALSE(l->ok);
    EXPECT_EQ(l->messages.messages,
              (std::vector<std::u16string>{u"Tabella " + PathText(dir / "grecunic.tab") + u" errata "}));
    EXPECT_EQ(l->tables.greek.lastGreekRow, 1);
    EXPECT_EQ(l->tables.greek.rows[1].name, u"beta");
    EXPECT_EQ(l->tables.braille6.loadedRows, 0);
    EXPECT_EQ(l->tables.diphthongs.loadedRows, 0);
    EXPECT_EQ(l->tables.braille8.loadedRows, 0);
    EXPECT_EQ(CharCodeByDots(l->tables.braille6, u"100000"), 0);
}

TEST(TableLoader, GreekNameIsTheTextBeforeTheFirstAmpersand) {
    TempFolder dir;
    const std::string greek = "  alfa doppia \t &  a \t\t\t\t1\t0\t945\t\t#97\n"  // name and fields trimmed
                              "e&commerciale&x&y\t\t\t\t2\t0\t38\t\t#38\n"         // a later "&" belongs to field 1
                              "&\n";                                                   // no name, every field carried
    WriteTables(dir, &greek, nullptr, nullptr, nullptr);
    auto l = Load(dir.path());
    ASSERT_TRUE(l->ok);
    const auto& rows = l->tables.greek.rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, u"alfa doppia");
    EXPECT_EQ(rows[0].betaCode, u"a");
    EXPECT_EQ(rows[1].name, u"e");
    EXPECT_EQ(rows[1].betaCode, u"commerciale&x&y");
    EXPECT_EQ(rows[1].unicode, u'&');
    EXPECT_EQ(rows[2].name, u"");
    EXPECT_EQ(rows[2].betaCode, u"");  // field 1 is present (empty); the rest carried over
    EXPECT_EQ(rows[2].unicode, u'&');
    EXPECT_EQ(rows[2].sixDot, u"&");
}

// Without grecunic.tab the lookups and the conversions see one empty row
// whose codes are 0: nothing is found but the code 0, and 6-dot text gives
// empty lines.
TEST(TableLoader, MissingGreekTableActsAsOneEmptyRow) {
    TempFolder dir;
    const std::string d = "AI\t945\t953\n";
    WriteTables(dir, nullptr, nullptr, &d, nullptr);
    auto l = Load(dir.path());
    ASSERT_TRUE(l->ok);
    const CharacterTables& t = l->tables;
    ASSERT_EQ(t.greek.lastGreekRow, 0);
    for (const auto& lookup : {BetaCodeByUnicode, reference::BetaCodeByUnicode}) {
        EXPECT_EQ(lookup(t.greek, u"\u03b1").betaCode, u" ");
        EXPECT_EQ(lookup(t.greek, u"\u03b1").name, std::nullopt);
        const BetaCodeResult zero = lookup(t.greek, std::u16string(1, u'\0'));
        EXPECT_EQ(zero.betaCode, u"");
        EXPECT_EQ(zero.name, std::u16string());
    }
    EXPECT_EQ(UnicodeByBetaCode(t.greek, u"a").composedChars, u"");
    // Unicode -> 6-dot writes every character as itself or its escape (the
    // code 0 row has an empty sixDot); the word-initial α without a breathing
    // has the sign before it.
    const Rows unicode{u"\u03b1\u03b2 x"};
    const Rows sixDot{u">#03b1#03b2  \\\\x\\\\"};
    EXPECT_EQ(*SixDotByUnicode(t.greek, unicode), sixDot);
    EXPECT_EQ(*reference::SixDotRows(t.greek, unicode), sixDot);
    // 6-dot -> Unicode: longestSixDot is 0, so even a diphthong gives nothing.
    const Rows in{u"AI B", u""};
    EXPECT_EQ(UnicodeBySixDot(t, in), (Rows{u"", u""}));
    EXPECT_EQ(reference::UnicodeRows(t, in), (Rows{u"", u""}));
}

// A grecunic.tab without a single row (empty, or only blank lines) converts
// nothing: it stops loading like a malformed one.
TEST(TableLoader, GreekFileWithoutRowsIsMalformed) {
    for (const std::string greek : {"", "\n   \n\t\n"}) {
        TempFolder dir;
        const std::string other = "a\t100000\t1\t97\n";
        WriteTables(dir, &greek, &other, &other, &other);
        auto l = Load(dir.path());
        EXPECT_FALSE(l->ok);
        EXPECT_EQ(l->messages.messages,
                  (std::vector<std::u16string>{u"Tabella " + PathText(dir / "grecunic.tab") + u" errata "}));
        EXPECT_EQ(l->tables.greek.lastGreekRow, -1);
        EXPECT_TRUE(l->tables.greek.rows.empty());
        EXPECT_EQ(l->tables.braille6.loadedRows, 0);
        EXPECT_EQ(BetaCodeByUnicode(l->tables.greek, u"a").betaCode, u"");
    }
}

TEST(TableLoader, TableFileProblemNamesWhyAFileCannotServe) {
    TempFolder dir;
    dir.Write("good.tab", "a\n");
    std::filesystem::create_directory(dir / "folder.tab");
    std::filesystem::create_symlink("nowhere.tab", dir / "dangling.tab");
    ASSERT_EQ(::mkfifo((dir / "pipe.tab").c_str(), 0600), 0);
    dir.Write("locked.tab", "a\n");
    std::filesystem::permissions(dir / "locked.tab", std::filesystem::perms::none);
    const bool canLock = !std::ifstream(dir / "locked.tab");  // not as root
    struct {
        const char* name;
        std::u16string tail;  // empty: no problem
    } const cases[] = {
        {"good.tab", u""},
        {"missing.tab", u" non trovata "},
        {"dangling.tab", u" non trovata "},
        {"folder.tab", u" \u00e8 una cartella, non un file "},
        {"pipe.tab", u" \u00e8 una pipe con nome (FIFO), non un file "},
        {"locked.tab", canLock ? u" illeggibile " : u""},
    };
    for (const auto& c : cases) {
        const std::u16string want = c.tail.empty() ? u"" : u"Tabella " + PathText(dir / c.name) + c.tail;
        EXPECT_EQ(TableFileProblem(dir / c.name), want) << c.name;
    }
}

TEST(TableLoader, ExcessRowsAreIgnored) {
    TempFolder dir;
    std::string greek, b6, d, b8;
    for (int i = 0; i < 450; ++i) {
        const std::string n = std::to_string(i);
        // Appended piece by piece: "literal" + std::string trips a false
        // -Wrestrict of GCC 12 in optimised builds.
        for (const std::string& piece : {std::string("c"), n, std::string("&k"), n, std::string("\t\t\t\t0\t0\t"),
                                         std::to_string(1000 + i), std::string("\t\t#"), std::to_string(100 + i)})
            greek += piece;
        greek += '\n';
        b6.append("x\t").append(n).append("\t\t").append(n).append("\n");
        d.append("D").append(n).append("\t945\t946\n");
        b8.append("y\t").append(n).append("\t\t").append(n).append("\n");
    }
    WriteTables(dir, &greek, &b6, &d, &b8);
    auto l = Load(dir.path());
    EXPECT_TRUE(l->ok);
    EXPECT_EQ(l->tables.greek.lastGreekRow, kGreekCapacity - 1);
    EXPECT_EQ(l->tables.greek.rows.back().name, u"c" + U(std::to_string(kGreekCapacity - 1)));
    EXPECT_EQ(l->tables.braille6.loadedRows, 117);
    EXPECT_EQ(l->tables.braille6.rows.size(), 117u);
    EXPECT_EQ(l->tables.diphthongs.loadedRows, kDiphthongCapacity);
    EXPECT_EQ(l->tables.diphthongs.rows.size(), std::size_t(kDiphthongCapacity));
    EXPECT_EQ(l->tables.braille8.loadedRows, 257);
    // Row 116 of the 6-dot table exists but is never examined.
    EXPECT_EQ(CharCodeByDots(l->tables.braille6, u"115"), 115);
    EXPECT_EQ(CharCodeByDots(l->tables.braille6, u"116"), 0);
    EXPECT_EQ(CharCodeByDots(l->tables.braille6, u"117"), 0);
}

TEST(TableLoader, HostileFilesLoadWithoutHarm) {
    TempFolder dir;
    // Binary noise, with NULs and every byte value.
    std::string noise;
    unsigned x = 12345;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1103515245u + 12345u;
        noise += static_cast<char>(x >> 16);
    }
    // grecunic.tab: lines with "&" and garbage, one enormous line, many "#".
    std::string greek = "a&" + std::string(3'000'000, '#') + "\n" + "b&" + std::string(5'000'000, '\t') + "\n" +
                        "c&x\t\t\t\t\t\t\t\t#99999#1#2#3\n" + "tail&" + std::string(20'000'000, 'z') + "\n";
    const std::string huge(30'000'000, '\n');  // thirty million empty lines
    WriteTables(dir, &greek, &noise, &huge, &noise);
    auto l = Load(dir.path());
    EXPECT_TRUE(l->ok);
    EXPECT_LE(l->tables.greek.lastGreekRow, kGreekCapacity - 1);
    EXPECT_EQ(l->tables.diphthongs.loadedRows, kDiphthongCapacity);
    EXPECT_LE(l->tables.braille6.loadedRows, 117);
    EXPECT_LE(l->tables.braille8.loadedRows, 257);

    // Noise as grecunic.tab: either loads some rows or reports the table as malformed.
    WriteTables(dir, &noise, &noise, &noise, &noise);
    auto l2 = Load(dir.path());
    EXPECT_LE(l2->tables.greek.lastGreekRow, kGreekCapacity - 1);
    EXPECT_EQ(l2->ok, l2->messages.messages.empty());
    // Lookups on whatever was loaded stay in bounds.
    for (char16_t c = 1; c < 0x3000; c += 7) {
        (void)BetaCodeByUnicode(l2->tables.greek, std::u16string(1, c));
        (void)CharCodeByDots(l2->tables.braille6, std::u16string(1, c));
    }
}

// ------------------------------------------------------------------ lookups

TEST(TableLookups, BetaCodeByUnicode) {
    auto l = Load(kSmall);
    const GreekCharTable& g = l->tables.greek;
    struct Case {
        std::u16string text;
        std::u16string betaCode;
        std::optional<std::u16string> name;
    } cases[] = {
        {u" ", u" ", std::nullopt},               // space: the table is not looked at
        {u" \u03b1", u" ", std::nullopt},
        {u"\u03b1", u"a", u"alfa"},               // first of two rows with the same unicode
        {u"\u03b2xyz", u"b", u"beta"},           // only the first code unit counts
        {u"\u03b7", u"h", u"\u00e8ta"},
        {u"\u03c6", u" ", std::nullopt},          // no row
        {u"", u"", std::nullopt},
    };
    for (const auto& c : cases) {
        const BetaCodeResult r = BetaCodeByUnicode(g, c.text);
        EXPECT_EQ(r.betaCode, c.betaCode);
        EXPECT_EQ(r.name, c.name);
    }
}

TEST(TableLookups, UnicodeByBetaCode) {
    auto l = Load(kSmall);
    const GreekCharTable& g = l->tables.greek;
    struct Case {
        std::u16string key;
        std::u16string chars;
        std::optional<std::u16string> name;
    } cases[] = {
        {u"a", u"\u03b1", u"alfa"},           // first row with key "a" (row 18 has it too)
        {u"  w)=\t", u"\u1f66", u"omega con spirito dolce e circonflesso"},
        {u"a\\", u"\u1f70", u"alfa con grave"},
        {u"a)", u"", std::nullopt},           // no such key
        {u"A", u"", std::nullopt},            // keys are case-sensitive
    };
    for (const auto& c : cases) {
        const UnicodeResult r = UnicodeByBetaCode(g, c.key);
        EXPECT_EQ(r.composedChars, c.chars);
        EXPECT_EQ(r.name, c.name);
    }
}

TEST(TableLookups, CharCodeByDots) {
    auto l = Load(kSmall);
    const BrailleTable& b6 = l->tables.braille6;
    EXPECT_EQ(CharCodeByDots(b6, u"100000"), 97);  // row 0 wins over row 3
    EXPECT_EQ(CharCodeByDots(b6, u"000101"), 19);
    EXPECT_EQ(CharCodeByDots(b6, u"111111"), 0);
    EXPECT_EQ(CharCodeByDots(b6, u"10000"), 0);     // exact match only
}

// The indexed lookups agree with a linear scan, on the fixture and on the
// program's own tables when they are there.
TEST(TableLookups, IndexesAgreeWithLinearScan) {
    std::vector<std::filesystem::path> folders{kSmall};
    const auto data = std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "data";
    if (std::filesystem::exists(data / "grecunic.tab")) folders.push_back(data);
    for (const auto& folder : folders) {
        auto l = Load(folder);
        const CharacterTables& t = l->tables;
        for (unsigned c = 1; c < 0x10000; ++c) {
            const std::u16string text(1, static_cast<char16_t>(c));
            const auto a = BetaCodeByUnicode(t.greek, text);
            const auto b = reference::BetaCodeByUnicode(t.greek, text);
            ASSERT_EQ(a.betaCode, b.betaCode) << c;
            ASSERT_EQ(a.name, b.name) << c;
        }
        for (const auto& row : t.greek.rows) {
            for (const std::u16string& key : {row.betaCode, u" " + row.betaCode + u" ", row.betaCode + u"x"}) {
                const auto a = UnicodeByBetaCode(t.greek, key);
                const auto b = reference::UnicodeByBetaCode(t.greek, key);
                ASSERT_EQ(a.composedChars, b.composedChars);
                ASSERT_EQ(a.name, b.name);
            }
        }
        for (unsigned bits = 0; bits < 64; ++bits) {
            std::u16string pattern;
            for (int k = 5; k >= 0; --k) pattern += (bits >> k) & 1 ? u'1' : u'0';
            ASSERT_EQ(CharCodeByDots(t.braille6, pattern), reference::CharCodeByDots(t.braille6, pattern));
        }
    }
}

namespace {

// Everything a load leaves in the tables, rows and indexes, as one text.
std::u16string Described(const CharacterTables& t) {
    std::u16string d;
    const auto num = [&](long long v) { d += U(std::to_string(v)) + u'|'; };
    const auto text = [&](std::u16string_view s) { (d += s) += u'|'; };
    const GreekCharTable& g = t.greek;
    num(g.lastGreekRow), num(g.longestSixDot), num(static_cast<long long>(g.rows.size()));
    for (const GreekCharRow& r : g.rows)
        for (const std::u16string* f : {&r.name, &r.betaCode, &r.extra1, &r.extra2, &r.extra3, &r.chordCodeText,
                                        &r.spareCodeText, &r.unicodeText, &r.extra4, &r.sixDotCodes, &r.sixDot})
            text(*f);
    num(g.rowByUnicode.empty()), num(g.sixDotByUnicode.empty()), num(static_cast<long long>(g.longestSlot));
    for (unsigned c = 0; c < 0x10000; ++c) {
        if (!g.rowByUnicode.empty()) num(g.rowByUnicode[static_cast<char16_t>(c)]);
        if (!g.sixDotByUnicode.empty()) {
            const SixDotSlot& slot = g.sixDotByUnicode[static_cast<char16_t>(c)];
            slot.IsSelf() ? text(u"=") : text(slot.Text(g.sixDotPool));
        }
        if (const auto a = g.alternativeSixDot.find(static_cast<char16_t>(c)); a != g.alternativeSixDot.end())
            num(c), text(a->second);
    }
    num(static_cast<long long>(g.rowByBetaCode.size())), num(static_cast<long long>(g.sixDotTrie.nodes.size()));
    for (const DiphthongTable* dt : {&t.diphthongs, &g.wordStartDiphthongs}) {
        num(dt->loadedRows), num(static_cast<long long>(dt->longestSixDot)),
            num(static_cast<long long>(dt->rows.size())), num(static_cast<long long>(dt->sixDotTrie.nodes.size()));
        for (const DiphthongRow& r : dt->rows) text(r.sixDot), num(r.firstCode), num(r.secondCode), text(r.pair);
    }
    for (const BrailleTable* b : {&t.braille6, &t.braille8}) {
        num(b->capacity), num(b->loadedRows), num(static_cast<long long>(b->rows.size())),
            num(static_cast<long long>(b->rowByDots.size()));
        for (const BrailleRow& r : b->rows) text(r.extra1), text(r.dots), text(r.extra2), text(r.charCode);
    }
    return d;
}

}  // namespace

// Loading empties the tables first: whatever they held before, a load
// leaves them as a load into new tables does.
TEST(TableLoader, LoadingIntoUsedTablesEqualsLoadingIntoNewOnes) {
    const auto data = std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "data";
    TempFolder empty, malformed;
    const std::string bad = "alfa & a\nno ampersand\n";
    WriteTables(malformed, &bad, nullptr, nullptr, nullptr);
    const struct {
        const char* what;
        std::filesystem::path before, folder;
    } cases[] = {
        {"the program's tables over the fixture", kSmall, data},
        {"the fixture over the program's tables", data, kSmall},
        {"no files over the program's tables", data, empty.path()},
        {"a malformed table over the program's tables", data, malformed.path()},
        {"the same tables again", data, data},
    };
    for (const auto& c : cases) {
        CharacterTables used;
        CollectedTableMessages ignored, usedMessages, newMessages;
        LoadCharacterTables(c.before, used, ignored);
        const bool usedOk = LoadCharacterTables(c.folder, used, usedMessages);
        CharacterTables fresh;
        const bool freshOk = LoadCharacterTables(c.folder, fresh, newMessages);
        EXPECT_EQ(usedOk, freshOk) << c.what;
        EXPECT_EQ(usedMessages.messages, newMessages.messages) << c.what;
        EXPECT_TRUE(Described(used) == Described(fresh)) << c.what;
    }
}
