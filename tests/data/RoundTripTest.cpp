// Round trips of the real table files through the program's own loader and
// conversions: Unicode -> 6-dot -> Unicode, and 6-dot -> Unicode -> 6-dot.
//
// Everything must come back unchanged, whatever the character and wherever
// it stands.

#include "convert/Convert.h"
#include "tables/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

const std::filesystem::path kDataDir = std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "data";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

const CharacterTables& Data() {
    static const CharacterTables tables = [] {
        CharacterTables t;
        CollectedTableMessages messages;
        LoadCharacterTables(kDataDir, t, messages);
        return t;
    }();
    return tables;
}

std::u16string U(const char* utf8) { return DecodeUtf8(utf8); }
std::string S(std::u16string_view text) { return EncodeUtf8(text); }

Rows ToSixDot(const Rows& rows) {
    auto out = SixDotByUnicode(Data().greek, rows);
    return out ? *out : Rows{};
}
Rows ToUnicode(const Rows& rows) { return UnicodeBySixDot(Data(), rows); }

std::u16string RoundTrip(const std::u16string& line) { return NormalizeNfc(ToUnicode(ToSixDot({line}))[0]); }
std::u16string BackAndForth(const std::u16string& sixDot) { return ToSixDot(ToUnicode({sixDot}))[0]; }

// The 13 characters whose smooth breathing the 6-dot text leaves unwritten,
// with their bare vowels (the conversion back puts the breathing on a bare
// vowel at the start of a word).
const std::map<char16_t, char16_t> kBareVowelOf = {
    {u'ἀ', u'α'}, {u'ἐ', u'ε'}, {u'ἠ', u'η'}, {u'ἰ', u'ι'}, {u'ὀ', u'ο'}, {u'ὐ', u'υ'}, {u'ὠ', u'ω'},
    {u'Ἀ', u'Α'}, {u'Ἐ', u'Ε'}, {u'Ἠ', u'Η'}, {u'Ἰ', u'Ι'}, {u'Ὀ', u'Ο'}, {u'Ὠ', u'Ω'}};

std::u16string TrimmedCopy(const std::u16string& s) { return std::u16string(TrimView(s)); }

std::vector<const GreekCharRow*> FirstRowPerCharacter() {
    std::vector<const GreekCharRow*> out;
    std::map<char16_t, bool> seen;
    for (const auto& row : Data().greek.rows)
        if (!seen[row.unicode]) {
            seen[row.unicode] = true;
            out.push_back(&row);
        }
    return out;
}

std::vector<const GreekCharRow*> FirstRowPerText() {
    std::vector<const GreekCharRow*> out;
    std::map<std::u16string, bool> seen;
    for (const auto& row : Data().greek.rows)
        if (!seen[row.sixDot]) {
            seen[row.sixDot] = true;
            out.push_back(&row);
        }
    return out;
}

size_t CountLines(const std::string& bytes, bool skipBlank) {
    size_t n = 0;
    for (const auto& line : SplitLines(DecodeWindows1252(bytes)))
        if (!skipBlank || !TrimView(line).empty()) ++n;
    return n;
}

}  // namespace

TEST(DataTables, LoadWithoutMessages) {
    CharacterTables t;
    CollectedTableMessages messages;
    ASSERT_TRUE(LoadCharacterTables(kDataDir, t, messages));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(size_t(t.greek.lastGreekRow + 1), CountLines(ReadFile(kDataDir / "grecunic.tab"), true));
    EXPECT_LE(t.greek.lastGreekRow + 1, kGreekCapacity);
    EXPECT_EQ(t.greek.longestSixDot, 5);
    EXPECT_EQ(size_t(t.diphthongs.loadedRows), CountLines(ReadFile(kDataDir / "dittonghi.tab"), false));
    EXPECT_EQ(size_t(t.braille6.loadedRows), CountLines(ReadFile(kDataDir / "braille6.tab"), false));
    EXPECT_EQ(size_t(t.braille8.loadedRows), CountLines(ReadFile(kDataDir / "braille8.tab"), false));
    for (const auto& row : t.greek.rows) {
        EXPECT_NE(row.unicode, 0) << S(row.name);
        EXPECT_FALSE(row.sixDot.empty()) << S(row.name);
        EXPECT_TRUE(IsWindows1252Representable(row.sixDot)) << S(row.name);
    }
    for (int i = 0; i < t.diphthongs.loadedRows; ++i) EXPECT_EQ(t.diphthongs.rows[i].pair.size(), 2u);
}

TEST(DataTables, Lookups) {
    const auto& t = Data();
    struct { const char* dots; int code; } chords[] = {
        {"100000", 'a'}, {"000101", 19}, {"100011", 0xFB}, {"100111", 0xF4}, {"000010", 0x2DC},
        {"000100", 0xB4}, {"011000", 0xB7}, {"111101", '&'}, {"110011", 0}};
    for (const auto& c : chords) EXPECT_EQ(CharCodeByDots(t.braille6, U(c.dots)), c.code) << c.dots;

    struct { const char* key; const char* ch; const char* name; } keys[] = {
        {"a", "α", "alfa"}, {"a)/|", "ᾄ", "alfa con spirito dolce, accento acuto e iota sottoscritto"},
        {"A(/|", "ᾍ", "alfa maiuscola con spirito aspro, accento acuto e iota ascritto"},
        {"i+/", "ΐ", "iota con dieresi e accento acuto"}, {"a/", "ά", "alfa con accento acuto"},
        {"u%27", "ῠ", "ipsilon breve"}, {"r(", "ῥ", "rho con spirito aspro"}, {"j", "ς", "sigma finale"},
        {"'", "ʼ", "apostrofo"}, {"#1", "ϟ", "coppa"}, {"c", "ξ", "csi"}, {"q", "θ", "theta"}};
    for (const auto& k : keys) {
        auto r = UnicodeByBetaCode(t.greek, U(k.key));
        EXPECT_EQ(S(r.composedChars), k.ch) << k.key;
        ASSERT_TRUE(r.name.has_value()) << k.key;
        EXPECT_EQ(S(*r.name), k.name) << k.key;
        EXPECT_EQ(S(BetaCodeByUnicode(t.greek, U(k.ch)).betaCode), k.key) << k.ch;
    }
}

// Every character of the table comes back as it is (its NFC form): alone (a
// word of its own), at the start of a word, inside a word, and after a
// bracket or a passage inside a word.
TEST(DataRoundTrip, EveryCharacterAloneAndInsideAWord) {
    int checked = 0;
    for (const GreekCharRow* row : FirstRowPerCharacter()) {
        const std::u16string c = NormalizeNfc(std::u16string(1, row->unicode));
        for (const std::u16string& text : {c, c + u"τ", u"τ" + c + u"τ", u"λόγος " + c + u"τος", u"τ[" + c + u"τ",
                                           u"τ(" + c + u"τ", u"τ" + c})
            EXPECT_EQ(S(RoundTrip(text)), S(text)) << S(row->name);
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

// Every 6-dot text of the table, as a student types it in the 6-dot pane:
// 6-dot -> Unicode gives the row's character, and back gives the text again
// (the first row of a text wins; one-way rows give the first row's text).
TEST(DataRoundTrip, EveryTextAloneAndInsideAWord) {
    for (const GreekCharRow* row : FirstRowPerText()) {
        const std::u16string text = row->sixDot;
        const char16_t c = row->unicode;
        // a vowel alone is a word of one letter (a numeral, a letter's
        // name) and gets no breathing; at the start of a longer word it does
        char16_t alone = c, start = c;
        if (WordInitialSmoothBreathing(c)) start = WordInitialSmoothBreathing(c);
        if (c == u'σ') alone = u'ς';  // final sigma at the end of the line
        if (c == u'\u1FFE' || text == u"h") alone = start = u'\u1FFE';
        EXPECT_EQ(S(ToUnicode({text})[0]), S(std::u16string(1, alone))) << S(row->name);
        EXPECT_EQ(S(ToUnicode({text + u"t"})[0]), S(std::u16string(1, start) + u"τ")) << S(row->name) << " at a word start";
        EXPECT_EQ(S(ToUnicode({u"t" + text + u"t"})[0]), S(u"τ" + std::u16string(1, c) + u"τ")) << S(row->name);
        // and back: the character's own first row writes it; but ͺ, below
        // U+0384, is written as a Latin-alphabet passage, and the lone grave
        // U+1FEF is the grave accent U+0060 once normalised
        if ((c < kGreekThreshold && !IsNeutral(c)) || NormalizeNfc(std::u16string(1, c)).front() != c) continue;
        // inside a word a bare smooth breathing is written out
        const std::u16string written =
            kBareVowelOf.count(c) ? Data().greek.alternativeSixDot.at(c) : SixDotByUnicode(Data().greek, c);
        EXPECT_EQ(S(BackAndForth(u"t" + text + u"t")), S(u"t" + written + u"t")) << S(row->name);
    }
}

// Each diphthong row at the start of a word, followed by ν: both spellings
// give the two vowels, and the conversion writes the form of its own rows.
TEST(DataRoundTrip, EveryDiphthongAtTheStartOfAWord) {
    const auto& d = Data().diphthongs;
    int conversionForms = 0;
    for (int i = 0; i < d.loadedRows; ++i) {
        const auto& row = d.rows[i];
        const std::u16string unicode = ToUnicode({row.sixDot + u"n"})[0];
        EXPECT_EQ(S(unicode), S(row.pair + u"ν")) << S(row.sixDot);
        const std::u16string written = SixDotByUnicode(Data().greek, row.firstCode) +
                                       SixDotByUnicode(Data().greek, row.secondCode) + u"n";
        EXPECT_EQ(S(ToSixDot({unicode})[0]), S(written)) << S(row.sixDot);
        EXPECT_EQ(S(ToUnicode({written})[0]), S(row.pair + u"ν")) << S(row.sixDot);
        if (written == row.sixDot + u"n") ++conversionForms;
    }
    EXPECT_GT(conversionForms, 0);
}

TEST(DataRoundTrip, Sentences) {
    struct { const char* in; const char* out; } cases[] = {
        // come back unchanged
        {"μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος", nullptr},
        {"Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν, καὶ θεὸς ἦν ὁ λόγος.", nullptr},
        {"αἰεὶ αἴρω αἱ αἵματι αἷμα οὐκ οὗτος οὕτως υἱός εὖ εὕρηκα ηὗρον Αἰσχύλος Αἴας Οὐρανός Εὐρώπη", nullptr},
        {"ἤ ῥά τί οἱ ἄϋπνος ᾄδω ᾨδή ᾍδης ἀΐσσω ἐϋκνήμιδες ᾱ ᾰ Ῠ", nullptr},
        {"τίς; λόγος· ὅσʼ ἔφη ἄνδρʼ «ἄνδρα» “θεός” \"λόγος\" ἔα… ἀλλὰ — φησί", nullptr},
        {"ϝάναξ ϟόππα ϡ Ϝ Ϟ Ϡ ᾿ ῾ ΄ ῀ ΅ ¯", nullptr},
        {"κἀγώ ταὐτό τοὐμόν κεἰ τἀληθές", nullptr},     // smooth breathing inside a word
        {"ωὐτός ὠυτός ὀιστός Ὀυάρος ἐυ", nullptr},     // pairs that are no diphthong
        {"ηὖ ηὒ ηὓ Ηὐ Ηὑ Ηὕ Αἲ Οὒ Αὓ υἱοὶ", nullptr},    // every word-initial diphthong
        {"ΑΘΗΝΑΙ ἈΘΗΝΑΙ", nullptr},                    // words in capitals
        {"«ἀγαθός» “ἐγώ”", nullptr},                   // a word that does not follow a space
        {"Ἅιδης", nullptr},
        {"λόγος (logos) ἐστί τινάς (οὐ γὰρ 12)", nullptr},  // Latin-alphabet passages
        {"⸀αὐτοῦ ⸂τοῦτο⸃ ⸄καὶ⸅", nullptr},             // characters without a row: escapes
        {"ͺ τͺτ", nullptr},                              // a mark standing alone
        {"Αββα αγαθος", nullptr},                      // words without a breathing
        {"ὑιδοῦς ὁι", nullptr},                         // no diphthong where the text has none
        {"ὅσ' ἔφη", nullptr},                          // a medial σ before the ASCII apostrophe
        {"τ’ ᾽ τʼ", nullptr},                           // three apostrophes
        {"ϛ ϙ Ϛ Ϙ ϲ", nullptr},                         // variant letters
        {"λόγος (¯ ʼ ā) ἐστί", nullptr},               // inside a passage
        {"Ἰσθμί[ας παθοῦσ- πίτνουσ]ιν Δ̣[ιὸς", nullptr},  // brackets and a dot below inside a word
        {"ρἁ Ρὅ ῟ου", nullptr},                          // texts that would join: escapes
    };
    for (const auto& c : cases) {
        const std::u16string in = U(c.in);
        EXPECT_EQ(S(RoundTrip(in)), c.out ? c.out : c.in) << c.in;
    }
}

TEST(DataRoundTrip, Iliad) {
    const std::string bytes = ReadFile(std::filesystem::path(PUNCTILLA_CORPUS_DIR) / "iliad-all.txt");
    ASSERT_FALSE(bytes.empty());
    const Rows source = SplitLines(DecodeUtf8(bytes));
    const Rows sixDot = ToSixDot(source);
    ASSERT_EQ(sixDot.size(), source.size());
    const Rows back = ToUnicode(sixDot);
    ASSERT_EQ(back.size(), source.size());

    size_t differ = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        EXPECT_TRUE(IsWindows1252Representable(sixDot[i])) << "line " << i + 1;
        const std::u16string got = NormalizeNfc(back[i]);
        const std::u16string expected = TrimmedCopy(NormalizeNfc(source[i]));
        if (got != expected && ++differ <= 10)
            ADD_FAILURE() << "line " << i + 1 << "\n  source   " << S(source[i]) << "\n  6-dot    " << S(sixDot[i])
                          << "\n  back     " << S(got);
    }
    EXPECT_EQ(differ, 0u);
    RecordProperty("lines", int(source.size()));
}
