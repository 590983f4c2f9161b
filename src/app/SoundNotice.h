#pragma once
// Tells the user, once per change, that the program has gone silent (no
// sound server and no way round it) and that its speech is back.
//
// A blind user must perceive it without hearing the program: the notice is
// a small non-modal message box, which a screen reader reads as an alert
// when it appears. It does not block typing for good: Enter or Esc closes
// it and the focus goes back to the pane, caret and selection unchanged.
// One box serves both notices, so that a quick loss and return leave one
// box with the latest news instead of a pile of them.

#include <QObject>
#include <QPointer>
#include <QString>

#include <QMessageBox>
class QWidget;
class SoundNotifier;

class SoundNotice : public QObject {
    Q_OBJECT
public:
    static const QString lostText;
    static const QString backText;

    SoundNotice(QWidget *window, SoundNotifier &notifier, QObject *parent = nullptr);
    ~SoundNotice() override;

    // The box shown last (null before the first notice).
    QMessageBox *box() const { return box_; }

    void showSoundLost();
    void showSoundBack();

private:
    void showNotice(const QString &text);

    QWidget *window_;
    QPointer<QMessageBox> box_;
};
