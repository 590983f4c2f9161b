// Sound through a real PulseAudio server of the test's own, which goes away
// and comes back under a running output and a running speech engine.

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>

#include "EciEngine.h"
#include "PrivatePulseServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<int16_t> tone(int rate, double seconds) {
    std::vector<int16_t> s(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate));
    return s;
}

// Collects the changes SoundStatus tells its listeners.
class StatusChanges {
public:
    StatusChanges() {
        id_ = SoundStatus::addListener([this](bool available) {
            std::lock_guard lock(mutex_);
            changes_.push_back(available);
            changed_.notify_all();
        });
    }
    ~StatusChanges() { SoundStatus::removeListener(id_); }
    // Waits for the n-th change (from 1) and returns it.
    std::optional<bool> waitFor(std::size_t n, std::chrono::milliseconds timeout = 15s) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [&] { return changes_.size() >= n; })) return std::nullopt;
        return changes_[n - 1];
    }
    std::vector<bool> all() {
        std::lock_guard lock(mutex_);
        return changes_;
    }

private:
    int id_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> changes_;
};

class SoundServer : public testing::Test {
protected:
    void SetUp() override {
        if (PrivatePulseServer::program().empty()) GTEST_SKIP() << "no pulseaudio server program";
        server_.useForThisProcess();
    }
    void TearDown() override { ::unsetenv("PULSE_SERVER"); }

    // Starts the server and a listener on its sink.
    std::unique_ptr<MonitorListener> startServer() {
        if (!server_.start()) return nullptr;
        auto listener = std::make_unique<MonitorListener>(server_.address());
        return listener->ok() ? std::move(listener) : nullptr;
    }

    PrivatePulseServer server_;
};

struct Scenario {
    const char* name;
    bool serverAtStart;  // false: the server comes after the output
};
const Scenario scenarios[] = {{"restart under a running output", true}, {"server after the output", false}};

}  // namespace

TEST_F(SoundServer, OutputFindsTheServerAgainOnTheNextSound) {
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        auto out = makeSystemAudioOutput("test");
        const AudioFormat format{22050, 1};
        const auto sound = tone(format.sampleRate, 0.3);
        if (sc.serverAtStart) {
            auto listener = startServer();
            ASSERT_TRUE(listener);
            const auto t = Clock::now();
            EXPECT_TRUE(out->write(format, sound.data(), sound.size()));
            out->drain();
            EXPECT_TRUE(listener->waitForSound(t, 2s));
            listener.reset();
            server_.kill();
        }
        // No server: the sound is refused, not queued for ever.
        EXPECT_FALSE(out->write(format, sound.data(), sound.size()));
        out->drain();
        out->discard();
        auto listener = startServer();
        ASSERT_TRUE(listener);
        const auto t = Clock::now();
        EXPECT_TRUE(out->write(format, sound.data(), sound.size()));
        out->drain();
        EXPECT_TRUE(listener->waitForSound(t, 2s));
        listener.reset();
        server_.kill();
    }
}

TEST_F(SoundServer, SpeechIsHeardAgainAndTheChangesAreTold) {
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        StatusChanges changes;
        EciEngine engine({EciRoute::Direct, nullptr});
        ECIHand h = engine.eciNew();
        ASSERT_NE(h, nullptr);
        auto say = [&](const char* text) {
            engine.eciStop(h);
            engine.eciAddText(h, text);
            engine.eciSynthesize(h);
        };
        std::size_t told = 0;
        if (sc.serverAtStart) {
            auto listener = startServer();
            ASSERT_TRUE(listener);
            const auto t = Clock::now();
            say("uno");
            EXPECT_TRUE(listener->waitForSound(t, 3s));
            EXPECT_TRUE(engine.waitUntilSilent(h, std::chrono::seconds(30)));
            listener.reset();
            server_.kill();
        }
        say("due");
        EXPECT_EQ(changes.waitFor(++told), std::optional<bool>(false));
        EXPECT_FALSE(SoundStatus::available());
        EXPECT_TRUE(engine.waitUntilSilent(h, std::chrono::seconds(30)));
        // A second text without a server tells nothing new.
        say("tre");
        EXPECT_TRUE(engine.waitUntilSilent(h, std::chrono::seconds(30)));

        auto listener = startServer();
        ASSERT_TRUE(listener);
        const auto t = Clock::now();
        say("quattro");
        EXPECT_TRUE(listener->waitForSound(t, 3s));
        EXPECT_EQ(changes.waitFor(++told), std::optional<bool>(true));
        EXPECT_TRUE(engine.waitUntilSilent(h, std::chrono::seconds(30)));
        EXPECT_EQ(changes.all(), (std::vector<bool>{false, true}));
        EXPECT_TRUE(SoundStatus::available());
        listener.reset();
        server_.kill();
    }
}

TEST_F(SoundServer, StopAllSoundSilencesSpeechAtOnce) {
    auto listener = startServer();
    ASSERT_TRUE(listener);
    EciEngine engine({EciRoute::Direct, nullptr});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    engine.eciAddText(h, "Una frase lunga che dura parecchi secondi, detta piano, parola per parola, fino alla fine.");
    const auto t = Clock::now();
    engine.eciSynthesize(h);
    ASSERT_TRUE(listener->waitForSound(t, 3s));
    std::this_thread::sleep_for(300ms);
    const auto stop = Clock::now();
    stopAllSound();
    EXPECT_FALSE(engine.eciSpeaking(h));
    // Silence within a fraction of a second, where the sentence had seconds to go.
    auto last = listener->waitForSilence(300ms, 3s);
    ASSERT_TRUE(last);
    EXPECT_LT(*last - stop, 500ms);
}
