#pragma once
// Rounded corners of rectangles and text frames.

#include "document/properties/ObjProperty.h"
#include "foundation/Coordinate.h"

class TRoundProperty : public TPropertyImpl<TRoundProperty> {
public:
    // The width (X) and height (Y) of the ellipse that rounds each corner, hundredths of a
    // millimetre; (0, 0) draws square corners.
    TCoordPoint Corner;
    // False keeps X and Y equal in the editor; true lets them differ.
    bool Independent = false;

    static const TPropertyClass& Class();

    // Record (no version word): Word flag (1 for Independent; on reading only bit 0 counts),
    // then the corner point (16 bytes in all).
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};
