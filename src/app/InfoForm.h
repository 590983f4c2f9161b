#pragma once
// TForm5: the information viewer, showing ifv.ver from the program folder.

#include <QDialog>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget *mainWindow);

    QPlainTextEdit *Memo1;
    QPushButton *Button1;
    QLineEdit *Edit1;  // hidden: folder of the file to show

    void FormActivate();
    void Button1Click();
    void FormClose();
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
