/*
 * Handles pasting into the two panes and reads their rows. Both panes normalise pasted text to NFC
 * and check it with ParagraphTooLongAfterInsert before inserting. That check measures the text
 * left before and after the selection in its paragraphs and passes the numbers to
 * LongestParagraphAfterInsert. A refusal emits insertionRefused and leaves the pane unchanged. The
 * Unicode pane keeps the formats of pasted HTML by normalising it fragment by fragment in a
 * scratch document, and PaneRows reads the paragraphs and drops a final empty one.
 */
#include "editor/Panes.h"

#include "editor/ParagraphLimit.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

static QString nfc(const QString &text) { return text.normalized(QString::NormalizationForm_C); }

qsizetype ParagraphTooLongAfterInsert(const QTextCursor &c, const QString &text)
{
    // before is the selection start's column in its paragraph, and after is the count of
    // characters from the selection end to the end of its paragraph (length - 1 leaves out the
    // paragraph separator). Example: selecting 2..4 in "abcdef" at position 0 gives before 2 and
    // after 0 + 7 - 1 - 4 = 2.
    const QTextBlock first = c.document()->findBlock(c.selectionStart());
    const QTextBlock last = c.document()->findBlock(c.selectionEnd());
    const qsizetype longest = LongestParagraphAfterInsert(
        c.selectionStart() - first.position(),
        std::u16string_view(reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size())),
        last.position() + last.length() - 1 - c.selectionEnd());
    // 0 means the insertion fits; otherwise the length returned is quoted in the refusal message.
    return longest > MaxParagraphLength ? longest : 0;
}

// Greek, 6-dot code and Italian run left to right. Said once for the whole
// document: otherwise the layout looks for each paragraph's direction in its
// text, all paragraphs after an edit, on every edit.
static void leftToRight(QTextDocument *doc)
{
    QTextOption option = doc->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    doc->setDefaultTextOption(option);
}

UnicodePane::UnicodePane(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("unicodePane"));
    setAcceptRichText(true);
    leftToRight(document());
}

void UnicodePane::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source)
        return;
    if (source->hasHtml()) {
        // Keep the formatting, normalise the text of every fragment.
        QTextDocument doc;
        doc.setHtml(source->html());
        // The length is checked on the plain text of the parsed HTML, before any fragment is
        // normalised.
        if (const qsizetype longest = ParagraphTooLongAfterInsert(textCursor(), doc.toPlainText())) {
            emit insertionRefused(PastedParagraphTooLongText(longest));
            return;
        }
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                QTextFragment f = it.fragment();
                const QString text = f.text();
                const QString normal = nfc(text);
                if (normal == text)
                    continue;
                QTextCursor c(&doc);
                c.setPosition(f.position());
                c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
                // The replacement takes the fragment's own character format, so only the text
                // changes and the formatting is kept.
                c.insertText(normal, f.charFormat());
                // The block's fragments changed: start the block again.
                it = b.begin();
            }
        }
        // The whole formatted fragment replaces the current selection in one insertion.
        textCursor().insertFragment(QTextDocumentFragment(&doc));
        ensureCursorVisible();
        return;
    }
    if (source->hasText()) {
        const QString text = nfc(source->text());
        if (const qsizetype longest = ParagraphTooLongAfterInsert(textCursor(), text)) {
            emit insertionRefused(PastedParagraphTooLongText(longest));
            return;
        }
        textCursor().insertText(text);
        ensureCursorVisible();
    }
}

SixDotPane::SixDotPane(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("sixDotPane"));
    leftToRight(document());
}

void SixDotPane::insertFromMimeData(const QMimeData *source)
{
    // The 6-dot pane holds plain text only, so a source with nothing but HTML is ignored.
    if (isReadOnly() || !source || !source->hasText())
        return;
    const QString text = nfc(source->text());
    if (const qsizetype longest = ParagraphTooLongAfterInsert(textCursor(), text)) {
        emit insertionRefused(PastedParagraphTooLongText(longest));
        return;
    }
    textCursor().insertText(text);
    ensureCursorVisible();
}

namespace {

QStringList rowsOf(const QTextDocument *doc)
{
    QStringList rows;
    rows.reserve(doc->blockCount());
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // A block of length 1 holds only its separator. An entirely empty document is a single
        // such block, so it gives no rows at all.
        if (!b.next().isValid() && b.length() <= 1)
            break;  // the empty paragraph after a final line break
        rows.append(b.text());
    }
    return rows;
}

}  // namespace

QStringList PaneRows(QTextEdit *pane) { return rowsOf(pane->document()); }
QStringList PaneRows(QPlainTextEdit *pane) { return rowsOf(pane->document()); }
