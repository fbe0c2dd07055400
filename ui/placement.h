#pragma once
// Where a window opens: at its designed place when it fits on the screen
// there, otherwise moved the least distance that brings it inside the
// screen's available area (a small screen, a large scale factor), so that it
// never opens out of reach.

#include <QPoint>
#include <QRect>

namespace demarre {

// The top-left corner for a window whose frame would be `wanted`, kept
// inside `available`. A window larger than the area keeps its top-left edge
// in it, so the title bar and the first fields stay reachable.
QPoint PlaceInside(const QRect& wanted, const QRect& available);

}  // namespace demarre
