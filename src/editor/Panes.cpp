#include "editor/Panes.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QStyle>

namespace {
void trackChanges(QTextDocument *doc);
}

static QString nfc(const QString &text) { return text.normalized(QString::NormalizationForm_C); }

UnicodePane::UnicodePane(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("unicodePane"));
    setAcceptRichText(true);
    trackChanges(document());
}

void UnicodePane::insertFromMimeData(const QMimeData *source)
{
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
                QTextCursor c(&doc);
                c.setPosition(f.position());
                c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
                c.insertText(normal, f.charFormat());
                // The block's fragments changed: start the block again.
                it = b.begin();
            }
        }
        textCursor().insertFragment(QTextDocumentFragment(&doc));
        ensureCursorVisible();
        return;
    }
    if (source->hasText()) {
        textCursor().insertText(nfc(source->text()));
        ensureCursorVisible();
    }
}

SixDotPane::SixDotPane(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("sixDotPane"));
    trackChanges(document());
}

void SixDotPane::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText())
        return;
    textCursor().insertText(nfc(source->text()));
    ensureCursorVisible();
}

namespace {

// Rows of one paragraph, kept with it.
struct BlockRows : QTextBlockUserData {
    bool valid = false;  // cleared by every change of the paragraph (text or formats)
    quint64 key = 0;
    QStringList rows;
};

int epochOf(QTextEdit *pane) { return static_cast<UnicodePane *>(pane)->formatEpoch; }
int epochOf(QPlainTextEdit *) { return 0; }

template <class Pane>
quint64 layoutKey(Pane *pane, bool visible)
{
    const QFont f = pane->font();
    quint64 key = quint64(qHash(f.key()));
    key = key * 1000003u + quint64(pane->viewport()->width());
    key = key * 1000003u + quint64(pane->width());
    key = key * 1000003u + quint64(epochOf(pane));
    key = key * 2u + (visible ? 1u : 0u);
    key = key * 3u + quint64(pane->lineWrapMode());
    return key;
}

// Rows of a block the pane has laid out: its layout's lines.
void laidOutRows(QAbstractTextDocumentLayout *docLayout, const QTextBlock &block, QStringList &rows)
{
    const QString text = block.text();
    QTextLayout *layout = block.layout();
    if (!text.isEmpty())
        docLayout->blockBoundingRect(block);  // lays the block out when it is not yet
    if (!layout || layout->lineCount() <= 1 || text.isEmpty()) {
        rows.append(text);
        return;
    }
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        rows.append(text.mid(line.textStart(), line.textLength()));
    }
}

// Rows of a block of a pane that is not shown: laid out here at the width
// the pane's text has when it is shown.
void rowsAtWidth(const QTextDocument *doc, const QTextBlock &block, qreal width, QStringList &rows)
{
    const QString text = block.text();
    if (text.isEmpty() || width <= 0) {
        rows.append(text);
        return;
    }
    QTextLayout layout(text, doc->defaultFont());
    layout.setFormats(block.textFormats());
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        rows.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
}

template <class Pane>
QStringList rowsOf(Pane *pane)
{
    QTextDocument *doc = pane->document();
    const bool visible = pane->isVisible();
    const quint64 key = layoutKey(pane, visible);
    qreal hiddenWidth = 0;
    if (!visible) {
        const int scrollBar = pane->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                                  ? 0
                                  : pane->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pane);
        hiddenWidth = pane->width() - 2 * pane->frameWidth() - scrollBar - 2 * doc->documentMargin();
    }
    QAbstractTextDocumentLayout *docLayout = doc->documentLayout();
    QStringList rows;
    rows.reserve(doc->blockCount());
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const bool last = !b.next().isValid();
        auto *cache = static_cast<BlockRows *>(b.userData());
        if (cache && cache->valid && cache->key == key) {
            if (last && cache->rows.size() == 1 && cache->rows.first().isEmpty())
                break;  // the empty paragraph after a final line break
            rows += cache->rows;
            continue;
        }
        QStringList blockRows;
        if (visible)
            laidOutRows(docLayout, b, blockRows);
        else
            rowsAtWidth(doc, b, hiddenWidth, blockRows);
        if (!cache) {
            cache = new BlockRows;
            QTextBlock(b).setUserData(cache);
        }
        cache->valid = true;
        cache->key = key;
        cache->rows = blockRows;
        if (last && blockRows.size() == 1 && blockRows.first().isEmpty())
            break;
        rows += blockRows;
    }
    return rows;
}

// Every change of the document (text or formats) invalidates the rows kept
// with the paragraphs it touches.
void trackChanges(QTextDocument *doc)
{
    QObject::connect(doc, &QTextDocument::contentsChange, doc, [doc](int position, int, int added) {
        QTextBlock b = doc->findBlock(position);
        const QTextBlock end = doc->findBlock(position + added);
        for (; b.isValid(); b = b.next()) {
            if (auto *cache = static_cast<BlockRows *>(b.userData()))
                cache->valid = false;
            if (b == end)
                break;
        }
    });
}

}  // namespace

QStringList PaneRows(QTextEdit *pane) { return rowsOf(pane); }
QStringList PaneRows(QPlainTextEdit *pane) { return rowsOf(pane); }
