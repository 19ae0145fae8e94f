#include "document/operations/DrawIllustCreator.h"

#include "document/objects/DrawIllustPlugins.h"
#include "foundation/UserPrompt.h"
#include "graphics/Illust.h"

#include <cmath>

namespace {

// The largest r with r × r ≤ x (x ≥ 0).
int64_t ISqrt(__int128 x) {
    __int128 r = static_cast<__int128>(std::sqrt(static_cast<long double>(x)));
    while (r > 0 && r * r > x) --r;
    while ((r + 1) * (r + 1) <= x) ++r;
    return static_cast<int64_t>(r);
}

}  // namespace

namespace IllustCreation {

std::unique_ptr<TDrawIllust> CreateObject(const RectShapeCreation::TDragPoint& start,
                                          const RectShapeCreation::TDragPoint& end, IUserPrompt& prompt,
                                          IIllustSelector* selector) {
    if (!RectShapeCreation::IsLargeEnough(start.Device, end.Device)) {
        prompt.Information(RectShapeCreation::TooSmallMessage());
        return nullptr;
    }
    if (!selector) return nullptr;
    std::optional<TIllustSelection> answer = selector->SelectIllust();
    if (!answer || !answer->Image) return nullptr;
    std::unique_ptr<TDrawRectShape> shape = RectShapeCreation::CreateObject(TDrawIllust::Class(), start, end, prompt);
    std::unique_ptr<TDrawIllust> object(static_cast<TDrawIllust*>(shape.release()));
    if (answer->KeepAspect) object->RectProperty().FitAspect(answer->Image->Width(), answer->Image->Height());
    object->IllustProperty().KeepAspect = answer->KeepAspect;
    object->IllustProperty().SetImage(answer->Image);
    return object;
}

std::optional<TCoordRect> RefitRect(const TCoordRect& rect, int32_t cardWidth, int32_t cardHeight, int32_t imageWidth,
                                    int32_t imageHeight) {
    const int64_t left = rect.Left().Value, top = rect.Top().Value;
    const int64_t width = int64_t(rect.Right().Value) - left, height = int64_t(rect.Bottom().Value) - top;
    if (width <= 0 || height <= 0) return std::nullopt;
    if (cardWidth <= 0 || cardHeight <= 0 || imageWidth <= 0 || imageHeight <= 0) return std::nullopt;
    const int64_t cw = cardWidth, ch = cardHeight, iw = imageWidth, ih = imageHeight;

    // The largest rectangle of the picture's proportions inside the card.
    int64_t lw = cw, lh = cw * ih / iw;
    if (ch < lh) {
        lw = ch * iw / ih;
        lh = ch;
    }
    if (lw <= 0 || lh <= 0) return std::nullopt;

    // Scaled to the rectangle's area, never beyond the largest: trunc(lw × √(A ÷ (lw × lh))) is
    // the integer square root of A × lw ÷ lh, computed exactly (no rounding of the square root
    // can lose a unit).
    const __int128 area = static_cast<__int128>(width) * height;
    int64_t nw = lw, nh = lh;
    if (area < static_cast<__int128>(lw) * lh) {
        nw = ISqrt(area * lw / lh);
        nh = ISqrt(area * lh / lw);
    }
    if (nw <= 0 || nh <= 0) return std::nullopt;

    // Centred where the rectangle was, then pushed inside the card.
    int64_t nl = left + width / 2 - nw / 2;
    int64_t nt = top + height / 2 - nh / 2;
    if (nl + nw > cw) nl = cw - nw;
    if (nt + nh > ch) nt = ch - nh;
    if (nl < 0) nl = 0;
    if (nt < 0) nt = 0;
    return TCoordRect(static_cast<int32_t>(nl), static_cast<int32_t>(nt), static_cast<int32_t>(nl + nw),
                      static_cast<int32_t>(nt + nh));
}

}  // namespace IllustCreation
