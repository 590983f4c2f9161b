#pragma once
// Typing into a dialog's text field (the search and replace fields) as into
// the active pane: installed as an event filter on the field, it asks what
// each key makes (Beta Code letters and mark keys in the Unicode pane, the
// keys as typed in the 6-dot pane), edits the field and speaks the echo.

#include <QObject>
#include <QString>

class Typist;

// A key typed into a dialog's text field, taken as the active pane would
// take it.
struct FieldEdit {
    bool taken = false;    // the field is edited by removing and inserting; the key goes no further
    int removeBefore = 0;  // characters before the caret that the insertion replaces
    QString insert;
    QString echo;          // what is spoken; nothing when empty
};

// What a key does in a text field in the active pane's mode: `key` as the
// key handlers receive it (Backspace 8), `beforeCaret` and `afterCaret` the
// field's text on either side of the caret. The typing state is left as it
// was.
FieldEdit FieldKey(Typist &typist, QChar key, const QString &beforeCaret, const QString &afterCaret);

class FieldTyping : public QObject {
    Q_OBJECT
public:
    explicit FieldTyping(Typist &typist, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Typist &typist_;
};
