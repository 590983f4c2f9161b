#include "input/FieldTyping.h"

#include "input/Typist.h"

#include <QKeyEvent>
#include <QLineEdit>

FieldTyping::FieldTyping(Typist &typist, QObject *parent) : QObject(parent), typist_(typist) {}

bool FieldTyping::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field || event->type() != QEvent::KeyPress || field->isReadOnly())
        return QObject::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    QChar key;
    if (ke->key() == Qt::Key_Backspace && !field->hasSelectedText())
        key = QChar(8);
    else if (ke->text().size() == 1 && ke->text().at(0).isPrint())
        key = ke->text().at(0);
    else
        return false;

    // A selection is what the key replaces: the caret stands where it begins.
    const QString text = field->text();
    const int start = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    const int end = field->hasSelectedText() ? start + int(field->selectedText().size()) : start;
    const FieldEdit edit = typist_.fieldKey(key, text.left(start), text.mid(end));
    if (edit.taken) {
        const int from = std::max(0, start - edit.removeBefore);
        field->setSelection(from, end - from);
        field->insert(edit.insert);
    }
    if (!edit.echo.isEmpty())
        typist_.speak(edit.echo);
    return edit.taken;
}
