#pragma once
// Whole numbers typed by the user (speech rate, print file sizes): an optional
// sign and decimal digits, nothing else, within int range.

#include <optional>
#include <string_view>

std::optional<int> ParseWholeNumber(std::u16string_view text);
