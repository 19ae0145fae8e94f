/*
 * Turns an outline's width, style and colour into a device pen, recolours it with undo, and
 * streams it. SetUpPen relies on DevicePenWidth for the width, where 0 means no outline. Colour
 * changes touch only the colour and the style, so the width needs no undo.
 */
#include "document/properties/LineProperty.h"

#include "document/properties/StyleByte.h"
#include "foundation/Stream.h"
#include "graphics/GraphicsOpe.h"

#include <cmath>

const TPropertyClass& TLineProperty::Class() {
    static const TPropertyField fields[] = {
        property_fields::Object("Width"),
        property_fields::Value<&TLineProperty::Style>("Style"),
        property_fields::Value<&TLineProperty::Color>("Color"),
    };
    static const TPropertyClass cls{"TLineProperty", true, &property_fields::Make<TLineProperty>, fields};
    return cls;
}

int TLineProperty::DevicePenWidth(const IGraphicsContext& context) const {
    if (Style == TPenStyle::Clear) return 0;
    if (Style != TPenStyle::Solid) return 1;
    const float mm = static_cast<float>(Width.GetMillimeter());
    // The two axes may have different resolutions, so their pixel widths are averaged: 3 and 4
    // give 3.5, which rounds to 4. In the default rounding mode halves go to the even number, so 2
    // and 3 give 2.
    const long double sum = static_cast<long double>(context.toDeviceWidth(mm)) + context.toDeviceHeight(mm);
    const long double pen = std::nearbyint(sum / 2.0L);
    // A width from a file may be anything: a negative one draws as the thinnest pen.
    if (pen <= 0) return Width.Value != 0 ? 1 : 0;
    // Capped before the cast, because converting a value beyond the int range is undefined.
    return pen >= 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(pen);
}

void TLineProperty::SetUpPen(IGraphicsContext& context) const {
    TCanvas& canvas = context.getCanvas();
    const int width = DevicePenWidth(context);
    // Width 0 also arises from a solid line of zero width, so the style is forced to clear here
    // instead of being passed on.
    canvas.Pen.Style = width == 0 ? TPenStyle::Clear : Style;
    canvas.Pen.Width = width;
    canvas.Pen.Mode = TPenMode::Copy;
    canvas.Pen.Color = Color;
}

std::unique_ptr<TLineColorUndoInfo> TLineProperty::ChangeColor(TColor color) {
    auto undo = std::make_unique<TLineColorUndoInfo>();
    // Both values are saved even for clNone, which changes just the style; RestoreColor can then
    // copy them back without knowing which case ran.
    undo->Color = Color;
    undo->Style = Style;
    if (color == clNone) {
        Style = TPenStyle::Clear;
    } else {
        Color = color;
        if (Style == TPenStyle::Clear) Style = TPenStyle::Solid;
    }
    return undo;
}

void TLineProperty::RestoreColor(const TLineColorUndoInfo& undo) {
    Color = undo.Color;
    Style = undo.Style;
}

void TLineProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    ReadVersion(r);
    // Read into locals and assigned together, so a style out of range leaves the old outline
    // whole.
    TCoordValue width;
    width.LoadFromStream(r);
    const auto style = static_cast<TPenStyle>(ReadStyleByte(r, static_cast<uint8_t>(TPenStyle::Clear)));
    const auto color = static_cast<TColor>(r.ReadInteger());
    Width = width;
    Style = style;
    Color = color;
}

void TLineProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteVersion();
    Width.SaveToStream(w);
    w.WriteWord(static_cast<uint8_t>(Style));
    w.WriteInteger(static_cast<int32_t>(Color));
}
