#pragma once
// What the rest of the program uses to speak: the hidden speech window
// SpeechWindow with speak and the "Sincronizza voce" command, the engine
// interface behind it, and the recording engine for tests.

#include <QAction>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EciEngine.h"
#include "SpeechText.h"

// Shows a failure message to the user (a message box by default). Tests
// replace it to collect the texts.
using MessageFunction = std::function<void(const QString&)>;
MessageFunction defaultMessageFunction();

// An engine that speaks nothing and records every call with its arguments.
class RecordingEciEngine final : public IEciEngine {
public:
    struct Call {
        std::string name;      // "eciNew", "eciSpeaking", ...
        ECIHand handle = nullptr;
        int a = 0, b = 0, c = 0;  // integer arguments in order
        std::string text;      // eciAddText: the 8-bit text
    };

    ECIHand eciNew() override;
    bool eciSpeaking(ECIHand h) override;
    bool eciStop(ECIHand h) override;
    int eciSetParam(ECIHand h, int param, int value) override;
    int eciSetVoiceParam(ECIHand h, int voice, int param, int value) override;
    bool eciAddText(ECIHand h, const char* text) override;
    bool eciSynthesize(ECIHand h) override;
    bool eciSynchronize(ECIHand h) override;

    // Behaviour
    bool failNew = false;        // eciNew returns null
    bool speakingReply = false;  // what eciSpeaking answers

    const std::vector<Call>& calls() const { return calls_; }
    // Names of the calls in order, e.g. "eciSpeaking", "eciSetParam", ...
    QStringList callNames() const;
    // The texts passed to eciAddText, decoded from Windows-1252.
    QStringList spokenTexts() const;
    // A readable line per call: "eciSetVoiceParam(0,6,50)", "eciAddText(emme)".
    QStringList trace() const;
    void clear() { calls_.clear(); }

private:
    void record(const char* name, ECIHand h = nullptr, int a = 0, int b = 0, int c = 0, std::string text = {});
    std::vector<Call> calls_;
    int instances_ = 0;
};

// The hidden speech window: owns the engine instance and speaks.
class SpeechWindow : public QWidget {
    Q_OBJECT
public:
    // rateText gives the speech rate as decimal text at every call; when it
    // is empty, the rate is speechRate (the setting, read at every call).
    // message shows failures.
    SpeechWindow(const int& speechRate, IEciEngine& engine, QWidget* parent = nullptr,
           MessageFunction message = {}, std::function<QString()> rateText = {});

    // The one way the program speaks; returns at once, whatever the speech
    // servers do. A text beginning with "&" is an announcement: cut to 30
    // characters and waited for, as every text is in synchronous mode.
    // Waited for means heard to its end: the next text does not cut it but
    // is spoken after it, while the window goes on taking keys (the engine's
    // eciSynchronize).
    void speak(const QString& text);

    // "Sincronizza voce": flips synchronous speech and the caption of the
    // menu item given to setSynchronizeAction.
    void synchronizeSpeech();
    bool speechSynchronous() const { return speechSynchronous_; }
    void setSynchronizeAction(QAction* synchronizeAction);

    // Replaces the source of the rate text (the main window's hidden field).
    void setRateText(std::function<QString()> rateText) { rateText_ = std::move(rateText); }

    ECIHand eciHandle() const { return eciHandle_; }

signals:
    void synchronousChanged(bool synchronous);

private:
    const int& speechRate_;
    IEciEngine& engine_;
    MessageFunction message_;
    std::function<QString()> rateText_;
    ECIHand eciHandle_ = nullptr;
    bool speechSynchronous_ = false;
    QAction* synchronizeAction_ = nullptr;
};
