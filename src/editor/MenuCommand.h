#pragma once
// One item of the main menu. The menu answers its shortcuts itself (see
// MenuDispatcher): an item keeps its own enabled flag, because Qt disables
// hidden actions while hidden items must still answer their shortcuts.

#include <QAction>
#include <QKeyCombination>
#include <QString>

#include <functional>
#include <vector>

class QMenu;

// How a key reaches a menu item: by key and modifiers (Ctrl, Alt, Shift), or
// by the character the key produces (the mark keys, which are defined on the
// Italian layout and must work the same on every layout).
struct MenuShortcut {
    enum class Kind { None, Key, Char };
    Kind kind = Kind::None;
    QKeyCombination key;     // Kind::Key
    QChar character;         // Kind::Char
    QString label;           // what the menu shows, e.g. "Ctrl+N", "Maiusc+8"

    static MenuShortcut none() { return {}; }
    static MenuShortcut byKey(QKeyCombination k, QString label);
    static MenuShortcut byChar(QChar c, QString label);
};

class MenuCommand : public QAction {
    Q_OBJECT
public:
    MenuCommand(QString name, QString caption, MenuShortcut shortcut, QObject *parent);

    const QString &name() const { return name_; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isVisible() const { return visible_; }
    void setVisible(bool on);

    const MenuShortcut &menuShortcut() const { return shortcut_; }

    // Click handler: run when the item is chosen in the menu or reached by a
    // shortcut (for a menu: before any of its items is reached by a shortcut).
    std::function<void()> onClick;

    // Sub-items, in menu order (empty for a plain command).
    std::vector<MenuCommand *> items;
    MenuCommand *parentItem = nullptr;
    QMenu *subMenu = nullptr;

    void click() { if (onClick) onClick(); }

private:
    void apply();
    QString name_;
    MenuShortcut shortcut_;
    bool enabled_ = true, visible_ = true;
};
