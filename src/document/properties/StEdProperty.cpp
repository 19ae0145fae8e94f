/*
 * Gives indexed access to a line's two end points and streams them, start before end, behind a
 * version word.
 */
#include "document/properties/StEdProperty.h"

#include "foundation/Stream.h"

const TPropertyClass& TStEdProperty::Class() {
    static const TPropertyField fields[] = {property_fields::Object("Start"), property_fields::Object("End")};
    static const TPropertyClass cls{"TStEdProperty", false, &property_fields::Make<TStEdProperty>, fields};
    return cls;
}

// The result refers to the stored coordinate, so callers can change the line through it.
TCoordValue& TStEdProperty::GetCoordinates(int which) {
    switch (which) {
    case 0: return Start.X;
    case 1: return Start.Y;
    case 2: return End.X;
    case 3: return End.Y;
    default: throw Exception(QStringLiteral("TStEdProperty.GetCoordinates"));
    }
}

void TStEdProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    ReadVersion(r);
    // Both points are read before either is assigned; a read that raises midway cannot join a new
    // start to an old end.
    TCoordPoint start, end;
    start.LoadFromStream(r);
    end.LoadFromStream(r);
    Start = start;
    End = end;
}

void TStEdProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteVersion();
    Start.SaveToStream(w);
    End.SaveToStream(w);
}
