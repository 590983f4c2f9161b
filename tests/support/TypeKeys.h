#pragma once
// Typing into a widget as the keyboard does: each character as its key and
// its text ("\n" is Enter; the mark keys with the shift of an Italian
// keyboard), so that menu shortcuts, key preview and the panes see what a
// user's keys give them.

#include <QString>
#include <QTest>
#include <QWidget>

inline void typeChar(QWidget *w, QChar c)
{
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    Qt::Key key;
    switch (c.unicode()) {
    case '\n': key = Qt::Key_Return; break;
    case ' ': key = Qt::Key_Space; break;
    case '(': key = Qt::Key_8; mods = Qt::ShiftModifier; break;
    case ')': key = Qt::Key_9; mods = Qt::ShiftModifier; break;
    case '/': key = Qt::Key_7; mods = Qt::ShiftModifier; break;
    case '=': key = Qt::Key_0; mods = Qt::ShiftModifier; break;
    case '\\': key = Qt::Key_Backslash; break;
    case '|': key = Qt::Key_Backslash; mods = Qt::ShiftModifier; break;
    case '+': key = Qt::Key_Plus; break;
    case '*': key = Qt::Key_Plus; mods = Qt::ShiftModifier; break;
    default:
        if (c.isLetter() && c.unicode() < 128)
            key = Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'));
        else
            key = Qt::Key(c.unicode());
        if (c.isUpper())
            mods = Qt::ShiftModifier;
    }
    QTest::sendKeyEvent(QTest::Click, w, key, c == u'\n' ? QString("\r") : QString(c), mods);
}

inline void type(QWidget *w, const QString &text)
{
    for (QChar c : text)
        typeChar(w, c);
}
