// 6-dot -> Unicode Greek conversion.

#include "Fixture.h"
#include "ReferenceConvert.h"
#include "TableBuilder.h"

#include <gtest/gtest.h>

namespace {

// Check holds both UnicodeBySixDot and reference::UnicodeRows to the same expected rows on the
// same tables, so the two implementations are checked against each other as well as against c.out;
// c.what names the failing case.
void Check(const CharacterTables& tables, const ConversionCase& c) {
    EXPECT_EQ(UnicodeBySixDot(tables, c.in), c.out) << c.what;
    // The added " (reference)" tells which of the two implementations gave the wrong rows.
    EXPECT_EQ(reference::UnicodeRows(tables, c.in), c.out) << c.what << " (reference)";
}

}  // namespace

TEST(UnicodeBySixDot, WorkedExamples) {
    const ConversionCase cases[] = {
        {"word-initial α takes the smooth breathing, final σ becomes ς", {u"ALS"}, {u"\u1f00\u03bb\u03c2"}},
        {"the worked example of the other direction comes back as it was: the marker spaces are dropped",
         {u"AB  \\\\12 \\\\ G"}, {u"\u1f00\u03b2 12 \u03b3"}},
    };
    for (const auto& c : cases) Check(SmallTables(), c);
}

// σ becomes ς only before the end of the line or a delimiter such as a comma, full stop,
// semicolon, apostrophe or space; before a letter, a passage, an unmatched character or an escape
// it stays σ.
TEST(UnicodeBySixDot, FinalSigma) {
    const ConversionCase cases[] = {
        {"at the end of a line", {u"BAS"}, {u"\u03b2\u03b1\u03c2"}},
        {"before a comma", {u"BAS,B"}, {u"\u03b2\u03b1\u03c2,\u03b2"}},
        {"before a full stop", {u"BAS.B"}, {u"\u03b2\u03b1\u03c2.\u03b2"}},
        {"before a semicolon", {u"BAS;"}, {u"\u03b2\u03b1\u03c2;"}},
        {"before an apostrophe", {u"BAS'B"}, {u"\u03b2\u03b1\u03c2'\u03b2"}},
        {"before a space", {u"BAS B"}, {u"\u03b2\u03b1\u03c2 \u03b2"}},
        {"before a letter it stays", {u"BASB"}, {u"\u03b2\u03b1\u03c3\u03b2"}},
        {"before a passage it stays: the passage carries the word on (\u03c0\u03b1\u03b8\u03bf\u1fe6\u03c3-)",
         {u"BAS \\\\-\\\\", u"BAS\\\\x\\\\ B"}, {u"\u03b2\u03b1\u03c3-", u"\u03b2\u03b1\u03c3x\u03b2"}},
        {"a character that matches nothing is copied and does not end the word", {u"BS?B"}, {u"\u03b2\u03c3?\u03b2"}},
        {"an escaped \u03c3 stays as it is", {u"BA#03c3 B"}, {u"\u03b2\u03b1\u03c3 \u03b2"}},
        {"the first of two rows with the same sequence wins (σ, not ς)", {u"SB"}, {u"\u03c3\u03b2"}},
    };
    for (const auto& c : cases) Check(SmallTables(), c);
}

// In these cases a breathing is added only at the start of the line or after a space, and only
// when the vowel is followed by more of the word; a diphthong row is tried only at a word start.
TEST(UnicodeBySixDot, WordStarts) {
    const ConversionCase cases[] = {
        {"smooth breathing on every word-initial vowel of the table",
         {u"AB EB IB OB WB \u00fbB UB $AB"},
         {u"\u1f00\u03b2 \u1f10\u03b2 \u1f30\u03b2 \u1f40\u03b2 \u1f60\u03b2 \u1f20\u03b2 \u1f50\u03b2 \u1f08\u03b2"}},
        {"a vowel that is a word by itself takes none", {u"A E, I. $A", u"B A"}, {u"\u03b1 \u03b5, \u03b9. \u0391", u"\u03b2 \u03b1"}},
        {"capital Υ takes none", {u"$U"}, {u"\u03a5"}},
        {"inside a word or after a hyphen α stays α", {u"BA -A"}, {u"\u03b2\u03b1 -\u03b1"}},
        {"only after a space: not after a comma", {u"B,A"}, {u"\u03b2,\u03b1"}},
        {"a diphthong at the start of a word", {u"AIS EU B OU"}, {u"\u03b1\u1f30\u03c2 \u03b5\u1f50 \u03b2 \u03bf\u1f50"}},
        {"a diphthong inside a word goes through the character table", {u"BAI"}, {u"\u03b2\u03b1\u03b9"}},
        {"the first matching diphthong row wins, not the longest", {u"OUS"}, {u"\u03bf\u1f50\u03c2"}},
    };
    for (const auto& c : cases) Check(SmallTables(), c);
}

// A lone h always gives U+1FFE, but longer rows that begin with h, such as "hA", are matched
// first; a prefix that has no row of its own is copied unchanged.
TEST(UnicodeBySixDot, MatchingAndDropping) {
    const ConversionCase cases[] = {
        {"a lone h is the rough breathing U+1FFE whatever its row says", {u"h", u"BhB"}, {u"\u1ffe", u"\u03b2\u1ffe\u03b2"}},
        {"a longer sequence starting with h wins", {u"hAB"}, {u"\u1f01\u03b2"}},
        {"three characters before one", {u")\u02dcW"}, {u"\u1f66"}},
        {"a single backslash is not a marker", {u"\\A B\\A"}, {u"\u1f70 \u03b2\u1f70"}},
        {"a character that matches nothing (a Latin letter typed in the 6-dot pane) is copied and the word goes on",
         {u"BxAL"}, {u"\u03b2x\u03b1\u03bb"}},
        {"a prefix of a longer sequence that is no sequence itself is copied", {u")B"}, {u")\u03b2"}},
        {"the second row of a sequence gives its character", {u"BZ"}, {u"\u03b2\u03b1"}},
    };
    for (const auto& c : cases) Check(SmallTables(), c);
}

// A passage opened by two backslashes stays open across line ends until the next pair, and its
// contents are copied without conversion; an empty input gives an empty output, and empty lines
// are kept.
TEST(UnicodeBySixDot, PassagesAndLines) {
    const ConversionCase cases[] = {
        {"a passage is copied unchanged and can run over lines",
         {u"\\\\a b.", u"cd\\\\ G"}, {u"a b.", u"cd\u03b3"}},
        {"Latin text inside a passage is not converted", {u"\\\\ALS\\\\"}, {u"ALS"}},
        {"a third backslash after a closing marker starts the next sequence (\\A is \u1f70)",
         {u"\\\\x\\\\\\A"}, {u"x\u1f70"}},
        {"four backslashes: the marker test runs again after a failed match, so the passage closes and reopens",
         {u"\\\\x\\\\\\\\A B"}, {u"xA B"}},
        {"three lines give three lines, empty ones included", {u"AB", u"", u"B"}, {u"\u1f00\u03b2", u"", u"\u03b2"}},
        {"lines are trimmed", {u"   B  "}, {u"\u03b2"}},
        {"no lines give no lines", {}, {}},
    };
    for (const auto& c : cases) Check(SmallTables(), c);
}

TEST(UnicodeBySixDot, MarkerSpaces) {
    const ConversionCase cases[] = {
        {"the space before an opening marker and the one after a closing marker are the markers'",
         {u"B \\\\x\\\\ B"}, {u"\u03b2x\u03b2"}},
        {"markers typed without spaces read as before", {u"B\\\\x\\\\B"}, {u"\u03b2x\u03b2"}},
        {"only one space on each side is the marker's", {u"B  \\\\x\\\\  B"}, {u"\u03b2 x \u03b2"}},
        {"spaces inside the passage stay", {u"B\\\\ x \\\\B"}, {u"\u03b2 x \u03b2"}},
        {"a passage at the start of the line", {u"\\\\1\\\\ B"}, {u"1\u03b2"}},
        {"after a passage a word starts only where the passage ends with a blank (the markers leave a word whole)",
         {u"\\\\(\\\\ AL", u"\\\\( \\\\ AL", u"\\\\(\t\\\\ AL"}, {u"(\u03b1\u03bb", u"( \u1f00\u03bb", u"(\t\u1f00\u03bb"}},
        {"the space before an opening marker is no delimiter: \u03c3 stays", {u"BS \\\\1\\\\"}, {u"\u03b2\u03c31"}},
        {"a passage running over lines keeps its marker spaces out",
         {u"B  \\\\x", u"y\\\\ B"}, {u"\u03b2 x", u"y\u03b2"}},
    };
    for (const auto& c : cases) Check(SmallTables(), c);
}

// An escape is '#' followed by four hex digits, as in "#2e00"; "#2e0" with three digits, or
// "#2e0g", is copied as typed, and an escaped or copied character never starts a word.
TEST(UnicodeBySixDot, CharactersWithoutASequence) {
    const ConversionCase cases[] = {
        {"above U+0384 copied back: critical signs", {u"\u2e00B \u2e02BA\u2e03"}, {u"\u2e00\u03b2 \u2e02\u03b2\u03b1\u2e03"}},
        {"a Greek letter without a sequence", {u"B\u03c6A"}, {u"\u03b2\u03c6\u03b1"}},
        {"copied, it starts no word", {u"\u2e00A"}, {u"\u2e00\u03b1"}},
        {"below it too: a Latin letter typed in the 6-dot pane stays", {u"BxA \u00e9A c"}, {u"\u03b2x\u03b1 \u00e9\u03b1 c"}},
        {"U+0384 itself", {u"B\u0384B"}, {u"\u03b2\u0384\u03b2"}},
        {"an escape gives its code, in a passage too, and starts no word", {u"#2e00A  \\\\a#0101 \\\\ #1f00B"},
         {u"\u2e00\u03b1 a\u0101 \u1f00\u03b2"}},
        {"what is not quite an escape is copied", {u"#2e0 #2e0g"}, {u"#2e0 #2e0g"}},
    };
    for (const auto& c : cases) Check(SmallTables(), c);
}

// A capital vowel followed by a small letter takes the breathing; followed by a capital or
// standing alone, it does not.
TEST(UnicodeBySixDot, WordsInCapitals) {
    const ConversionCase cases[] = {
        {"a capital vowel followed by a capital takes no breathing", {u"$A$U$A", u"$A$U"}, {u"\u0391\u03a5\u0391", u"\u0391\u03a5"}},
        {"followed by a small letter it does", {u"$AL"}, {u"\u1f08\u03bb"}},
        {"alone it does not", {u"$A B"}, {u"\u0391 \u03b2"}},
        {"a small vowel before a capital keeps it", {u"A$U"}, {u"\u1f00\u03a5"}},
    };
    for (const auto& c : cases) Check(SmallTables(), c);
}

// ItalianCopy returns the rows untouched: leading spaces, empty lines and backslash markers all
// stay, with no trimming.
TEST(UnicodeBySixDot, ItalianCopyAndEmptyTable) {
    const Rows rows{u"  AB  ", u"", u"\\\\x"};
    EXPECT_EQ(UnicodeBySixDot(SmallTables(), rows, UnicodeMode::ItalianCopy), rows);
    // Without Greek rows longestSixDot is 0: every line comes out empty.
    CharacterTables empty;
    // The default-constructed tables have their indexes built before conversion, as the fixture
    // tables would.
    empty.BuildIndexes();
    // The number of lines is kept even when every line comes out empty.
    EXPECT_EQ(UnicodeBySixDot(empty, Rows{u"AB", u"", u", "}), (Rows{u"", u"", u""}));
}

// pos is 1-based: in "B AI ", pos 3 is the 'A'. advance counts the input characters consumed, and
// a None match has empty text and advance 0.
TEST(UnicodeBySixDot, MatchSixDotAt) {
    const CharacterTables& t = SmallTables();
    struct Case {
        std::u16string s;
        int pos, tryLength;
        bool inLatin;
        MatchKind kind;
        std::u16string text;
        // tryLength is the exact length compared against the rows, so "AB" with length 2 finds no
        // row. A word-initial diphthong is matched whatever the length, and with inLatin set any
        // single character comes back as a Delimiter.
        int advance;
    } cases[] = {
        {u"AB ", 1, 1, false, MatchKind::Character, u"\u03b1", 1},
        {u"AB ", 1, 2, false, MatchKind::None, u"", 0},                  // exactly tryLength characters
        {u"AI ", 1, 3, false, MatchKind::Diphthong, u"\u03b1\u1f30", 2}, // at the start: before any length
        {u"BAI ", 2, 2, false, MatchKind::None, u"", 0},                 // not at a word start
        {u"B AI ", 3, 1, false, MatchKind::Diphthong, u"\u03b1\u1f30", 2},
        {u"h ", 1, 1, false, MatchKind::Character, u"\u1ffe", 1},
        {u"hA ", 1, 2, false, MatchKind::Character, u"\u1f01", 2},
        {u"A", 1, 2, false, MatchKind::None, u"", 0},                    // past the end never matches
        {u"xA", 1, 1, true, MatchKind::Delimiter, u"x", 1},              // anything inside a passage
        {u"A,", 2, 3, false, MatchKind::Delimiter, u",", 1},
        {u"\u00fb ", 1, 1, false, MatchKind::Character, u"\u03b7", 1},
    };
    for (const auto& c : cases) {
        // Each case runs through both the main and the reference matcher; impl is streamed into
        // every message so a failure shows which one (0 or 1) differed.
        for (int impl = 0; impl < 2; ++impl) {
            const SixDotMatch m = impl == 0 ? MatchSixDotAt(t, c.s, c.pos, c.tryLength, c.inLatin)
                                             : reference::MatchSixDotAt(t, c.s, c.pos, c.tryLength, c.inLatin);
            EXPECT_EQ(m.kind, c.kind) << impl;
            EXPECT_EQ(m.text, c.text) << impl;
            EXPECT_EQ(m.advance, c.advance) << impl;
        }
    }
}

// Both directions use the same SmallTables().greek rows, so this ties SixDotByUnicode to
// UnicodeBySixDot on shared data.
TEST(UnicodeBySixDot, RoundTripOfTheWorkedExample) {
    const Rows unicode{u"\u03b1\u03b2 12 \u03b3"};
    // The optional-like result is dereferenced without a check, so the conversion must yield a
    // value for this line.
    const Rows sixDot = *SixDotByUnicode(SmallTables().greek, unicode);
    // The spaces the markers brought are dropped again, the sign keeps α
    // without a breathing, and a second round trip changes nothing.
    const Rows back = UnicodeBySixDot(SmallTables(), sixDot);
    EXPECT_EQ(back, unicode);
    // Converting the result again and comparing it with back shows the pair reaches a fixed point
    // after one round trip.
    EXPECT_EQ(UnicodeBySixDot(SmallTables(), *SixDotByUnicode(SmallTables().greek, back)), back);
}

// The sign before a word's first character: what follows is read as it
// stands, where a diphthong would be read or a bare vowel take a breathing;
// anywhere else it is copied as the character it is.
TEST(UnicodeBySixDot, NoBreathingSign) {
    // In ">O#1f50L" the O after the sign stays a bare ο and the escape supplies ὐ; in ">h" the
    // sign comes before no vowel, so it stays as a plain '>'.
    const ConversionCase cases[] = {
        {"a bare vowel takes no breathing", {u">AB >$AB", u">O#1f50L"}, {u"\u03b1\u03b2 \u0391\u03b2", u"\u03bf\u1f50\u03bb"}},
        {"no diphthong is read after it", {u">AIS >OU"}, {u"\u03b1\u03b9\u03c2 \u03bf\u03c5"}},
        {"before anything else it stays", {u">B A>B >", u">h"}, {u">\u03b2 \u1f00>\u03b2 >", u">\u1ffe"}},
        {"inside a passage it is Latin", {u"\\\\>A\\\\"}, {u">A"}},
    };
    for (const auto& c : cases) Check(SmallTables(), c);
}
