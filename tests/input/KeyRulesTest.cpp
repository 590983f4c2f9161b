// Chord decoding, the Latin passage test and the 6-dot code names used by the
// typing handlers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/KeyRules.h"

namespace {

BrailleTable MakeBraille6(const std::vector<std::pair<const char16_t*, const char16_t*>>& rows) {
    BrailleTable table(kBraille6Capacity);
    int r = 0;
    for (const auto& [dots, code] : rows) {
        table.rows[r].dots = dots;
        table.rows[r].charCode = code;
        ++r;
    }
    table.loadedRows = r;
    table.BuildIndexes();
    return table;
}

TEST(ChordPattern, KeysToDots) {
    struct { const char16_t* keys; const char16_t* pattern; } cases[] = {
        {u"", u"000000"},
        {u"f", u"100000"},
        {u"F", u"100000"},
        {u"fJ", u"100100"},
        {u"jf", u"100100"},      // order does not matter
        {u"ffF", u"100000"},     // a repeated key counts once
        {u"lkjsdf", u"111111"},
        {u"dS", u"011000"},
        {u"xa;", u"000000"},     // other characters are no dots
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChordPattern(c.keys), std::u16string(c.pattern)) << "case " << (&c - cases);
    for (char16_t k : std::u16string(u"fdsjklFDSJKL"))
        EXPECT_TRUE(IsChordKey(k));
    for (char16_t k : std::u16string(u"aAgG ;\u00E4\u0192"))
        EXPECT_FALSE(IsChordKey(k));
}

TEST(DecodeChord, CapitalSignAndLetters) {
    const BrailleTable braille6 = MakeBraille6({
        {u"100000", u"97"},   // a
        {u"000101", u"19"},   // capital sign
        {u"010110", u"49"},   // a digit
        {u"110000", u"98"},   // b
    });
    struct {
        const char16_t* keys;
        bool capitalBefore;
        bool capitalSign;
        const char16_t* chordChar;
        bool capitalAfter;
    } cases[] = {
        {u"f", false, false, u"a", false},
        {u"jl", false, true, u"", true},     // capital sign: nothing produced
        {u"f", true, false, u"A", false},    // capital consumed by a letter
        {u"dkj", true, false, u"1", true},   // a digit leaves the capital pending
        {u"fd", true, false, u"B", false},
        {u"s", false, false, u"", false},    // pattern without row
        {u"s", true, false, u"", true},
    };
    for (const auto& c : cases) {
        const ChordResult r = DecodeChord(braille6, c.keys, c.capitalBefore);
        EXPECT_EQ(r.capitalSign, c.capitalSign) << "case " << (&c - cases);
        EXPECT_EQ(r.chordChar, std::u16string(c.chordChar)) << "case " << (&c - cases);
        EXPECT_EQ(r.capitalNext, c.capitalAfter) << "case " << (&c - cases);
    }
}

TEST(DecodeChord, RealBrailleTable) {
    CharacterTables tables;
    CollectedTableMessages messages;
    ASSERT_TRUE(LoadCharacterTables(PUNCTILLA_SOURCE_DIR "/data", tables, messages));
    ASSERT_TRUE(messages.messages.empty());
    EXPECT_EQ(DecodeChord(tables.braille6, u"f", false).chordChar, u"a");
    EXPECT_TRUE(DecodeChord(tables.braille6, u"jl", false).capitalSign);
    EXPECT_EQ(DecodeChord(tables.braille6, u"F", true).chordChar, u"A");
}

TEST(ChordPattern, EightDotKeys) {
    struct { const char16_t* keys; const char16_t* pattern; } cases[] = {
        {u"f", u"10000000"},
        {u"fa", u"10000010"},          // A is dot 7
        {u"fA;", u"10000011"},         // ";" is dot 8
        {u"d\u00f2", u"01000001"},     // so is the Italian key beside L
        {u"d\u00d2", u"01000001"},
        {u"lkjsdfa;", u"11111111"},
        {u"xg ", u"00000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChordPattern(c.keys, true), std::u16string(c.pattern)) << "case " << (&c - cases);
    for (char16_t k : std::u16string(u"aA;\u00f2"))
        EXPECT_TRUE(IsChordKey(k, true) && !IsChordKey(k)) << char(k);
}

TEST(DecodeChord, RealEightDotTable) {
    CharacterTables tables;
    CollectedTableMessages messages;
    ASSERT_TRUE(LoadCharacterTables(PUNCTILLA_SOURCE_DIR "/data", tables, messages));
    struct { const char16_t* keys; const char16_t* typed; } cases[] = {
        {u"f", u"a"}, {u"jl", u"$"}, {u"fa", u"A"}, {u"dsj", u"s"}, {u"fdsk", u"r"},
        {u"j", u"\u00b4"}, {u"fkl", u"\u00fb"}, {u"s", u"\u2019"}, {u"ds", u"\u00b7"}, {u"dl", u";"},
        {u"d;", u"1"}, {u"skl;", u"0"},   // the lowered digits with dot 8
        {u"fl", u""}, {u";", u""},        // cells that type nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeEightDotChord(tables.braille8, c.keys), std::u16string(c.typed)) << "case " << (&c - cases);
}

TEST(EndsGreekWord, WhatMakesTheFinalSigma) {
    // (and the closing square bracket of an edition: ἑκατόμβας])
    for (char16_t c : std::u16string(u" \r\n,.;'\u00b7?!\"\u00ab\u00bb\u201c\u201d\u2026\u2014]"))
        EXPECT_TRUE(EndsGreekWord(c)) << int(c);
    // letters, the marks before a letter, the iota subscript after it, the
    // elision apostrophe, the passage marker's backslash and the opening
    // square bracket, which stands inside a word as often as before one
    for (char16_t c : std::u16string(u"ae\u00fb\u00b4\u02dc\\)h:*_<$\u2019-["))
        EXPECT_FALSE(EndsGreekWord(c)) << int(c);
}

TEST(InLatinPassage, MarkerPairs) {
    struct { const char16_t* text; bool inside; } cases[] = {
        {u"", false},
        {u"abc", false},
        {u"a\\b", false},                 // a lone backslash is no marker
        {u" \\\\ ", true},                // one marker: inside
        {u" \\\\ abc \\\\ d", false},     // two markers: outside again
        {u" \\\\ a \\\\ b \\\\ c", true},
        {u"\\\\\\", true},                // the scan goes on three after the marker
        {u"\\\\x\\\\", false},
        {u"\\\\\r\n\\\\", false},         // CR LF between two markers
        {u"\\\\\\\\", true},              // the second pair starts inside the skipped part
    };
    for (const auto& c : cases)
        EXPECT_EQ(InLatinPassage(c.text), c.inside) << "case " << (&c - cases);
}

GreekCharTable SixDotTable() {
    struct { const char16_t* name; const char16_t* sixDot; } specs[] = {
        {u"alfa", u"a"},
        {u"beta", u"b"},
        {u"alfa con spirito aspro e accento acuto", u"h'a"},
        {u"accento acuto", u"'"},
        {u"alfa bis", u"a"},               // same code: the first row wins
        {u"quattro", u"wxyz"},
        {u"cinque", u"vwxyz"},             // longer than four: never found
        {u"spirito aspro acuto", u"h'"},
    };
    GreekCharTable table;
    for (const auto& s : specs) {
        GreekCharRow row;
        row.name = s.name;
        row.sixDot = s.sixDot;
        table.rows.push_back(row);
        table.longestSixDot = std::max<int>(table.longestSixDot, row.sixDot.size());
    }
    table.lastGreekRow = static_cast<int>(table.rows.size()) - 1;
    table.BuildIndexes();
    return table;
}

TEST(SixDotNames, OneCharacterCodes) {
    const GreekCharTable table = SixDotTable();
    EXPECT_EQ(OneCharCodeName(table, u'a'), std::optional<std::u16string>(u"alfa"));
    EXPECT_EQ(OneCharCodeName(table, u'\''), std::optional<std::u16string>(u"accento acuto"));
    EXPECT_FALSE(OneCharCodeName(table, u'h'));   // only the start of longer codes
    EXPECT_FALSE(OneCharCodeName(table, u'q'));
    EXPECT_FALSE(OneCharCodeName(GreekCharTable{}, u'a'));
}

TEST(SixDotNames, LongestCodeAtCaret) {
    const GreekCharTable table = SixDotTable();
    struct { const char16_t* ahead; int length; const char16_t* name; bool empty; } cases[] = {
        {u"h'ab", 3, u"alfa con spirito aspro e accento acuto", false},
        {u"h'b", 2, u"spirito aspro acuto", false},
        {u"'ab", 1, u"accento acuto", false},
        {u"ab", 1, u"alfa", false},
        {u"a", 1, u"alfa", false},
        {u"hx", 0, u"", false},
        {u"wxyz", 4, u"quattro", false},
        {u"vwxyz", 0, u"", false},
        {u" a", 1, u"alfa", false},       // blanks at the ends are trimmed
        {u"h\r\n'a", 0, u"", false},      // a line break inside the window
        {u"  \r\n", 0, u"", true},
        {u"", 0, u"", true},
    };
    for (const auto& c : cases) {
        const CaretCodeMatch r = CodeAtCaret(table, c.ahead);
        EXPECT_EQ(r.length, c.length) << "case " << (&c - cases);
        EXPECT_EQ(r.name, std::u16string(c.name)) << "case " << (&c - cases);
        EXPECT_EQ(r.emptyAfterTrim, c.empty) << "case " << (&c - cases);
    }
}

}  // namespace
