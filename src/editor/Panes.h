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
    // Raised whenever character formats may have changed without a change of
    // the text (formats change how the rows wrap).
    int formatEpoch = 0;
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

// The rows of a pane as it displays them: each paragraph split where the pane
// wraps it. A final empty paragraph (after a trailing line break) is not a row.
// The rows of each paragraph are kept with it and taken again while its text,
// the pane's width and font (and, for the Unicode pane, its formats) stay.
QStringList PaneRows(QTextEdit *pane);
QStringList PaneRows(QPlainTextEdit *pane);
