#pragma once
// The menu shortcut rule: a key that is a menu shortcut reaches the first item
// in menu order (each top-level item followed by its items, depth first) whose
// shortcut it is, shown or hidden. The click handlers of the enclosing menus
// run first, outermost first, then the item's own; the walk stops at the first
// disabled menu or item. The key is consumed in every case.

#include <QString>
#include <Qt>

#include <vector>

class QKeyEvent;
class MenuCommand;

// A key as the dispatcher compares it: the key code with its Ctrl, Alt and
// Shift modifiers, and the character it produced (if any).
struct MenuKey {
    int key = 0;
    Qt::KeyboardModifiers modifiers;  // only Ctrl, Alt, Shift
    QString text;

    static MenuKey of(const QKeyEvent *event);
};

bool MatchesShortcut(const MenuCommand &item, const MenuKey &key);

// First item, in menu order, whose shortcut the key is; nullptr when none.
MenuCommand *FindShortcutItem(const std::vector<MenuCommand *> &roots, const MenuKey &key);

// Runs the walk for `item`: enclosing menus' handlers outermost first, then the
// item's, stopping at the first disabled one. Returns the names of the items
// whose handlers ran (for tracing).
std::vector<QString> RunShortcutWalk(MenuCommand *item);
