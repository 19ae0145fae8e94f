/*
 * Streams a corner size with its independence flag. The flag Word comes first and there is no
 * version word, so the reading order is fixed.
 */
#include "document/properties/RoundProperty.h"

#include "foundation/Stream.h"

const TPropertyClass& TRoundProperty::Class() {
    static const TPropertyField fields[] = {
        property_fields::Object("Corner"),
        property_fields::Value<&TRoundProperty::Independent>("Independent"),
    };
    static const TPropertyClass cls{"TRoundProperty", true, &property_fields::Make<TRoundProperty>, fields};
    return cls;
}

void TRoundProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    const bool independent = (r.ReadWord() & 1) != 0;
    TCoordPoint corner;
    corner.LoadFromStream(r);
    // Assigned after both reads, so a failed corner read cannot leave a new flag beside the old
    // corner.
    Independent = independent;
    Corner = corner;
}

void TRoundProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteWord(Independent ? 1 : 0);
    Corner.SaveToStream(w);
}
