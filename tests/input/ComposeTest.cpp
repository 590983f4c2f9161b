// Composition rules of the diacritic commands, over a small table with the
// usual Beta Code rows (α a, ἀ a), ἁ a(, ἄ a)/, ἅ a(/, ἆ a)=, ά a/, ι i, ϊ i+,
// ΐ i+/ and a few more).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/Compose.h"

namespace {

struct RowSpec {
    const char16_t* name;
    const char16_t* betaCode;
    char16_t unicode;
};

GreekCharTable MakeTable(const std::vector<RowSpec>& specs) {
    GreekCharTable table;
    for (const RowSpec& s : specs) {
        GreekCharRow row;
        row.name = s.name;
        row.betaCode = s.betaCode;
        row.unicode = s.unicode;
        table.rows.push_back(row);
    }
    table.lastGreekRow = static_cast<int>(table.rows.size()) - 1;
    table.BuildIndexes();
    return table;
}

const GreekCharTable& ExampleTable() {
    static const GreekCharTable table = MakeTable({
        {u"alfa", u"a", u'\u03B1'},
        {u"alfa spirito dolce", u"a)", u'\u1F00'},
        {u"alfa spirito aspro", u"a(", u'\u1F01'},
        {u"alfa spirito dolce acuto", u"a)/", u'\u1F04'},
        {u"alfa spirito aspro acuto", u"a(/", u'\u1F05'},
        {u"alfa spirito dolce circonflesso", u"a)=", u'\u1F06'},
        {u"alfa acuto", u"a/", u'\u03AC'},
        {u"iota", u"i", u'\u03B9'},
        {u"iota dieresi", u"i+", u'\u03CA'},
        {u"iota dieresi acuto", u"i+/", u'\u0390'},
        {u"alfa spirito dolce acuto iota sottoscritto", u"a)/|", u'\u1F84'},
        {u"alfa lunga", u"a%26", u'\u1FB1'},
        {u"alfa breve", u"a%27", u'\u1FB0'},
        {u"epsilon", u"e", u'\u03B5'},
        {u"epsilon acuto", u"e/", u'\u03AD'},
        {u"beta", u"b", u'\u03B2'},
        {u"sigma", u"s", u'\u03C3'},
        {u"epsilon grave", u"e\\", u'\u1F72'},
        {u"punto in alto", u":", u'\u0387'},
    });
    return table;
}

// What a mark command does to the character before the caret: the key it
// looks up and the character that replaces it (empty = beep, letter unchanged).
struct MarkCase {
    char16_t before;
    MarkCommandId command;
    const char16_t* key;
    const char16_t* result;
};

class MarkCommandTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkCommandTest, ComposesTheTableCharacter) {
    const MarkCase& c = GetParam();
    const GreekCharTable& table = ExampleTable();
    const CaretCode caret = CaretBetaCode(table, c.before);
    ASSERT_NE(caret.betaCode, u" ");
    const MarkCommandDef& def = kMarkCommands[c.command];
    const MarkKey key = MarkComposeKey(caret.betaCode, def.mark, def.slot);
    EXPECT_EQ(key.composeKey, std::u16string(c.key));
    const UnicodeResult found = UnicodeByBetaCode(table, key.composeKey);
    EXPECT_EQ(found.composedChars, std::u16string(c.result));
}

INSTANTIATE_TEST_SUITE_P(
    ExampleTable, MarkCommandTest,
    ::testing::Values(
        MarkCase{u'\u03B1', kRoughBreathing, u"a(", u"\u1F01"},     // α → ἁ
        MarkCase{u'\u1F01', kRoughBreathing, u"a", u"\u03B1"},      // ἁ → α (toggled off)
        MarkCase{u'\u1F00', kRoughBreathing, u"a(", u"\u1F01"},     // ἀ → ἁ (smooth replaced)
        MarkCase{u'\u1F04', kRoughBreathing, u"a(/", u"\u1F05"},    // ἄ → ἅ
        MarkCase{u'\u1F04', kCircumflex, u"a)=", u"\u1F06"},        // ἄ → ἆ (acute replaced)
        MarkCase{u'\u03AC', kAcute, u"a", u"\u03B1"},               // ά → α
        MarkCase{u'\u03B9', kDiaeresis, u"i+", u"\u03CA"},          // ι → ϊ
        MarkCase{u'\u03CA', kAcute, u"i+/", u"\u0390"},             // ϊ → ΐ
        MarkCase{u'\u1F04', kIotaSubscriptBar, u"a)/|", u"\u1F84"}, // ἄ → ᾄ
        MarkCase{u'\u1F04', kIotaSubscriptStar, u"a)/|", u"\u1F84"},
        MarkCase{u'\u1F84', kIotaSubscriptBar, u"a)/", u"\u1F04"},  // ᾄ → ἄ
        MarkCase{u'\u03B5', kCircumflex, u"e=", u""},               // no row e=: beep
        MarkCase{u'\u03AD', kGrave, u"e\\", u"\u1F72"},             // έ → ὲ
        MarkCase{u'\u1FB1', kRoughBreathing, u"a(%26", u""},        // long α: a(%26, no row
        MarkCase{u'\u1F00', kSmoothBreathing, u"a", u"\u03B1"}));

// A command that fills an empty slot, given twice, gives back the letter.
TEST(MarkCommand, SameCommandTwiceGivesBackTheLetter) {
    const GreekCharTable& table = ExampleTable();
    for (int command = 0; command < kMarkCommandCount; ++command) {
        const MarkCommandDef& def = kMarkCommands[command];
        for (char16_t start : {u'\u03B1', u'\u03AC', u'\u03B9'}) {
            const MarkKey first = MarkComposeKey(CaretBetaCode(table, start).betaCode, def.mark, def.slot);
            const UnicodeResult once = UnicodeByBetaCode(table, first.composeKey);
            if (once.composedChars.empty())
                continue;  // the table lacks the combination
            const MarkKey second =
                MarkComposeKey(CaretBetaCode(table, once.composedChars[0]).betaCode, def.mark, def.slot);
            EXPECT_EQ(UnicodeByBetaCode(table, second.composeKey).composedChars, std::u16string(1, start))
                << "command " << command << " on U+" << std::hex << int(start);
        }
    }
}

TEST(CaretBetaCode, CharactersThatTakeNoMarks) {
    const GreekCharTable& table = ExampleTable();
    // No character before the caret, a space, a line break, a letter that takes
    // no marks, a stand-alone sign, a character without row.
    EXPECT_EQ(CaretBetaCode(table, std::nullopt).betaCode, u" ");
    EXPECT_EQ(CaretBetaCode(table, u' ').betaCode, u" ");
    EXPECT_EQ(CaretBetaCode(table, u'\n').betaCode, u" ");
    EXPECT_EQ(CaretBetaCode(table, u'\u03B2').betaCode, u" ");
    EXPECT_EQ(CaretBetaCode(table, u'\u0387').betaCode, u" ");
    EXPECT_EQ(CaretBetaCode(table, u'x').betaCode, u" ");
    // β has a row: the lookup still names it.
    EXPECT_EQ(CaretBetaCode(table, u'\u03B2').name, std::optional<std::u16string>(u"beta"));
    const CaretCode alpha = CaretBetaCode(table, u'\u1F04');
    EXPECT_EQ(alpha.betaCode, u"a)/");
    EXPECT_EQ(alpha.name, std::optional<std::u16string>(u"alfa spirito dolce acuto"));
}

TEST(BuildMarkTemplate, SlotsAndLengthCodes) {
    struct { const char16_t* key; const char16_t* markTemplate; } cases[] = {
        {u"a", u"    "},
        {u" ", u"    "},
        {u"a)/|", u")/| "},
        {u"i+=", u"+=  "},
        {u"a()", u")   "},     // a later test of the same slot wins
        {u"a+(", u"+   "},
        {u"a/=\\", u" \\  "},
        {u"a%26", u"a%26"},    // length code: the whole key
        {u"a)%27", u"a)%27"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildMarkTemplate(c.key), std::u16string(c.markTemplate))
            << "case " << (&c - cases);
}

TEST(MarkComposeKey, RemovesOnlyTheFirstOccurrenceAndKeepsThreeAfterIt) {
    // The removal keeps at most three characters after the removed mark.
    const MarkKey key = MarkComposeKey(u"a(/|xyz", u'(', 1);
    EXPECT_EQ(key.caretBetaCode, u"a/|x");
    EXPECT_EQ(key.composeKey, u"a/|");
}

TEST(LengthCommands, KeysAndResults) {
    const GreekCharTable& table = ExampleTable();
    struct { char16_t before; std::u16string_view code; const char16_t* key; const char16_t* result; } cases[] = {
        {u'\u1F04', kLongVowelCode, u"a%26", u"\u1FB1"},   // ἄ → long α, marks dropped
        {u'\u03B1', kLongVowelCode, u"a%26", u"\u1FB1"},
        {u'\u1FB1', kLongVowelCode, u"a", u"\u03B1"},      // long α → α (length removed)
        {u'\u1FB1', kShortVowelCode, u"a%27", u"\u1FB0"},  // long → short
        {u'\u03B5', kLongVowelCode, u"e%26", u""},         // no row: beep
    };
    for (const auto& c : cases) {
        const std::u16string key = LengthComposeKey(CaretBetaCode(table, c.before).betaCode, c.code);
        EXPECT_EQ(key, std::u16string(c.key));
        EXPECT_EQ(UnicodeByBetaCode(table, key).composedChars, std::u16string(c.result));
    }
    // A character that takes no marks: " %26", which trimmed looks for a row "%26".
    EXPECT_EQ(LengthComposeKey(u" ", kLongVowelCode), u" %26");
    GreekCharTable withLengthRow = MakeTable({{u"macron", u"%26", u'\u00AF'}});
    EXPECT_EQ(UnicodeByBetaCode(withLengthRow, u" %26").composedChars, u"\u00AF");
    EXPECT_TRUE(UnicodeByBetaCode(ExampleTable(), u" %26").composedChars.empty());
}

TEST(Elimina, BareLetter) {
    const GreekCharTable& table = ExampleTable();
    const auto key = BareLetterKey(CaretBetaCode(table, u'\u1F04').betaCode);
    ASSERT_TRUE(key);
    EXPECT_EQ(UnicodeByBetaCode(table, *key).composedChars, u"\u03B1");  // ἄ → α
    EXPECT_FALSE(BareLetterKey(u" "));
    EXPECT_EQ(BareLetterKey(u"a"), std::optional<std::u16string>(u"a"));
}

TEST(WordInitial, FirstCharacterOrAfterSpace) {
    EXPECT_TRUE(IsWordInitial(std::nullopt));
    EXPECT_TRUE(IsWordInitial(u' '));
    EXPECT_FALSE(IsWordInitial(u'\u03B1'));
    EXPECT_FALSE(IsWordInitial(u','));
}

TEST(AllowedMarks, CollectsEachMarkOnce) {
    const GreekCharTable& table = ExampleTable();
    EXPECT_EQ(AllowedMarks(table, u'a'), u")(/=|%26%27*");
    EXPECT_EQ(AllowedMarks(table, u'i'), u"+/");
    EXPECT_EQ(AllowedMarks(table, u'e'), u"/\\");
    EXPECT_EQ(AllowedMarks(table, u'A'), u"");  // same case only
    // A character already present inside a length code is not added again,
    // and only characters 2 to 5 of a key count.
    const GreekCharTable odd = MakeTable({
        {u"x", u"o%26", u'1'}, {u"y", u"o2/", u'2'}, {u"z", u"o)/|=(", u'3'},
    });
    EXPECT_EQ(AllowedMarks(odd, u'o'), u"%26/)|=*");
}

TEST(RefreshMarkMenu, EnabledCommandsFollowTheTable) {
    const GreekCharTable& table = ExampleTable();
    using E = std::array<bool, kComposeCommandCount>;
    // order: ( ) / = \ | * + long short
    struct {
        char16_t before;
        bool wordInitial;
        E enabled;
        bool elimina;
    } cases[] = {
        {u'\u03B1', false, E{1, 1, 1, 1, 0, 1, 1, 0, 1, 1}, false},  // α
        {u'\u1F04', false, E{1, 1, 1, 1, 0, 1, 1, 0, 1, 1}, true},   // ἄ carries marks
        {u'\u03B5', false, E{0, 0, 1, 0, 1, 0, 0, 0, 0, 0}, false},  // ε: no e=
        {u'\u03B9', false, E{0, 0, 1, 0, 0, 0, 0, 1, 0, 0}, false},  // ι inside a word
        {u'\u03B9', true, E{0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, false},   // ι word-initial: no diaeresis
        {u'\u03B2', false, E{}, false},                              // β takes no marks
        {u'\n', false, E{}, false},                                  // start of a line
    };
    for (const auto& c : cases) {
        const CaretCode caret = CaretBetaCode(table, c.before);
        const MarkMenuState state = RefreshMarkMenu(table, caret.betaCode, c.wordInitial);
        EXPECT_EQ(state.enabled, c.enabled) << "U+" << std::hex << int(c.before);
        EXPECT_EQ(state.eliminaEnabled, c.elimina) << "U+" << std::hex << int(c.before);
    }
}

}  // namespace
