#pragma once
// WAV images in memory: building one from PCM samples into a bounded
// buffer, reading one back, and playing one (what PlaySoundW does with
// SND_MEMORY: play the image and return when it has been heard).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "AudioOutput.h"

inline constexpr std::size_t wavHeaderSize = 44;

// Writes a 16-bit PCM RIFF/WAVE image of the samples into dest, never past
// capacity bytes: when the samples do not fit, the sound is cut. Returns the
// image size in bytes, or 0 when not even the header fits.
std::size_t writeWavImage(const AudioFormat& format, const int16_t* samples, std::size_t count,
                          uint8_t* dest, std::size_t capacity);

std::vector<uint8_t> makeWavImage(const AudioFormat& format, const std::vector<int16_t>& samples);

struct WavView {
    AudioFormat format;
    const uint8_t* data = nullptr;  // 16-bit little-endian samples
    std::size_t sampleCount = 0;
};

// Reads a 16-bit PCM RIFF/WAVE image, looking at no byte past capacity.
// Nothing when it is not such an image.
std::optional<WavView> parseWavImage(const uint8_t* image, std::size_t capacity);

// The samples of a parsed image.
std::vector<int16_t> wavSamples(const WavView& wav);

// Plays the WAV image and returns when it has been played. False when the
// image is not a 16-bit PCM WAVE.
bool playWavImage(const uint8_t* image, std::size_t capacity, IAudioOutput& output);
