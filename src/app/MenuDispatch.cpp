#include "app/MenuDispatch.h"

#include "editor/MenuCommand.h"

#include <QKeyEvent>

MenuKey MenuKey::of(const QKeyEvent *event)
{
    MenuKey k;
    k.key = event->key();
    k.modifiers = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    k.text = event->text();
    return k;
}

bool MatchesShortcut(const MenuCommand &item, const MenuKey &key)
{
    const MenuShortcut &s = item.menuShortcut();
    switch (s.kind) {
    case MenuShortcut::Kind::None:
        return false;
    case MenuShortcut::Kind::Key:
        return key.key == int(s.key.key()) && key.modifiers == s.key.keyboardModifiers();
    case MenuShortcut::Kind::Char:
        // The character the key produced, typed without Ctrl or Alt.
        return !(key.modifiers & (Qt::ControlModifier | Qt::AltModifier)) && key.text.size() == 1
               && key.text.at(0) == s.character;
    }
    return false;
}

static MenuCommand *findIn(const std::vector<MenuCommand *> &items, const MenuKey &key)
{
    for (MenuCommand *item : items) {
        if (MatchesShortcut(*item, key))
            return item;
        if (MenuCommand *found = findIn(item->items, key))
            return found;
    }
    return nullptr;
}

MenuCommand *FindShortcutItem(const std::vector<MenuCommand *> &roots, const MenuKey &key)
{
    return findIn(roots, key);
}

std::vector<QString> RunShortcutWalk(MenuCommand *item)
{
    std::vector<MenuCommand *> chain;
    for (MenuCommand *i = item; i; i = i->parentItem)
        chain.insert(chain.begin(), i);
    std::vector<QString> ran;
    for (MenuCommand *i : chain) {
        // A menu's own click handler may change the state of the items below
        // it (the refresh of "Accenti e diacritici"), so each state is read
        // just before its turn.
        if (!i->isEnabled())
            break;
        ran.push_back(i->name());
        i->click();
    }
    return ran;
}
