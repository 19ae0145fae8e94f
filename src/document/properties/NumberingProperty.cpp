/*
 * Describes and streams the settings of a running number. The record opens directly with the
 * full-width Word, so no version may be read or written before it, and the order of the four
 * values must match in both directions.
 */
#include "document/properties/NumberingProperty.h"

#include "foundation/Stream.h"

const TPropertyClass& TNumberingProperty::Class() {
    static const TPropertyField fields[] = {
        property_fields::Value<&TNumberingProperty::Format>("Format"),
        property_fields::Value<&TNumberingProperty::InitValue>("InitValue"),
        property_fields::Value<&TNumberingProperty::StepValue>("StepValue"),
        property_fields::Value<&TNumberingProperty::FullWidth>("FullWidth"),
    };
    static const TPropertyClass cls{"TNumberingProperty", false, &property_fields::Make<TNumberingProperty>, fields};
    return cls;
}

void TNumberingProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    // Only bit 0 decides: 3 reads as true, 2 as false.
    const bool fullWidth = (r.ReadWord() & 1) != 0;
    const QString format = r.ReadString();
    const int32_t init = r.ReadInteger();
    const int32_t step = r.ReadInteger();
    // Members change only after the last read, so a read that raises leaves the old settings
    // together.
    FullWidth = fullWidth;
    Format = format;
    InitValue = init;
    StepValue = step;
}

void TNumberingProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteWord(FullWidth ? 1 : 0);
    w.WriteString(Format);
    w.WriteInteger(InitValue);
    w.WriteInteger(StepValue);
}
