#pragma once
// The model side of the card editor's merge tool ("差込"): a drag that is large enough asks the
// merge item dialog (the registered easy-click service) what to create — a merge text or a
// merge barcode with its merge property filled — gives it the dragged rectangle and adds it to
// the card as one undoable step. Without a registered service a merge text in field mode is
// made; the property dialog that follows every creation then asks for its field.

#include "document/operations/DrawRectShapeCreator.h"

class TCardObject;

namespace RectShapeCreation {

// Answers the object added, or none (too small, or the dialog was cancelled).
TDrawRectShape* CreatePutinObject(TCardObject& card, const TDragPoint& start, const TDragPoint& end, IUserPrompt& prompt);

// The merge image tool: a new merge image (its field is chosen in the property dialog).
TDrawRectShape* CreatePutinIllust(TCardObject& card, const TDragPoint& start, const TDragPoint& end, IUserPrompt& prompt);

}  // namespace RectShapeCreation
