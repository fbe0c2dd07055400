#include "ui/placement.h"

#include <algorithm>

namespace demarre {
namespace {

// One axis: `start` of a span `length` moved into [low, low + room).
int Clamp(int start, int length, int low, int room) {
    if (start >= low && start + length <= low + room) return start;
    return std::max(low, std::min(start, low + room - length));
}

}  // namespace

QPoint PlaceInside(const QRect& wanted, const QRect& available) {
    if (available.isEmpty()) return wanted.topLeft();
    return {Clamp(wanted.x(), wanted.width(), available.x(), available.width()),
            Clamp(wanted.y(), wanted.height(), available.y(), available.height())};
}

}  // namespace demarre
