#pragma once
// The two text panes of the main window. unicodePane (the Unicode pane) keeps
// character formatting; sixDotPane (the 6-dot pane) holds plain text. Text
// pasted into either pane is normalised to NFC first: decomposed accents would
// each open a Latin passage in the conversion.

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>

class UnicodePane : public QTextEdit {
    Q_OBJECT
public:
    explicit UnicodePane(QWidget *parent = nullptr);
protected:
    void insertFromMimeData(const QMimeData *source) override;
};

class SixDotPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SixDotPane(QWidget *parent = nullptr);
protected:
    void insertFromMimeData(const QMimeData *source) override;
};

// The rows of a pane: its paragraphs, the text's own lines. How the pane wraps
// them is a matter of display only, so conversions and files never depend on
// the window's width or font. A final empty paragraph (after a trailing line
// break) is not a row.
QStringList PaneRows(QTextEdit *pane);
QStringList PaneRows(QPlainTextEdit *pane);
