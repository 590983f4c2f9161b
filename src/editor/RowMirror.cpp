/*
 * Keeps rows_ as a copy of the document's paragraph texts, with an empty last paragraph held apart
 * in lastEmpty_, and keeps one changed flag per paragraph, the last one included. The constructor
 * reads everything and then follows contentsChange. Each change reads again only the paragraphs
 * from its start to its end and splices them into both lists. When the numbers do not fit,
 * everything is read again. While aligning_ is set, nothing new is flagged; takeChangedByOthers
 * hands out the flags and keepChangedByOthers filters them.
 */
#include "editor/RowMirror.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

RowMirror::RowMirror(QTextDocument *doc, QObject *parent) : QObject(parent), doc_(doc)
{
    doc_->documentLayout();  // a document reports its changes only once it has a layout
    readAll();
    connect(doc_, &QTextDocument::contentsChange, this, &RowMirror::contentsChange);
}

void RowMirror::readAll()
{
    rows_.clear();
    rows_.reserve(doc_->blockCount());
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next())
        rows_.append(b.text());
    // Sized before the empty last paragraph is dropped, so the flags count it; when not aligning,
    // 3 paragraphs give {1,1,1}.
    changed_.assign(size_t(rows_.size()), aligning_ ? 0 : 1);
    anyChanged_ = !aligning_;
    // A document always has a block, so constLast has a paragraph to read.
    lastEmpty_ = rows_.constLast().isEmpty();
    if (lastEmpty_)
        rows_.removeLast();
}

void RowMirror::contentsChange(int position, int, int added)
{
    // The paragraphs from the one holding the change's start to the one
    // holding its end are read again; the count of paragraphs removed
    // follows from the document's new paragraph count.
    const QTextBlock first = doc_->findBlock(position);
    // The end is found in the new text, so the removed count is not needed.
    const QTextBlock last = doc_->findBlock(position + added);
    if (!first.isValid() || !last.isValid()) {
        readAll();
        return;
    }
    // Paragraph numbers count the empty last paragraph, held apart.
    QStringList &paragraphs = rows_;
    if (lastEmpty_)
        paragraphs.append(QString());
    const qsizetype from = first.blockNumber(), to = last.blockNumber() + 1;
    const qsizetype delta = doc_->blockCount() - paragraphs.size();
    // Example: 5 paragraphs, Enter pressed in paragraph 2: blockCount 6, from 2, to 4, delta 1,
    // oldTo 3, so old [2,3) becomes two paragraphs.
    const qsizetype oldTo = to - delta;
    // A range outside the kept paragraphs means the copy no longer matches the document.
    if (oldTo < from || oldTo > paragraphs.size()) {
        readAll();
        return;
    }
    QStringList texts;
    texts.reserve(to - from);
    for (QTextBlock b = first; b.isValid() && b.blockNumber() < to; b = b.next())
        texts.append(b.text());
    // Replace paragraphs [from, oldTo) by `texts`, in place where the counts allow.
    const qsizetype common = std::min(oldTo - from, texts.size());
    for (qsizetype i = 0; i < common; ++i)
        paragraphs[from + i] = texts.at(i);
    if (texts.size() > common)
        paragraphs.insert(from + common, texts.size() - common, QString());
    else if (oldTo - from > common)
        paragraphs.remove(from + common, oldTo - from - common);
    for (qsizetype i = common; i < texts.size(); ++i)
        paragraphs[from + i] = texts.at(i);
    // The flags get the same splice; new entries start at 0 and are set below unless aligning.
    const auto at = changed_.begin() + from + common;
    if (texts.size() > common)
        changed_.insert(at, size_t(texts.size() - common), 0);
    else if (oldTo - from > common)
        changed_.erase(at, at + (oldTo - from - common));
    if (!aligning_) {
        for (qsizetype i = from; i < to; ++i)
            changed_[size_t(i)] = 1;
        anyChanged_ = true;
    }
    // Worked out again because the edit may have added or removed a final line break.
    lastEmpty_ = paragraphs.constLast().isEmpty();
    if (lastEmpty_)
        paragraphs.removeLast();
}

std::vector<int> RowMirror::takeChangedByOthers()
{
    std::vector<int> numbers;
    // Lets the common case skip scanning every flag.
    if (!anyChanged_)
        return numbers;
    for (size_t i = 0; i < changed_.size(); ++i)
        if (changed_[i]) {
            numbers.push_back(int(i));
            changed_[i] = 0;
        }
    anyChanged_ = false;
    return numbers;
}

void RowMirror::keepChangedByOthers(const std::function<bool(int)> &keep)
{
    if (!anyChanged_)
        return;
    anyChanged_ = false;
    for (size_t i = 0; i < changed_.size(); ++i)
        if (changed_[i]) {
            // `keep` is asked only about flagged paragraphs, in ascending order.
            changed_[i] = keep(int(i)) ? 1 : 0;
            anyChanged_ = anyChanged_ || changed_[i];
        }
}
