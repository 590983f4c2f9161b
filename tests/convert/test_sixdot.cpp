// Unicode Greek -> 6-dot conversion.

#include "Fixture.h"
#include "ReferenceConvert.h"
#include "TableBuilder.h"

#include <gtest/gtest.h>

namespace {

void Check(const GreekCharTable& table, const ConversionCase& c) {
    const std::optional<Rows> got = SixDotByUnicode(table, c.in);
    ASSERT_TRUE(got.has_value()) << c.what;
    EXPECT_EQ(*got, c.out) << c.what;
    // The linear-scan reference gives the same (input already NFC here).
    Rows nfc;
    for (const auto& r : c.in) nfc.push_back(NormalizeNfc(r));
    EXPECT_EQ(*reference::SixDotRows(table, nfc), c.out) << c.what << " (reference)";
    // Handed over row by row, as a file is read: the same rows.
    SixDotRowStream stream(table);
    Rows streamed;
    for (const auto& r : c.in)
        if (const auto done = stream.Push(r)) streamed.emplace_back(*done);
    if (const auto last = stream.Finish()) streamed.emplace_back(*last);
    EXPECT_EQ(streamed, c.out) << c.what << " (row by row)";
    EXPECT_FALSE(stream.Finish().has_value()) << c.what;
}

}  // namespace

TEST(SixDotByUnicode, OneCharacter) {
    const GreekCharTable& g = SmallTables().greek;
    struct Case {
        char16_t c;
        std::u16string out;
    } cases[] = {
        {u'\u03b1', u"A"},         // first of the two α rows
        {u'\u1f66', u")\u02dcW"},  // several characters
        {u'\u03f3', u" "},         // sixDotCodes "null"
        {u'\u03c6', u"#03c6"},     // no row, and Windows-1252 lacks it: its escape
        {u'\u2020', u"\u2020"},    // no row, held by Windows-1252: itself
        {u'\u2019', u"#2019"},     // itself it would come back as U+02BC, whose text it is: its escape
        {u'\u0085', u"#0085"},     // a control Windows-1252 lacks
        {u'1', u"1"},
        {u' ', u" "}, {u'\'', u"'"}, {u',', u","}, {u'.', u"."}, {u';', u";"},
    };
    for (const auto& c : cases) EXPECT_EQ(SixDotByUnicode(g, c.c), c.out) << int(c.c);

    // The fixed characters stay as they are even when a row lists them.
    const GreekCharTable t = MakeGreekTable({{u',', u"#88"}, {u' ', u"#88"}, {u';', u"#88"}, {u'"', u"#88"}});
    EXPECT_EQ(SixDotByUnicode(t, u','), u",");
    EXPECT_EQ(SixDotByUnicode(t, u' '), u" ");
    EXPECT_EQ(SixDotByUnicode(t, u';'), u";");
    EXPECT_EQ(SixDotByUnicode(t, u'"'), u"X");  // neutral, but not fixed: converted
}

TEST(SixDotByUnicode, WorkedExampleAndPassages) {
    const GreekCharTable& g = SmallTables().greek;
    const ConversionCase cases[] = {
        {"worked example: two spaces before the opening marker, one before the closing one (the first α has no "
         "breathing, which the sign before it keeps)",
         {u"\u03b1\u03b2 12 \u03b3"}, {u">AB  \\\\12 \\\\ G"}},
        {"passage at the end of the text is closed; the closing space is trimmed",
         {u"\u03b1 abc"}, {u"A  \\\\abc\\\\"}},
        {"passage running into a line that starts with a Latin letter",
         {u"\u03b1 a", u"b \u03b3"}, {u"A  \\\\a", u"b \\\\ G"}},
        {"passage closed before a line that starts with a Greek letter",
         {u"\u03b1 a", u"\u03b3"}, {u"A  \\\\a\\\\", u"G"}},
        {"passage closed before an empty line, reopened after it",
         {u"a", u"", u"b"}, {u"\\\\a\\\\", u"", u"\\\\b\\\\"}},
        {"a line that starts above U+0384 closes the passage even when it is a passage-keeping character",
         {u"a", u"\u201cb"}, {u"\\\\a\\\\", u"\u201c \\\\b\\\\"}},
        {"passage-keeping characters inside a passage leave it open",
         {u"a\u2019b\u201cc\u201dd\u2026e \u03b3"}, {u"\\\\a\u2019b\u201cc\u201dd\u2026e \\\\ G"}},
        {"passage-keeping characters outside a passage open nothing",
         {u"\u03b2\u201c\u03b2\u201d\u2026"}, {u"B\u201cB\u201d\u2026"}},
        {"U+0384 (no row here) neither opens nor closes: its escape, in a passage too",
         {u"\u03b2\u0384\u03b2", u"a\u0384b"}, {u"B#0384B", u"\\\\a#0384b\\\\"}},
        {"a combining accent that composes with nothing is an escape and opens no passage",
         {u"\u03b2\u0301"}, {u"B#0301"}},
        {"a Latin letter that Windows-1252 lacks is an escape and opens no passage", {u"\u0100"}, {u"#0100"}},
        {"U+0383 likewise", {u"\u0383\u03b2"}, {u"#0383B"}},
        {"in a passage Windows-1252's characters stay, the others, the backslash and the escape sign are escapes",
         {u"a\u00e9\u0101\\#\u0152"}, {u"\\\\a\u00e9#0101#005c#0023\u0152\\\\"}},
        {"leading and trailing spaces do not reach the 6-dot pane",
         {u"   \u03b2\u03b3  ", u"\t\u03b3"}, {u"BG", u"\\\\\t\\\\ G"}},
        {"three lines give three lines", {u"\u03b1", u"\u03b2", u"\u03b3"}, {u"A", u"B", u"G"}},
        {"an empty row stays an empty row", {u""}, {u""}},
        {"elision apostrophe U+02BC is neutral and converted through the table",
         {u"\u03bb\u02bc \u03b2\u02bc"}, {u"L\u2019 B\u2019"}},
        {"a null row gives a space", {u"\u03b1\u03f3\u03b2"}, {u"A B"}},
    };
    for (const auto& c : cases) Check(g, c);
}

TEST(SixDotByUnicode, WhichCharactersOpenAPassage) {
    const GreekCharTable& g = SmallTables().greek;
    for (char16_t c : std::u16string(u"0123456789azAZ?!:()-/*&#\\\u00e8\u00b4\u02dc\u0152")) {
        const std::u16string out = (*SixDotByUnicode(g, Rows{std::u16string{u'\u03b1', c, u'\u03b2'}}))[0];
        // (in the passage the backslash and the escape sign are written as escapes)
        const std::u16string inside = c == u'#' || c == u'\\' ? EscapeOf(c) : std::u16string(1, c);
        EXPECT_EQ(out, u"A \\\\" + inside + u"\\\\ B") << int(c);
    }
    // Neutral: no passage (the quotation mark and the guillemets have no row, so they are copied); the square
    // brackets, signs inside a Greek word; and what Windows-1252 lacks, written as escapes.
    for (char16_t c : std::u16string(u",.;'\" \u00ab\u00bb\u00b7\u00ae\u00af\u02bc[]\u0100\u0301\u0323\u0370")) {
        const std::u16string out = (*SixDotByUnicode(g, Rows{std::u16string{u'\u03b1', c, u'\u03b2'}}))[0];
        EXPECT_EQ(out.find(u'\\'), std::u16string::npos) << int(c);
    }
}

TEST(SixDotByUnicode, EmptyPaneAndEmptyTable) {
    EXPECT_FALSE(SixDotByUnicode(SmallTables().greek, Rows{}).has_value());
    // Without rows every character is itself or its escape; the markers still go in.
    const GreekCharTable empty = MakeGreekTable({});
    EXPECT_EQ(*SixDotByUnicode(empty, Rows{u"\u03b1 1", u"\u03b2\u2020"}), (Rows{u"#03b1  \\\\1\\\\", u"#03b2\u2020"}));
}

TEST(SixDotByUnicode, InputIsNormalisedToNfc) {
    const GreekCharTable& g = SmallTables().greek;
    // α + combining acute is ά, which has a row; ε + combining comma above is ἐ (no row: its escape, no passage).
    EXPECT_EQ(*SixDotByUnicode(g, Rows{u"\u03b1\u0301\u03b2", u"\u03b5\u0313"}), (Rows{u"\u00b4AB", u"#1f10"}));
    // A combining mark that composes with nothing is its escape.
    EXPECT_EQ(*SixDotByUnicode(g, Rows{u"\u03b2\u0301"}), (Rows{u"B#0301"}));
}

TEST(SixDotByUnicode, RowByRowStepsMatchTheWholeConversion) {
    const GreekCharTable& g = SmallTables().greek;
    const Rows rows{u"\u03b1 a", u"b", u"c \u03b3", u"", u"x"};
    SixDotState state;
    Rows out;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        std::optional<std::u16string_view> next;
        if (j + 1 < rows.size()) next = rows[j + 1];
        out.push_back(SixDotRow(g, rows[j], next, state));
        if (j == 0) {
            EXPECT_TRUE(state.inLatinPassage);
        }
    }
    EXPECT_FALSE(state.inLatinPassage);
    EXPECT_EQ(out, *SixDotByUnicode(g, rows));
}

TEST(SixDotByUnicode, ReplacementsOfEveryLength) {
    // Short forms are held per code, longer ones elsewhere: lengths on both
    // sides of that line, side by side and at the ends of rows.
    const GreekCharTable t = MakeGreekTable({{u'\u03b1', u"#65"},
                                              {u'\u03b2', u"#66#66#66"},
                                              {u'\u03b3', u"#67#67#67#67"},
                                              {u'\u03b4', u"#68#68#68#68#68#68#68#68#68#68#68#68"},
                                              {u'\u03b5', u"null"}});
    EXPECT_EQ(SixDotByUnicode(t, u'\u03b3'), u"CCCC");
    EXPECT_EQ(SixDotByUnicode(t, u'\u03b4'), std::u16string(12, u'D'));
    const Rows in{u"\u03b4\u03b1\u03b3\u03b2\u03b5\u03b4", u"\u03b3 a\u03b4", u"\u03b3"};
    const Rows out{u"DDDDDDDDDDDDACCCCBBB DDDDDDDDDDDD", u"CCCC  \\\\a\\\\ DDDDDDDDDDDD", u"CCCC"};
    EXPECT_EQ(*SixDotByUnicode(t, in), out);
    EXPECT_EQ(*reference::SixDotRows(t, in), out);

    // Room for the output does not rest on longestSixDot, which a table
    // filled by hand may leave unset.
    GreekCharTable unset = t;
    unset.longestSixDot = 0;
    const Rows longRow{std::u16string(5000, u'\u03b4') + u" a"};
    const std::optional<Rows> got = SixDotByUnicode(unset, longRow);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, *reference::SixDotRows(unset, longRow));
    EXPECT_EQ((*got)[0].size(), 5000u * 12 + 7);  // then "  \\\\a\\\\"
}

TEST(SixDotByUnicode, PassageAtRowEndSeesTheNextRowAsNfc) {
    // Whether a passage open at the end of a row is closed depends on the
    // first code of the following row once it is normalised, which may lie on
    // the other side of U+0384.
    const GreekCharTable& g = SmallTables().greek;
    const ConversionCase cases[] = {
        {"U+0387 (above) becomes the middle dot (below, neutral): the passage stays open",
         {u"a", u"\u0387\u03b2"}, {u"\\\\a", u"\u00b7\\\\ B"}},
        {"U+1FEF (above) becomes the grave accent (below): the passage stays open",
         {u"a", u"\u1fef\u03b2"}, {u"\\\\a", u"`\\\\ B"}},
        {"a + combining ring below (below) becomes U+1E01 (above): the passage is closed",
         {u"\u03b1 a", u"a\u0325\u03b2"}, {u"A  \\\\a\\\\", u"#1e01B"}},
        {"the normalised row that was looked ahead at is the one converted next",
         {u"a", u"\u03b1\u0301x", u"\u03b2"}, {u"\\\\a\\\\", u"\u00b4A \\\\x\\\\", u"B"}},
        {"an empty row between closes the passage", {u"a", u"", u"\u0387"}, {u"\\\\a\\\\", u"", u"\u00b7"}},
    };
    for (const auto& c : cases) Check(g, c);
}
