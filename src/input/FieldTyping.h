#pragma once
// Typing into a dialog's text field (the search and replace fields) as into
// the active pane: installed as an event filter on the field, it asks the
// typist what each key makes (Beta Code letters and mark keys in the Unicode
// pane, the keys as typed in the 6-dot pane), edits the field and speaks the
// echo.

#include <QObject>

class Typist;

class FieldTyping : public QObject {
    Q_OBJECT
public:
    explicit FieldTyping(Typist &typist, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Typist &typist_;
};
