/*
 * Tests FindInPane and ReplaceAllInPane on UTF-16 text, mostly through tables of cases whose label
 * is streamed with any failed check. FindInPane takes the text, the search text, a start position
 * and SearchOptions, and gives the position of a match or nothing. ReplaceAllInPane returns the
 * new text, the number of replacements, a caret and the positions it replaced at. Across the
 * cases, the first SearchOptions field keeps case, the second asks for whole words and the third
 * ignores marks.
 */
#include "docs/FindReplace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using punctilla::docs::FindInPane;
using punctilla::docs::ReplaceAllInPane;
using punctilla::docs::SearchOptions;

namespace {

// One find check. Its label is printed when the check fails, and an empty expected means no match
// at or after start.
struct FindCase {
    const char* what;
    std::u16string text;
    std::u16string search;
    std::size_t start;
    SearchOptions options;
    std::optional<std::size_t> expected;
};

// A match must begin at or after start, not merely end after it. From 1 in "abc abc" the answer is
// 4. In "ὁ λόγοςδε λόγος" the whole-word match is at 10, past "ὁ", a blank, the seven letters of
// λόγοςδε and a blank.
TEST(FindInPane, CasesOverGreekAndLatinText)
{
    // The default options: the case-ignored rows below use them, so case is ignored by default.
    const SearchOptions plain{};
    const SearchOptions exact{true, false};
    const SearchOptions word{false, true};
    const FindCase cases[] = {
        {"first match from the start", u"abc abc", u"abc", 0, plain, 0},
        {"start inside the first match finds the second", u"abc abc", u"abc", 1, plain, 4},
        {"start at a match finds it", u"abc abc", u"abc", 4, plain, 4},
        {"never wraps to the beginning", u"abc abc", u"abc", 5, plain, std::nullopt},
        {"a match must lie wholly in the text", u"abcab", u"abc", 2, plain, std::nullopt},
        {"start beyond the end", u"abc", u"a", 10, plain, std::nullopt},
        {"empty search text finds nothing", u"abc", u"", 0, plain, std::nullopt},
        {"search longer than the text", u"ab", u"abc", 0, plain, std::nullopt},
        {"line break counts as one position", u"α\nβ", u"β", 0, plain, 2},
        {"case ignored: capital tonos omicron", u"ὁ ΛΌΓΟΣ", u"λόγος", 0, plain, 2},
        {"case ignored: final and medial sigma agree", u"λόγοσ", u"λόγος", 0, plain, 0},
        {"case ignored: polytonic capitals", u"Ἀχιλλεύς", u"ἀχιλλεύς", 0, plain, 0},
        {"case ignored: iota subscript capital", u"ᾼ ᾳ", u"ᾳ", 0, plain, 0},
        {"case kept: capital does not match", u"Λόγος λόγος", u"λόγος", 0, exact, 6},
        {"case kept: accents still differ", u"λογος λόγος", u"λόγος", 0, plain, 6},
        {"whole word skips a longer word", u"ὁ λόγοςδε λόγος", u"λόγος", 0, word, 10},
        {"whole word: prefix of a word is no match", u"ἀνθρώπων", u"ἀνθρώ", 0, word, std::nullopt},
        {"whole word: suffix of a word is no match", u"ἀνθρώπων", u"ώπων", 0, word, std::nullopt},
        {"whole word: punctuation is a boundary", u"λόγος, λόγος.", u"λόγος", 1, word, 7},
        {"whole word: start and end of text", u"μῆνιν", u"μῆνιν", 0, word, 0},
        {"whole word: combining mark belongs to the word", u"λογο\u0301ς λογο", u"λογο", 0, word, 7},
        {"whole word: Latin inside Greek-free text", u"cat concat cat", u"cat", 1, word, 11},
        {"whole word: digits are word characters", u"a1 a", u"a", 0, word, 3},
        // Partial matches that overlap the real one.
        {"partial match just before", u"aaab", u"aab", 0, plain, 1},
        {"partial match sharing its end", u"abaabab", u"abab", 0, plain, 3},
        {"partial match without case", u"ΑΑΑΒ", u"ααβ", 0, plain, 1},
        {"repeated letters, match at the end", u"ααααααβ", u"ΑΑΑΒ", 0, plain, 3},
        {"whole word after overlapping rejected matches", u"aaa aa", u"aa", 0, word, 4},
        {"whole word: rejected candidate overlaps the good one", u"xaba aba", u"aba", 0, word, 5},
    };
    // EXPECT rather than ASSERT, so every row runs even after one fails.
    for (const FindCase& c : cases) {
        EXPECT_EQ(FindInPane(c.text, c.search, c.start, c.options), c.expected) << c.what;
    }
}

// With marks ignored, positions still count the text's own code units. "ἐν ᾧ" finds "ω" at 3
// because ᾧ is one precomposed code. Whole words are judged on the unchanged text: in "λόγοισι
// λογοι" the bare start of the longer word is refused, and the answer is 8.
TEST(FindInPane, IgnoringMarks)
{
    const SearchOptions bare{false, false, true};
    const SearchOptions bareExact{true, false, true};
    const SearchOptions bareWord{false, true, true};
    const FindCase cases[] = {
        {"accented text, bare search", u"ὁ λόγος", u"λογος", 0, bare, 2},
        {"bare text, accented search", u"ὁ λογος", u"λόγος", 0, bare, 2},
        {"capitals without marks", u"ὁ ΛΟΓΟΣ", u"λόγος", 0, bare, 2},
        {"capital with tonos", u"ὁ ΛΌΓΟΣ", u"λογος", 0, bare, 2},
        {"final and medial sigma agree", u"λόγος", u"λογοσ", 0, bare, 0},
        {"breathing, accent and iota subscript", u"ἐν ᾧ", u"ω", 0, bare, 3},
        {"rough breathing on rho", u"ῥήτωρ", u"ρητωρ", 0, bare, 0},
        {"diaeresis with accent", u"προΐημι", u"προιημι", 0, bare, 0},
        {"capital with breathing", u"Ἀχιλλεύς", u"αχιλλευς", 0, bare, 0},
        {"another marked form of the same word", u"τὸν τόν", u"τόν", 0, bare, 0},
        {"letters still differ", u"λόγος", u"λυγος", 0, bare, std::nullopt},
        {"match case keeps capitals apart", u"ΛΟΓΟΣ λόγος", u"λογος", 0, bareExact, 6},
        {"match case keeps capitals even when bare", u"Ἀχιλλεύς", u"αχιλλευς", 0, bareExact, std::nullopt},
        {"match case: final sigma stays final", u"λόγος", u"λογοσ", 0, bareExact, std::nullopt},
        {"whole word on the original text", u"λόγοισι λογοι", u"λογοι", 0, bareWord, 8},
        {"start after the first match", u"λόγος λογος ΛΟΓΟΣ", u"λόγος", 1, bare, 6},
        {"partial match overlapping the real one", u"ἀἀἀβ", u"ααβ", 0, bare, 1},
        {"Latin letters with accents", u"perché", u"perche", 0, bare, 0},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(FindInPane(c.text, c.search, c.start, c.options), c.expected) << c.what;
    }
}

// Each marked or capital form of λογος is replaced, but λόγοι is not, since ι is not ς. Because
// μῦθος has the same length, the positions stay 0, 7 and 14.
TEST(ReplaceAllInPane, IgnoringMarksReplacesEveryMarkedForm)
{
    auto r = ReplaceAllInPane(u"λόγος, λογος, ΛΟΓΟΣ, λόγοι", u"λογος", u"μῦθος", {false, false, true});
    EXPECT_EQ(r.text, u"μῦθος, μῦθος, μῦθος, λόγοι");
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.replacedAt, (std::vector<std::size_t>{0, 7, 14}));
}

// Going on from 0, each press lands on τὸν. Since the end of the first is 3, the next is found at
// 22, past "δ᾽", the 13 letters of ἀπαμειβόμενος and "· ".
TEST(FindInPane, RepeatedFindNextWalksForwardThenReportsNothing)
{
    // The pane's selection is the only memory between presses: each search
    // starts at the end of the previous match.
    const std::u16string text = u"τὸν δ᾽ ἀπαμειβόμενος· τὸν δ᾽";
    const std::u16string search = u"τὸν";
    std::size_t start = 0;
    std::vector<std::size_t> found;
    while (auto p = FindInPane(text, search, start, {})) {
        found.push_back(*p);
        // Moving past the whole match keeps the same one from being found again.
        start = *p + search.size();
    }
    EXPECT_EQ(found, (std::vector<std::size_t>{0, 22}));
    // From 25 nothing is found: the search does not wrap to the start.
    EXPECT_FALSE(FindInPane(text, search, start, {}));
}

// One replace-all check. Caret and at refer to the text after replacing.
struct ReplaceCase {
    const char* what;
    std::u16string text, search, replace;
    SearchOptions options;
    std::u16string expected;
    int count;
    std::size_t caret;
    std::vector<std::size_t> at;
};

TEST(ReplaceAllInPane, Cases)
{
    // The caret ends just after the last inserted text, or at 0 when nothing matched. In "aaa",
    // with a replaced by aa, each search resumes after the inserted text: at 0, 2 and 4 it gives
    // "aaaaaa", with the caret at 6. In the "-a-a" row, the first replacement leaves "x--a". Its
    // second "-a" now follows "-", not "a", so it counts as a whole word.
    const ReplaceCase cases[] = {
        {"inserted text is not searched again", u"aaa", u"a", u"aa", {}, u"aaaaaa", 3, 6, {0, 2, 4}},
        {"no occurrence leaves the text", u"λόγος", u"μῦθος", u"x", {}, u"λόγος", 0, 0, {}},
        {"replace by nothing", u"abab", u"ab", u"", {}, u"", 2, 0, {0, 0}},
        {"case ignored", u"Ab ab AB", u"ab", u"x", {}, u"x x x", 3, 5, {0, 2, 4}},
        {"case kept", u"Ab ab AB", u"ab", u"x", {true, false}, u"Ab x AB", 1, 4, {3}},
        {"whole Greek words only", u"καὶ καίω καὶ", u"καὶ", u"τε", {false, true}, u"τε καίω τε", 2, 10, {0, 8}},
        {"replace text holding the search text", u"ab ab", u"ab", u"xaby", {}, u"xaby xaby", 2, 9, {0, 5}},
        {"shorter replacement keeps walking", u"λλλλ", u"λλ", u"μ", {}, u"μμ", 2, 2, {0, 1}},
        // Whole words are judged on the text as it stands after the earlier
        // replacements: the "-" put in makes the next "-a" stand alone.
        {"boundary judged on the replaced text", u"-a-a", u"-a", u"x-", {false, true}, u"x-x-", 2, 4, {0, 2}},
        {"boundary taken away by the replaced text", u"-a--a-", u"-a-", u"x", {false, true}, u"x-a-", 1, 1, {0}},
    };
    // The four results are checked apart, so one wrong field does not hide the others.
    for (const ReplaceCase& c : cases) {
        auto r = ReplaceAllInPane(c.text, c.search, c.replace, c.options);
        EXPECT_EQ(r.text, c.expected) << c.what;
        EXPECT_EQ(r.count, c.count) << c.what;
        EXPECT_EQ(r.caret, c.caret) << c.what;
        EXPECT_EQ(r.replacedAt, c.at) << c.what;
    }
}

}  // namespace
