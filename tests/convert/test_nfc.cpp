// Canonical composition of Greek text.

#include "convert/Nfc.h"

#include <gtest/gtest.h>
#include <unicode/unorm2.h>

TEST(Nfc, ComposesGreek) {
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"\u03b1\u0301", u"\u03ac"},                 // α + acute = ά
        {u"\u03b5\u0313\u0301", u"\u1f14"},           // ε + psili + oxia = ἔ
        {u"\u03b1\u0345\u0313", u"\u1f80"},           // marks in the wrong order are reordered: ᾀ
        {u"\u03c9\u0314\u0342\u0345", u"\u1fa7"},     // ᾧ
        {u"\u1f71", u"\u03ac"},                       // oxia form -> tonos form
        {u"\u2126", u"\u03a9"},                       // ohm sign -> omega
        {u"\u0387", u"\u00b7"},                       // Greek ano teleia -> middle dot
        {u"\u037e", u";"},                            // Greek question mark -> semicolon
        {u"\u03b2\u0301", u"\u03b2\u0301"},           // nothing to compose with
        {u"\u03bc\u1fc6\u03bd\u03b9\u03bd", u"\u03bc\u1fc6\u03bd\u03b9\u03bd"},  // already composed
        {u"", u""},
        {u"\u03b9\u0308\u0301x\u03c5\u0308\u0301", u"\u0390x\u03b0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeNfc(c.in), c.out);
        EXPECT_EQ(IsNfc(c.in), c.in == c.out);
        EXPECT_TRUE(IsNfc(NormalizeNfc(c.in)));
    }
    // A composed prefix followed by a combining mark composes across the seam.
    const std::u16string longPrefix = std::u16string(1000, u'\u03b2') + u"\u03b1";
    EXPECT_EQ(NormalizeNfc(longPrefix + u"\u0301"), std::u16string(1000, u'\u03b2') + u"\u03ac");
}

// Texts far longer than what the normaliser hands over at once: composition
// goes on across every place where the text is cut, at either alignment of a
// decomposed letter against the cut, and a run of accents longer than any
// piece keeps every accent.
TEST(Nfc, LongTextsComposeAcrossTheirPieces) {
    const std::size_t letters = 3 * (std::size_t(1) << 16) + 7;
    for (const std::u16string before : {u"", u"\u03b2"}) {
        std::u16string decomposed = before, composed = before;
        composed.resize(before.size() + letters, u'\u03ac');
        decomposed.resize(before.size() + 2 * letters, u'\u03b1');
        for (std::size_t i = before.size() + 1; i < decomposed.size(); i += 2) decomposed[i] = u'\u0301';
        EXPECT_TRUE(NormalizeNfc(decomposed) == composed);
        EXPECT_FALSE(IsNfc(decomposed));
        EXPECT_TRUE(IsNfc(composed));
    }
    const std::size_t accents = 5 * (std::size_t(1) << 16);
    const std::u16string marks = u"\u03b1" + std::u16string(accents, u'\u0301');
    EXPECT_TRUE(NormalizeNfc(marks) == u"\u03ac" + std::u16string(accents - 1, u'\u0301'));
}

// The table of stable codes is made when building; it must say what ICU
// itself says of every code.
TEST(Nfc, StableCodesAreThoseIcuFindsStable) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFCInstance(&status);
    ASSERT_TRUE(U_SUCCESS(status));
    int wrong = 0;
    for (UChar32 c = 0; c < 0x10000; ++c) {
        bool stable = false;
        if (c < 0xD800 || c > 0xDFFF) {
            const UChar one = static_cast<UChar>(c);
            UErrorCode s = U_ZERO_ERROR;
            stable = unorm2_getCombiningClass(n, c) == 0 && unorm2_hasBoundaryBefore(n, c) &&
                     unorm2_quickCheck(n, &one, 1, &s) == UNORM_YES && U_SUCCESS(s);
        }
        if (IsNfcStable(static_cast<char16_t>(c)) != stable && ++wrong <= 10)
            ADD_FAILURE() << "U+" << std::hex << c << ": ICU says " << (stable ? "stable" : "not stable");
    }
    EXPECT_EQ(wrong, 0);
    // A few known ones, whatever the ICU.
    const struct {
        char16_t c;
        bool stable;
    } known[] = {{u'a', true}, {u'\u03b1', true}, {u'\u1f00', true}, {u'\u0301', false}, {u'\u0387', false},
                 {u'\u1f71', false}, {u'\u2126', false}, {u'\u037e', false}, {char16_t(0xD800), false}};
    for (const auto& k : known) EXPECT_EQ(IsNfcStable(k.c), k.stable) << std::hex << int(k.c);
}
