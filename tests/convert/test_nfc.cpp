// Canonical composition of Greek text.

#include "convert/Nfc.h"

#include <gtest/gtest.h>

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
