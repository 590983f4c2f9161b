#include "editor/TextPatch.h"
#include "editor/RemovedText.h"

#include <QList>
#include <QTextBlock>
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

std::vector<TextPatch> RowEdits(const QStringList &from, const QStringList &to,
                                const std::function<qsizetype(qsizetype)> &rowStart)
{
    const qsizetype t = from.size(), o = to.size();
    qsizetype prefix = 0;
    while (prefix < t && prefix < o && from.at(prefix) == to.at(prefix))
        ++prefix;
    if (prefix == t && prefix == o)
        return {};
    qsizetype suffix = 0;
    while (suffix < t - prefix && suffix < o - prefix && from.at(t - 1 - suffix) == to.at(o - 1 - suffix))
        ++suffix;
    std::vector<TextPatch> edits;
    if (t == o) {
        // Each edit costs a pane a layout pass over all the text after it:
        // edits of rows a few characters apart are made one, the text between
        // them replaced by itself.
        constexpr qsizetype kJoinGap = 80;
        qsizetype lastRow = -1, lastEnd = 0;  // the last edit's row and where it ends in that row
        for (qsizetype i = prefix; i < t - suffix; ++i) {
            if (from.at(i) == to.at(i))
                continue;
            TextPatch p = DiffTexts(from.at(i), to.at(i));
            const qsizetype begin = p.start, end = p.start + p.removed;
            p.start += rowStart(i);
            if (!edits.empty() && p.start - (edits.back().start + edits.back().removed) <= kJoinGap) {
                TextPatch &last = edits.back();
                QString between = from.at(lastRow).sliced(lastEnd) + u'\n';
                for (qsizetype r = lastRow + 1; r < i; ++r)
                    between += from.at(r) + u'\n';
                between += from.at(i).first(begin);
                last.removed += between.size() + p.removed;
                last.inserted += between + p.inserted;
            } else {
                edits.push_back(std::move(p));
            }
            lastRow = i;
            lastEnd = end;
        }
        return edits;
    }
    QString a, b;
    for (qsizetype i = prefix; i < t - suffix; ++i)
        a += from.at(i) + u'\n';
    for (qsizetype i = prefix; i < o - suffix; ++i)
        b += to.at(i) + u'\n';
    const qsizetype at = rowStart(prefix);
    edits = LineEdits(a, b);
    for (TextPatch &p : edits)
        p.start += at;
    return edits;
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

std::vector<TextPatch> PatchRows(QTextDocument *doc, const QStringList &shown, const QStringList &rows,
                                 const QTextCharFormat *format)
{
    if (rows.isEmpty())
        return PatchDocument(doc, QString(), format);
    QTextCursor c(doc);
    std::vector<TextPatch> applied;
    if (!doc->lastBlock().text().isEmpty()) {
        // Every row is followed by a line break, the last one too.
        TextPatch p;
        p.start = doc->characterCount() - 1;
        p.inserted = QStringLiteral("\n");
        c.movePosition(QTextCursor::End);
        if (format)
            c.insertText(p.inserted, *format);
        else
            c.insertText(p.inserted);
        applied.push_back(p);
    }
    const std::vector<TextPatch> edits = RowEdits(shown, rows, [doc](qsizetype i) {
        return qsizetype(doc->findBlockByNumber(int(i)).position());
    });
    // The removed texts, read before anything moves.
    std::vector<QString> removed;
    removed.reserve(edits.size());
    for (const TextPatch &p : edits) {
        QString text;
        if (p.removed > 0) {
            QTextCursor r(doc);
            r.setPosition(int(p.start));
            r.setPosition(int(p.start + p.removed), QTextCursor::KeepAnchor);
            text = r.selectedText();
            text.replace(QChar::ParagraphSeparator, u'\n');
        }
        removed.push_back(std::move(text));
    }
    // Last to first, each a change of its own (see applyPatch).
    for (size_t i = edits.size(); i-- > 0;) {
        const TextPatch &p = edits[i];
        ExpectRemovedText(doc, p.start, removed[i]);
        c.setPosition(int(p.start));
        c.setPosition(int(p.start + p.removed), QTextCursor::KeepAnchor);
        if (format)
            c.insertText(p.inserted, *format);
        else
            c.insertText(p.inserted);
    }
    applied.insert(applied.begin(), edits.begin(), edits.end());
    return applied;
}

std::vector<TextPatch> PatchDocument(QTextDocument *doc, const QString &text, const QTextCharFormat *format)
{
    return applyPatch(doc, DocumentText(doc), text, format);
}
