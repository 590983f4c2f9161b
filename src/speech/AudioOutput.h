#pragma once
// The one place where sound leaves the program: 16-bit signed PCM handed to
// an output. A PulseAudio implementation (PipeWire answers it too), a silent
// one for machines without a sound server, and a capturing one that keeps
// the samples (used to look at what was said).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AudioFormat {
    int sampleRate = 22050;
    int channels = 1;
    bool operator==(const AudioFormat&) const = default;
};

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // Queues samples for playing; blocks while the device buffer is full.
    // Returns false when the device failed.
    virtual bool write(const AudioFormat& format, const int16_t* samples, std::size_t count) = 0;
    // Returns when everything written has been played.
    virtual void drain() = 0;
    // Drops what has been written but not yet played.
    virtual void discard() = 0;
};

// Takes everything and plays nothing.
class SilentAudioOutput final : public IAudioOutput {
public:
    bool write(const AudioFormat&, const int16_t*, std::size_t) override { return true; }
    void drain() override {}
    void discard() override {}
};

// Keeps every sample written (thread-safe). discard() does not remove what
// was already captured: it only counts the call.
class CaptureAudioOutput final : public IAudioOutput {
public:
    bool write(const AudioFormat& format, const int16_t* samples, std::size_t count) override;
    void drain() override;
    void discard() override;

    std::vector<int16_t> samples() const;
    AudioFormat format() const;
    int writeCount() const;
    int drainCount() const;
    int discardCount() const;
    void clear();
    // The captured sound as a complete RIFF/WAVE image.
    std::vector<uint8_t> wavImage() const;

private:
    mutable std::mutex mutex_;
    AudioFormat format_;
    std::vector<int16_t> samples_;
    int writes_ = 0, drains_ = 0, discards_ = 0;
};

// PulseAudio simple API; null when no sound server answers.
std::unique_ptr<IAudioOutput> makePulseAudioOutput(const std::string& streamName);

// PulseAudio when a server answers, otherwise the silent output; the first
// time the silent one is chosen in this process, one line on standard error
// says so.
std::unique_ptr<IAudioOutput> makeSystemAudioOutput(const std::string& streamName);
