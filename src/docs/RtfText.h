#pragma once
// Plain text of a rich-text (RTF) file: what a rich-text pane shows of it,
// without fonts, colours, pictures or document properties.

#include <functional>
#include <string>
#include <string_view>

namespace punctilla::docs {

// True when the bytes start as a rich-text file does ("{\rtf").
bool IsRtf(std::string_view bytes);

// The plain text of a rich-text file. Paragraph and line marks become CR LF;
// 8-bit characters (literal or written as \'hh) go through `decodeAnsi`;
// \uN characters are taken as they are.
std::u16string RtfPlainText(std::string_view bytes,
                            const std::function<std::u16string(std::string_view)>& decodeAnsi);

}  // namespace punctilla::docs
