#pragma once
// The find dialog findDialog and the replace dialog replaceDialog: windows
// that stay open beside the main window; each press of one of their buttons
// asks the main window for one search or replacement.

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What both dialogs have: the search field, the two options, find next and
// cancel. The buttons that search are offered only while the field holds
// text.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    QString findText() const;
    bool matchCase() const;
    bool wholeWord() const;
    bool ignoreMarks() const;

    QLineEdit *FindEdit;
    QCheckBox *WholeWordBox;
    QCheckBox *MatchCaseBox;
    QCheckBox *IgnoreMarksBox;  // compares without accents and breathings
    QPushButton *FindNextButton;
    QPushButton *CancelButton;

signals:
    void findNext();

protected:
    SearchDialog(QWidget *parent, const QString &name, const QString &caption);
    // A button of the dialog; Enter presses it while it has the focus.
    QPushButton *addButton(const QString &caption, const QString &name);
    // The search field with its label, on row 0 of `grid`.
    void placeSearchField(QGridLayout *grid);
    // Buttons that are offered only while there is something to search for.
    void offerWhileSearchText(std::initializer_list<QPushButton *> buttons);
};

class FindDialog : public SearchDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget *parent);

    QRadioButton *UpButton;     // offered, but every search runs forward
    QRadioButton *DownButton;
};

class ReplaceDialog : public SearchDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget *parent);

    QString replaceText() const;

    QLineEdit *ReplaceEdit;
    QPushButton *ReplaceButton;
    QPushButton *ReplaceAllButton;

signals:
    void replace();     // the replace button and the replace-all button alike
};
