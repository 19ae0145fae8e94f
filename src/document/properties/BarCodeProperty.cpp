/*
 * Stores a barcode's settings, with most of them packed into one flags integer, and separately the
 * data of a barcode that holds its own. SaveToStream and LoadFromStream mirror each other bit by
 * bit, so a change to the layout must be made in both. The QR settings take part only when the
 * symbology is QR Code. ChangeColor hands out the record that RestoreColor later puts back.
 */
#include "document/properties/BarCodeProperty.h"

#include "document/barcode/BarcodeEncoder.h"
#include "foundation/Stream.h"

namespace {

QChar ReadChar(BinaryReader& r) {
    // An empty string becomes the null character that stands for none, the counterpart of
    // WriteChar.
    const QString s = r.ReadString();
    return s.isEmpty() ? QChar() : s.at(0);
}

// A null character must become an empty string; converting it directly would give a string of
// length one.
void WriteChar(BinaryWriter& w, QChar c) { w.WriteString(c.isNull() ? QString() : QString(c)); }

}  // namespace

const TPropertyClass& TBarCodeProperty::Class() {
    static const TPropertyField fields[] = {
        property_fields::Value<&TBarCodeProperty::Symbology>("Symbology"),
        property_fields::Value<&TBarCodeProperty::Rotation>("Rotation"),
        property_fields::Value<&TBarCodeProperty::ShowText>("ShowText"),
        property_fields::Value<&TBarCodeProperty::CheckDigit>("CheckDigit"),
        property_fields::Value<&TBarCodeProperty::StartChar>("StartChar"),
        property_fields::Value<&TBarCodeProperty::StopChar>("StopChar"),
        property_fields::Value<&TBarCodeProperty::WideClass>("WideClass"),
        property_fields::Value<&TBarCodeProperty::BackColor>("BackColor"),
        property_fields::Value<&TBarCodeProperty::QrLevel>("QrLevel"),
        property_fields::Value<&TBarCodeProperty::QrQuietZone>("QrQuietZone"),
        property_fields::Value<&TBarCodeProperty::QrUtf8>("QrUtf8"),
    };
    static const TPropertyClass cls{"TBarCodeProperty", false, &property_fields::Make<TBarCodeProperty>, fields};
    return cls;
}

void TBarCodeProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    const uint32_t flags = static_cast<uint32_t>(r.ReadInteger());
    const TColor back = static_cast<TColor>(r.ReadInteger());
    // Two separate declarators fix the order of the reads: the start character comes first in the
    // record.
    const QChar start = ReadChar(r), stop = ReadChar(r);
    const int symbology = flags & 0xF, rotation = (flags >> 4) & 0xF, wide = (flags >> 12) & 0xF;
    // Each field is four bits wide, so a rotation of 4 to 15 can arrive and is refused rather than
    // wrapped. The check precedes the assignments, so a bad record changes nothing.
    if (symbology >= kSymbologyCount || rotation > 3 || wide >= kWideClassCount)
        throw EDataFileException(QStringLiteral(u"データファイルが不正です"));
    Symbology = symbology;
    Rotation = rotation;
    ShowText = (flags & 0x100) != 0;
    CheckDigit = (flags & 0x200) != 0;
    WideClass = wide;
    BackColor = back;
    StartChar = start;
    StopChar = stop;
    if (symbology == bsQRCode) {
        QrLevel = (flags >> 10) & 3;
        QrQuietZone = (flags >> 16) & 0xF;
        QrUtf8 = (flags & (1u << 20)) != 0;
    } else {
        // These equal the initial values of the members, so an object that held QR settings before
        // does not keep them after loading another symbology.
        QrLevel = 1;
        QrQuietZone = 4;
        QrUtf8 = false;
    }
}

void TBarCodeProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    // Symbology 3, rotation 1, ShowText and WideClass 2 give 0x2113 before any QR bits are added.
    uint32_t flags = uint32_t(Symbology & 0xF) | uint32_t(Rotation & 0xF) << 4 | (ShowText ? 0x100u : 0) |
                     (CheckDigit ? 0x200u : 0) | uint32_t(WideClass & 0xF) << 12;
    // Level 2, quiet zone 4 and UTF-8 add 0x140800. For other symbologies these bits stay 0, so
    // the QR settings are not kept in the file.
    if (Symbology == bsQRCode)
        flags |= uint32_t(QrLevel & 3) << 10 | uint32_t(QrQuietZone & 0xF) << 16 | (QrUtf8 ? 1u << 20 : 0);
    w.WriteInteger(static_cast<int32_t>(flags));
    w.WriteInteger(static_cast<int32_t>(BackColor));
    WriteChar(w, StartChar);
    WriteChar(w, StopChar);
}

std::unique_ptr<TBarColorUndoInfo> TBarCodeProperty::ChangeColor(TColor color) {
    // A record is made even when the new colour equals the old one.
    auto undo = std::make_unique<TBarColorUndoInfo>();
    undo->BackColor = BackColor;
    BackColor = color;
    return undo;
}

const TPropertyClass& TBarCodeDataProperty::Class() {
    static const TPropertyField fields[] = {
        property_fields::Value<&TBarCodeDataProperty::Data>("Data"),
    };
    static const TPropertyClass cls{"TBarCodeDataProperty", false, &property_fields::Make<TBarCodeDataProperty>,
                                    fields};
    return cls;
}

void TBarCodeDataProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    // The version word comes before the data and has to be consumed first.
    ReadVersion(r);
    Data = r.ReadString();
}

void TBarCodeDataProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteVersion();
    w.WriteString(Data);
}
