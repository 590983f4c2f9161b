/*
 * Shows the program's messages, questions and standard dialogs with Qt's own modal dialogs. Each
 * method runs its dialog to the end and turns the result into the service's convention: an Answer
 * for a question, an empty string for a cancelled file choice, and false for a cancelled font,
 * print or page set-up dialog.
 */
#include "editor/DialogService.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

void DesktopDialogs::message(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Punctilla"), text, QMessageBox::Ok, parent);
    box.exec();
}

DialogService::Answer DesktopDialogs::question(QWidget *parent, const QString &text, bool withCancel)
{
    auto buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Punctilla"), text, buttons, parent);
    switch (box.exec()) {
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    // Any other result, such as closing the box with Escape, counts as Cancel when Cancel was
    // offered and as No when it was not.
    default: return withCancel ? Cancel : No;
    }
}

QString DesktopDialogs::openFileName(QWidget *parent, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
}

QString DesktopDialogs::saveFileName(QWidget *parent, const QString &folder, const QString &filter,
                                      const QString &defaultSuffix)
{
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // The program asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // An accepted dialog with no selected file is treated as cancelled, so callers only have to
    // test for an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool DesktopDialogs::chooseFont(QWidget *parent, QFont &font)
{
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, font, parent);
    // The caller's font is overwritten only on OK, so after a cancel it still holds the preset.
    if (ok)
        font = chosen;
    return ok;
}

bool DesktopDialogs::printDialog(QWidget *parent, QPrinter &printer)
{
    // The dialog works on the caller's printer, so the accepted choices are already in `printer`
    // when this returns.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool DesktopDialogs::pageSetupDialog(QWidget *parent, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

int DesktopDialogs::exec(QDialog *dialog) { return dialog->exec(); }

void DesktopDialogs::beep() { QApplication::beep(); }
