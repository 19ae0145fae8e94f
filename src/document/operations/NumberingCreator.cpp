/*
 * Turns a finished drag into a numbering or plain barcode object on the card. The shared
 * CreateObject judges the drag first, and when it gives no object nothing is added.
 */
#include "document/operations/NumberingCreator.h"

#include "document/objects/DrawBarCode.h"
#include "document/objects/DrawNumbering.h"
#include "document/sheet/CardObject.h"

namespace RectShapeCreation {

bool CreateNumbering(TCardObject& card, const TDragPoint& start, const TDragPoint& end, IUserPrompt& prompt,
                     const std::function<bool(TNumberingProperty&)>& edit) {
    std::unique_ptr<TDrawRectShape> object = CreateObject(TDrawNumbering::Class(), start, end, prompt);
    if (!object) return false;
    auto& numbering = static_cast<TDrawNumbering&>(*object);
    // An empty edit counts as Cancel. Returning here destroys the object before the card has seen
    // it.
    if (!edit || !edit(numbering.NumberingProperty())) return false;
    card.AddObject(std::move(object));
    return true;
}

TDrawRectShape* CreatePlainBarCode(TCardObject& card, const TDragPoint& start, const TDragPoint& end,
                                   IUserPrompt& prompt) {
    std::unique_ptr<TDrawRectShape> object = CreateObject(TDrawPlainBarCode::Class(), start, end, prompt);
    if (!object) return nullptr;
    // Taken before the move, since object no longer owns anything to point at afterwards.
    TDrawRectShape* raw = object.get();
    card.AddObject(std::move(object));
    return raw;
}

}  // namespace RectShapeCreation
