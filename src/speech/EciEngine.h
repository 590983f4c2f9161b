#pragma once
// The speech engine seen by the program: the eight calls of the ECI
// text-to-speech interface. The real engine speaks Italian through
// speech-dispatcher when a server answers, otherwise through espeak-ng
// directly; a recording engine (RecordingEciEngine in SpeechWindow.h) stands
// in for it in tests.
//
// No call waits for speech or for a sound server: the user interface calls
// them on every key. Speaking happens on a thread of the engine's own, one
// text after another.

#include <chrono>
#include <memory>
#include <vector>

#include "AudioOutput.h"

using ECIHand = void*;

inline constexpr int eciLanguageDialect = 9;        // eciSetParam parameter
inline constexpr int eciStandardItalian = 0x50000;  // its value for standard Italian
inline constexpr int eciActiveVoice = 0;            // eciSetVoiceParam voice
inline constexpr int eciSpeed = 6;                  // eciSetVoiceParam parameter

class IEciEngine {
public:
    virtual ~IEciEngine() = default;
    // A new engine instance; null on failure.
    virtual ECIHand eciNew() = 0;
    // True while queued speech is still being spoken.
    virtual bool eciSpeaking(ECIHand h) = 0;
    // Stops speech at once and forgets queued text.
    virtual bool eciStop(ECIHand h) = 0;
    // Sets an instance parameter; returns the previous value, -1 on error.
    virtual int eciSetParam(ECIHand h, int param, int value) = 0;
    // Sets a voice parameter; returns the previous value, -1 on error.
    virtual int eciSetVoiceParam(ECIHand h, int voice, int param, int value) = 0;
    // Appends NUL-terminated Windows-1252 text to the input buffer.
    virtual bool eciAddText(ECIHand h, const char* text) = 0;
    // Starts speaking the buffered text in the background, after the text
    // already queued; returns at once.
    virtual bool eciSynthesize(ECIHand h) = 0;
    // Everything synthesized so far is to be heard to its end: eciStop no
    // longer cuts it, and text synthesized later is spoken after it. Returns
    // at once: waiting for speech is never the caller's (the window's) lot.
    virtual bool eciSynchronize(ECIHand h) = 0;
};

enum class EciRoute {
    Automatic,         // speech-dispatcher when a server answers, else direct
    SpeechDispatcher,  // only speech-dispatcher (eciNew fails without a server)
    Direct,            // espeak-ng into an audio output
};

struct EciOptions {
    EciRoute route = EciRoute::Automatic;
    // Output of the direct route; null means PulseAudio, or silence when no
    // sound server answers.
    std::shared_ptr<IAudioOutput> output;
};

// The speech rate of the settings dialog (40 to 80, 50 normal) as espeak-ng
// words per minute, and as speech-dispatcher's -100..100 rate.
int espeakRateForSpeed(int speed);
int dispatcherRateForSpeed(int speed);

// speech-dispatcher's volume (-100..100) at which its espeak-ng Italian
// peaks about -3 dBFS, the level of the Greek voice.
inline constexpr int dispatcherVolume = -18;

// The real engine.
class EciEngine final : public IEciEngine {
public:
    explicit EciEngine(EciOptions options = {});
    ~EciEngine() override;

    ECIHand eciNew() override;
    bool eciSpeaking(ECIHand h) override;
    bool eciStop(ECIHand h) override;
    int eciSetParam(ECIHand h, int param, int value) override;
    int eciSetVoiceParam(ECIHand h, int voice, int param, int value) override;
    bool eciAddText(ECIHand h, const char* text) override;
    bool eciSynthesize(ECIHand h) override;
    bool eciSynchronize(ECIHand h) override;

    // The route the next text would take: speech-dispatcher while a server
    // answers, else the direct one.
    EciRoute route(ECIHand h) const;
    // Waits at most timeout until the instance has nothing left to say;
    // true when it has not.
    bool waitUntilSilent(ECIHand h, std::chrono::milliseconds timeout) const;

    struct Instance;

private:
    Instance* find(ECIHand h) const;
    EciOptions options_;
    std::vector<std::shared_ptr<Instance>> instances_;
};

// How long speech-dispatcher has to answer a request before the engine takes
// the server for stuck, leaves it and speaks through espeak-ng directly.
inline constexpr std::chrono::milliseconds serverAnswerLimit{400};
// How many texts wait to be spoken, at most: the oldest go first.
inline constexpr std::size_t maxWaitingTexts = 32;

std::unique_ptr<IEciEngine> makeEciEngine(EciOptions options = {});
