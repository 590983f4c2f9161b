#include "app/SoundNotice.h"

#include "SoundNotifier.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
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
        box_->setEscapeButton(QMessageBox::Ok);
        box_->setAccessibleName(QStringLiteral("Punctilla"));
        connect(box_, &QMessageBox::finished, this, &SoundNotice::giveKeyboardBack);
    }
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == window_)
        returnFocus_ = focus;
    box_->setText(text);
    box_->setAccessibleDescription(text);
    if (!box_->isVisible()) {
        present();
        return;
    }
    // Still open with older news: closed and shown anew once the window
    // system has taken the closing, so that a screen reader reads it as a new
    // window.
    box_->hide();
    window_->activateWindow();
    QTimer::singleShot(0, this, [this] {
        if (box_)
            present();
    });
}

void SoundNotice::present()
{
    box_->show();
    box_->raise();
    box_->activateWindow();
    box_->button(QMessageBox::Ok)->setFocus();
}

void SoundNotice::giveKeyboardBack()
{
    window_->activateWindow();
    if (returnFocus_)
        returnFocus_->setFocus();
}
