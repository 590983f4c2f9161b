#pragma once
// Everything the program says goes through one small interface, so that
// typing and the commands need not know the speech windows (tests record).

#include <QString>

#include <functional>
#include <utility>

class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void speak(const QString &text) = 0;
};

// Hands the text on to a function given later: the speech window is made
// after the windows that speak.
class ForwardingSpeaker : public Speaker {
public:
    void setTarget(std::function<void(const QString &)> target) { target_ = std::move(target); }
    void speak(const QString &text) override
    {
        if (target_)
            target_(text);
    }

private:
    std::function<void(const QString &)> target_;
};
