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
#include "Speech.h"
#include "TTSLatGre.h"

class TForm8 : public QWidget {
    Q_OBJECT
public:
    // Loads programFolder + libraryFileName (never from the current folder).
    // When the library is missing or unusable, Label1 says "no ok" and
    // tspeach1 (the "TTSpeach" menu item), when given, is disabled.
    explicit TForm8(const QString& programFolder, QAction* tspeach1 = nullptr,
                    QWidget* parent = nullptr, MessageFunction message = {},
                    const QString& libraryFileName = QString::fromLatin1(ttsLatGreFileName));
    ~TForm8() override;

    // The "TTSpeach" command on the Unicode pane: starts reading its
    // selection, or stops the reading in progress.
    void TSpeach1Click(QTextEdit* unicodePane);

    // Ends the reading at once: its sound first, then the rest of the
    // passage. User-interface thread.
    void stopReading();

    bool isReady() const { return Label1->text() == QLatin1String("ok"); }
    bool isReading() const { return !RichEdit1->document()->isEmpty(); }

    // Where the sounds go; the system output (PulseAudio or silence) is made
    // at the first sound when none was set.
    void setAudioOutput(std::shared_ptr<IAudioOutput> output) {
        player_.reset();
        output_ = std::move(output);
    }

    QTextEdit* RichEdit1;
    QLabel* Label1;

private:
    void RichEdit1Change();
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
    int stopperId_ = 0;
};
