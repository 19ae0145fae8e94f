/*
 * Turns a drag on the card into a merge object. The object is built first, by CreateObject or by
 * the registered dialog, and only a non-null result goes through Add, so a refused or cancelled
 * creation leaves the card untouched.
 */
#include "merge/objects/PutinCreator.h"

#include "document/sheet/CardObject.h"
#include "foundation/UserPrompt.h"
#include "merge/objects/DrawPutin.h"
#include "merge/objects/DrawPutinPlugins.h"

namespace RectShapeCreation {

namespace {

// The raw pointer is taken before the move, since object is empty afterwards and ownership has
// gone to the card.
TDrawRectShape* Add(TCardObject& card, std::unique_ptr<TDrawRectShape> object) {
    TDrawRectShape* raw = object.get();
    card.AddObject(std::move(object));
    return raw;
}

}  // namespace

TDrawRectShape* CreatePutinObject(TCardObject& card, const TDragPoint& start, const TDragPoint& end, IUserPrompt& prompt) {
    TDrawPutinPlugins& plugins = TDrawPutinPlugins::Instance();
    if (!plugins.HasEasyClick()) {
        std::unique_ptr<TDrawRectShape> object = CreateObject(TDrawPutin::Class(), start, end, prompt);
        return object ? Add(card, std::move(object)) : nullptr;
    }
    // Tested before the dialog opens, so that the user is not asked for choices a too small drag
    // would discard.
    if (!IsLargeEnough(start.Device, end.Device)) {
        prompt.Information(TooSmallMessage());
        return nullptr;
    }
    std::unique_ptr<TDrawRectShape> object = plugins.EasyClick().NewPutinObject(SheetPutinInfo(card.Sheet()));
    if (!object) return nullptr;
    object->RectProperty().Rect.SetCorners(start.Logical, end.Logical);
    return Add(card, std::move(object));
}

TDrawRectShape* CreatePutinIllust(TCardObject& card, const TDragPoint& start, const TDragPoint& end, IUserPrompt& prompt) {
    std::unique_ptr<TDrawRectShape> object = CreateObject(TDrawPutinIllust::Class(), start, end, prompt);
    return object ? Add(card, std::move(object)) : nullptr;
}

}  // namespace RectShapeCreation
