#pragma once
// The rectangle of a rectangle-shaped object, in hundredths of a millimetre relative to the
// card's top-left corner.

#include "document/properties/ObjProperty.h"
#include "foundation/Coordinate.h"

class TRectProperty : public TPropertyImpl<TRectProperty, TGeometryProperty> {
public:
    TCoordRect Rect;

    static const TPropertyClass& Class();

    // 0 Left, 1 Top, 2 Right, 3 Bottom; any other value raises "TRectProperty.GetCoordinates".
    TCoordValue& GetCoordinates(int which);

    // When both ratios are non-zero, shrinks the rectangle about its centre to the aspect
    // widthRatio : heightRatio (the image's proportions, say).
    void FitAspect(int32_t widthRatio, int32_t heightRatio);

    // Record: Word 0 (version), then the rectangle (32 bytes in all).
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};
