#pragma once
// Unicode canonical composition (NFC) for UTF-16 texts. Text written with
// combining accents (decomposed) is turned into the precomposed characters
// the character table lists.

#include <string>
#include <string_view>

std::u16string NormalizeNfc(std::u16string_view text);
bool IsNfc(std::u16string_view text);  // true when NormalizeNfc would not change it
// True when `c` leaves any text it stands in unchanged by NFC (no
// decomposition, combining class 0, composing with nothing before it): a text
// made only of such characters is in NFC.
bool IsNfcStable(char16_t c);
