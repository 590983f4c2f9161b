#pragma once
// The one place where sound leaves the program: 16-bit signed PCM handed to
// an output. A PulseAudio implementation (PipeWire answers it too) that
// finds its server again after a restart, a silent one, and a capturing one
// that keeps the samples (used to look at what was said).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// PulseAudio simple API. Never null: without a server, write() fails and
// the next write() looks for the server again, so a server that restarts
// or comes after the program is found on the next sound. Writing, draining
// and discarding belong to one thread at a time.
std::unique_ptr<IAudioOutput> makeSystemAudioOutput(const std::string& streamName);

// Whether what the program says can be heard. Each sound channel (the
// Italian echo, the Greek voice) reports how its latest sound went; the
// listeners hear only of changes of the whole, from the reporting thread.
namespace SoundStatus {
using Listener = std::function<void(bool available)>;
int addListener(Listener listener);
void removeListener(int id);
void report(const void* channel, bool heard);
// The channel is gone: its last report no longer counts.
void forget(const void* channel);
bool available();
}  // namespace SoundStatus

// Everything that makes sound registers how to stop it; stopAllSound()
// silences the whole program at once (a quit, a key that cuts a reading).
namespace SoundStop {
int add(std::function<void()> stop);
void remove(int id);
}  // namespace SoundStop
void stopAllSound();

// Plays sounds on a thread of its own, so that the caller (the user
// interface) is never held by the sound server: a server that is gone, slow
// to answer or restarting costs the caller nothing.
class SoundPlayer {
public:
    explicit SoundPlayer(std::shared_ptr<IAudioOutput> output);
    ~SoundPlayer();
    // Queues a sound to be played after those already queued.
    void play(const AudioFormat& format, std::vector<int16_t> samples);
    // Drops the queued sounds and what the device still holds; the sound
    // stops within one small block.
    void stop();
    // True while a queued sound has not been played to its end.
    bool playing() const;
    // Waits at most timeout for the queue to be played; true when it has.
    bool waitUntilPlayed(std::chrono::milliseconds timeout) const;
    // Called after each sound, on the player's thread, with whether the
    // device took it.
    void setOnPlayed(std::function<void(bool heard)> onPlayed);

private:
    struct State;
    std::shared_ptr<State> state_;
};
