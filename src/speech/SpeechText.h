#pragma once
// The text preparation of speak, as plain functions.

#include <optional>
#include <string>
#include <string_view>

struct PreparedSpeech {
    std::string text;           // 8-bit text to hand to the engine
    bool announcement = false;  // waited for
};

// From the 8-bit text: nothing for an empty text; "m" becomes "emme"; a text
// of two or more characters starting with "&" is an announcement, the "&"
// dropped and the rest cut to 30 characters.
std::optional<PreparedSpeech> prepareSpeech(std::string ansiText);

// The speech rate text as a whole decimal number (optional sign, digits
// only, in int range); nothing when it does not parse.
std::optional<int> parseSpeechRate(std::u16string_view text);

inline constexpr int maxAnnouncementLength = 30;
