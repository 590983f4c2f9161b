#pragma once
// The find dialog FindDialog1 and the replace dialog ReplaceDialog1: windows
// that stay open beside the main window; each press of one of their buttons
// asks the main window for one search or replacement.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent);

    QString findText() const;
    bool matchCase() const;
    bool wholeWord() const;

    QLineEdit *FindEdit;
    QCheckBox *WholeWordBox;
    QCheckBox *MatchCaseBox;
    QRadioButton *UpButton;     // offered, but every search runs forward
    QRadioButton *DownButton;
    QPushButton *FindNextButton;
    QPushButton *CancelButton;

signals:
    void findNext();
};

class TReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget *parent);

    QString findText() const;
    QString replaceText() const;
    bool matchCase() const;
    bool wholeWord() const;

    QLineEdit *FindEdit;
    QLineEdit *ReplaceEdit;
    QCheckBox *WholeWordBox;
    QCheckBox *MatchCaseBox;
    QPushButton *FindNextButton;
    QPushButton *ReplaceButton;
    QPushButton *ReplaceAllButton;
    QPushButton *CancelButton;

signals:
    void findNext();
    void replace();     // the replace button and the replace-all button alike
};
