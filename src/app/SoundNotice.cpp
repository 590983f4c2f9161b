#include "app/SoundNotice.h"

#include "SoundNotifier.h"

#include <QMessageBox>
#include <QWidget>

const QString SoundNotice::lostText = QStringLiteral("Sintesi vocale non disponibile: nessun server audio.");
const QString SoundNotice::backText = QStringLiteral("Sintesi vocale di nuovo disponibile.");

SoundNotice::SoundNotice(QWidget *window, SoundNotifier &notifier, QObject *parent)
    : QObject(parent), window_(window)
{
    connect(&notifier, &SoundNotifier::soundLost, this, &SoundNotice::showSoundLost);
    connect(&notifier, &SoundNotifier::soundBack, this, &SoundNotice::showSoundBack);
}

SoundNotice::~SoundNotice() { delete box_; }

void SoundNotice::showSoundLost() { showNotice(lostText); }

void SoundNotice::showSoundBack() { showNotice(backText); }

void SoundNotice::showNotice(const QString &text)
{
    if (!box_) {
        box_ = new QMessageBox(QMessageBox::Information, QStringLiteral("Punctilla"), text, QMessageBox::Ok,
                               window_);
        box_->setWindowModality(Qt::NonModal);
        // Shown, it takes no key from the pane: the screen reader reads a
        // message box that appears (an alert) without it being focused.
        box_->setAttribute(Qt::WA_ShowWithoutActivating);
        box_->setAccessibleName(QStringLiteral("Punctilla"));
        // Closed, it hands the keyboard back to the window and its pane.
        QWidget *window = window_;
        connect(box_, &QMessageBox::finished, window, [window] { window->activateWindow(); });
    }
    // Hidden and shown again, so that a screen reader reads the new text as
    // a new alert even when the box was still open.
    box_->hide();
    box_->setText(text);
    box_->setAccessibleDescription(text);
    box_->show();
    box_->raise();
}
