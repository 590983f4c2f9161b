#pragma once
// The HTML page of the Unicode pane: one page line per pane row.

#include <string>
#include <vector>

namespace punctilla::docs {

// The page text: the header lines naming `pageFileName` (the file-name part of
// the page's own path, extension kept), one line per row with every blank
// written as &nbsp; and the characters <, > and & written as &lt;, &gt; and
// &amp;, then the closing line. Every line ends with CR LF.
std::u16string BuildHtmlExport(const std::u16string& pageFileName,
                               const std::vector<std::u16string>& rows);

}  // namespace punctilla::docs
