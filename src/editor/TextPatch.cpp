#include "editor/TextPatch.h"
#include "editor/RemovedText.h"

#include <QList>
#include <QObject>
#include <QTextCursor>
#include <QTextDocument>

TextPatch DiffTexts(QStringView from, QStringView to)
{
    const qsizetype limit = std::min(from.size(), to.size());
    qsizetype prefix = 0;
    while (prefix < limit && from[prefix] == to[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < limit - prefix && from[from.size() - 1 - suffix] == to[to.size() - 1 - suffix])
        ++suffix;
    // Do not split a surrogate pair.
    if (prefix > 0 && prefix < from.size() && from[prefix].isLowSurrogate())
        --prefix;
    if (suffix > 0 && from.size() - suffix > prefix && from[from.size() - suffix].isLowSurrogate())
        --suffix;
    TextPatch p;
    p.start = prefix;
    p.removed = from.size() - prefix - suffix;
    p.inserted = to.mid(prefix, to.size() - prefix - suffix).toString();
    return p;
}

QString DocumentText(const QTextDocument *doc)
{
    QString text = doc->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

namespace {

qsizetype cost(const std::vector<TextPatch> &edits)
{
    qsizetype n = 0;
    for (const TextPatch &p : edits)
        n += p.removed + p.inserted.size();
    return n;
}

QString joined(const QList<QStringView> &lines, qsizetype from, qsizetype to)
{
    QString text;
    for (qsizetype i = from; i < to; ++i) {
        if (i > from)
            text += u'\n';
        text += lines.at(i);
    }
    return text;
}

// Edits pairing line i of `a` with line i of `b`, counted from the front or
// from the back; the lines left over make one edit at the other end. `start`
// is where the lines begin in the whole text.
std::vector<TextPatch> pairedLineEdits(const QList<QStringView> &a, const QList<QStringView> &b, qsizetype start,
                                       bool fromFront)
{
    const qsizetype n = a.size(), m = b.size(), paired = std::min(n, m);
    const qsizetype aFirst = fromFront ? 0 : n - paired, bFirst = fromFront ? 0 : m - paired;
    std::vector<TextPatch> edits;
    qsizetype at = start;  // where line i of `a` begins
    for (qsizetype i = 0; i < n; ++i) {
        if (i == aFirst && !fromFront && n != m) {
            TextPatch p;  // extra lines at the front
            p.start = start;
            p.removed = at - start;
            p.inserted = n > m ? QString() : joined(b, 0, m - n) + QStringLiteral("\n");
            edits.push_back(std::move(p));
        }
        if (i >= aFirst && i < aFirst + paired) {
            TextPatch p = DiffTexts(a.at(i), b.at(bFirst + i - aFirst));
            if (!p.isEmpty()) {
                p.start += at;
                edits.push_back(std::move(p));
            }
        }
        at += a.at(i).size() + 1;
    }
    if (fromFront && n != m) {
        TextPatch p;  // extra lines at the end
        qsizetype end = start;
        for (qsizetype i = 0; i < paired; ++i)
            end += a.at(i).size() + (i > 0 ? 1 : 0);
        p.start = end;
        p.removed = at - 1 - end;
        p.inserted = n > m ? QString() : QStringLiteral("\n") + joined(b, n, m);
        edits.push_back(std::move(p));
    }
    return edits;
}

}  // namespace

std::vector<TextPatch> LineEdits(QStringView from, QStringView to)
{
    const TextPatch whole = DiffTexts(from, to);
    if (whole.isEmpty())
        return {};
    // Widen the differing range to whole lines; before and after it both
    // texts are the same, so the widened ends fall alike in both.
    qsizetype start = whole.start;
    while (start > 0 && from[start - 1] != u'\n')
        --start;
    const qsizetype fromEnd0 = whole.start + whole.removed;
    qsizetype tail = 0;
    while (fromEnd0 + tail < from.size() && from[fromEnd0 + tail] != u'\n')
        ++tail;
    const qsizetype fromEnd = fromEnd0 + tail;
    const qsizetype toEnd = whole.start + whole.inserted.size() + tail;
    const QList<QStringView> a = from.sliced(start, fromEnd - start).split(u'\n');
    const QList<QStringView> b = to.sliced(start, toEnd - start).split(u'\n');
    if (a.size() == b.size())
        return pairedLineEdits(a, b, start, true);
    // Lines added or removed: pair the lines from the front (extra lines at
    // the end, as a final line break added) or from the back, whichever
    // changes less; one replacement when that is less still.
    std::vector<TextPatch> front = pairedLineEdits(a, b, start, true);
    std::vector<TextPatch> back = pairedLineEdits(a, b, start, false);
    const qsizetype frontCost = cost(front), backCost = cost(back), wholeCost = whole.removed + whole.inserted.size();
    if (wholeCost <= frontCost && wholeCost <= backCost)
        return {whole};
    return frontCost <= backCost ? front : back;
}

static std::vector<TextPatch> applyPatch(QTextDocument *doc, const QString &current, const QString &text,
                                         const QTextCharFormat *format)
{
    std::vector<TextPatch> edits = LineEdits(current, text);
    if (edits.empty())
        return edits;
    // No edit block: the document reports an edit block's changes as one
    // change over the whole range they span, which a screen reader hears
    // as a new text from the first edit to the last.
    QTextCursor c(doc);
    for (auto p = edits.rbegin(); p != edits.rend(); ++p) {
        ExpectRemovedText(doc, p->start, current.mid(p->start, p->removed));
        c.setPosition(int(p->start));
        c.setPosition(int(p->start + p->removed), QTextCursor::KeepAnchor);
        if (format)
            c.insertText(p->inserted, *format);
        else
            c.insertText(p->inserted);
    }
    return edits;
}

std::vector<TextPatch> PatchDocument(QTextDocument *doc, const QString &text, const QTextCharFormat *format)
{
    return applyPatch(doc, DocumentText(doc), text, format);
}

std::vector<TextPatch> PatchedText::patch(QTextDocument *doc, const QString &text, const QTextCharFormat *format)
{
    if (doc != doc_) {
        doc_ = doc;
        known_ = false;
        QObject::disconnect(watch_);
        watch_ = QObject::connect(doc, &QTextDocument::contentsChange, doc, [this](int, int, int) {
            if (!patching_)
                known_ = false;
        });
    }
    patching_ = true;
    std::vector<TextPatch> p = applyPatch(doc, known_ ? text_ : DocumentText(doc), text, format);
    patching_ = false;
    text_ = text;
    known_ = true;
    return p;
}
