#pragma once
// The sheet view's painter and drag-dropper for the program's sheets with merge data: each label
// is painted with the record it shows (TVPlaneRecord), a click in shared design steps to the
// label's record, linked cards are not dragged and link mode refuses every drop. The main window
// installs them with SetPainter and SetDragDropper; the rules are in edition/TVSheetView.

#include "editor/SheetEditor.h"

class TTVSheetEdPainter : public TSheetEdPainter {
public:
    void SelectCard(TSheetPlane& plane) override;
    // Paints the plane with the context's record set to the label's record; a label without a
    // record stays blank.
    void PaintPlane(TSheetPlane& plane, QPainter& painter, const QRect& updateRect, const TDrawingContext& context) override;
};

class TTVSheetEdDragDropper : public TSheetEdDragDropper {
public:
    bool CanDrag(TSheetPlane& plane) override;
    void DragOver(TSheetPlane& target, TSheetPlane* source, bool& accept, TDragState state) override;
    void DragDrop(TSheetPlane& target, TSheetPlane* source) override;
};
