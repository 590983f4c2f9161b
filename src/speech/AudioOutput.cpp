#include "AudioOutput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <cstdio>

#include "Wave.h"

// Capture

bool CaptureAudioOutput::write(const AudioFormat& format, const int16_t* samples, std::size_t count) {
    std::lock_guard lock(mutex_);
    format_ = format;
    samples_.insert(samples_.end(), samples, samples + count);
    ++writes_;
    return true;
}
void CaptureAudioOutput::drain() {
    std::lock_guard lock(mutex_);
    ++drains_;
}
void CaptureAudioOutput::discard() {
    std::lock_guard lock(mutex_);
    ++discards_;
}
std::vector<int16_t> CaptureAudioOutput::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}
AudioFormat CaptureAudioOutput::format() const {
    std::lock_guard lock(mutex_);
    return format_;
}
int CaptureAudioOutput::writeCount() const {
    std::lock_guard lock(mutex_);
    return writes_;
}
int CaptureAudioOutput::drainCount() const {
    std::lock_guard lock(mutex_);
    return drains_;
}
int CaptureAudioOutput::discardCount() const {
    std::lock_guard lock(mutex_);
    return discards_;
}
void CaptureAudioOutput::clear() {
    std::lock_guard lock(mutex_);
    samples_.clear();
    writes_ = drains_ = discards_ = 0;
}
std::vector<uint8_t> CaptureAudioOutput::wavImage() const {
    std::lock_guard lock(mutex_);
    return makeWavImage(format_, samples_);
}

// PulseAudio

namespace {

class PulseAudioOutput final : public IAudioOutput {
public:
    explicit PulseAudioOutput(std::string name) : name_(std::move(name)) {}
    ~PulseAudioOutput() override { close(); }

    bool open(const AudioFormat& format) {
        close();
        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_S16LE;
        spec.rate = static_cast<uint32_t>(format.sampleRate);
        spec.channels = static_cast<uint8_t>(format.channels);
        // A short device buffer, so that stopping speech is heard at once.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(80 * 1000, &spec));
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(-1);
        int error = 0;
        stream_ = pa_simple_new(nullptr, "Punctilla", PA_STREAM_PLAYBACK, nullptr, name_.c_str(), &spec,
                                nullptr, &attr, &error);
        if (stream_) format_ = format;
        return stream_ != nullptr;
    }

    bool write(const AudioFormat& format, const int16_t* samples, std::size_t count) override {
        if (!stream_ || !(format == format_)) {
            if (stream_) pa_simple_drain(stream_, nullptr);
            if (!open(format)) return false;
        }
        if (count == 0) return true;
        int error = 0;
        return pa_simple_write(stream_, samples, count * sizeof(int16_t), &error) == 0;
    }
    void drain() override {
        if (stream_) pa_simple_drain(stream_, nullptr);
    }
    void discard() override {
        if (stream_) pa_simple_flush(stream_, nullptr);
    }

private:
    void close() {
        if (stream_) pa_simple_free(stream_);
        stream_ = nullptr;
    }
    std::string name_;
    pa_simple* stream_ = nullptr;
    AudioFormat format_;
};

}  // namespace

std::unique_ptr<IAudioOutput> makePulseAudioOutput(const std::string& streamName) {
    auto out = std::make_unique<PulseAudioOutput>(streamName);
    if (!out->open(AudioFormat{})) return nullptr;
    return out;
}

std::unique_ptr<IAudioOutput> makeSystemAudioOutput(const std::string& streamName) {
    if (auto pulse = makePulseAudioOutput(streamName)) return pulse;
    // Said once per process, however many outputs are made.
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        std::fputs("Punctilla: nessun server audio raggiungibile, la voce resta muta\n", stderr);
    return std::make_unique<SilentAudioOutput>();
}
