#pragma once
// The geometry rules of lines: arrowhead wings, the point hit test with its tolerance, the
// rubber-band rectangle test and the Shift constraint of the line creator and modifier.

#include "foundation/Geometry.h"

#include <QPoint>
#include <QPointF>

namespace LineGeometry {

// The two wings of an open arrowhead at tip, pointing away from other: the direction towards
// other turned by +angle and −angle degrees, length long. False (no arrowhead) when the two
// points coincide. An angle of 0 lies on the line; 180 points back past the tip.
bool ArrowWings(QPointF tip, QPointF other, double length, double angleDegrees, QPointF& wing1, QPointF& wing2);

// The hit tolerance in device pixels: half the line's device width, at least 10.
int HitTolerance(int lineWidthDevice);
inline constexpr int kMinHitTolerance = 10;

// Whether device point p hits the line a–b: within tolerance of it across its main direction
// and within its extent (grown by the tolerance) along it. A line whose points coincide is hit
// within the tolerance of that point on both axes.
bool HitsLine(QPoint p, QPoint a, QPoint b, int tolerance);

// Whether the segment a–b touches the rectangle (edges included): an end point inside, or the
// segment crossing an edge. Only the segment counts, not the line through it.
bool SegmentMeetsRect(QPoint a, QPoint b, const TRect& rect);

// The Shift constraint of the moving point against the fixed one: horizontal when the drag is
// at least three times as wide as high, vertical when at least three times as high as wide,
// else a 45° diagonal of the smaller extent on the side of the drag.
QPoint ConstrainEnd(QPoint fixed, QPoint moving);

}  // namespace LineGeometry
