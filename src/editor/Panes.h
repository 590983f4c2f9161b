#pragma once
// The two text panes of the main window. unicodePane (the Unicode pane) keeps
// character formatting; sixDotPane (the 6-dot pane) holds plain text. Text
// pasted into either pane is normalised to NFC first: decomposed accents would
// each open a Latin passage in the conversion.

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

// The longest paragraph `text` would make in place of the cursor's selection,
// when it is longer than MaxParagraphLength (ParagraphLimit.h); else 0.
qsizetype ParagraphTooLongAfterInsert(const QTextCursor &c, const QString &text);

// A pasted or dropped text that would make a paragraph longer than
// MaxParagraphLength (ParagraphLimit.h) is refused: the pane stays as it was
// and says why through insertionRefused.
class UnicodePane : public QTextEdit {
    Q_OBJECT
public:
    explicit UnicodePane(QWidget *parent = nullptr);
signals:
    void insertionRefused(const QString &message);
protected:
    void insertFromMimeData(const QMimeData *source) override;
};

class SixDotPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SixDotPane(QWidget *parent = nullptr);
signals:
    void insertionRefused(const QString &message);
protected:
    void insertFromMimeData(const QMimeData *source) override;
};

// The rows of a pane: its paragraphs, the text's own lines. How the pane wraps
// them is a matter of display only, so conversions and files never depend on
// the window's width or font. A final empty paragraph (after a trailing line
// break) is not a row.
QStringList PaneRows(QTextEdit *pane);
QStringList PaneRows(QPlainTextEdit *pane);

// The caret of a pane as a plain offset, and putting it there (held inside
// the pane's text).
template <class Pane>
int caretOf(Pane *pane)
{
    return pane->textCursor().position();
}

template <class Pane>
void setCaret(Pane *pane, int position)
{
    QTextCursor c = pane->textCursor();
    const int last = pane->document()->characterCount() - 1;
    c.setPosition(std::clamp(position, 0, std::max(last, 0)));
    pane->setTextCursor(c);
}
