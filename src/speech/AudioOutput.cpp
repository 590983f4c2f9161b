#include "AudioOutput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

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

    bool write(const AudioFormat& format, const int16_t* samples, std::size_t count) override {
        if (stream_ && !(format == format_)) {
            pa_simple_drain(stream_, nullptr);
            close();
        }
        if (!stream_ && !open(format)) return false;
        if (count == 0) return true;
        int error = 0;
        if (pa_simple_write(stream_, samples, count * sizeof(int16_t), &error) == 0) return true;
        // The server went away; if it is already back (a restart), the
        // sound goes to the new one.
        close();
        if (!open(format)) return false;
        return pa_simple_write(stream_, samples, count * sizeof(int16_t), &error) == 0;
    }
    void drain() override {
        if (stream_ && pa_simple_drain(stream_, nullptr) < 0) close();
    }
    void discard() override {
        if (stream_ && pa_simple_flush(stream_, nullptr) < 0) close();
    }

private:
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
    void close() {
        if (stream_) pa_simple_free(stream_);
        stream_ = nullptr;
    }
    std::string name_;
    pa_simple* stream_ = nullptr;
    AudioFormat format_;
};

}  // namespace

std::unique_ptr<IAudioOutput> makeSystemAudioOutput(const std::string& streamName) {
    return std::make_unique<PulseAudioOutput>(streamName);
}

// Sound status

namespace {

struct StatusBoard {
    std::mutex mutex;
    std::map<const void*, bool> heard;  // latest report per channel
    std::map<int, SoundStatus::Listener> listeners;
    int nextId = 1;
    bool available = true;
    // Listeners are called one change at a time, in order.
    std::mutex notifying;

    bool computeAvailable() const {
        for (const auto& [channel, ok] : heard)
            if (!ok) return false;
        return true;
    }
    void update() {
        std::unique_lock notify(notifying);
        std::vector<SoundStatus::Listener> toCall;
        bool now;
        {
            std::lock_guard lock(mutex);
            now = computeAvailable();
            if (now == available) return;
            available = now;
            for (const auto& [id, l] : listeners) toCall.push_back(l);
        }
        for (const auto& l : toCall) l(now);
    }
};

StatusBoard& board() {
    static StatusBoard b;
    return b;
}

}  // namespace

namespace SoundStatus {

int addListener(Listener listener) {
    StatusBoard& b = board();
    std::lock_guard lock(b.mutex);
    b.listeners[b.nextId] = std::move(listener);
    return b.nextId++;
}

void removeListener(int id) {
    StatusBoard& b = board();
    std::lock_guard notify(b.notifying);
    std::lock_guard lock(b.mutex);
    b.listeners.erase(id);
}

void report(const void* channel, bool heard) {
    StatusBoard& b = board();
    {
        std::lock_guard lock(b.mutex);
        b.heard[channel] = heard;
    }
    b.update();
}

void forget(const void* channel) {
    StatusBoard& b = board();
    {
        std::lock_guard lock(b.mutex);
        b.heard.erase(channel);
    }
    b.update();
}

bool available() {
    StatusBoard& b = board();
    std::lock_guard lock(b.mutex);
    return b.available;
}

}  // namespace SoundStatus

// Stopping every sound

namespace {

struct Stoppers {
    std::mutex mutex;
    std::map<int, std::function<void()>> all;
    int nextId = 1;
};

Stoppers& stoppers() {
    static Stoppers s;
    return s;
}

}  // namespace

namespace SoundStop {

int add(std::function<void()> stop) {
    Stoppers& s = stoppers();
    std::lock_guard lock(s.mutex);
    s.all[s.nextId] = std::move(stop);
    return s.nextId++;
}

void remove(int id) {
    Stoppers& s = stoppers();
    std::lock_guard lock(s.mutex);
    s.all.erase(id);
}

}  // namespace SoundStop

void stopAllSound() {
    std::vector<std::function<void()>> toCall;
    {
        Stoppers& s = stoppers();
        std::lock_guard lock(s.mutex);
        for (const auto& [id, f] : s.all) toCall.push_back(f);
    }
    for (const auto& f : toCall) f();
}

// Sound player

namespace {
constexpr std::size_t playerBlock = 512;  // samples written between stop checks
}

struct SoundPlayer::State {
    struct Sound {
        AudioFormat format;
        std::vector<int16_t> samples;
        uint64_t generation;
    };
    std::shared_ptr<IAudioOutput> output;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<Sound> queue;
    bool busy = false;
    bool quit = false;
    bool ended = false;  // the worker has left its loop
    uint64_t runningGeneration = 0;
    std::atomic<uint64_t> generation{0};
    std::function<void(bool)> onPlayed;
    std::thread worker;

    bool playing() const { return (busy && runningGeneration == generation.load()) || !queue.empty(); }

    void loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return quit || !queue.empty(); });
            if (quit) {
                ended = true;
                changed.notify_all();
                return;
            }
            Sound sound = std::move(queue.front());
            queue.pop_front();
            busy = true;
            runningGeneration = sound.generation;
            auto onPlayedNow = onPlayed;
            lock.unlock();
            auto stale = [&] { return generation.load() != sound.generation; };
            bool heard = true, wrote = false;
            for (std::size_t done = 0; done < sound.samples.size() && !stale();) {
                const std::size_t n = std::min(playerBlock, sound.samples.size() - done);
                if (!output->write(sound.format, sound.samples.data() + done, n)) {
                    heard = false;
                    break;
                }
                wrote = true;
                done += n;
            }
            if (wrote) {
                if (stale())
                    output->discard();
                else
                    output->drain();
            }
            if (onPlayedNow && !sound.samples.empty()) onPlayedNow(heard);
            lock.lock();
            busy = false;
            changed.notify_all();
        }
    }
};

SoundPlayer::SoundPlayer(std::shared_ptr<IAudioOutput> output) : state_(std::make_shared<State>()) {
    state_->output = std::move(output);
    // The worker shares the state, so that it may be left behind.
    state_->worker = std::thread([s = state_] { s->loop(); });
}

SoundPlayer::~SoundPlayer() {
    std::unique_lock lock(state_->mutex);
    state_->quit = true;
    state_->queue.clear();
    ++state_->generation;
    state_->changed.notify_all();
    // A worker held by a stuck sound server (stopped, not answering) is left
    // to end by itself: closing the program does not wait for it.
    const bool ended = state_->changed.wait_for(lock, std::chrono::seconds(2), [&] { return state_->ended; });
    lock.unlock();
    if (ended)
        state_->worker.join();
    else
        state_->worker.detach();
}

void SoundPlayer::play(const AudioFormat& format, std::vector<int16_t> samples) {
    std::lock_guard lock(state_->mutex);
    state_->queue.push_back({format, std::move(samples), state_->generation.load()});
    state_->changed.notify_all();
}

void SoundPlayer::stop() {
    std::lock_guard lock(state_->mutex);
    ++state_->generation;
    state_->queue.clear();
    state_->changed.notify_all();
}

bool SoundPlayer::playing() const {
    std::lock_guard lock(state_->mutex);
    return state_->playing();
}

bool SoundPlayer::waitUntilPlayed(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] { return !state_->playing(); });
}

void SoundPlayer::setOnPlayed(std::function<void(bool heard)> onPlayed) {
    std::lock_guard lock(state_->mutex);
    state_->onPlayed = std::move(onPlayed);
}
