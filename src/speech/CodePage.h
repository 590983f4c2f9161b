#pragma once
// Conversions between UTF-16 and the system ANSI code page (Windows-1252),
// done by the C library's iconv.

#include <string>
#include <string_view>

namespace codepage {

// UTF-16 to Windows-1252. Every unit the code page cannot represent (Greek
// letters, unpaired surrogates, ...) becomes the default character '?'; a
// surrogate pair becomes a single '?'.
std::string toAnsi(std::u16string_view text);

// Windows-1252 to UTF-16. The five bytes the code page leaves undefined
// become U+FFFD.
std::u16string fromAnsi(std::string_view text);

// Windows-1252 to UTF-8 (same replacement as fromAnsi).
std::string ansiToUtf8(std::string_view text);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace codepage
