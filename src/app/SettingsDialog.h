#pragma once
// SettingsDialog: the settings dialog "Impostazioni".

#include <QDialog>
#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeView;
struct AppState;

// A digits-only text with up and down arrows. The arrows keep the value within
// [minimum, maximum]; a typed value is checked against the range only after
// holdTypedValues().
class UpDownEdit : public QWidget {
    Q_OBJECT
public:
    UpDownEdit(int minimum, int maximum, const QString &accessibleName, QWidget *parent);
    QLineEdit *edit;
    QToolButton *up, *down;
    int minimum, maximum;
    void stepBy(int steps);
    // A typed number outside the range becomes its nearest bound when the
    // typing ends, and text() gives it so at any time; empty text stays.
    void holdTypedValues();
    QString text() const;
    void setText(const QString &text);
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
private:
    bool holdsTypedValues_ = false;
};

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(AppState &state, QWidget *parent = nullptr);

    QLineEdit *folderEdit;            // documents folder
    QPushButton *browseButton;        // "Sfoglia"
    UpDownEdit *timerEdit;      // 100..500
    UpDownEdit *rateEdit;       // 40..80
    UpDownEdit *charsEdit;      // 10..250
    UpDownEdit *linesEdit;      // 0..200
    QPushButton *okButton;        // "Ok"
    QPushButton *cancelButton;        // "Annulla"
    // Folder browser
    QFrame *browserPanel;
    QTreeView *folderList;
    QFileSystemModel *folderModel;
    QComboBox *driveList;
    QPushButton *browserOkButton;        // browser "Ok"
    QPushButton *browserCancelButton;        // browser "Annulla"

    void showCurrentValues();         // shows the current values
    void browseFolders();
    void acceptSettings();
    void cancelSettings();
    void takeBrowsedFolder();
    QString currentFolder() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppState &st;
};
