// One text in two forms: what the Unicode -> 6-dot conversion writes through
// the program's own tables in data/, and that the conversion back gives the
// Unicode text again (a second round trip changing nothing).

#include "convert/Convert.h"
#include "tables/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const CharacterTables& Data() {
    static const CharacterTables tables = [] {
        CharacterTables t;
        CollectedTableMessages m;
        LoadCharacterTables(std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "data", t, m);
        return t;
    }();
    return tables;
}

std::u16string U(const char* utf8) { return DecodeUtf8(utf8); }
std::string S(std::u16string_view text) { return EncodeUtf8(text); }

// The whole conversion; row by row, as the batch converter reads a file, it
// gives the same.
Rows ToSixDot(const Rows& rows) {
    Rows whole = SixDotByUnicode(Data().greek, rows).value_or(Rows{});
    SixDotRowStream stream(Data().greek);
    Rows streamed;
    for (const auto& r : rows)
        if (const auto done = stream.Push(r)) streamed.emplace_back(*done);
    if (const auto last = stream.Finish()) streamed.emplace_back(*last);
    EXPECT_EQ(streamed, whole) << "row by row";
    return whole;
}
Rows ToUnicode(const Rows& rows) { return UnicodeBySixDot(Data(), rows); }

struct Case {
    const char* unicode;
    const char* sixDot;   // what the conversion writes
    const char* back;     // nullptr: the Unicode text itself
};

// Unicode -> 6-dot gives `sixDot`; 6-dot -> Unicode gives `back`; the second
// round trip gives the same again.
void CheckBothWays(const Case& c) {
    const std::u16string unicode = U(c.unicode);
    const Rows sixDot = ToSixDot({unicode});
    ASSERT_EQ(sixDot.size(), 1u) << c.unicode;
    EXPECT_EQ(S(sixDot[0]), c.sixDot) << c.unicode;
    const Rows back = ToUnicode(sixDot);
    EXPECT_EQ(S(back[0]), c.back ? c.back : S(unicode)) << c.unicode;
    EXPECT_EQ(ToUnicode(ToSixDot(back)), back) << c.unicode << ": second round trip";
}

}  // namespace

TEST(Fidelity, SmoothBreathingInsideAWord) {
    const Case cases[] = {
        // crasis and the like: written out, as the typed rows read it
        {"κἀγώ", "k)ag´w", nullptr},
        {"ταὐτό", "ta)ut´o", nullptr},
        {"τοὐμόν", "to)um´on", nullptr},
        {"κεἰ", "ke)i", nullptr},
        {"τἀληθές", "t)alûô´eß", nullptr},
        {"Κἀγώ", "$k)ag´w", nullptr},
        {"«ἀγαθός»", "«)agaô´oß»", nullptr},
        {"“ἐγώ”", "“)eg´w”", nullptr},
        {"—ἀλλά", "—)all´a", nullptr},
        // at a word start, where the conversion back restores it: unwritten
        {"ἀγαθός ἐγώ Ἀχιλλεύς", "agaô´oß eg´w $a&ille´uß", nullptr},
        // after a passage that does not end with a blank the word goes on
        {"τὸ (ἀγαθόν)", "t\\o  \\\\(\\\\ )agaô´on \\\\)\\\\", nullptr},
        // the second vowel of a word-initial diphthong: the diphthong gives it
        {"αὐτός εἰ Οὐρανός ηὐδα ωὐτός", "aut´oß ei $ouran´oß ûuda wut´oß", nullptr},
    };
    for (const auto& c : cases) CheckBothWays(c);
}

TEST(Fidelity, PairsThatAreNoDiphthong) {
    const Case cases[] = {
        {"ὀιστός", ")oist´oß", nullptr},
        {"Ὀυάρος", "$)ou´aroß", nullptr},
        {"ἐυκνήμιδες", ")eukn´ûmideß", nullptr},
        {"ἀι", ")ai", nullptr},
        {"ὠυτός", ")wut´oß", nullptr},
        {"ἠυ", ")ûu", nullptr},
        // no diphthong row: the conversion back restores the breathing itself
        {"Ἠιών", "$ûi´wn", nullptr},
        // an accent on the second vowel already keeps them apart
        {"ὀίω", "o´iw", nullptr},
        // a rough breathing and an accent with an adscript ι written as a letter
        {"Ἅιδης", "$h´aidûß", nullptr},
    };
    for (const auto& c : cases) CheckBothWays(c);
}

TEST(Fidelity, WordsInCapitals) {
    const Case cases[] = {
        {"ΑΘΗΝΑΙ", "$a$ô$û$n$a$i", nullptr},
        {"ἈΘΗΝΑΙ", "$)a$ô$û$n$a$i", nullptr},
        {"ΟΔΥΣΣΕΙΑ ΙΛΙΑΣ ΗΡΑ", "$o$d$u$s$s$e$i$a $i$l$i$a$s $û$r$a", nullptr},
        {"Ἀθῆναι", "$aô˜ûnai", nullptr},
        {"Ἀ", "$)a", nullptr},
        {"Α", "$a", nullptr},
    };
    for (const auto& c : cases) CheckBothWays(c);
}

// A vowel that is a word by itself is a numeral or a letter's name: it has
// no breathing, and ἀ alone (which no text has) writes its own out.
TEST(Fidelity, LettersStandingAlone) {
    const Case cases[] = {
        {"Κύρου Ἀναβάσεως Α", "$k´urou $anab´asewß $a", nullptr},
        {"διὰ τοῦ ι, ὡς", "di\\a to˜u i, hwß", nullptr},
        {"ε. Ἱ.", "e. $hi.", nullptr},
        // with the numeral sign (an escape) α is no word by itself: the sign keeps its breathing off
        {"αʹ βʹ", ">a#02b9 b#02b9", nullptr},
        {"ἀ ἐ", ")a )e", nullptr},
        {"εἰς ἀ-", "eiß )a \\\\-\\\\", nullptr},
        {"εἰς α-", "eiß a \\\\-\\\\", nullptr},
        {"ἀγαθός", "agaô´oß", nullptr},
    };
    for (const auto& c : cases) CheckBothWays(c);
}

// A word broken by a hyphen at the end of a row goes on at the start of the
// next: no word starts there, so nothing is added to its first vowel.
TEST(Fidelity, WordsBrokenAcrossRows) {
    struct RowsCase {
        Rows unicode;
        Rows sixDot;
    };
    const RowsCase cases[] = {
        {{U("λάδος εἰς εὐρυχόρους ἀ-"), U("γυιάς")}, {U("l´adoß eiß euru&´orouß )a \\\\-\\\\"), U("gui´aß")}},
        {{U("πεδόσε, νε-"), U("αγοῦντʼ εὐσεβεῖν")}, {U("ped´ose, ne \\\\-\\\\"), U("ago˜unt’ eusebe˜in")}},
        {{U("νε-"), U(""), U("ἀγοῦντʼ")}, {U("ne \\\\-\\\\"), U(""), U(")ago˜unt’")}},
        {{U("τ-"), U("ους ἄνδρας")}, {U("t \\\\-\\\\"), U("ouß )´andraß")}},
        {{U("ἀλλὰ -"), U("ἀλλὰ")}, {U("all\\a  \\\\-\\\\"), U(")all\\a")}},
        {{U("οὐ"), U("ἀλλὰ")}, {U("ou"), U("all\\a")}},
    };
    for (const auto& c : cases) {
        const Rows sixDot = ToSixDot(c.unicode);
        EXPECT_EQ(sixDot, c.sixDot) << S(c.unicode[0]);
        EXPECT_EQ(ToUnicode(sixDot), c.unicode) << S(c.unicode[0]);
    }
}

TEST(Fidelity, PassagesComeBackExactly) {
    const Case cases[] = {
        {"τινάς (οὐ γὰρ", "tin´aß  \\\\(\\\\ o)u g\\ar", nullptr},
        {"ἔτος 12.", ")´etoß  \\\\12.\\\\", nullptr},
        {"λόγος (logos) ἐστί", "l´ogoß  \\\\(logos) \\\\ est´i", nullptr},
        {"βʹ 3, 4", "b#02b9  \\\\3, 4\\\\", nullptr},
        // the passage keeps what Windows-1252 holds as it is, the rest as escapes
        {"λόγος (¯ ʼ ā \\ #) ἐστί", "l´ogoß  \\\\(¯ #02bc #0101 #005c #0023) \\\\ est´i", nullptr},
        {"ἔλεγε· 5 (ἤ)", ")´elege·  \\\\5 (\\\\ )´û \\\\)\\\\", nullptr},
    };
    for (const auto& c : cases) CheckBothWays(c);
}

// Real lines of editions, one kind to a row: each is written as the table
// says (the signs of the braille code, escapes "#" + four hexadecimal digits
// for what has no cells, the sign ">" where a word's start would be read
// otherwise) and comes back exactly. The lines are from the SBL Greek New
// Testament (Mark 1:1-2, 7:34, 14:36), Bacchylides 1 and the P.Oxy. I 113
// of the Duke Databank, the rest put together from the same signs.
TEST(Fidelity, EveryKindOfSignComesBack) {
    const Case cases[] = {
        // apparatus sigla
        {"⸀Καθὼς γέγραπται ἐν ⸂τῷ Ἠσαΐᾳ τῷ προφήτῃ⸃· ⸀Ἰδοὺ",
         "#2e00$kaô\\wß g´egraptai en #2e02t˜w* $ûsa:´ia* t˜w* prof´ûtû*#2e03· #2e00$)ido\\u", nullptr},
        {"⸄καὶ⸅ ἔφη ⟦καὶ⟧ 〈τὸν〉 †ἄνδρα†", "#2e04ka\\i#2e05 )´efû @[ka\\i@] @<t\\on@> †)´andra†", nullptr},
        {"Mark 1:1\tἈρχὴ τοῦ εὐαγγελίου Ἰησοῦ ⸀χριστοῦ.",
         "\\\\Mark 1:1\t\\\\ $ar&\\û to˜u euaggel´iou $iûso˜u #2e00&risto˜u.", nullptr},
        // brackets inside a word: one word still, no breathing added, σ stays medial
        {"Ἰσθμί[ας δ[ουλοσύ]ναν πίτνουσ]ιν", "$isôm´i[aß d[oulos´u]nan p´itnous]in", nullptr},
        // σ before a line-end hyphen stays medial; so does σ before a delimiter, written as its escape
        {"μᾶλλον παθοῦσ-", "m˜allon paôo˜us \\\\-\\\\", nullptr},
        {"Διονυσ. ὁσ'", "$dionu#03c3. ho#03c3'", nullptr},
        // uncertain letters (the dot below) and lacunae
        {"κλυτοφόρμιγγες Δ̣[ιὸς ὑ-", "klutof´ormiggeß $d|[i\\oß hu \\\\-\\\\", nullptr},
        {"Κορβόλων [Ἡρακλείδ(ῃ) τῶι] κ̣[υ]ρ̣ί̣ωι",
         "$korb´olwn [$hûrakle´id \\\\(\\\\ û* \\\\) \\\\ t˜wi] k|[u]r|´i|wi", nullptr},
        // metrical signs, also where they would join a letter
        {"¯˘˘¯˘˘¯˘ ἢ", "_<<_<<_< )\\û", nullptr},
        {"¯˘˘Πι]ε̣ρίδες ¯α ˘α ˘ε", "_<<$pi]e|r´ideß #00afa #02d8a <e", nullptr},
        // marks standing alone, also next to a letter
        {"ρ῾ ῾α ͺ ´ ̓Α", "#03c1h #1ffea *  \\\\´ #0313\\\\ $a", nullptr},
        // words without a breathing: the sign before them, nowhere else
        {"Αββα ὁ πατήρ", ">$abba ho pat´ûr", nullptr},
        {"Εφφαθα, ὅ ἐστιν Διανοίχθητι", ">$effaôa, h´o estin $diano´i&ôûti", nullptr},
        {"αυτος ὁι ἑυντὸ ἔτους ιβʹ", ">autoß >hoi >heunt\\o )´etouß >ib#02b9", nullptr},
        // letters and signs without cells of their own, and the two apostrophes
        {"ϛ ϙ Ϲ ϲ ͱ ᾽ ā", "#03db #03d9 #03f9 #03f2 #0371 #1fbd #0101", nullptr},
        {"δ’ ἀλλά δʼ ἀλλά ‘τί’", "d‘ all´a d’ all´a #2018t´i‘", nullptr},
    };
    for (const auto& c : cases) CheckBothWays(c);
}

// A rho before a vowel with the rough breathing would read as ῥ, a mark at a
// word start as a diphthong's: they are written as escapes.
TEST(Fidelity, TextsThatWouldJoinTheirNeighbours) {
    const Case cases[] = {
        {"ρἁ Ρὅ ρὁ", "#03c1ha #03a1h´o #03c1ho", nullptr},
        {"῟ου ῾ου", "#1fdfou #1ffeou", nullptr},
        {"Ε Ρὅ", "$e #03a1h´o", nullptr},
    };
    for (const auto& c : cases) CheckBothWays(c);
}

// With the program's tables every text comes back; with tables whose rows
// share a text (σ and ς are both S in the fixture) some cannot, and they are
// found row by row, with the first character that would not come back.
TEST(Fidelity, RowsThatWouldNotComeBackAreFound) {
    const UnkeptRows none = FindUnkeptRows(Data(), {U("λόγος ⸀αὐτοῦ Δ̣[ιὸς ρἁ"), u"\u03b1\u0301"});
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(UnkeptRowsMessage(none), u"");

    CharacterTables fixture;
    CollectedTableMessages messages;
    ASSERT_TRUE(LoadCharacterTables(std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "tests/tables/fixtures/greek-small",
                                    fixture, messages));
    const UnkeptRows unkept = FindUnkeptRows(fixture, {u"\u03b2\u03b1\u03c2", u"\u03c2\u03b2", u"", u"\u03b2\u03c2\u03b2"});
    EXPECT_EQ(unkept.count, 2u);
    EXPECT_EQ(unkept.firstRow, 2u);
    EXPECT_EQ(unkept.firstCharacter, U'ς');
    EXPECT_EQ(S(UnkeptRowsMessage(unkept)), "2 righe non si possono trascrivere a 6 punti in modo che tornino uguali; "
                                            "la prima è la riga 2, al carattere \"ς\" (U+03C2).");
    EXPECT_EQ(S(UnkeptRowsMessage(FindUnkeptRows(fixture, {u"\u03c2\u03b2"}))),
              "1 riga non si può trascrivere a 6 punti in modo che torni uguale; è la riga 1, al carattere \"ς\" (U+03C2).");
}

// The nine diphthongs, small and capitalised, at a word start, with a smooth or
// rough breathing and any accent or none on the second vowel: written as the
// two characters' texts, read back as the two characters.
TEST(Fidelity, EveryWordInitialDiphthong) {
    const std::u16string pairs[] = {u"αι", u"αυ", u"ει", u"ευ", u"οι", u"ου", u"υι", u"ηυ", u"ωυ"};
    const std::u16string marks[] = {u"\u0313", u"\u0313\u0301", u"\u0313\u0300", u"\u0313\u0342",
                                    u"\u0314", u"\u0314\u0301", u"\u0314\u0300", u"\u0314\u0342"};
    for (const auto& pair : pairs)
        for (const char16_t first : {pair[0], static_cast<char16_t>(pair[0] - 0x20)})
            for (const auto& m : marks) {
                const std::u16string second = NormalizeNfc(std::u16string(1, pair[1]) + m);
                const std::u16string word = std::u16string(1, first) + second + u"ν";
                const std::u16string written =
                    SixDotByUnicode(Data().greek, first) + SixDotByUnicode(Data().greek, second[0]) + u"n";
                const Rows sixDot = ToSixDot({word});
                EXPECT_EQ(S(sixDot[0]), S(written)) << S(word);
                EXPECT_EQ(S(ToUnicode(sixDot)[0]), S(word)) << S(word);
                EXPECT_EQ(S(ToUnicode({u"δ " + written})[0]), S(u"δ " + word)) << S(word) << " after a word";
            }
}

// The whole Iliad comes back line for line; a second round trip changes
// nothing.
TEST(Fidelity, WholeIliad) {
    const auto path = std::filesystem::path(PUNCTILLA_CORPUS_DIR) / "iliad-all.txt";
    ASSERT_TRUE(std::filesystem::exists(path)) << "corpus not found: " << path;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    std::string_view v = bytes;
    StripUtf8Bom(v);
    const Rows source = SplitLines(DecodeUtf8(v));
    const Rows back = ToUnicode(ToSixDot(source));
    ASSERT_EQ(back.size(), source.size());
    std::size_t shown = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const std::u16string expected = NormalizeNfc(std::u16string(TrimView(source[i])));
        if (NormalizeNfc(back[i]) != expected && ++shown <= 10)
            ADD_FAILURE() << "line " << i + 1 << "\n  source " << S(source[i]) << "\n  back   " << S(back[i]);
    }
    EXPECT_EQ(shown, 0u);
    EXPECT_EQ(ToUnicode(ToSixDot(back)), back);
}
