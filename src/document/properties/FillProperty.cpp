/*
 * Turns a filling into canvas brush settings, recolours it with undo, and streams it as a fixed
 * record. The field table lets generic code copy each value on its own. ChangeColor and
 * RestoreColor work as a pair: the first hands back what it is about to overwrite, the second puts
 * exactly that back. Loading and saving must visit the fields in the same order.
 */
#include "document/properties/FillProperty.h"

#include "document/properties/StyleByte.h"
#include "foundation/Stream.h"

const TPropertyClass& TFillProperty::Class() {
    static const TPropertyField fields[] = {
        property_fields::Value<&TFillProperty::Kind>("Kind"),
        property_fields::Value<&TFillProperty::BrushStyle>("BrushStyle"),
        property_fields::Value<&TFillProperty::Color>("Color"),
        property_fields::Value<&TFillProperty::Color2>("Color2"),
        property_fields::Value<&TFillProperty::GradPattern>("GradPattern"),
    };
    static const TPropertyClass cls{"TFillProperty", true, &property_fields::Make<TFillProperty>, fields};
    return cls;
}

// Looks at neither Kind nor Color2, so a gradient is not expressed by the brush set here.
void TFillProperty::SetUpBrush(TCanvas& canvas) const {
    canvas.Brush.Color = Color;
    canvas.Brush.Style = BrushStyle;
}

std::unique_ptr<TFillColorUndoInfo> TFillProperty::ChangeColor(TColor color) {
    auto undo = std::make_unique<TFillColorUndoInfo>();
    // Taken before anything changes. A gradient with a clear brush that is given red becomes a
    // solid red brush, while the undo value still says gradient and clear.
    undo->Color = Color;
    undo->Kind = Kind;
    undo->BrushStyle = BrushStyle;
    Kind = TFillKind::Brush;
    if (color == clNone) {
        BrushStyle = TBrushStyle::Clear;
    } else {
        Color = color;
        if (BrushStyle == TBrushStyle::Clear) BrushStyle = TBrushStyle::Solid;
    }
    return undo;
}

void TFillProperty::RestoreColor(const TFillColorUndoInfo& undo) {
    Color = undo.Color;
    Kind = undo.Kind;
    BrushStyle = undo.BrushStyle;
}

void TFillProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    ReadVersion(r);
    // Values go into locals first, so a bad kind, brush style or pattern raises before any member
    // has changed.
    const auto kind = static_cast<TFillKind>(ReadStyleByte(r, static_cast<uint8_t>(TFillKind::Gradient)));
    const auto brush = static_cast<TBrushStyle>(ReadStyleByte(r, static_cast<uint8_t>(TBrushStyle::DiagCross)));
    const auto color = static_cast<TColor>(r.ReadInteger());
    const auto color2 = static_cast<TColor>(r.ReadInteger());
    const auto pattern = static_cast<TGradPattern>(ReadStyleByte(r, gpConcentric));
    Kind = kind;
    BrushStyle = brush;
    Color = color;
    Color2 = color2;
    GradPattern = pattern;
}

void TFillProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteVersion();
    w.WriteWord(static_cast<uint8_t>(Kind));
    w.WriteWord(static_cast<uint8_t>(BrushStyle));
    w.WriteInteger(static_cast<int32_t>(Color));
    w.WriteInteger(static_cast<int32_t>(Color2));
    w.WriteWord(static_cast<uint16_t>(GradPattern));
}
