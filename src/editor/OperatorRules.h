#pragma once
// The rules of the mouse operators and object modifiers as plain functions: how far a moved
// selection may go, what a rubber band selects, which state a grab handle shows, and what the end
// of a drag-out does to the card. The card editor's operators call these.

#include "foundation/Geometry.h"

#include <QColor>
#include <QPoint>
#include <QSize>
#include <Qt>

#include <vector>

class QMimeData;
class TCoordSystem;
class TDrawObject;
class TDrawObjList;

// The device shift (dx, dy) limited so that box stays inside 0..client: a shift to the left stops
// at the box's Left reaching 0, to the right at its Right reaching the client width; likewise
// vertically.
QPoint ClampMoveShift(const TRect& box, QPoint shift, QSize client);

// The normalised rectangle of two device points (right and bottom excluded).
TRect BandRect(QPoint a, QPoint b);
// The objects of the card list, in card order, that lie entirely inside the band.
std::vector<TDrawObject*> ObjectsInBand(const std::vector<TDrawObject*>& cardOrder, const TCoordSystem& system,
                                        const TRect& band);

// Grab-handle states and their fill colours.
enum class THandleState : uint8_t { Inactive = 0, Active = 1, Locked = 2 };
// Locked for a locked object, else inactive in a multiple selection, else active.
THandleState HandleStateFor(bool locked, bool multiple);
// A group is never resized through its handles: inactive unless locked.
THandleState GroupHandleStateFor(bool locked, bool multiple);
QColor HandleFill(THandleState state);
// The four corners of a group's device box: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
QPoint GroupHandleCenter(const TRect& box, int handle);

// After a drag of copies ended: the selection is deleted only when another place took a move.
bool DragOutDeletesSelection(Qt::DropAction result, bool targetIsOwnEditor);

// The data of a drag-out: the transfer manager's send-data object over copies of the objects (the
// private formats, text and pictures for other programs, rendered when asked for). Without a
// transfer manager only the private object format (MIME application/x-vdr-cd): a Word count,
// then each object's record as the document stores it, sharing one image list.
QMimeData* MakeObjectsMimeData(const TDrawObjList& objects, const TCoordSystem& system);
inline constexpr char kObjectsMime[] = "application/x-vdr-cd";
