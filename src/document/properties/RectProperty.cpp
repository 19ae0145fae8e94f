/*
 * Gives indexed access to a rectangle's edges, fits it to an aspect ratio and streams it behind a
 * version word.
 */
#include "document/properties/RectProperty.h"

#include "foundation/Stream.h"

#include <cmath>

const TPropertyClass& TRectProperty::Class() {
    static const TPropertyField fields[] = {property_fields::Object("Rect")};
    static const TPropertyClass cls{"TRectProperty", false, &property_fields::Make<TRectProperty>, fields};
    return cls;
}

// Returns a reference into Rect, so writing through it moves the edge itself.
TCoordValue& TRectProperty::GetCoordinates(int which) {
    switch (which) {
    case 0: return Rect.Left();
    case 1: return Rect.Top();
    case 2: return Rect.Right();
    case 3: return Rect.Bottom();
    default: throw Exception(QStringLiteral("TRectProperty.GetCoordinates"));
    }
}

void TRectProperty::FitAspect(int32_t widthRatio, int32_t heightRatio) {
    if (widthRatio == 0 || heightRatio == 0) return;
    // Widened to 64 bits before subtracting, since edges far apart could overflow 32 bits.
    const int64_t width = int64_t(Rect.Right().Value) - Rect.Left().Value;
    const int64_t height = int64_t(Rect.Bottom().Value) - Rect.Top().Value;
    // The height that the full width would need. For a 1000 by 1000 square at 2:1 this is 500, so
    // the height shrinks and the edges become top 250 and bottom 750.
    const long double fitted = static_cast<long double>(heightRatio) * width / widthRatio;
    if (fitted < height) {
        const int64_t h = static_cast<int64_t>(std::nearbyint(fitted));
        // Halving drops the odd unit: a surplus of 5 moves the top by 2 and the bottom by 3.
        const int64_t top = Rect.Top().Value + (height - h) / 2;
        Rect.Top().Value = static_cast<int32_t>(top);
        Rect.Bottom().Value = static_cast<int32_t>(top + h);
    } else {
        // Here the height is kept and the width shrinks: the same square at 1:2 gets left 250 and
        // right 750. An exact fit also lands here and changes nothing.
        const long double w = static_cast<long double>(widthRatio) * height / heightRatio;
        const int64_t wi = static_cast<int64_t>(std::nearbyint(w));
        const int64_t left = Rect.Left().Value + (width - wi) / 2;
        Rect.Left().Value = static_cast<int32_t>(left);
        Rect.Right().Value = static_cast<int32_t>(left + wi);
    }
}

void TRectProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    ReadVersion(r);
    Rect.LoadFromStream(r);
}

void TRectProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteVersion();
    Rect.SaveToStream(w);
}
