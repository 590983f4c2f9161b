#pragma once
// espeak-ng keeps one synthesizer per process. Everything in the process
// that synthesizes (the speech engine's worker thread, the Greek voice
// library) goes through this one shared library, which initializes
// espeak-ng once and lets one synthesis run at a time.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct EspeakRequest {
    std::string utf8Text;
    std::string voice;   // espeak-ng voice name: "it", "grc", "la"
    int wordsPerMinute = 175;
    // Asked between pieces of sound; true abandons the synthesis.
    std::function<bool()> shouldStop;
};

// Synthesizes the text and appends the samples (16-bit mono at
// *sampleRate) to out. False when espeak-ng or the voice is unavailable or
// the synthesis was abandoned.
bool espeakSynthesize(const EspeakRequest& request, std::vector<int16_t>& out, int* sampleRate);
