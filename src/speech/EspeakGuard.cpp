#include "EspeakGuard.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>

namespace {

struct SynthesisContext {
    std::vector<int16_t>* out;
    const std::function<bool()>* shouldStop;
    bool stopped = false;
};

int collect(short* wav, int numSamples, espeak_EVENT* events) {
    auto* ctx = events ? static_cast<SynthesisContext*>(events->user_data) : nullptr;
    if (!ctx) return 0;
    if (wav && numSamples > 0) ctx->out->insert(ctx->out->end(), wav, wav + numSamples);
    if (*ctx->shouldStop && (*ctx->shouldStop)()) {
        ctx->stopped = true;
        return 1;
    }
    return 0;
}

// The synthesizer's state: lives as long as the process, like espeak-ng's own.
struct Synthesizer {
    std::mutex mutex;
    bool initialized = false;
    int sampleRate = 0;
    std::string voice;
};

Synthesizer& synthesizer() {
    static Synthesizer s;
    return s;
}

}  // namespace

bool espeakSynthesize(const EspeakRequest& request, std::vector<int16_t>& out, int* sampleRate) {
    Synthesizer& s = synthesizer();
    std::lock_guard lock(s.mutex);
    if (!s.initialized) {
        s.initialized = true;
        int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_DONT_EXIT);
        s.sampleRate = rate > 0 ? rate : 0;
    }
    if (s.sampleRate <= 0) return false;
    if (sampleRate) *sampleRate = s.sampleRate;
    if (s.voice != request.voice) {
        if (espeak_SetVoiceByName(request.voice.c_str()) != EE_OK) {
            s.voice.clear();
            return false;
        }
        s.voice = request.voice;
    }
    espeak_SetParameter(espeakRATE, request.wordsPerMinute, 0);
    espeak_SetSynthCallback(collect);
    if (request.utf8Text.empty()) return true;
    SynthesisContext ctx{&out, &request.shouldStop};
    espeak_ERROR e = espeak_Synth(request.utf8Text.c_str(), request.utf8Text.size() + 1, 0, POS_CHARACTER, 0,
                                  espeakCHARS_UTF8, nullptr, &ctx);
    return e == EE_OK && !ctx.stopped;
}
