// Timing program: how the speech engine lives through its sound server going
// away and coming back, and how fast a stop silences it. Runs a PulseAudio
// server of its own (the one the tests use) and listens on its sink.
//
//   bench_sound_recovery        prints the figures in milliseconds

#include <algorithm>
#include <cstdio>

#include "EciEngine.h"
#include "PrivatePulseServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// What SpeakText asks of the engine for one key.
Clock::duration speakKey(EciEngine& engine, ECIHand h, const char* text) {
    const auto t = Clock::now();
    if (engine.eciSpeaking(h)) engine.eciStop(h);
    engine.eciSetParam(h, eciLanguageDialect, eciStandardItalian);
    engine.eciSetVoiceParam(h, eciActiveVoice, eciSpeed, 50);
    engine.eciAddText(h, text);
    engine.eciSynthesize(h);
    return Clock::now() - t;
}

}  // namespace

int main() {
    if (PrivatePulseServer::program().empty()) {
        std::puts("no pulseaudio server program");
        return 1;
    }
    PrivatePulseServer server;
    server.useForThisProcess();
    const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h"};

    {
        // speech-dispatcher missing: every key falls back to espeak-ng while
        // the server is looked for off the key's thread.
        ::setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/punctilla-bench/speechd.sock", 1);
        EciEngine engine({EciRoute::Automatic, std::make_shared<SilentAudioOutput>()});
        ECIHand h = engine.eciNew();
        if (!h) return 1;
        Clock::duration longest{};
        for (int i = 0; i < 40; ++i) {
            longest = std::max(longest, speakKey(engine, h, letters[i % 8]));
            std::this_thread::sleep_for(30ms);
        }
        std::printf("longest key with no speech-dispatcher (40 keys, 30 ms apart): %.2f ms\n", ms(longest));
        engine.eciStop(h);
        ::unsetenv("SPEECHD_ADDRESS");
    }

    for (bool serverAtStart : {true, false}) {
        std::printf("== %s\n", serverAtStart ? "server restarted under a running engine" : "server after the engine");
        auto t0 = Clock::now();
        if (serverAtStart && !server.start()) return 1;
        if (serverAtStart) std::printf("server start: %.0f ms\n", ms(Clock::now() - t0));
        EciEngine engine({EciRoute::Direct, nullptr});
        ECIHand h = engine.eciNew();
        if (!h) return 1;
        if (serverAtStart) {
            MonitorListener listener(server.address());
            const auto t = Clock::now();
            speakKey(engine, h, "a");
            auto heard = listener.waitForSound(t, 2s);
            std::printf("key to sound, server up: %s ms\n", heard ? std::to_string(heard->count()).c_str() : "never");
            engine.waitUntilSilent(h, std::chrono::seconds(30));
            server.kill();
        }
        // Keys with no server: the longest a key is held.
        Clock::duration longest{};
        for (int i = 0; i < 40; ++i) {
            longest = std::max(longest, speakKey(engine, h, letters[i % 8]));
            std::this_thread::sleep_for(30ms);
        }
        std::printf("longest key with no server (40 keys, 30 ms apart): %.2f ms\n", ms(longest));
        engine.waitUntilSilent(h, std::chrono::seconds(30));

        t0 = Clock::now();
        if (!server.start()) return 1;
        std::printf("server start: %.0f ms\n", ms(Clock::now() - t0));
        MonitorListener listener(server.address());
        const auto t = Clock::now();
        const auto held = speakKey(engine, h, "b");
        auto heard = listener.waitForSound(t, 2s);
        std::printf("first key after the server is back: held %.2f ms, heard after %s ms\n", ms(held),
                    heard ? std::to_string(heard->count()).c_str() : "never");
        engine.waitUntilSilent(h, std::chrono::seconds(30));

        if (serverAtStart) {
            engine.eciAddText(h, "Una frase lunga che dura parecchi secondi, detta piano, fino alla fine.");
            const auto s = Clock::now();
            engine.eciSynthesize(h);
            listener.waitForSound(s, 2s);
            std::this_thread::sleep_for(500ms);
            const auto stop = Clock::now();
            stopAllSound();
            const auto returned = Clock::now();
            auto last = listener.waitForSilence(300ms, 3s);
            std::printf("stopAllSound: returns after %.2f ms, last sound %.0f ms after the stop\n", ms(returned - stop),
                        last ? ms(*last - stop) : -1.0);
        }
        if (serverAtStart) {
            // The Greek voice's player: a long sound cut by stop().
            SoundPlayer player(makeSystemAudioOutput("greek"));
            std::vector<int16_t> tone(22050 * 3);
            for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(((i / 25) % 2) ? 8000 : -8000);
            const auto p = Clock::now();
            player.play({22050, 1}, tone);
            listener.waitForSound(p, 2s);
            std::this_thread::sleep_for(500ms);
            const auto stop = Clock::now();
            player.stop();
            auto last = listener.waitForSilence(300ms, 3s);
            std::printf("Greek player stop: last sound %.0f ms after the stop\n", last ? ms(*last - stop) : -1.0);
        }
        server.kill();
    }
    return 0;
}
