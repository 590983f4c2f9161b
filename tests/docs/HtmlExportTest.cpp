#include "docs/HtmlExport.h"

#include <gtest/gtest.h>

using punctilla::docs::BuildHtmlExport;

namespace {

const std::u16string kLine1 =
    u"<HTML><HEAD><META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"text/html; charset=windows-1252\">\r\n";
const std::u16string kLine3 =
    u"</TITLE> <META NAME=\"(Win32)\">\t<STYLE>\t</STYLE> </HEAD> <BODY LANG=\"it-IT\" DIR=\"LTR\">\r\n";
const std::u16string kOpen = u"<LEFT><FONT SIZE=1 STYLE=\"font-size: 16pt\">";
const std::u16string kClose = u"</FONT></CENTER><BR>\r\n";
const std::u16string kLast = u"</BODY></HTML>\r\n";

std::u16string Head(const std::u16string& name)
{
    return kLine1 + u"<TITLE> PUNCTILLA - " + name + u"\r\n" + kLine3 + kOpen + u" PUNCTILLA - " + name + kClose;
}

TEST(BuildHtmlExport, EmptyPaneGivesFiveLines)
{
    EXPECT_EQ(BuildHtmlExport(u"lezione.html", {}), Head(u"lezione.html") + kLast);
}

TEST(BuildHtmlExport, OneLinePerRowBlanksAsNbsp)
{
    EXPECT_EQ(BuildHtmlExport(u"x.html", {u"α β", u"γ"}),
              Head(u"x.html") + kOpen + u"α&nbsp;β" + kClose + kOpen + u"γ" + kClose + kLast);
}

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
        {u"\"'\tÿ€ἄ\U0001D6FC", u"\"'\tÿ€ἄ\U0001D6FC"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildHtmlExport(u"p.html", {c.row}), Head(u"p.html") + kOpen + c.written + kClose + kLast);
    }
}

TEST(BuildHtmlExport, WrappedParagraphGivesOneLinePerRow)
{
    std::u16string page = BuildHtmlExport(u"w.htm", {u"μῆνιν ", u"ἄειδε ", u"θεὰ"});
    std::u16string rows = kOpen + u"μῆνιν&nbsp;" + kClose + kOpen + u"ἄειδε&nbsp;" + kClose + kOpen + u"θεὰ" + kClose;
    EXPECT_EQ(page, Head(u"w.htm") + rows + kLast);
}

}  // namespace
