#include "document/operations/IllustInsertion.h"

#include "document/objects/DrawIllust.h"
#include "document/properties/RectProperty.h"
#include "document/sheet/CardObject.h"
#include "foundation/Geometry.h"
#include "graphics/Illust.h"

#include <algorithm>
#include <cmath>

namespace IllustInsertion {

TDrawIllust* InsertIllust(TCardObject& card, std::shared_ptr<TIllust> image, int dpi) {
    if (!image || image->Width() <= 0 || image->Height() <= 0) return nullptr;
    int32_t cw = 0, ch = 0;
    card.GetDrawingSize(cw, ch);
    if (cw <= 0 || ch <= 0) return nullptr;
    if (dpi <= 0) dpi = 96;
    // Hundredths of a millimetre at the picture's own resolution.
    const long double perPixel = kMmPerInch * 100.0L / dpi;
    long double w = image->Width() * perPixel, h = image->Height() * perPixel;
    const long double scale = std::min({1.0L, cw / w, ch / h});
    // A tiny allowance so that a side scaled exactly onto the card's edge is not truncated a unit short.
    w = w * scale + 1e-6L;
    h = h * scale + 1e-6L;
    const int32_t iw = std::max<int32_t>(1, static_cast<int32_t>(std::min<long double>(cw, std::trunc(w))));
    const int32_t ih = std::max<int32_t>(1, static_cast<int32_t>(std::min<long double>(ch, std::trunc(h))));
    const int32_t left = (cw - iw) / 2, top = (ch - ih) / 2;

    auto object = std::make_unique<TDrawIllust>();
    object->RectProperty().Rect = TCoordRect(left, top, left + iw, top + ih);
    object->IllustProperty().KeepAspect = true;
    object->IllustProperty().SetImage(std::move(image));
    TDrawIllust* added = object.get();
    card.AddObject(std::move(object));
    return added;
}

}  // namespace IllustInsertion
