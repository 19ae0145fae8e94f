#pragma once
// Places a small dialog next to a point of the screen (the guide dialog opens at the mouse).

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner for a window of the given (frame) size: horizontally centred on the
// point and 10 pixels below it, moved inside the screen's left and right edges; when it would
// pass the screen's bottom it goes 10 pixels above the point instead (its top at least the
// screen's top).
QPoint PlaceNearPointPosition(QSize windowSize, QPoint point, const QRect& screen);

// Moves the dialog there, on the screen that holds the point.
void PlaceNearPoint(QWidget* dialog, QPoint screenPoint);
