#pragma once
// The HTML page of the Unicode pane: one page line per pane row.

#include <string>
#include <vector>

namespace punctilla::docs {

// The page text, an HTML5 document that declares the encoding it is written
// in (UTF-8, HtmlPageBytes): the title and a heading naming `pageFileName`
// (the file-name part of the page's own path, extension kept), then one line
// per row in a 16-point font, each ended by a line break (<br>), with every
// blank written as &nbsp; and the characters <, > and & as &lt;, &gt; and
// &amp;, then the closing lines. Every line ends with CR LF.
std::u16string BuildHtmlExport(const std::u16string& pageFileName,
                               const std::vector<std::u16string>& rows);

// The page file: the page text in UTF-8, without a byte-order mark.
std::string HtmlPageBytes(std::u16string_view pageText);

}  // namespace punctilla::docs
