#include "editor/MenuCommand.h"

#include <QKeyEvent>
#include <QKeySequence>

MenuShortcut MenuShortcut::byKey(QKeyCombination k, QString label)
{
    MenuShortcut s;
    s.kind = Kind::Key;
    s.key = k;
    s.label = std::move(label);
    return s;
}

MenuShortcut MenuShortcut::byChar(QChar c, QString label)
{
    MenuShortcut s;
    s.kind = Kind::Char;
    s.character = c;
    s.label = std::move(label);
    return s;
}

MenuCommand::MenuCommand(QString name, QString caption, MenuShortcut shortcut, QObject *parent)
    : QAction(caption, parent), name_(std::move(name)), shortcut_(std::move(shortcut))
{
    setObjectName(name_);
    if (shortcut_.kind == MenuShortcut::Kind::Key) {
        // Shown in the menu and told to assistive technology. The menu
        // dispatcher answers the key itself; the widget context keeps Qt's own
        // shortcut handling out of the main window.
        QAction::setShortcut(QKeySequence(shortcut_.key));
        setShortcutContext(Qt::WidgetShortcut);
    } else if (shortcut_.kind == MenuShortcut::Kind::Char) {
        QAction::setShortcut(QKeySequence(shortcut_.character.unicode()));
        setShortcutContext(Qt::WidgetShortcut);
    }
    connect(this, &QAction::triggered, this, [this] { click(); });
}

void MenuCommand::setEnabled(bool on)
{
    enabled_ = on;
    apply();
}

void MenuCommand::setVisible(bool on)
{
    visible_ = on;
    apply();
}

void MenuCommand::apply()
{
    QAction::setVisible(visible_);
    QAction::setEnabled(enabled_);
}
