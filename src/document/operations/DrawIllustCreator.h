#pragma once
// The model side of the illustration creator and of re-fitting an illustration's rectangle to
// its picture's proportions (the "画像設定" page).

#include "document/objects/DrawIllust.h"
#include "document/operations/DrawRectShapeCreator.h"

#include <optional>

class IIllustSelector;
class IUserPrompt;

namespace IllustCreation {

// CreateObject of the illustration creator: a drag that is too small shows the creators'
// message and makes nothing; otherwise the selector is asked for a picture (no selector or no
// answer: nothing). The new object spans the drag; when the answer keeps the proportions the
// rectangle is shrunk about its centre to the picture's aspect. KeepAspect takes the answer and
// the picture is assigned (TransparentBack follows it). The caller adds the object to the card.
std::unique_ptr<TDrawIllust> CreateObject(const RectShapeCreation::TDragPoint& start,
                                          const RectShapeCreation::TDragPoint& end, IUserPrompt& prompt,
                                          IIllustSelector* selector);

// The rectangle re-fitted to a picture of imageWidth × imageHeight pixels on a card of
// cardWidth × cardHeight (hundredths of a millimetre): the largest rectangle of the picture's
// proportions inside the card, scaled to the area of rect (never larger), centred where rect
// was and pushed inside the card. None (leave the rectangle as it is) for an empty rectangle,
// a picture or card without a size, or anything that does not compute. 64-bit arithmetic.
std::optional<TCoordRect> RefitRect(const TCoordRect& rect, int32_t cardWidth, int32_t cardHeight, int32_t imageWidth,
                                    int32_t imageHeight);

}  // namespace IllustCreation
