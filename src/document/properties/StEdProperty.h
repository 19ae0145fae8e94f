#pragma once
// The geometry of a line: its start and end points, hundredths of a millimetre relative to
// the card's top-left corner.

#include "document/properties/ObjProperty.h"
#include "foundation/Coordinate.h"

class TStEdProperty : public TPropertyImpl<TStEdProperty, TGeometryProperty> {
public:
    TCoordPoint Start;
    TCoordPoint End;

    static const TPropertyClass& Class();

    // 0 start X, 1 start Y, 2 end X, 3 end Y; any other index raises
    // "TStEdProperty.GetCoordinates".
    TCoordValue& GetCoordinates(int which);

    // Record: Word 0 (version), Start, End (30 bytes).
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};
