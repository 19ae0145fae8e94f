/*
 * Packs two independent yes/no settings into one Word and unpacks them again, with the same bit
 * values on both sides.
 */
#include "document/properties/FlagProperty.h"

#include "foundation/Stream.h"

const TPropertyClass& TFlagProperty::Class() {
    static const TPropertyField fields[] = {
        property_fields::Value<&TFlagProperty::Locked>("Locked"),
        property_fields::Value<&TFlagProperty::NoPrint>("NoPrint"),
    };
    static const TPropertyClass cls{"TFlagProperty", false, &property_fields::Make<TFlagProperty>, fields};
    return cls;
}

void TFlagProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    // Higher bits are ignored rather than refused, and are lost on the next save.
    const uint16_t flags = r.ReadWord();
    Locked = (flags & 1) != 0;
    NoPrint = (flags & 2) != 0;
}

void TFlagProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    // Both flags set give 1 | 2 = 3; neither gives 0.
    w.WriteWord(static_cast<uint16_t>((Locked ? 1 : 0) | (NoPrint ? 2 : 0)));
}
