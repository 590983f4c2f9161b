// The speech-dispatcher route, against a small stand-in server on a local
// socket that speaks the SSIP protocol and tells us what it was asked: in
// the test's own process, or as a process of its own that is stopped
// (SIGSTOP) as a stuck server is.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EciEngine.h"
#include "StandInSpeechProcess.h"
#include "StandInSpeechServer.h"

namespace {

using FakeSpeechServer = StandInSpeechServer;

struct AddressForTest {
    explicit AddressForTest(const std::string& a) { ::setenv("SPEECHD_ADDRESS", a.c_str(), 1); }
    ~AddressForTest() { ::unsetenv("SPEECHD_ADDRESS"); }
};

using namespace std::chrono_literals;

// Polls until the condition holds; false when it did not within the time.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// What SpeakText asks of the engine for one text (waited: an announcement,
// or any text in synchronous mode).
void speakText(EciEngine& engine, ECIHand h, const char* text, bool waited = false) {
    if (engine.eciSpeaking(h)) engine.eciStop(h);
    engine.eciSetParam(h, eciLanguageDialect, eciStandardItalian);
    engine.eciSetVoiceParam(h, eciActiveVoice, eciSpeed, 50);
    engine.eciAddText(h, text);
    engine.eciSynthesize(h);
    if (waited) engine.eciSynchronize(h);
}

const std::string standInProgram = STAND_IN_SPEECHD;

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

TEST(DispatcherRoute, SpeaksThroughTheServerWhenOneAnswers) {
    FakeSpeechServer server;
    AddressForTest address(server.address());
    // No audio of our own on this route.
    auto out = std::make_shared<CaptureAudioOutput>();
    EciEngine engine({EciRoute::Automatic, out});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(engine.route(h), EciRoute::SpeechDispatcher);
    EXPECT_TRUE(server.received("SET SELF LANGUAGE it"));
    EXPECT_TRUE(server.received("SET SELF VOLUME " + std::to_string(dispatcherVolume)));

    engine.eciSetParam(h, eciLanguageDialect, eciStandardItalian);
    engine.eciSetVoiceParam(h, eciActiveVoice, eciSpeed, 80);
    engine.eciAddText(h, "perch\xE9 ");
    engine.eciAddText(h, "\x80 5");
    EXPECT_TRUE(engine.eciSynthesize(h));
    ASSERT_TRUE(server.waitForTexts(1));
    EXPECT_TRUE(server.received("SET SELF RATE 60"));
    EXPECT_TRUE(server.received("SET SELF PRIORITY TEXT"));
    EXPECT_EQ(server.texts()[0], "perch\xC3\xA9 \xE2\x82\xAC 5");  // Windows-1252 arrives as UTF-8
    EXPECT_TRUE(engine.eciSpeaking(h));

    // Kept by eciSynchronize, the text is not cut by a stop: the next text
    // waits until the server says it has ended, and is spoken after it.
    const int id = server.lastMessage();
    EXPECT_TRUE(engine.eciSynchronize(h));
    engine.eciStop(h);
    EXPECT_TRUE(engine.eciSpeaking(h));
    engine.eciAddText(h, "dopo");
    engine.eciSynthesize(h);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.texts().size(), 1u);
    server.finish(id);
    ASSERT_TRUE(server.waitForTexts(2));
    EXPECT_EQ(server.texts()[1], "dopo");
    EXPECT_FALSE(server.received("CANCEL SELF"));

    // A stop cuts a text that was not kept: cancelled on the server, no
    // longer speaking.
    EXPECT_TRUE(engine.eciSpeaking(h));
    engine.eciStop(h);
    EXPECT_FALSE(engine.eciSpeaking(h));
    EXPECT_TRUE(eventually([&] { return server.received("CANCEL SELF"); }));
    EXPECT_TRUE(engine.waitUntilSilent(h, 5s));
    EXPECT_EQ(server.outstanding(), 0u);
    EXPECT_EQ(out->writeCount(), 0);
}

TEST(DispatcherRoute, ServerThatGoesAwayDoesNotEndTheProgram) {
    // With the automatic route espeak-ng takes over at once; with the server
    // as the only route the texts are refused once its loss is known.
    // Neither ends with SIGPIPE.
    for (EciRoute route : {EciRoute::Automatic, EciRoute::SpeechDispatcher}) {
        SCOPED_TRACE(static_cast<int>(route));
        auto server = std::make_unique<FakeSpeechServer>();
        AddressForTest address(server->address());
        auto out = std::make_shared<CaptureAudioOutput>();
        EciEngine engine({route, out});
        ECIHand h = engine.eciNew();
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(engine.route(h), EciRoute::SpeechDispatcher);
        server.reset();
        std::this_thread::sleep_for(50ms);
        const bool fallsBack = route == EciRoute::Automatic;
        bool accepted = true;
        for (int i = 0; i < 3; ++i) {
            engine.eciStop(h);
            engine.eciSetVoiceParam(h, eciActiveVoice, eciSpeed, 50);
            engine.eciAddText(h, "nessuno ascolta");
            accepted = engine.eciSynthesize(h);
            if (fallsBack) {
            EXPECT_TRUE(accepted);
        }
            EXPECT_TRUE(engine.waitUntilSilent(h, 10s));
        }
        EXPECT_EQ(accepted, fallsBack);
        EXPECT_FALSE(engine.eciSpeaking(h));
        EXPECT_EQ(engine.route(h), EciRoute::Direct);
        EXPECT_EQ(out->samples().empty(), !fallsBack);
    }
}

TEST(DispatcherRoute, ServerThatComesBackTakesTheSpeechBack) {
    char dir[] = "/tmp/punctilla-ssip-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string path = std::string(dir) + "/speechd.sock";
    auto server = std::make_unique<FakeSpeechServer>(path);
    AddressForTest address(server->address());
    auto out = std::make_shared<CaptureAudioOutput>();
    EciEngine engine({EciRoute::Automatic, out});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    auto say = [&](const char* text) {
        engine.eciStop(h);
        engine.eciAddText(h, text);
        return engine.eciSynthesize(h);
    };
    EXPECT_TRUE(say("primo"));
    ASSERT_TRUE(server->waitForTexts(1));
    EXPECT_EQ(server->texts(), std::vector<std::string>{"primo"});

    // The server vanishes: the very next text is spoken by espeak-ng.
    server.reset();
    EXPECT_TRUE(say("secondo"));
    EXPECT_TRUE(engine.waitUntilSilent(h, 10s));
    EXPECT_EQ(engine.route(h), EciRoute::Direct);
    EXPECT_GT(out->samples().size(), 0u);

    // It comes back at the same address: within a few texts speech goes to
    // it again, and espeak-ng falls silent.
    FakeSpeechServer again(path);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (again.texts().empty() && std::chrono::steady_clock::now() < deadline) {
        EXPECT_TRUE(say("di nuovo"));
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(again.texts(), std::vector<std::string>{"di nuovo"});
    EXPECT_EQ(engine.route(h), EciRoute::SpeechDispatcher);
    EXPECT_TRUE(again.received("SET SELF LANGUAGE it"));
    EXPECT_TRUE(again.received("SET SELF VOLUME " + std::to_string(dispatcherVolume)));
    engine.eciStop(h);
    EXPECT_TRUE(engine.waitUntilSilent(h, 10s));
    out->clear();
    EXPECT_TRUE(say("ultimo"));
    ASSERT_TRUE(again.waitForTexts(2));
    EXPECT_EQ(again.texts().back(), "ultimo");
    engine.eciStop(h);
    EXPECT_TRUE(engine.waitUntilSilent(h, 10s));
    EXPECT_TRUE(out->samples().empty());
    rmdir(dir);
}

TEST(DispatcherRoute, TextThatEndsBeforeItsIdArrivesIsNotWaitedForever) {
    FakeSpeechServer server;
    server.endAtOnce = true;
    AddressForTest address(server.address());
    EciEngine engine({EciRoute::Automatic, std::make_shared<SilentAudioOutput>()});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(engine.route(h), EciRoute::SpeechDispatcher);
    for (const char* text : {"a", "b", "c"}) {
        engine.eciAddText(h, text);
        EXPECT_TRUE(engine.eciSynthesize(h));
        engine.eciSynchronize(h);
        // A missed end would keep the engine speaking for ten seconds.
        EXPECT_TRUE(engine.waitUntilSilent(h, 3s));
        EXPECT_FALSE(engine.eciSpeaking(h));
    }
    EXPECT_EQ(server.texts(), (std::vector<std::string>{"a", "b", "c"}));
}

// A server that stops answering (SIGSTOP) under a running engine: no call
// waits for it, espeak-ng speaks in its place, waited texts included, and
// the server takes the speech back once it answers again.
TEST(DispatcherRoute, StuckServerNeverHoldsTheCaller) {
    StandInSpeechProcess server(standInProgram);
    ASSERT_TRUE(server.start(50));
    AddressForTest address(server.address());
    auto out = std::make_shared<CaptureAudioOutput>();
    EciEngine engine({EciRoute::Automatic, out});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(engine.route(h), EciRoute::SpeechDispatcher);
    speakText(engine, h, "prima");
    ASSERT_TRUE(server.waitForTexts(1));
    EXPECT_TRUE(engine.waitUntilSilent(h, 5s));
    EXPECT_TRUE(out->samples().empty());

    server.stop();
    // Keys typed one after the other, each cutting the one before (the old
    // engine waited in the server's client library from the first one on).
    for (const char* key : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "l"}) {
        speakText(engine, h, key);
        std::this_thread::sleep_for(20ms);
    }
    // An announcement, then a key at once: both heard, in that order.
    speakText(engine, h, "Attivata tastiera", true);
    speakText(engine, h, "emme");
    EXPECT_TRUE(engine.waitUntilSilent(h, 10s));
    EXPECT_EQ(engine.route(h), EciRoute::Direct);
    // espeak-ng spoke: at least the announcement, whole, and the last key.
    EXPECT_GT(out->samples().size(), 22050u);
    EXPECT_GE(out->drainCount(), 2);

    server.resume();
    EXPECT_TRUE(eventually([&] {
        speakText(engine, h, "di nuovo");
        std::this_thread::sleep_for(100ms);
        return contains(server.texts(), "di nuovo");
    }));
    EXPECT_TRUE(engine.waitUntilSilent(h, 5s));
    EXPECT_EQ(engine.route(h), EciRoute::SpeechDispatcher);
}

// Started while the server is stuck, the engine is there within the time
// limit and speaks through espeak-ng; the server is used once it answers.
TEST(DispatcherRoute, StartWhileTheServerIsStuck) {
    StandInSpeechProcess server(standInProgram);
    ASSERT_TRUE(server.start(50));
    AddressForTest address(server.address());
    server.stop();
    auto out = std::make_shared<CaptureAudioOutput>();
    EciEngine engine({EciRoute::Automatic, out});
    ECIHand h = engine.eciNew();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(engine.route(h), EciRoute::Direct);
    speakText(engine, h, "buongiorno");
    EXPECT_TRUE(engine.waitUntilSilent(h, 10s));
    EXPECT_GT(out->samples().size(), 0u);

    // Only the server can speak: without an answer, there is no engine.
    {
        EciEngine onlyServer({EciRoute::SpeechDispatcher, std::make_shared<SilentAudioOutput>()});
        EXPECT_EQ(onlyServer.eciNew(), nullptr);
    }

    server.resume();
    EXPECT_TRUE(eventually([&] {
        speakText(engine, h, "eccomi");
        std::this_thread::sleep_for(100ms);
        return contains(server.texts(), "eccomi");
    }));
}
