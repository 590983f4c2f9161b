#pragma once
// InfoViewer: the information viewer, showing ifv.ver from the program folder.

#include <QDialog>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class InfoViewer : public QDialog {
    Q_OBJECT
public:
    explicit InfoViewer(QWidget *mainWindow);

    QPlainTextEdit *infoText;
    QPushButton *okButton;
    QLineEdit *folderEdit;  // hidden: folder of the file to show

    void loadInformation();
    void closeViewer();
    void notifyClosed();
    // Run when the viewer closes (the main window puts the focus back).
    std::function<void()> onClosed;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QWidget *mainWindow_;
};

// Text of an information file: Windows-1252 unless it starts with a
// byte-order mark (UTF-8 or UTF-16).
QString DecodeInformationFile(const QByteArray &bytes);
