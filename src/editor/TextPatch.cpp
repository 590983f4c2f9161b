#include "editor/TextPatch.h"
#include "editor/RemovedText.h"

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

static TextPatch applyPatch(QTextDocument *doc, const QString &current, const QString &text,
                             const QTextCharFormat *format)
{
    const TextPatch p = DiffTexts(current, text);
    if (p.isEmpty())
        return p;
    ExpectRemovedText(doc, p.start, current.mid(p.start, p.removed));
    QTextCursor c(doc);
    c.beginEditBlock();
    c.setPosition(int(p.start));
    c.setPosition(int(p.start + p.removed), QTextCursor::KeepAnchor);
    if (format)
        c.insertText(p.inserted, *format);
    else
        c.insertText(p.inserted);
    c.endEditBlock();
    return p;
}

TextPatch PatchDocument(QTextDocument *doc, const QString &text, const QTextCharFormat *format)
{
    return applyPatch(doc, DocumentText(doc), text, format);
}

TextPatch PatchedText::patch(QTextDocument *doc, const QString &text, const QTextCharFormat *format)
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
    const TextPatch p = applyPatch(doc, known_ ? text_ : DocumentText(doc), text, format);
    patching_ = false;
    text_ = text;
    known_ = true;
    return p;
}
