// The real engine's direct route: espeak-ng into a capturing output.

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>

#include "EciEngine.h"
#include "Wave.h"

namespace {

struct Loudness {
    double seconds = 0;
    double rms = 0;
    int peak = 0;
};

Loudness measure(const std::vector<int16_t>& samples, int rate) {
    Loudness l;
    if (samples.empty() || rate <= 0) return l;
    double sum = 0;
    for (int16_t s : samples) {
        sum += double(s) * s;
        l.peak = std::max(l.peak, std::abs(int(s)));
    }
    l.rms = std::sqrt(sum / samples.size());
    l.seconds = double(samples.size()) / rate;
    return l;
}

// Says text at the given speed on a fresh engine and returns what came out.
std::shared_ptr<CaptureAudioOutput> say(const char* text, int speed) {
    auto out = std::make_shared<CaptureAudioOutput>();
    EciEngine engine({EciRoute::Direct, out});
    ECIHand h = engine.eciNew();
    EXPECT_NE(h, nullptr);
    if (!h) return out;
    EXPECT_EQ(engine.route(h), EciRoute::Direct);
    engine.eciSetParam(h, eciLanguageDialect, eciStandardItalian);
    engine.eciSetVoiceParam(h, eciActiveVoice, eciSpeed, speed);
    engine.eciAddText(h, text);
    engine.eciSynthesize(h);
    EXPECT_TRUE(engine.waitUntilSilent(h, std::chrono::seconds(30)));
    EXPECT_FALSE(engine.eciSpeaking(h));
    return out;
}

// An output whose first write waits until the test opens it.
class GateOutput final : public IAudioOutput {
public:
    bool write(const AudioFormat& f, const int16_t* s, std::size_t n) override {
        std::unique_lock lock(mutex_);
        ++writes_;
        entered_.notify_all();
        opened_.wait(lock, [&] { return open_; });
        lock.unlock();
        return capture_.write(f, s, n);
    }
    void drain() override { capture_.drain(); }
    void discard() override { capture_.discard(); }
    void waitForFirstWrite() {
        std::unique_lock lock(mutex_);
        entered_.wait(lock, [&] { return writes_ > 0; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    CaptureAudioOutput capture_;

private:
    std::mutex mutex_;
    std::condition_variable entered_, opened_;
    int writes_ = 0;
    bool open_ = false;
};

const char* sentence = "Buongiorno a tutti, oggi leggiamo insieme il primo canto dell'Iliade.";

}  // namespace

TEST(EciEngine, SpeaksItalianAudioAndFasterIsShorter) {
    auto slow = say(sentence, 40);
    auto normal = say(sentence, 50);
    auto fast = say(sentence, 80);
    const int rate = slow->format().sampleRate;
    EXPECT_EQ(rate, 22050);
    Loudness ls = measure(slow->samples(), rate), ln = measure(normal->samples(), rate),
             lf = measure(fast->samples(), rate);
    // Real speech: seconds of sound, loud enough to be heard.
    EXPECT_GT(ln.seconds, 2.0);
    EXPECT_LT(ln.seconds, 15.0);
    EXPECT_GT(ln.rms, 500);
    // Peaks about -3 dBFS, the Greek voice's level, never clipping.
    for (const Loudness& l : {ls, ln, lf}) {
        EXPECT_GT(l.peak, 19500);  // -4.5 dBFS
        EXPECT_LT(l.peak, 26000);  // -2 dBFS
    }
    // Higher numbers speak faster.
    EXPECT_LT(lf.seconds, ln.seconds * 0.85);
    EXPECT_LT(ln.seconds, ls.seconds);
    EXPECT_GE(normal->drainCount(), 1);
    // And the capture is a valid sound file image.
    auto image = normal->wavImage();
    auto view = parseWavImage(image.data(), image.size());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->sampleCount, normal->samples().size());
}

TEST(EciEngine, RateMapping) {
    EXPECT_EQ(espeakRateForSpeed(50), 175);
    EXPECT_LT(espeakRateForSpeed(40), espeakRateForSpeed(50));
    EXPECT_LT(espeakRateForSpeed(50), espeakRateForSpeed(80));
    // Out-of-range settings stay within what espeak-ng can say.
    EXPECT_EQ(espeakRateForSpeed(-1000000), 80);
    EXPECT_EQ(espeakRateForSpeed(2147483647), 450);
    EXPECT_EQ(dispatcherRateForSpeed(50), 0);
    EXPECT_EQ(dispatcherRateForSpeed(-2147483647 - 1), -100);
    EXPECT_EQ(dispatcherRateForSpeed(2147483647), 100);
    EXPECT_LT(dispatcherRateForSpeed(40), 0);
    EXPECT_GT(dispatcherRateForSpeed(80), 0);
}

TEST(EciEngine, Windows1252TextIsSpokenAndParametersAnswerPreviousValues) {
    auto out = say("perch\xE9 \xE8 gi\xE0 cos\xEC, 10 \x80", 50);
    EXPECT_GT(measure(out->samples(), 22050).seconds, 1.0);

    EciEngine engine({EciRoute::Direct, std::make_shared<SilentAudioOutput>()});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(engine.eciSetParam(h, eciLanguageDialect, eciStandardItalian), eciStandardItalian);
    EXPECT_EQ(engine.eciSetVoiceParam(h, eciActiveVoice, eciSpeed, 70), 50);
    EXPECT_EQ(engine.eciSetVoiceParam(h, eciActiveVoice, eciSpeed, 40), 70);
    // Unknown handles are refused, not followed.
    int local = 0;
    ECIHand bogus = &local;
    EXPECT_FALSE(engine.eciSpeaking(bogus));
    EXPECT_FALSE(engine.eciAddText(bogus, "x"));
    EXPECT_FALSE(engine.eciSynthesize(bogus));
    EXPECT_EQ(engine.eciSetParam(nullptr, 9, 0), -1);
}

TEST(EciEngine, SynthesizeAndStopReturnAtOnceAndStopCutsTheSpeech) {
    auto gate = std::make_shared<GateOutput>();
    EciEngine engine({EciRoute::Direct, gate});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    engine.eciAddText(h, sentence);
    engine.eciAddText(h, " E poi ancora un'altra frase, piuttosto lunga, da dire tutta.");
    EXPECT_TRUE(engine.eciSynthesize(h));  // returns while the output is held shut
    gate->waitForFirstWrite();
    EXPECT_TRUE(engine.eciSpeaking(h));
    // Stopping does not wait for the worker, which is still held in the output.
    EXPECT_TRUE(engine.eciStop(h));
    EXPECT_FALSE(engine.eciSpeaking(h));
    // Text added after the stop but never synthesized is forgotten by the next stop.
    engine.eciAddText(h, "dimenticato");
    engine.eciStop(h);
    engine.eciAddText(h, "ciao");
    engine.eciSynthesize(h);
    EXPECT_TRUE(engine.eciSpeaking(h));
    gate->open();
    EXPECT_TRUE(engine.waitUntilSilent(h, std::chrono::seconds(30)));
    EXPECT_FALSE(engine.eciSpeaking(h));
    // The first text was cut after the one block already handed over, what
    // the device held was dropped, and "ciao" was said whole.
    EXPECT_EQ(gate->capture_.discardCount(), 1);
    EXPECT_GE(gate->capture_.drainCount(), 1);
    Loudness l = measure(gate->capture_.samples(), 22050);
    EXPECT_GT(l.seconds, 0.2);
    EXPECT_LT(l.seconds, 1.5);  // one block and "ciao", not two sentences nor "dimenticato"
}

TEST(EciEngine, BadTextsDoNotBreakTheEngine) {
    auto out = std::make_shared<CaptureAudioOutput>();
    EciEngine engine({EciRoute::Direct, out});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    // Control characters, undefined code page bytes, markup-like text.
    std::string odd;
    for (int c = 1; c < 256; ++c) odd += static_cast<char>(c);
    odd += " <speak> </voice> &amp; [[a]] ";
    engine.eciAddText(h, odd.c_str());
    engine.eciSynthesize(h);
    EXPECT_TRUE(engine.waitUntilSilent(h, std::chrono::seconds(30)));
    EXPECT_FALSE(engine.eciSpeaking(h));
    // Megabytes of text: queued at once, stopped at once.
    std::string huge;
    while (huge.size() < 3'000'000) huge += "parola lunghissimaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa, ";
    huge += std::string(100000, 'x');
    engine.eciAddText(h, huge.c_str());
    EXPECT_TRUE(engine.eciSynthesize(h));
    engine.eciStop(h);
    EXPECT_FALSE(engine.eciSpeaking(h));
    // A null text is refused; an empty text says nothing.
    EXPECT_FALSE(engine.eciAddText(h, nullptr));
    out->clear();
    engine.eciAddText(h, "");
    engine.eciSynthesize(h);
    EXPECT_TRUE(engine.waitUntilSilent(h, std::chrono::seconds(30)));
    EXPECT_EQ(out->samples().size(), 0u);
}

TEST(EciEngine, WithoutSpeechDispatcherServerTheDirectRouteIsTaken) {
    // Point speech-dispatcher's client at a socket that does not exist.
    ::setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/punctilla-test/speechd.sock", 1);
    {
        EciEngine onlyServer({EciRoute::SpeechDispatcher, std::make_shared<SilentAudioOutput>()});
        EXPECT_EQ(onlyServer.eciNew(), nullptr);
    }
    auto out = std::make_shared<CaptureAudioOutput>();
    EciEngine automatic({EciRoute::Automatic, out});
    ECIHand h = automatic.eciNew();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(automatic.route(h), EciRoute::Direct);
    automatic.eciAddText(h, "si");
    automatic.eciSynthesize(h);
    EXPECT_TRUE(automatic.waitUntilSilent(h, std::chrono::seconds(30)));
    EXPECT_GT(out->samples().size(), 0u);
    ::unsetenv("SPEECHD_ADDRESS");
}

// A text kept by eciSynchronize (an announcement, every text in synchronous
// mode) is heard to its end although the next text comes at once: that one
// follows it. A text not kept is cut by the next. The caller never waits.
TEST(EciEngine, KeptTextIsHeardWholeAndTheNextFollowsIt) {
    const char* announcement = "Attivata dattilobraille 6 punt";
    auto alone = say(announcement, 50);
    const std::size_t whole = alone->samples().size();
    ASSERT_GT(whole, 22050u / 2);
    const std::size_t emme = say("emme", 50)->samples().size();

    struct Case {
        const char* name;
        bool kept;
    };
    for (const Case& c : {Case{"kept", true}, Case{"not kept", false}}) {
        SCOPED_TRACE(c.name);
        auto out = std::make_shared<CaptureAudioOutput>();
        EciEngine engine({EciRoute::Direct, out});
        ECIHand h = engine.eciNew();
        ASSERT_NE(h, nullptr);
        engine.eciAddText(h, announcement);
        engine.eciSynthesize(h);
        if (c.kept) engine.eciSynchronize(h);
        // The next key, as SpeakText says it.
        if (engine.eciSpeaking(h)) engine.eciStop(h);
        engine.eciAddText(h, "emme");
        engine.eciSynthesize(h);
        EXPECT_TRUE(engine.waitUntilSilent(h, std::chrono::seconds(30)));
        const std::size_t heard = out->samples().size();
        // espeak-ng's sound for a text varies by a few samples from run to run.
        if (c.kept) {
            EXPECT_NEAR(double(heard), double(whole + emme), 0.02 * whole);
            EXPECT_EQ(out->discardCount(), 0);
            EXPECT_EQ(out->drainCount(), 2);
        } else {
            EXPECT_LT(heard, whole);
        }
    }
}

// In synchronous mode every text is kept: typed faster than they are said,
// they are all said in order, but no more than the waiting list holds.
TEST(EciEngine, KeptTextsWaitInABoundedList) {
    const std::size_t one = say("a", 50)->samples().size();
    auto gate = std::make_shared<GateOutput>();
    EciEngine engine({EciRoute::Direct, gate});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    for (std::size_t i = 0; i < maxWaitingTexts + 10; ++i) {
        if (engine.eciSpeaking(h)) engine.eciStop(h);
        engine.eciAddText(h, "a");
        engine.eciSynthesize(h);
        engine.eciSynchronize(h);
        if (i == 0) gate->waitForFirstWrite();
    }
    gate->open();
    EXPECT_TRUE(engine.waitUntilSilent(h, std::chrono::seconds(30)));
    // The first (being said) and the newest that the list holds.
    EXPECT_EQ(gate->capture_.drainCount(), int(maxWaitingTexts) + 1);
    EXPECT_NEAR(double(gate->capture_.samples().size()), double(one * (maxWaitingTexts + 1)),
                0.05 * one * maxWaitingTexts);
    EXPECT_EQ(gate->capture_.discardCount(), 0);
}
