/*
 * Pasting into either edit pane puts text in Unicode normalisation form C. The rich pane keeps the
 * HTML formatting of a paste and rewrites only the text of each fragment, while the plain pane
 * takes only plain text. PaneRows splits a pane's text into the rows it wraps into on screen. For
 * a shown pane it uses the pane's own block layouts, laying a block out first when needed. For a
 * hidden pane it lays each block out again at the width the text would have if the pane were
 * shown.
 */
#include "app/Panes.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QStyle>

// Form C composes a base letter and a following combining mark into one precomposed character
// where Unicode has one, so pasted text compares equal to typed text.
static QString nfc(const QString &text) { return text.normalized(QString::NormalizationForm_C); }

TUnicodePane::TUnicodePane(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("RichEdit1"));
    setAcceptRichText(true);
}

void TUnicodePane::insertFromMimeData(const QMimeData *source)
{
    // A read-only pane or a null source takes nothing. HTML is preferred over text, so formatted
    // pastes keep their formatting.
    if (isReadOnly() || !source)
        return;
    if (source->hasHtml()) {
        // Keep the formatting, normalise the text of every fragment.
        QTextDocument doc;
        doc.setHtml(source->html());
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                QTextFragment f = it.fragment();
                const QString text = f.text();
                const QString normal = nfc(text);
                if (normal == text)
                    continue;
                // The cursor spans exactly the fragment. Inserting with the fragment's own
                // character format replaces the text without changing its style.
                QTextCursor c(&doc);
                c.setPosition(f.position());
                c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
                c.insertText(normal, f.charFormat());
                // The block's fragments changed: start the block again.
                it = b.begin();
            }
        }
        // The whole normalised scratch document goes in at the caret as one fragment.
        textCursor().insertFragment(QTextDocumentFragment(&doc));
        ensureCursorVisible();
        return;
    }
    if (source->hasText()) {
        textCursor().insertText(nfc(source->text()));
        ensureCursorVisible();
    }
}

TSixDotPane::TSixDotPane(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("RichEdit2"));
}

void TSixDotPane::insertFromMimeData(const QMimeData *source)
{
    // HTML is ignored here: only the plain text of a paste reaches this pane.
    if (isReadOnly() || !source || !source->hasText())
        return;
    textCursor().insertText(nfc(source->text()));
    ensureCursorVisible();
}

// Rows of one block: its layout's lines once the pane has laid it out.
static void appendBlockRows(const QTextBlock &block, QStringList &rows)
{
    const QString text = block.text();
    const QTextLayout *layout = block.layout();
    // A block that has no layout, has one line, or is empty becomes a single row of its whole
    // text.
    if (!layout || layout->lineCount() <= 1 || text.isEmpty()) {
        rows.append(text);
        return;
    }
    // Each laid-out line gives a row cut from the block text by its start and length. For example,
    // "abc def" wrapped after "abc " gives "abc " and "def".
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        rows.append(text.mid(line.textStart(), line.textLength()));
    }
}

// Rows of a pane that is not shown: its blocks laid out at the width the
// pane's text has when it is shown.
template <class Pane>
static QStringList rowsAtPaneWidth(Pane *pane)
{
    QTextDocument *doc = pane->document();
    const int scrollBar = pane->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                              ? 0
                              : pane->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pane);
    // Text width is the pane width less both frame sides, any scroll bar and both document
    // margins. For example, 400 − 2·1 − 16 − 2·4 gives 374.
    const qreal width = pane->width() - 2 * pane->frameWidth() - scrollBar - 2 * doc->documentMargin();
    QStringList rows;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // The empty last block, left by a final line break, adds no row.
        if (!b.next().isValid() && b.text().isEmpty())
            break;
        const QString text = b.text();
        // An empty block, or a pane too narrow to lay out, still keeps its one row.
        if (text.isEmpty() || width <= 0) {
            rows.append(text);
            continue;
        }
        QTextLayout layout(text, doc->defaultFont());
        // The block's own formats go on top of the default font, so styled runs take the width
        // they have on screen.
        layout.setFormats(b.textFormats());
        QTextOption option = doc->defaultTextOption();
        // This wrap mode also breaks a word longer than the width, so no row overflows.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            rows.append(text.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    return rows;
}

template <class Pane>
static QStringList rowsOf(Pane *pane)
{
    // A hidden pane's layouts are not kept at its shown width, so they are built again here.
    if (!pane->isVisible())
        return rowsAtPaneWidth(pane);
    QStringList rows;
    QTextDocument *doc = pane->document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (!b.next().isValid() && b.text().isEmpty())
            break;  // the empty paragraph after a final line break
        // Asking for the block's rectangle lays the block out when the pane
        // has not done so yet.
        if (b.layout() && b.layout()->lineCount() == 0)
            layout->blockBoundingRect(b);
        appendBlockRows(b, rows);
    }
    return rows;
}

// Both pane kinds share one template and differ only in type.
QStringList PaneRows(QTextEdit *pane) { return rowsOf(pane); }
QStringList PaneRows(QPlainTextEdit *pane) { return rowsOf(pane); }
