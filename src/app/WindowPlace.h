#pragma once
// Where the main window goes, whatever the settings file says: on a screen,
// wholly inside its free area, and at a size that can be used. A window of
// no size or off every screen shows nothing, and a blind user cannot find it.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// The smallest main window that is put on the screen: the menu and a few
// lines of each pane.
inline constexpr QSize MinimumWindowSize{480, 320};

// Places a window asked for at `topLeft` with `size` (any numbers a file may
// hold) on one of `screens` (the free areas of the screens, the first being
// the primary one): the screen that holds most of it, or the primary one when
// it lies off them all. A size below `minimum` in either direction (zero or
// negative included) becomes `fallback`; a size larger than the screen is cut
// to the screen; then the window is moved just far enough to lie inside the
// screen. Without screens the place stays and only the size is made usable.
QRect PlaceWindow(QPoint topLeft, QSize size, const QList<QRect> &screens, QSize minimum, QSize fallback);
