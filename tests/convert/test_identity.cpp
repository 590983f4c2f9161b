// The indexed conversions give exactly what the linear-scan reference gives:
// on real Greek text, and on random texts made to hit the corners (markers,
// lone h, prefixes, delimiters, word starts).

#include "Fixture.h"
#include "ReferenceConvert.h"
#include "tables/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

std::u16string ReadUtf8File(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string_view v = bytes;
    StripUtf8Bom(v);
    return DecodeUtf8(v);
}

// The program's own tables when they are there, else the fixture.
struct TableSet {
    std::string name;
    CharacterTables tables;
};

std::vector<std::unique_ptr<TableSet>> AllTables() {
    std::vector<std::unique_ptr<TableSet>> sets;
    auto fixture = std::make_unique<TableSet>();
    fixture->name = "fixture";
    fixture->tables = SmallTables();
    sets.push_back(std::move(fixture));
    const auto data = std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "data";
    if (std::filesystem::exists(data / "grecunic.tab")) {
        auto real = std::make_unique<TableSet>();
        real->name = "data";
        CollectedTableMessages m;
        LoadCharacterTables(data, real->tables, m);
        sets.push_back(std::move(real));
    }
    return sets;
}

void ExpectSameBothWays(const CharacterTables& t, const Rows& unicodeRows, const std::string& what) {
    Rows nfc;
    for (const auto& r : unicodeRows) nfc.push_back(NormalizeNfc(r));
    const std::optional<Rows> sixDot = SixDotByUnicode(t.greek, unicodeRows);
    const std::optional<Rows> sixDotRef = reference::SixDotRows(t.greek, nfc);
    ASSERT_EQ(sixDot.has_value(), sixDotRef.has_value()) << what;
    if (!sixDot) return;
    ASSERT_EQ(*sixDot, *sixDotRef) << what;
    ASSERT_EQ(UnicodeBySixDot(t, *sixDot), reference::UnicodeRows(t, *sixDot)) << what;
}

}  // namespace

TEST(ConversionIdentity, IliadBookOneBothWays) {
    const auto path = std::filesystem::path(PUNCTILLA_CORPUS_DIR) / "iliad1.txt";
    ASSERT_TRUE(std::filesystem::exists(path)) << "corpus not found: " << path;
    const Rows rows = SplitLines(ReadUtf8File(path));
    ASSERT_GT(rows.size(), 600u);
    for (const auto& set : AllTables()) ExpectSameBothWays(set->tables, rows, set->name);
}

// A file without line breaks is one long row: the whole of book one, with
// Latin runs sprinkled in, as a single row.
TEST(ConversionIdentity, OneVeryLongRow) {
    const auto path = std::filesystem::path(PUNCTILLA_CORPUS_DIR) / "iliad1.txt";
    ASSERT_TRUE(std::filesystem::exists(path)) << "corpus not found: " << path;
    std::u16string row;
    int line = 0;
    for (const auto& r : SplitLines(ReadUtf8File(path))) {
        row += r;
        row += ++line % 7 == 0 ? u" v. 12 " : u" ";
    }
    ASSERT_GT(row.size(), 25000u);
    for (const auto& set : AllTables()) ExpectSameBothWays(set->tables, Rows{row, u"abc"}, set->name);
}

TEST(ConversionIdentity, WholeIliadToSixDot) {
    const auto path = std::filesystem::path(PUNCTILLA_CORPUS_DIR) / "iliad-all.txt";
    ASSERT_TRUE(std::filesystem::exists(path)) << "corpus not found: " << path;
    const Rows rows = SplitLines(ReadUtf8File(path));
    for (const auto& set : AllTables()) {
        const auto a = SixDotByUnicode(set->tables.greek, rows);
        const auto b = reference::SixDotRows(set->tables.greek, rows);  // the corpus is NFC already
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*a, *b) << set->name;
        // Row by row, as the batch converter reads the file.
        SixDotRowStream stream(set->tables.greek);
        Rows streamed;
        for (const auto& r : rows)
            if (const auto done = stream.Push(r)) streamed.emplace_back(*done);
        if (const auto last = stream.Finish()) streamed.emplace_back(*last);
        EXPECT_TRUE(streamed == *a) << set->name;
    }
}

TEST(ConversionIdentity, RandomSixDotTexts) {
    for (const auto& set : AllTables()) {
        const CharacterTables& t = set->tables;
        // Alphabet: every character of every sequence, plus markers, delimiters and strangers.
        std::u16string alphabet = u"\\\\\\  ,.;'h?x\u03c3";
        for (const auto& r : t.greek.rows) alphabet += r.sixDot;
        for (const auto& d : t.diphthongs.rows) alphabet += d.sixDot;
        std::vector<std::u16string> pieces;  // whole sequences, to hit long matches often
        for (const auto& r : t.greek.rows) if (!r.sixDot.empty()) pieces.push_back(r.sixDot);
        for (const auto& d : t.diphthongs.rows) if (!d.sixDot.empty()) pieces.push_back(d.sixDot);
        pieces.push_back(u"\\\\");
        pieces.push_back(u" ");
        std::mt19937 rng(20261215);
        for (int text = 0; text < 3000; ++text) {
            Rows rows(1 + rng() % 4);
            for (auto& row : rows) {
                const int len = static_cast<int>(rng() % 24);
                for (int k = 0; k < len; ++k) {
                    if (rng() % 3 == 0)
                        row += pieces[rng() % pieces.size()];
                    else
                        row += alphabet[rng() % alphabet.size()];
                }
            }
            ASSERT_EQ(UnicodeBySixDot(t, rows), reference::UnicodeRows(t, rows)) << set->name << " text " << text;
            // Every single match agrees too.
            const std::u16string s = rows[0] + u" ";
            for (int pos = 1; pos <= static_cast<int>(s.size()); ++pos)
                for (int len = 1; len <= t.greek.longestSixDot; ++len)
                    for (bool inLatin : {false, true}) {
                        const auto a = MatchSixDotAt(t, s, pos, len, inLatin);
                        const auto b = reference::MatchSixDotAt(t, s, pos, len, inLatin);
                        ASSERT_EQ(a.kind, b.kind);
                        ASSERT_EQ(a.text, b.text);
                        ASSERT_EQ(a.advance, b.advance);
                    }
        }
    }
}

TEST(ConversionIdentity, RandomUnicodeTexts) {
    for (const auto& set : AllTables()) {
        const CharacterTables& t = set->tables;
        std::u16string alphabet = u"  ,.;'\"a1?\u00ab\u00bb\u00b7\u02bc\u0301\u0384\u2019\u201c\u201d\u2026\u03c6\t";
        for (const auto& r : t.greek.rows) alphabet += r.unicode;
        std::mt19937 rng(1215);
        for (int text = 0; text < 3000; ++text) {
            Rows rows(1 + rng() % 4);
            for (auto& row : rows) {
                const int len = static_cast<int>(rng() % 16);
                for (int k = 0; k < len; ++k) row += alphabet[rng() % alphabet.size()];
            }
            ExpectSameBothWays(t, rows, set->name + " text " + std::to_string(text));
        }
    }
}

// The reference keeps its answers for tables that stay as they are (the fuzz
// targets): kept or scanned again, it answers the same. The texts mix whole
// sequences and diphthongs of the table with markers, delimiters and
// characters it does not know, in both directions.
namespace {
struct ReferenceScans {
    Rows unicode;
    std::optional<Rows> sixDot;
    std::vector<SixDotMatch> matches;
    std::vector<std::u16string> characters;
    bool operator==(const ReferenceScans& o) const {
        const auto same = [](const SixDotMatch& a, const SixDotMatch& b) {
            return a.kind == b.kind && a.text == b.text && a.advance == b.advance;
        };
        return unicode == o.unicode && sixDot == o.sixDot && characters == o.characters &&
               std::equal(matches.begin(), matches.end(), o.matches.begin(), o.matches.end(), same);
    }
};
}  // namespace

TEST(ConversionIdentity, RememberedLookupsAnswerAsTheScans) {
    std::vector<ReferenceScans> scanned;
    for (const auto& set : AllTables()) {
        const CharacterTables& t = set->tables;
        std::vector<std::u16string> sixDotPieces{u"\\\\", u" ", u"h", u"$", u",", u"x", u"\u03c3"};
        for (const auto& r : t.greek.rows) if (!r.sixDot.empty()) sixDotPieces.push_back(r.sixDot);
        for (const auto& d : t.diphthongs.rows) if (!d.sixDot.empty()) sixDotPieces.push_back(d.sixDot);
        std::u16string unicodeAlphabet = u"  ,.;'a1?\u00ab\u02bc\u2019\u201c\u2026";
        for (const auto& r : t.greek.rows) unicodeAlphabet += r.unicode;
        std::mt19937 rng(1216);
        std::vector<Rows> sixDotTexts, unicodeTexts;
        for (int text = 0; text < 400; ++text) {
            Rows sixDot(1 + rng() % 3), unicode(1 + rng() % 3);
            for (auto& row : sixDot)
                for (int k = static_cast<int>(rng() % 20); k > 0; --k) row += sixDotPieces[rng() % sixDotPieces.size()];
            for (auto& row : unicode)
                for (int k = static_cast<int>(rng() % 20); k > 0; --k)
                    row += unicodeAlphabet[rng() % unicodeAlphabet.size()];
            sixDotTexts.push_back(sixDot);
            unicodeTexts.push_back(unicode);
        }
        // Asked twice while kept, so that the second answer comes from what was kept.
        for (int round = 0; round < 3; ++round) {
            if (round == 1) reference::RememberLookups(t);
            for (std::size_t i = 0; i < sixDotTexts.size(); ++i) {
                ReferenceScans scans;
                scans.unicode = reference::UnicodeRows(t, sixDotTexts[i]);
                scans.sixDot = reference::SixDotRows(t.greek, unicodeTexts[i]);
                const std::u16string s = sixDotTexts[i][0] + u" ";
                for (int pos = 1; pos <= static_cast<int>(s.size()); ++pos)
                    for (int len = 0; len <= t.greek.longestSixDot; ++len)
                        scans.matches.push_back(reference::MatchSixDotAt(t, s, pos, len, false));
                for (char16_t c : unicodeTexts[i][0]) scans.characters.push_back(reference::SixDotByUnicode(t.greek, c));
                if (round == 0) {
                    scanned.push_back(std::move(scans));
                } else {
                    ASSERT_EQ(scans, scanned[i]) << set->name << " text " << i << " round " << round;
                }
            }
        }
        reference::ForgetLookups();
        scanned.clear();
    }
}
