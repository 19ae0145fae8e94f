/*
 * Wraps the base painter and drag-dropper in the sheet's merge rules. Selecting and painting turn
 * a label index and the current record number into that label's record, while the drag methods can
 * only narrow what the base class permits.
 */
#include "editor/TVSheetEdPainter.h"

#include "editor/DrawingEditor.h"
#include "edition/TVSheetView.h"

#include <QPainter>

void TTVSheetEdPainter::SelectCard(TSheetPlane& plane) {
    TSheetEdPainter::SelectCard(plane);
    TSheetEditor& editor = *Editor;
    TEditingUnit* unit = editor.EditingUnit();
    if (!editor.Sheet() || !unit) return;
    // An empty result leaves the unit on its present record.
    if (const auto record = TVSelectedRecord(*editor.Sheet(), plane.LabelIndex(), unit->DrawingContext().RecordNumber))
        unit->SetRecordNumber(*record);
}

void TTVSheetEdPainter::PaintPlane(TSheetPlane& plane, QPainter& painter, const QRect& updateRect,
                                   const TDrawingContext& context) {
    TSheetEditor& editor = *Editor;
    const auto record = editor.Sheet() ? TVPlaneRecord(*editor.Sheet(), plane.LabelIndex(), context.RecordNumber)
                                       : std::optional<int32_t>(context.RecordNumber);
    if (record) {
        // The label's number goes into a copy, so the caller's context keeps its own record.
        const std::unique_ptr<TDrawingContext> shown = context.Copy();
        shown->RecordNumber = *record;
        TSheetEdPainter::PaintPlane(plane, painter, updateRect, *shown);
        return;
    }
    // No record for this label: it stays blank inside its outline (only cleared while a grab
    // scroll defers the area).
    TGrabScroller* grab = editor.GrabScroller();
    const bool deferred = grab && grab->Defer(&plane, updateRect);
    painter.fillRect(updateRect, Qt::white);
    if (deferred) return;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // The one-pixel pen reaches one pixel past the rectangle's size: a plane 100 pixels wide needs
    // width 99 to keep its right edge visible at x = 99.
    painter.drawRect(plane.rect().adjusted(0, 0, -1, -1));
}

bool TTVSheetEdDragDropper::CanDrag(TSheetPlane& plane) {
    return TSheetEdDragDropper::CanDrag(plane) && TVCanDragCard(*Editor->Sheet(), plane.Card());
}

void TTVSheetEdDragDropper::DragOver(TSheetPlane& target, TSheetPlane* source, bool& accept, TDragState state) {
    if (Editor->Sheet() && TVRefusesDrops(*Editor->Sheet())) {
        accept = false;
        // The mark is toggled, not set, so without this test a refused drag would switch it on.
        if (target.DropMarked()) ToggleDropMark(target);
        return;
    }
    TSheetEdDragDropper::DragOver(target, source, accept, state);
}

void TTVSheetEdDragDropper::DragDrop(TSheetPlane& target, TSheetPlane* source) {
    if (Editor->Sheet() && TVRefusesDrops(*Editor->Sheet())) return;
    TSheetEdDragDropper::DragDrop(target, source);
}
