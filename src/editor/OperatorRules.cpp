/*
 * Limits moves, picks objects by rubber band, chooses grab-handle looks and settles drag-outs, in
 * functions that keep no state between calls. A handle's look takes two steps, from flags to a
 * THandleState and from that to a colour. The drag-out pair brackets a drag: one function packs
 * the objects before it, the other decides from its result whether the originals go.
 */
#include "editor/OperatorRules.h"

#include "document/transfer/OleTransferManager.h"

#include "document/objects/DrawObjList.h"
#include "document/objects/DrawObject.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Coordinate.h"
#include "foundation/Stream.h"

#include <QMimeData>

#include <algorithm>

QPoint ClampMoveShift(const TRect& box, QPoint shift, QSize client) {
    int dx = shift.x(), dy = shift.y();
    // With Left 10 a shift of -30 becomes max(-30, -10) = -10. With Left already at -5 a shift of
    // -3 becomes max(-3, 5) = 5, a reversed direction that the sign checks below reset to 0.
    if (dx < 0) dx = std::max(dx, -box.Left);
    if (dx > 0) dx = std::min(dx, client.width() - box.Right);
    if (dy < 0) dy = std::max(dy, -box.Top);
    if (dy > 0) dy = std::min(dy, client.height() - box.Bottom);
    // A box already beyond an edge is not pulled back by a shift away from it.
    if ((shift.x() > 0 && dx < 0) || (shift.x() < 0 && dx > 0)) dx = 0;
    if ((shift.y() > 0 && dy < 0) || (shift.y() < 0 && dy > 0)) dy = 0;
    return QPoint(dx, dy);
}

TRect BandRect(QPoint a, QPoint b) {
    return TRect{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

std::vector<TDrawObject*> ObjectsInBand(const std::vector<TDrawObject*>& cardOrder, const TCoordSystem& system,
                                        const TRect& band) {
    std::vector<TDrawObject*> inside;
    for (TDrawObject* o : cardOrder)
        if (o->IsInsideRect(system, band)) inside.push_back(o);
    return inside;
}

THandleState HandleStateFor(bool locked, bool multiple) {
    if (locked) return THandleState::Locked;
    return multiple ? THandleState::Inactive : THandleState::Active;
}

THandleState GroupHandleStateFor(bool locked, bool multiple) {
    const THandleState s = HandleStateFor(locked, multiple);
    return s == THandleState::Locked ? s : THandleState::Inactive;
}

QColor HandleFill(THandleState state) {
    switch (state) {
    case THandleState::Active: return QColor(0, 0, 0);
    case THandleState::Locked: return QColor(255, 0, 0);
    // Leaves the switch for the grey below, which also serves a value outside the enum.
    case THandleState::Inactive: break;
    }
    return QColor(0x80, 0x80, 0x80);
}

QPoint GroupHandleCenter(const TRect& box, int handle) {
    switch (handle) {
    case 0: return QPoint(box.Left, box.Top);
    case 1: return QPoint(box.Right, box.Top);
    case 2: return QPoint(box.Right, box.Bottom);
    default: return QPoint(box.Left, box.Bottom);
    }
}

bool DragOutDeletesSelection(Qt::DropAction result, bool targetIsOwnEditor) {
    // A drop into our own editor already moved the objects there: nothing is deleted.
    return result == Qt::MoveAction && !targetIsOwnEditor;
}

QMimeData* MakeObjectsMimeData(const TDrawObjList& objects, const TCoordSystem& system) {
    // An empty list takes the plain path even when the transfer manager is available and yields a
    // count of 0. On both paths the caller receives the raw pointer and with it the ownership.
    if (TOleTransferManager::Available() && !objects.IsEmpty())
        return OleTransferManager().NewSendData(objects, system).release();
    QByteArray bytes;
    {
        BinaryWriter w(&bytes);
        TSharedImageList shared;
        // The count and the loop stop at the same 65535, the most a Word holds, so 70000 objects
        // still give a count that matches the records.
        w.WriteWord(static_cast<uint16_t>(std::min(objects.Count(), 0xFFFF)));
        int n = 0;
        for (const TDrawObject* o : objects) {
            if (n++ == 0xFFFF) break;
            o->SaveToStream(w, shared);
        }
    }
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kObjectsMime), bytes);
    return data;
}
