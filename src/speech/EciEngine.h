#pragma once
// The speech engine seen by the program: the eight calls of the ECI
// text-to-speech interface. The real engine speaks Italian through
// speech-dispatcher when a server answers, otherwise through espeak-ng
// directly; a recording engine (RecordingEciEngine.h) stands in for it in
// tests.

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
    // Starts speaking the buffered text in the background; returns at once.
    virtual bool eciSynthesize(ECIHand h) = 0;
    // Returns when everything synthesized has been spoken.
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

    // The route an instance took at eciNew.
    EciRoute route(ECIHand h) const;

    struct Instance;

private:
    Instance* find(ECIHand h) const;
    EciOptions options_;
    std::vector<std::unique_ptr<Instance>> instances_;
};

std::unique_ptr<IEciEngine> makeEciEngine(EciOptions options = {});
