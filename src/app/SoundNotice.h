#pragma once
// Tells the user, once per change, that the program has gone silent (no
// sound server and no way round it) and that its speech is back.
//
// Without the program's own voice the screen reader is the only one left, so
// the notice is a small message box that takes the keyboard as a dialog
// does: a screen reader reads a window that becomes active and the control
// that gets the focus in it, never a box shown behind the pane. It is not
// modal: Enter or Esc closes it, and the keyboard goes back to the control
// that had it (the pane, caret and selection unchanged). One box serves
// both notices, so that a quick loss and return leave one box with the
// latest news instead of a pile of them.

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
    void present();
    void giveKeyboardBack();

    QWidget *window_;
    QPointer<QMessageBox> box_;
    // The control of the main window that had the keyboard before the box.
    QPointer<QWidget> returnFocus_;
};
