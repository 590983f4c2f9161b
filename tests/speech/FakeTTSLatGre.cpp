// A stand-in for the Greek voice library: records every call so tests can
// check what the program passes, and answers as the test asks.

#include <cstdio>
#include <cstring>
#include <string>

#include "TTSLatGre.h"
#include "Wave.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct FakeState {
    std::string log;
    int32_t voxConfigReply = 1;
    int32_t soundSamples = 0;  // > 0: every character gives a sound of this many samples
    void (*hook)(int call) = nullptr;
    int calls = 0;
};

FakeState& fake() {
    static FakeState s;
    return s;
}

[[maybe_unused]] std::string utf8(const char16_t* s, int32_t max) {
    std::string out;
    for (int32_t i = 0; s && i < max && s[i]; ++i) {
        char32_t c = s[i];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

FAKE_EXPORT int32_t GetVer() {
    fake().log += "GetVer\n";
    return 7;
}

FAKE_EXPORT int32_t VoxConfig(int32_t a, int32_t b, const char* path, int32_t capacity) {
    char line[1200];
    std::snprintf(line, sizeof line, "VoxConfig(%d,%d,%s,%d)\n", a, b, path ? path : "(null)", capacity);
    fake().log += line;
    return fake().voxConfigReply;
}

#ifndef FAKE_WITHOUT_UNICODE2VOX
FAKE_EXPORT int32_t Unicode2Vox(int32_t character, uint32_t colour, int32_t style, const char16_t* font,
                                int32_t fontCapacity, int32_t* soundLength, char16_t* soundBuffer,
                                int32_t bufferCapacity) {
    FakeState& f = fake();
    char line[600];
    std::snprintf(line, sizeof line, "Unicode2Vox(%d,%08X,%d,%s,%d,%d)\n", character, colour, style,
                  utf8(font, fontCapacity).c_str(), fontCapacity, bufferCapacity);
    f.log += line;
    ++f.calls;
    if (f.hook) f.hook(f.calls);
    if (f.soundSamples <= 0) return 0;
    std::vector<int16_t> samples(f.soundSamples, 1000);
    size_t size = writeWavImage({8000, 1}, samples.data(), samples.size(),
                                reinterpret_cast<uint8_t*>(soundBuffer), size_t(bufferCapacity) * 2);
    if (soundLength) *soundLength = int32_t(size);
    return 0x7FFFFF01;  // true in the lowest byte only
}
#endif

FAKE_EXPORT const char* FakeLog() { return fake().log.c_str(); }
FAKE_EXPORT void FakeReset() { fake() = FakeState{}; }
FAKE_EXPORT void FakeSetVoxConfigReply(int32_t reply) { fake().voxConfigReply = reply; }
FAKE_EXPORT void FakeSetSoundSamples(int32_t samples) { fake().soundSamples = samples; }
FAKE_EXPORT void FakeSetHook(void (*hook)(int)) { fake().hook = hook; }
