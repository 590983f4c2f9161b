#pragma once
// The hidden Greek voice window: loads the phonetic conversion library from
// the program's folder and reads a selected passage aloud, one character at
// a time, letting the user go on working between sounds.

#include <QAction>
#include <QLabel>
#include <QString>
#include <QTextEdit>
#include <QWidget>

#include <memory>
#include <vector>

#include "AudioOutput.h"
#include "SpeechWindow.h"
#include "TTSLatGre.h"

class GreekReader : public QWidget {
    Q_OBJECT
public:
    // Loads programFolder + libraryFileName (never from the current folder).
    // When the library is missing or unusable, libraryStatus says "no ok" and
    // readAction (the "TTSpeach" menu item), when given, is disabled.
    explicit GreekReader(const QString& programFolder, QAction* readAction = nullptr,
                    QWidget* parent = nullptr, MessageFunction message = {},
                    const QString& libraryFileName = QString::fromLatin1(ttsLatGreFileName));
    ~GreekReader() override;

    // The "TTSpeach" command on the Unicode pane: starts reading its
    // selection, or stops the reading in progress.
    void readGreek(QTextEdit* unicodePane);

    // Ends the reading at once: its sound first, then the rest of the
    // passage. User-interface thread.
    void stopReading();
    // Ends it as a key pressed during it does: the same, but the passage
    // read stays selected in its pane.
    void interruptReading();

    bool isReady() const { return libraryStatus->text() == QLatin1String("ok"); }
    bool isReading() const { return !readingQueue->document()->isEmpty(); }

    // Where the sounds go; the system output (PulseAudio or silence) is made
    // at the first sound when none was set.
    void setAudioOutput(std::shared_ptr<IAudioOutput> output) {
        player_.reset();
        output_ = std::move(output);
    }

    QTextEdit* readingQueue;
    QLabel* libraryStatus;

private:
    void readPassage();
    void playSoundBuffer();

    QString programFolder_;
    MessageFunction message_;
    void* library_ = nullptr;
    GetVerFunc GetVer = nullptr;
    VoxConfigFunc VoxConfig = nullptr;
    Unicode2VoxFunc Unicode2Vox = nullptr;
    std::vector<char16_t> soundBuffer_;
    int32_t soundLength_ = 0;
    std::shared_ptr<IAudioOutput> output_;
    std::unique_ptr<SoundPlayer> player_;
    bool stopRequested_ = false;
    bool keepSelection_ = false;
    int stopperId_ = 0;
};
