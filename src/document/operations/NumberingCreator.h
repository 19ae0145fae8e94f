#pragma once
// The model side of the numbering and barcode creators of the card editor's draw modes.

#include "document/operations/DrawRectShapeCreator.h"

#include <functional>

class TCardObject;
class TNumberingProperty;

namespace RectShapeCreation {

// The numbering creator: an acceptable drag makes a new numbering object and edit (the
// numbering dialog) runs on its property; Cancel (false) frees it, OK gives it the dragged
// rectangle and adds it to the card as one undoable step. Answers whether it was added.
bool CreateNumbering(TCardObject& card, const TDragPoint& start, const TDragPoint& end, IUserPrompt& prompt,
                     const std::function<bool(TNumberingProperty&)>& edit);

// The barcode creator: an acceptable drag adds a new plain barcode (the property dialog opens on
// it afterwards, as for the other kinds). Answers the object added, or none.
TDrawRectShape* CreatePlainBarCode(TCardObject& card, const TDragPoint& start, const TDragPoint& end,
                                   IUserPrompt& prompt);

}  // namespace RectShapeCreation
