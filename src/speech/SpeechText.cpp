#include "SpeechText.h"

#include "tables/WholeNumber.h"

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

std::optional<int> parseSpeechRate(std::u16string_view text) { return ParseWholeNumber(text); }
