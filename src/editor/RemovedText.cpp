/*
 * Keeps one expected removal and, from the first announcement on, puts handleUpdate in front of
 * whatever accessibility update handler was installed before. ExpectRemovedText records the
 * document, position and removed text. The next TextRemoved or TextUpdated event from a QTextEdit
 * or QPlainTextEdit showing that document uses up the record. If its position and removed length
 * agree, a copy of the event carrying the recorded text is passed on in its place. Every other
 * event is passed on unchanged.
 */
#include "editor/RemovedText.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include <utility>

namespace {

struct Expected {
    const QTextDocument *doc = nullptr;
    qsizetype position = 0;
    QString text;
};

// One announcement at a time: it is made just before the edit it describes.
Expected expected;
QAccessible::UpdateHandler previousHandler = nullptr;

void forward(QAccessibleEvent *event);

const QTextDocument *documentOf(QObject *object)
{
    if (auto *edit = qobject_cast<QTextEdit *>(object))
        return edit->document();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(object))
        return edit->document();
    return nullptr;
}

void handleUpdate(QAccessibleEvent *event)
{
    const QAccessible::Event type = event->type();
    if ((type != QAccessible::TextRemoved && type != QAccessible::TextUpdated) || !expected.doc
        || documentOf(event->object()) != expected.doc) {
        forward(event);
        return;
    }
    // Any removal or update event from the expected document uses up the record, whether or not it
    // matches, so the record never reaches a later edit.
    const Expected e = std::exchange(expected, Expected{});
    if (type == QAccessible::TextRemoved) {
        auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        // Only position and length are compared: for "ab" expected at 5, an event at 5 that
        // removed two characters matches.
        if (removed->changePosition() == e.position && removed->textRemoved().size() == e.text.size()) {
            QAccessibleTextRemoveEvent real(event->object(), int(e.position), e.text);
            forward(&real);
            return;
        }
    } else {
        auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        if (updated->changePosition() == e.position && updated->textRemoved().size() == e.text.size()) {
            QAccessibleTextUpdateEvent real(event->object(), int(e.position), e.text, updated->textInserted());
            forward(&real);
            return;
        }
    }
    forward(event);
}

void forward(QAccessibleEvent *event)
{
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // No handler before ours: let Qt deliver the event its own way.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(handleUpdate);
}

}  // namespace

void ExpectRemovedText(const QTextDocument *doc, qsizetype position, const QString &removed)
{
    // An empty removal leaves any earlier expectation in place.
    if (removed.isEmpty())
        return;
    // Runs once; the handler that was installed at that moment is the one forward passes events
    // to.
    static const bool installed = [] {
        previousHandler = QAccessible::installUpdateHandler(handleUpdate);
        return true;
    }();
    (void)installed;
    QString text = removed;
    text.replace(u'\n', QChar::ParagraphSeparator);  // as Qt sends inserted text
    expected = Expected{doc, position, text};
}
