// The whole Iliad typed on a braille display's keys through BRLTTY: each
// character of the 6-dot text shows as the cell the shipped text table gives
// it, that cell typed gives the table's character for it (its "char" line),
// and the program's rule makes an "s" that ends a word the final sigma. The
// 6-dot pane must get its own text back, line for line; the Unicode pane,
// composing the words typed, the Greek that the conversion gives back.
// (The real BRLTTY types a few of these lines in tests/a11y/brltty_check.py.)

#include <gtest/gtest.h>

#include "convert/Convert.h"
#include "input/KeyRules.h"
#include "tables/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        char32_t cp;
        int n;
        if (c < 0x80) { cp = c; n = 1; }
        else if (c < 0xE0) { cp = c & 0x1F; n = 2; }
        else if (c < 0xF0) { cp = c & 0x0F; n = 3; }
        else { cp = c & 0x07; n = 4; }
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

// The shipped BRLTTY text table: the cell of each character, and the
// character each typed cell gives.
struct TextTable {
    std::map<char16_t, std::string> cell;
    std::map<std::string, char16_t> typed;
};

TextTable ReadTextTable() {
    TextTable table;
    const std::regex line(R"(^(char|glyph)\s+\\(?:x([0-9A-F]{2})|u([0-9A-F]{4}))\s+\(([1-8 ]{8})\))");
    std::istringstream in(ReadFile(PUNCTILLA_SOURCE_DIR "/data/screenreader/it-it-comp6-grc.ttb"));
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_search(text, m, line))
            continue;
        const auto c = char16_t(std::stoi(m[2].matched ? m[2].str() : m[3].str(), nullptr, 16));
        std::string dots;
        for (const char d : m[4].str())
            if (d != ' ') dots += d;
        table.cell[c] = dots;
        if (m[1] == "char")
            table.typed[dots] = c;
    }
    return table;
}

// The keys of one line typed into the 6-dot pane, and Enter after it.
// `latinBefore`: a Latin passage is open at the start of the line; it tells
// whether one is open at its end.
std::u16string TypeSixDotLine(const TextTable& table, std::u16string_view line, bool& latinBefore) {
    std::u16string pane;
    auto type = [&](char16_t key) {
        if (!pane.empty() && SigmaIsFinal(pane, key, latinBefore != InLatinPassage(std::u16string_view(pane).substr(0, pane.size() - 1))))
            pane.back() = u'\u00df';
        if (key != u'\r')
            pane += key;
    };
    for (const char16_t c : line) {
        const auto cell = table.cell.find(c);
        const auto typed = cell == table.cell.end() ? table.typed.end() : table.typed.find(cell->second);
        type(typed == table.typed.end() ? u'\ufffd' : typed->second);
    }
    type(u'\r');
    latinBefore = latinBefore != InLatinPassage(pane);
    return pane;
}

struct Iliad {
    Rows unicode, sixDot;
};

const Iliad& TheIliad(const CharacterTables& tables) {
    static const Iliad iliad = [&] {
        Iliad out;
        out.unicode = SplitLines(Utf16(ReadFile(PUNCTILLA_CORPUS_DIR "/iliad-all.txt")));
        out.sixDot = *SixDotByUnicode(tables.greek, out.unicode);
        return out;
    }();
    return iliad;
}

class DisplayTyping : public ::testing::Test {
protected:
    void SetUp() override {
        CollectedTableMessages messages;
        ASSERT_TRUE(LoadCharacterTables(PUNCTILLA_SOURCE_DIR "/data", tables, messages));
        table = ReadTextTable();
        ASSERT_FALSE(table.typed.empty());
    }
    CharacterTables tables;
    TextTable table;
};

}  // namespace

TEST_F(DisplayTyping, TheSixDotPaneGetsTheWholeIliadBack) {
    const Iliad& iliad = TheIliad(tables);
    ASSERT_GT(iliad.sixDot.size(), 15000u);
    std::size_t right = 0;
    bool latin = false;
    for (const std::u16string& line : iliad.sixDot) {
        const std::u16string typed = TypeSixDotLine(table, line, latin);
        // The apostrophe U+2019 of the text, written "‘", shares cell 3
        // with "’", which the cell types.
        std::u16string want = line;
        std::replace(want.begin(), want.end(), u'\u2018', u'\u2019');
        if (typed == want)
            ++right;
        else
            ADD_FAILURE() << "line " << (&line - iliad.sixDot.data()) + 1 << " typed back otherwise:\n  "
                          << EncodeUtf8(want) << "\n  " << EncodeUtf8(typed);
        if (right + 5 < std::size_t(&line - iliad.sixDot.data()))
            break;  // enough said
    }
    EXPECT_EQ(right, iliad.sixDot.size());
}

TEST_F(DisplayTyping, TheUnicodePaneComposesWhatTheConversionGivesBack) {
    // Each word typed is composed by the conversion of its notation; the line
    // is what the conversion of the whole 6-dot line gives.
    const Iliad& iliad = TheIliad(tables);
    // Lines with a Latin passage (the brackets of the Iliad) are left out:
    // in the Unicode pane other characters than Greek are typed as they are,
    // not between passage markers.
    const Rows back = UnicodeBySixDot(tables, iliad.sixDot);
    std::size_t right = 0, asWritten = 0, lines = 0;
    bool latin = false;
    for (std::size_t i = 0; i < iliad.sixDot.size(); ++i) {
        const std::u16string typed = TypeSixDotLine(table, iliad.sixDot[i], latin);
        if (typed.find(u"\\\\") != std::u16string::npos || iliad.sixDot[i].front() == u'[')
            continue;
        ++lines;
        std::u16string composed;
        std::size_t from = 0;
        while (from <= typed.size()) {
            std::size_t space = typed.find(u' ', from);
            if (space == std::u16string::npos) space = typed.size();
            UnicodeState state;
            composed += UnicodeRow(tables, std::u16string_view(typed).substr(from, space - from), state);
            if (space < typed.size()) composed += u' ';
            from = space + 1;
        }
        right += composed == back[i];
        asWritten += composed == NormalizeNfc(iliad.unicode[i]);
        if (composed != back[i] && lines - right < 3)
            ADD_FAILURE() << "line " << i + 1 << " composed otherwise";
    }
    EXPECT_GT(lines, 15000u);
    EXPECT_EQ(right, lines);
    // The conversion's own round trip leaves a few lines otherwise (a smooth
    // breathing inside a word, brackets); the display adds nothing to them.
    RecordProperty("lines_as_written", int(asWritten));
    std::printf("Unicode pane: %zu of %zu lines composed as written\n", asWritten, lines);
}
