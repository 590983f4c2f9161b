#pragma once
// TForm6: the settings dialog "Impostazioni".

#include <QDialog>
#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeView;
struct TAppState;

// A digits-only text with up and down arrows. The arrows keep the value within
// [minimum, maximum]; a typed value is not checked against the range.
class TUpDownEdit : public QWidget {
    Q_OBJECT
public:
    TUpDownEdit(int minimum, int maximum, const QString &accessibleName, QWidget *parent);
    QLineEdit *edit;
    QToolButton *up, *down;
    int minimum, maximum;
    void stepBy(int steps);
    QString text() const;
    void setText(const QString &text);
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TForm6 : public QDialog {
    Q_OBJECT
public:
    TForm6(TAppState &state, QWidget *parent = nullptr);

    QLineEdit *Edit1;            // documents folder
    QPushButton *Button1;        // "Sfoglia"
    TUpDownEdit *timerEdit;      // 100..500
    TUpDownEdit *rateEdit;       // 40..80
    TUpDownEdit *charsEdit;      // 10..250
    TUpDownEdit *linesEdit;      // 0..200
    QPushButton *Button2;        // "Ok"
    QPushButton *Button3;        // "Annulla"
    // Folder browser
    QFrame *browserPanel;
    QTreeView *folderList;
    QFileSystemModel *folderModel;
    QComboBox *driveList;
    QPushButton *Button4;        // browser "Ok"
    QPushButton *Button5;        // browser "Annulla"

    void FormActivate();         // shows the current values
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    QString currentFolder() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TAppState &st;
};
