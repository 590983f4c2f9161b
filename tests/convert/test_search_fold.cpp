// Folding for "Ignora accenti e spiriti": accents, breathings, diaeresis and
// iota subscript go; case goes only when asked; one character stays one.

#include "convert/SearchFold.h"

#include <gtest/gtest.h>

namespace {

struct FoldCase {
    std::u16string text;
    std::u16string keepingCase;
    std::u16string foldingCase;
};

TEST(SearchFold, GreekAndLatinFoldToTheirBaseLetters) {
    const FoldCase cases[] = {
        {u"λόγος", u"λογος", u"λογοσ"},
        {u"ΛΟΓΟΣ", u"ΛΟΓΟΣ", u"λογοσ"},
        {u"Ἀχιλῆος", u"Αχιληος", u"αχιληοσ"},
        {u"ᾠδῇ ῥήτωρ ϋ ΐ", u"ωδη ρητωρ υ ι", u"ωδη ρητωρ υ ι"},
        {u"Ὦ Ἅιδης", u"Ω Αιδης", u"ω αιδησ"},
        {u"città ÈÉ", u"citta EE", u"citta ee"},
        {u"μυρί᾽ ἄλγε’, 12;", u"μυρι᾽ αλγε’, 12;", u"μυρι᾽ αλγε’, 12;"},
        {u"\\\\Cicero\\\\ ', ", u"\\\\Cicero\\\\ ', ", u"\\\\cicero\\\\ ', "},
    };
    for (const FoldCase& c : cases) {
        EXPECT_EQ(FoldForSearch(c.text, false), c.keepingCase);
        EXPECT_EQ(FoldForSearch(c.text, true), c.foldingCase);
        EXPECT_EQ(FoldForSearch(c.text, true).size(), c.text.size());
    }
}

TEST(SearchFold, LoneMarksAndSurrogatesStayThemselves) {
    const std::u16string text = u"α\u0301\U0001D11E";
    EXPECT_EQ(FoldForSearch(text, true), text);
}

}  // namespace
