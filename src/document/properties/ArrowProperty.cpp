/*
 * Stores a line's arrowhead settings and describes them to the property system. Loading and saving
 * must keep the same field order, since the record carries no field names.
 */
#include "document/properties/ArrowProperty.h"

#include "document/properties/StyleByte.h"
#include "foundation/Stream.h"

const TPropertyClass& TArrowProperty::Class() {
    // Both tables are static, so they are built on the first call and later calls answer the same
    // class object.
    static const TPropertyField fields[] = {
        property_fields::Object("ArrowLength"),
        property_fields::Value<&TArrowProperty::ArrowAngle>("ArrowAngle"),
        property_fields::Value<&TArrowProperty::ArrowKind>("ArrowKind"),
    };
    static const TPropertyClass cls{"TArrowProperty", true, &property_fields::Make<TArrowProperty>, fields};
    return cls;
}

void TArrowProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    ReadVersion(r);
    TCoordValue length;
    length.LoadFromStream(r);
    const int32_t angle = r.ReadWord();
    const auto kind = static_cast<TArrowKind>(ReadStyleByte(r, static_cast<uint8_t>(TArrowKind::Both)));
    // Fields are assigned only after every read has succeeded, so a rejected kind leaves the
    // property as it was.
    ArrowLength = length;
    ArrowAngle = angle;
    ArrowKind = kind;
}

void TArrowProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteVersion();
    ArrowLength.SaveToStream(w);
    w.WriteWord(static_cast<uint16_t>(ArrowAngle));
    w.WriteWord(static_cast<uint8_t>(ArrowKind));
}
