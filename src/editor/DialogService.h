#pragma once
// Every message box, question and standard dialog of the program goes through
// one service, so that tests can answer them.

#include <QString>

class QWidget;
class QDialog;
class QFont;
class QPrinter;

class DialogService {
public:
    enum Answer { Yes, No, Cancel };
    virtual ~DialogService() = default;

    // Message box with a fixed text and an "OK" button.
    virtual void message(QWidget *parent, const QString &text) = 0;
    // Question with a question icon: Yes/No, or Yes/No/Cancel.
    virtual Answer question(QWidget *parent, const QString &text, bool withCancel) = 0;
    // Open and save dialogs: an empty result means cancelled. filter is in Qt
    // form, e.g. "Files di testo (*.txt,*.8xt)  (*.txt *.8xt)".
    virtual QString openFileName(QWidget *parent, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &folder, const QString &filter,
                                 const QString &defaultSuffix) = 0;
    // Font dialog preset with font; false when cancelled.
    virtual bool chooseFont(QWidget *parent, QFont &font) = 0;
    // Print and page set-up dialogs; false when cancelled.
    virtual bool printDialog(QWidget *parent, QPrinter &printer) = 0;
    virtual bool pageSetupDialog(QWidget *parent, QPrinter &printer) = 0;
    // Runs a modal window of the program (settings, information viewer) and
    // gives its result (QDialog::Accepted or Rejected).
    virtual int exec(QDialog *dialog) = 0;
    // The system beep.
    virtual void beep() = 0;
};

// The real dialogs of the desktop.
class DesktopDialogs : public DialogService {
public:
    void message(QWidget *parent, const QString &text) override;
    Answer question(QWidget *parent, const QString &text, bool withCancel) override;
    QString openFileName(QWidget *parent, const QString &folder, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &folder, const QString &filter,
                         const QString &defaultSuffix) override;
    bool chooseFont(QWidget *parent, QFont &font) override;
    bool printDialog(QWidget *parent, QPrinter &printer) override;
    bool pageSetupDialog(QWidget *parent, QPrinter &printer) override;
    int exec(QDialog *dialog) override;
    void beep() override;
};
