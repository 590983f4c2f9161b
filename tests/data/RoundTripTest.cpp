// Round trips of the real table files through the program's own loader and
// conversions: Unicode -> 6-dot -> Unicode, and 6-dot -> Unicode -> 6-dot.
//
// What cannot come back is known and listed here as rules (a word-initial
// bare vowel, the one-way rows, the 6-dot text inside Latin-alphabet
// passages); everything else must come back unchanged.

#include "convert/Convert.h"
#include "tables/CodePage.h"

#include <gtest/gtest.h>
#include <unicode/unorm2.h>

#include <filesystem>
#include <fstream>
#include <iostream>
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

// Rows whose character shares its 6-dot text with an earlier row.
const std::map<char16_t, char16_t> kOneWay = {
    {u'\u2019', u'\u02BC'}, {u'\u1FBD', u'\u02BC'},  // ’ ᾽ -> ʼ
    {u'ϛ', u'ϝ'}, {u'Ϛ', u'Ϝ'}, {u'ϙ', u'ϟ'}, {u'Ϙ', u'Ϟ'}};

// Canonical decomposition (NFD) of one character, through ICU.
std::u16string DecomposeForTest(char16_t c) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    UChar in[1] = {c};
    UChar out[8];
    const int32_t n = unorm2_normalize(nfd, in, 1, out, 8, &status);
    if (U_FAILURE(status)) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(out), n);
}

// The word-initial diphthongs that the diphthong table gives back, stated
// independently of the file: αι αυ ει ευ οι ου υι ηυ ωυ, small or capitalised,
// the second vowel with a breathing and any accent or none.
bool IsDiphthongPair(char16_t a, char16_t b) {
    const std::u16string second = DecomposeForTest(b);
    if (second.empty()) return false;
    const char16_t base = second[0];
    const std::u16string marks = second.substr(1);
    auto has = [&](char16_t m) { return marks.find(m) != std::u16string::npos; };
    const bool smooth = has(u'\u0313'), rough = has(u'\u0314');
    const bool acute = has(u'\u0301'), grave = has(u'\u0300'), circumflex = has(u'\u0342');
    if (!(smooth || rough) || has(u'\u0308') || has(u'\u0345') || has(u'\u0304') || has(u'\u0306'))
        return false;
    if (smooth && !(acute || grave || circumflex) && !kBareVowelOf.count(b)) return false;
    const std::u16string small = u"αεο", capital = u"ΑΕΟ";
    if (small.find(a) != std::u16string::npos || capital.find(a) != std::u16string::npos)
        return base == u'ι' || base == u'υ';
    if (a == u'υ' || a == u'Υ') return base == u'ι';
    if (a == u'η' || a == u'Η' || a == u'ω' || a == u'Ω') return base == u'υ';
    return false;
}

std::u16string TrimmedCopy(const std::u16string& s) { return std::u16string(TrimView(s)); }

// What the round trip gives for a text, by the known rules.
Rows ExpectedRoundTrip(const Rows& rows) {
    Rows result;
    bool latin = false;
    for (size_t j = 0; j < rows.size(); ++j) {
        const std::u16string row = NormalizeNfc(rows[j]);
        std::u16string out;
        std::vector<bool> inPassage;
        auto put = [&](char16_t c, bool passage) { out += c; inPassage.push_back(passage); };
        for (size_t i = 0; i < row.size(); ++i) {
            char16_t c = row[i];
            if (!latin && c < kGreekThreshold && !IsNeutral(c)) latin = true;
            if (latin && c > kGreekThreshold && !IsPassageKeeping(c)) latin = false;
            if (!latin) {
                auto one = kOneWay.find(c);
                if (one != kOneWay.end()) c = one->second;
                put(c, false);
            } else {
                // a passage is copied back as the conversion wrote it, and the
                // conversion writes a character of the table as its 6-dot text
                for (char16_t x : SixDotByUnicode(Data().greek, c)) put(x, true);
            }
            if (i + 1 == row.size() && latin) {
                const bool last = j + 1 == rows.size();
                if (last || rows[j + 1].empty() || rows[j + 1][0] > kGreekThreshold) latin = false;
            }
        }
        const std::u16string capitals = u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ";
        for (size_t k = 0; k < out.size(); ++k) {
            if (inPassage[k]) continue;
            const bool wordStart = k == 0 || out[k - 1] == u' ' || inPassage[k - 1];
            const char16_t c = out[k];
            const bool capitalFollows = c >= u'Α' && c <= u'Ω' && k + 1 < out.size() &&
                                        capitals.find(out[k + 1]) != std::u16string::npos;
            if (wordStart && k + 1 < out.size() && IsDiphthongPair(c, out[k + 1])) {
                ++k;  // the diphthong table gives both vowels back as they were
            } else if (wordStart && WordInitialSmoothBreathing(c) != 0 && !capitalFollows) {
                out[k] = WordInitialSmoothBreathing(c);  // ΑΘΗΝΑΙ stays as it is
            }
        }
        result.push_back(TrimmedCopy(out));
    }
    return result;
}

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

// Every character that a conversion writes: alone (a word of its own), at
// the start of a word and inside a word, Unicode -> 6-dot -> Unicode.
TEST(DataRoundTrip, EveryCharacterAloneAndInsideAWord) {
    int checked = 0;
    for (const GreekCharRow* row : FirstRowPerCharacter()) {
        const char16_t c = row->unicode;
        const char16_t stays = kOneWay.count(c) ? kOneWay.at(c) : c;
        char16_t alone = stays, inside = stays;
        if (c == u'σ') alone = u'ς';  // final sigma
        std::u16string aloneText(1, alone), insideText = u"τ" + std::u16string(1, inside) + u"τ";
        // a word's first vowel gets the smooth breathing back: α -> ἀ
        std::u16string startText(1, WordInitialSmoothBreathing(stays) ? WordInitialSmoothBreathing(stays) : stays);
        startText += u"τ";
        const char16_t n = NormalizeNfc(std::u16string(1, c)).front();
        if (n < kGreekThreshold && !IsNeutral(n)) {
            // below U+0384 and not neutral (ͺ, and the lone grave U+1FEF, which
            // normalises to U+0060): a Latin-alphabet passage of its own, which
            // comes back as the 6-dot text written into it
            aloneText = SixDotByUnicode(Data().greek, n);
            insideText = u"τ" + aloneText + u"τ";
            startText = aloneText + u"τ";
        }
        EXPECT_EQ(S(RoundTrip(std::u16string(1, c))), S(NormalizeNfc(aloneText))) << S(row->name) << " alone";
        EXPECT_EQ(S(RoundTrip(u"τ" + std::u16string(1, c) + u"τ")), S(NormalizeNfc(insideText)))
            << S(row->name) << " inside a word";
        EXPECT_EQ(S(RoundTrip(std::u16string(1, c) + u"τ")), S(NormalizeNfc(startText)))
            << S(row->name) << " at the start of a word";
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

TEST(DataRoundTrip, SentencesAndKnownLosses) {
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
        {"⸀αὐτοῦ ⸂τοῦτο⸃ ⸄καὶ⸅", nullptr},             // characters without a row
        {"ͺ", "*"},                                    // below U+0384: a passage, written *
        // the known losses
        {"Αββα αγαθος", "Ἀββα ἀγαθος"},                // word-initial bare vowel
        {"ὑιδοῦς", "υἱδοῦς"},                          // read as the typed form of υἱ
        {"ρἁ", "ῥα"},
        {"ὅσ' ἔφη", "ὅς' ἔφη"},                        // ASCII apostrophe is a word end
        {"τ’ ᾽", "τʼ ʼ"},                              // one text for three apostrophes
        {"ϛ ϙ", "ϝ ϟ"},                                // one-way letters
        {"τͺτ", "τ*τ"},
        {"λόγος (¯ ʼ) ἐστί", "λόγος (_ ’) ἐστί"},      // inside a passage: the 6-dot text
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
    const Rows expected = ExpectedRoundTrip(source);

    size_t differ = 0, mismatches = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        EXPECT_TRUE(IsWindows1252Representable(sixDot[i])) << "line " << i + 1;
        const std::u16string got = NormalizeNfc(back[i]);
        if (got != NormalizeNfc(source[i])) ++differ;
        if (got != NormalizeNfc(expected[i]) && ++mismatches <= 10)
            ADD_FAILURE() << "line " << i + 1 << "\n  source   " << S(source[i]) << "\n  6-dot    " << S(sixDot[i])
                          << "\n  back     " << S(got) << "\n  expected " << S(expected[i]);
    }
    EXPECT_EQ(mismatches, 0u);
    std::cout << "Iliad: " << source.size() << " lines, " << differ << " differ after the round trip, "
              << mismatches << " of them otherwise than the known rules say\n";
    RecordProperty("lines", int(source.size()));
    RecordProperty("differ", int(differ));
}
