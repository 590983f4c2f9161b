#pragma once
// The about panel: a frame inside the main window that a screen reader meets
// as a dialog (its version line and credits as its description), keeps Tab
// among its own controls while shown, and whose links are reachable and
// usable from the keyboard.

#include <QFrame>
#include <QLabel>

class QKeyEvent;
class QPushButton;

class AboutPanel : public QFrame {
    Q_OBJECT
public:
    explicit AboutPanel(QWidget *parent);
    // The button Enter presses when the focused control does not take it.
    void setDefaultButton(QPushButton *button) { defaultButton_ = button; }
    // What a screen reader gets as the dialog's text: its labels (links left
    // out) and read-only texts, in order.
    QString describedText() const;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *defaultButton_ = nullptr;
};

// A label that works as a link: it takes the focus, Enter or Space activates
// it, and it reads as a link with a press action.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString &text, QWidget *parent);
    void activate() { emit activated(); }

signals:
    void activated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
