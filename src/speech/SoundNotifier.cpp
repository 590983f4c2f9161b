#include "SoundNotifier.h"

#include <QMetaObject>

#include "AudioOutput.h"

SoundNotifier::SoundNotifier(QObject* parent) : QObject(parent), available_(SoundStatus::available()) {
    // Reports come from the sound threads: the signals are sent from this
    // object's thread. Removing the listener waits for one that is running,
    // and a posted call dies with the object.
    listenerId_ = SoundStatus::addListener([this](bool available) {
        QMetaObject::invokeMethod(this, [this, available] { changed(available); }, Qt::QueuedConnection);
    });
}

SoundNotifier::~SoundNotifier() { SoundStatus::removeListener(listenerId_); }

void SoundNotifier::changed(bool available) {
    if (available == available_) return;
    available_ = available;
    if (available)
        emit soundBack();
    else
        emit soundLost();
}
