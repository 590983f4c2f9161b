#include "Wave.h"

#include <algorithm>
#include <cstring>

namespace {

void put32(uint8_t* p, uint32_t v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}
uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

std::size_t writeWavImage(const AudioFormat& format, const int16_t* samples, std::size_t count,
                          uint8_t* dest, std::size_t capacity) {
    if (capacity < wavHeaderSize || format.channels < 1) return 0;
    const std::size_t frameBytes = 2 * static_cast<std::size_t>(format.channels);
    std::size_t room = (capacity - wavHeaderSize) / frameBytes * frameBytes;
    std::size_t dataBytes = std::min(room, count / format.channels * frameBytes);
    dataBytes = std::min<std::size_t>(dataBytes, 0x7FFFFFF0u / frameBytes * frameBytes);
    uint8_t* h = dest;
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, static_cast<uint32_t>(36 + dataBytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, static_cast<uint16_t>(format.channels));
    put32(h + 24, static_cast<uint32_t>(format.sampleRate));
    put32(h + 28, static_cast<uint32_t>(format.sampleRate * frameBytes));
    put16(h + 32, static_cast<uint16_t>(frameBytes));
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, static_cast<uint32_t>(dataBytes));
    uint8_t* d = dest + wavHeaderSize;
    for (std::size_t i = 0; i < dataBytes / 2; ++i) put16(d + 2 * i, static_cast<uint16_t>(samples[i]));
    return wavHeaderSize + dataBytes;
}

std::vector<uint8_t> makeWavImage(const AudioFormat& format, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> image(wavHeaderSize + samples.size() * 2);
    image.resize(writeWavImage(format, samples.data(), samples.size(), image.data(), image.size()));
    return image;
}

std::optional<WavView> parseWavImage(const uint8_t* image, std::size_t capacity) {
    if (!image || capacity < 12) return std::nullopt;
    if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return std::nullopt;
    std::size_t end = std::min<std::size_t>(capacity, std::size_t(get32(image + 4)) + 8);
    std::size_t pos = 12;
    bool haveFormat = false;
    WavView view;
    while (pos + 8 <= end) {
        const uint8_t* chunk = image + pos;
        std::size_t size = get32(chunk + 4);
        std::size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || body + 16 > end) return std::nullopt;
            uint16_t tag = get16(image + body);
            uint16_t channels = get16(image + body + 2);
            uint32_t rate = get32(image + body + 4);
            uint16_t bits = get16(image + body + 14);
            if (tag != 1 || bits != 16 || channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
                return std::nullopt;
            view.format = {static_cast<int>(rate), channels};
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            std::size_t bytes = std::min(size, end - body);
            std::size_t frame = 2 * static_cast<std::size_t>(view.format.channels);
            view.data = image + body;
            view.sampleCount = bytes / frame * frame / 2;
            return view;
        }
        if (size > end - body) break;
        pos = body + size + (size & 1);
    }
    return std::nullopt;
}

std::vector<int16_t> wavSamples(const WavView& wav) {
    std::vector<int16_t> samples(wav.sampleCount);
    for (std::size_t i = 0; i < wav.sampleCount; ++i) samples[i] = static_cast<int16_t>(get16(wav.data + 2 * i));
    return samples;
}

bool playWavImage(const uint8_t* image, std::size_t capacity, IAudioOutput& output) {
    std::optional<WavView> wav = parseWavImage(image, capacity);
    if (!wav) return false;
    constexpr std::size_t block = 4096;
    std::vector<int16_t> samples(block);
    for (std::size_t done = 0; done < wav->sampleCount;) {
        std::size_t n = std::min(block, wav->sampleCount - done);
        const uint8_t* p = wav->data + 2 * done;
        for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<int16_t>(get16(p + 2 * i));
        if (!output.write(wav->format, samples.data(), n)) return false;
        done += n;
    }
    output.drain();
    return true;
}
