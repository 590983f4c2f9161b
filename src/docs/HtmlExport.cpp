/*
 * Builds the HTML export of the Unicode pane as UTF-16 text, then encodes it to UTF-8 bytes.
 * BuildHtmlExport writes a fixed head and a heading row naming the file, then one span line per
 * pane row. AppendText escapes markup characters in the file name and the rows. Only the rows turn
 * blanks into &nbsp;, so runs of spaces in them stay visible.
 */
#include "HtmlExport.h"

#include "tables/CodePage.h"

namespace punctilla::docs {
namespace {

// Blanks kept as they are shown (no collapsing), markup characters as text.
void AppendText(std::u16string& page, std::u16string_view text, bool blanksAsNbsp)
{
    // Only these four characters change; every other code unit, surrogates included, is copied
    // unchanged, so surrogate pairs stay whole.
    for (char16_t ch : text) {
        switch (ch) {
        // Browsers collapse runs of ordinary spaces; with &nbsp; the row "a  b" still shows two
        // gaps.
        case u' ': page += blanksAsNbsp ? u"&nbsp;" : u" "; break;
        case u'<': page += u"&lt;"; break;
        case u'>': page += u"&gt;"; break;
        case u'&': page += u"&amp;"; break;
        default: page.push_back(ch); break;
        }
    }
}

}  // namespace

std::u16string BuildHtmlExport(const std::u16string& pageFileName,
                               const std::vector<std::u16string>& rows)
{
    static constexpr std::u16string_view kCrLf = u"\r\n";
    static constexpr std::u16string_view kRowOpen = u"<span class=\"row\">";
    static constexpr std::u16string_view kRowClose = u"</span><br>";

    std::u16string page;
    // Ends the line that `text` finishes.
    auto endLine = [&page](std::u16string_view text) {
        // Appends CR LF after `text`, which makes every line of the page end with CR LF.
        page += text;
        page += kCrLf;
    };
    endLine(u"<!DOCTYPE html>");
    endLine(u"<html lang=\"it-IT\" dir=\"ltr\">");
    endLine(u"<head>");
    endLine(u"<meta charset=\"utf-8\">");
    page += u"<title>PUNCTILLA - ";
    AppendText(page, pageFileName, false);
    endLine(u"</title>");
    endLine(u"<style>.row { font-size: 16pt; }</style>");
    endLine(u"</head>");
    endLine(u"<body>");
    page += kRowOpen;
    // The heading row starts with one plain space before the name, which is appended with blanks
    // left as ordinary spaces.
    page += u" PUNCTILLA - ";
    AppendText(page, pageFileName, false);
    endLine(kRowClose);
    // An empty row still gives its own line, "<span class=\"row\"></span><br>", so the page keeps
    // one line per pane row.
    for (const std::u16string& row : rows) {
        page += kRowOpen;
        AppendText(page, row, true);
        endLine(kRowClose);
    }
    endLine(u"</body>");
    endLine(u"</html>");
    return page;
}

std::string HtmlPageBytes(std::u16string_view pageText)
{
    // No byte-order mark is added; the page declares utf-8 in its meta tag.
    return EncodeUtf8(pageText);
}

}  // namespace punctilla::docs
