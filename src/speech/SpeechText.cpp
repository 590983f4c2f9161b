#include "SpeechText.h"

#include <climits>

std::optional<PreparedSpeech> prepareSpeech(std::string ansiText) {
    if (ansiText.empty()) return std::nullopt;
    PreparedSpeech p;
    if (ansiText == "m") {
        p.text = "emme";
        return p;
    }
    if (ansiText.size() >= 2 && ansiText[0] == '&') {
        p.announcement = true;
        p.text = ansiText.substr(1, maxAnnouncementLength);
        return p;
    }
    p.text = std::move(ansiText);
    return p;
}

std::optional<int> parseSpeechRate(std::u16string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<int>(value);
}
