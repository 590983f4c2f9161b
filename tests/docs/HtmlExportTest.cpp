/*
 * Tests BuildHtmlExport, which takes a file name and a list of rows and returns one page as UTF-16
 * text. Expected pages are put together from Head, kOpen and kClose around each row, and kLast,
 * all with CR LF line ends.
 */
#include "docs/HtmlExport.h"

#include <gtest/gtest.h>

using punctilla::docs::BuildHtmlExport;

namespace {

const std::u16string kOpen = u"<span class=\"row\">";
const std::u16string kClose = u"</span><br>\r\n";
const std::u16string kLast = u"</body>\r\n</html>\r\n";

// The lines before the rows: the page's header naming its file, and the heading.
std::u16string Head(const std::u16string& name)
{
    // The name goes in as given, so callers pass it already escaped, as at 216.
    return u"<!DOCTYPE html>\r\n"
           u"<html lang=\"it-IT\" dir=\"ltr\">\r\n"
           u"<head>\r\n"
           u"<meta charset=\"utf-8\">\r\n"
           u"<title>PUNCTILLA - " + name + u"</title>\r\n"
           u"<style>.row { font-size: 16pt; }</style>\r\n"
           u"</head>\r\n"
           u"<body>\r\n" + kOpen + u" PUNCTILLA - " + name + kClose;
}

TEST(BuildHtmlExport, EmptyPaneGivesTheHeadingAlone)
{
    EXPECT_EQ(BuildHtmlExport(u"lezione.html", {}), Head(u"lezione.html") + kLast);
}

// Blanks inside a row become &nbsp;.
TEST(BuildHtmlExport, OneLinePerRowBlanksAsNbsp)
{
    EXPECT_EQ(BuildHtmlExport(u"x.html", {u"α β", u"γ"}),
              Head(u"x.html") + kOpen + u"α&nbsp;β" + kClose + kOpen + u"γ" + kClose + kLast);
}

// Only <, > and & are turned into entities and blanks into &nbsp;. Quotes, tab, Latin, Greek and a
// surrogate pair are copied unchanged, and an empty row still gets its span.
TEST(BuildHtmlExport, RowTextCharactersAreEscapedOrCopied)
{
    struct {
        std::u16string row, written;
    } const cases[] = {
        {u"a<b", u"a&lt;b"},
        {u"a>b", u"a&gt;b"},
        {u"Q&A", u"Q&amp;A"},
        {u"&nbsp;", u"&amp;nbsp;"},
        {u"  ", u"&nbsp;&nbsp;"},
        {u"</span>", u"&lt;/span&gt;"},
        {u"\"'\tÿ€ἄ\U0001D6FC", u"\"'\tÿ€ἄ\U0001D6FC"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildHtmlExport(u"p.html", {c.row}), Head(u"p.html") + kOpen + c.written + kClose + kLast);
    }
}

TEST(BuildHtmlExport, FileNameIsTextInTitleAndHeading)
{
    // A name may hold what would otherwise be markup; its blanks stay blanks.
    const std::u16string page = BuildHtmlExport(u"a&b <c>.html", {});
    // In the name, & < > are escaped but the blank stays a plain space, unlike in rows.
    EXPECT_EQ(page, Head(u"a&amp;b &lt;c&gt;.html") + kLast);
}

TEST(BuildHtmlExport, WrappedParagraphGivesOneLinePerRow)
{
    // A trailing blank on a row is kept as &nbsp;.
    std::u16string page = BuildHtmlExport(u"w.htm", {u"μῆνιν ", u"ἄειδε ", u"θεὰ"});
    std::u16string rows = kOpen + u"μῆνιν&nbsp;" + kClose + kOpen + u"ἄειδε&nbsp;" + kClose + kOpen + u"θεὰ" + kClose;
    EXPECT_EQ(page, Head(u"w.htm") + rows + kLast);
}

}  // namespace
