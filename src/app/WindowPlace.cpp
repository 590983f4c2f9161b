#include "app/WindowPlace.h"

#include <algorithm>

namespace {

// Length of the part of [from, from + length) inside [low, low + span).
long long Overlap(long long from, long long length, long long low, long long span)
{
    return std::max(0LL, std::min(from + length, low + span) - std::max(from, low));
}

}  // namespace

QRect PlaceWindow(QPoint topLeft, QSize size, const QList<QRect> &screens, QSize minimum, QSize fallback)
{
    if (size.width() < minimum.width() || size.height() < minimum.height())
        size = fallback;
    if (screens.isEmpty())
        return QRect(topLeft, size);

    // The screen holding most of the window (in a wide type: the numbers
    // come from a file and may be anywhere).
    const QRect *screen = &screens.first();
    long long best = 0;
    for (const QRect &s : screens) {
        const long long shared = Overlap(topLeft.x(), size.width(), s.x(), s.width())
                                 * Overlap(topLeft.y(), size.height(), s.y(), s.height());
        if (shared > best) {
            best = shared;
            screen = &s;
        }
    }
    size = size.boundedTo(screen->size());
    const int left = std::clamp(topLeft.x(), screen->left(), screen->left() + screen->width() - size.width());
    const int top = std::clamp(topLeft.y(), screen->top(), screen->top() + screen->height() - size.height());
    return QRect(QPoint(left, top), size);
}
