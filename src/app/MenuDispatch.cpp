#include "app/MenuDispatch.h"

#include "app/MenuItem.h"

#include <QKeyEvent>

TMenuKey TMenuKey::of(const QKeyEvent *event)
{
    TMenuKey k;
    k.key = event->key();
    k.modifiers = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    k.text = event->text();
    return k;
}

bool MatchesShortcut(const TMenuItem &item, const TMenuKey &key)
{
    const TShortcut &s = item.menuShortcut();
    switch (s.kind) {
    case TShortcut::Kind::None:
        return false;
    case TShortcut::Kind::Key:
        return key.key == int(s.key.key()) && key.modifiers == s.key.keyboardModifiers();
    case TShortcut::Kind::Char:
        // The character the key produced, typed without Ctrl or Alt.
        return !(key.modifiers & (Qt::ControlModifier | Qt::AltModifier)) && key.text.size() == 1
               && key.text.at(0) == s.character;
    }
    return false;
}

static TMenuItem *findIn(const std::vector<TMenuItem *> &items, const TMenuKey &key)
{
    for (TMenuItem *item : items) {
        if (MatchesShortcut(*item, key))
            return item;
        if (TMenuItem *found = findIn(item->items, key))
            return found;
    }
    return nullptr;
}

TMenuItem *FindShortcutItem(const std::vector<TMenuItem *> &roots, const TMenuKey &key)
{
    return findIn(roots, key);
}

std::vector<QString> RunShortcutWalk(TMenuItem *item)
{
    std::vector<TMenuItem *> chain;
    for (TMenuItem *i = item; i; i = i->parentItem)
        chain.insert(chain.begin(), i);
    std::vector<QString> ran;
    for (TMenuItem *i : chain) {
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
