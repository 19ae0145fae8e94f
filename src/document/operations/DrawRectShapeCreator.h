#pragma once
// The model side of the creators that make a rectangle-shaped object from a mouse drag on the
// card editor: the size the drag must have, the square made while Shift is held, and the object
// made from the two points. The mouse operator of the editor draws the ghost and calls these.

#include "document/objects/DrawRectShape.h"

#include <QPoint>
#include <QString>

#include <memory>

class IUserPrompt;

namespace RectShapeCreation {

// One end of the drag: in device pixels and in hundredths of a millimetre.
struct TDragPoint {
    QPoint Device;
    QPoint Logical;
};

// Both the horizontal and the vertical extent of the drag must exceed this (device pixels).
inline constexpr int kMinDragPixels = 9;

QString TooSmallMessage();  // "オブジェクトの範囲が小さすぎます。"

bool IsLargeEnough(QPoint startDevice, QPoint endDevice);

// The end point that makes the drag a square: the smaller of the two sides, each keeping the
// direction of the drag.
QPoint SquareEnd(QPoint start, QPoint end);

// CreateObject of the creators: a drag that is too small shows TooSmallMessage and makes
// nothing; otherwise a new object of the kind (with its template styles) whose rectangle spans
// the two logical points. A kind that is not rectangle-shaped raises
// "TDrawRectShapeCreator.CreateObject".
std::unique_ptr<TDrawRectShape> CreateObject(const TDrawObjectClass& kind, const TDragPoint& start,
                                             const TDragPoint& end, IUserPrompt& prompt);

}  // namespace RectShapeCreation
