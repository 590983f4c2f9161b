#pragma once
// Tells the user-interface thread when sound is lost (no sound server, no
// speech server and no way round them) and when it is back, once per change.

#include <QObject>

class SoundNotifier : public QObject {
    Q_OBJECT
public:
    explicit SoundNotifier(QObject* parent = nullptr);
    ~SoundNotifier() override;

    // What the last change said; true until sound has been found missing.
    bool soundAvailable() const { return available_; }

signals:
    void soundLost();
    void soundBack();

private:
    void changed(bool available);
    int listenerId_ = 0;
    bool available_ = true;
};
