/*
 * Stores the character settings, margins and lines of text frames, and converts point sizes into
 * explicit character sizes. The yes/no settings, the shift and the rotation travel as one integer
 * through Flags and SetFlags, which must agree on every bit. The loaders read into temporaries and
 * copy them over at the end, so a read that throws leaves the property unchanged. A font size of 0
 * has a meaning of its own, which the size functions and the stored height's sign serve.
 */
#include "document/properties/CharProperty.h"

#include "foundation/Geometry.h"
#include "foundation/Stream.h"
#include "graphics/FontAlias.h"

#include <algorithm>
#include <cmath>

const TPropertyClass& TCharProperty::Class() {
    using namespace property_fields;
    static const TPropertyField fields[] = {
        Value<&TCharProperty::FixedFrame>("FixedFrame"),
        Value<&TCharProperty::Vertical>("Vertical"),
        Value<&TCharProperty::CharShift>("CharShift"),
        Value<&TCharProperty::FontName>("FontName"),
        Value<&TCharProperty::FontColor>("FontColor"),
        Value<&TCharProperty::Bold>("Bold"),
        Value<&TCharProperty::Italic>("Italic"),
        Value<&TCharProperty::Underline>("Underline"),
        Value<&TCharProperty::Rotation>("Rotation"),
        Value<&TCharProperty::WrapMode>("WrapMode"),
        Value<&TCharProperty::ForceRatio>("ForceRatio"),
        Object("CharWidth"),
        Object("CharHeight"),
        Object("CharInterval"),
        Object("LineInterval"),
        Value<&TCharProperty::FontSize>("FontSize"),
    };
    static const TPropertyClass cls{"TCharProperty", true, &Make<TCharProperty>, fields};
    return cls;
}

QString TCharProperty::DefaultFontName() { return QStringLiteral(u"ＭＳ ゴシック"); }

int32_t TCharProperty::Flags() const {
    // The two small numbers take the low four bits and the switches follow. A CharShift value of
    // 1, Rotation 3 and Bold give 1 + 12 + 64 = 77.
    int32_t f = (static_cast<int32_t>(CharShift) & 3) | ((Rotation & 3) << 2);
    if (FixedFrame) f |= 1 << 4;
    if (Vertical) f |= 1 << 5;
    if (Bold) f |= 1 << 6;
    if (Italic) f |= 1 << 7;
    if (Underline) f |= 1 << 8;
    if (WrapMode) f |= 1 << 9;
    if (ForceRatio) f |= 1 << 10;
    return f;
}

void TCharProperty::SetFlags(int32_t f) {
    // Every setting is overwritten, so a clear bit switches its setting off. The masks keep
    // Rotation within 0 to 3 whatever the integer holds, so no range check is needed.
    CharShift = static_cast<TCharShift>(f & 3);
    Rotation = (f >> 2) & 3;
    FixedFrame = (f & (1 << 4)) != 0;
    Vertical = (f & (1 << 5)) != 0;
    Bold = (f & (1 << 6)) != 0;
    Italic = (f & (1 << 7)) != 0;
    Underline = (f & (1 << 8)) != 0;
    WrapMode = (f & (1 << 9)) != 0;
    ForceRatio = (f & (1 << 10)) != 0;
}

void TCharProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    // The record has no version word, so reading starts directly with the flags.
    TCharProperty p;
    p.SetFlags(r.ReadInteger());
    p.FontColor = static_cast<TColor>(r.ReadInteger());
    p.FontName = r.ReadString();
    p.FontSize = r.ReadWord();
    p.CharWidth.LoadFromStream(r);
    p.CharHeight.LoadFromStream(r);
    p.CharInterval.LoadFromStream(r);
    p.LineInterval.LoadFromStream(r);
    *this = p;
}

void TCharProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteInteger(Flags());
    w.WriteInteger(static_cast<int32_t>(FontColor));
    w.WriteString(FontName);
    // Clamping avoids wrapping in the 16-bit word: 70000 is stored as 65535. A negative size
    // becomes 0, which makes CharWidth and CharHeight apply on loading.
    w.WriteWord(static_cast<uint16_t>(std::clamp(FontSize, 0, 0xFFFF)));
    CharWidth.SaveToStream(w);
    CharHeight.SaveToStream(w);
    CharInterval.SaveToStream(w);
    LineInterval.SaveToStream(w);
}

std::unique_ptr<TFontColorUndoInfo> TCharProperty::ChangeColor(TColor color) {
    // The font colour cannot be none, unlike a barcode's background. Callers get a null pointer
    // and have nothing to undo.
    if (color == clNone) return nullptr;
    auto undo = std::make_unique<TFontColorUndoInfo>();
    undo->FontColor = FontColor;
    FontColor = color;
    return undo;
}

void TCharProperty::RestoreColor(const TFontColorUndoInfo& undo) { FontColor = undo.FontColor; }

// Size 10 gives 352.78, stored as 353.
int32_t CharHeightOfPoints(int size) { return static_cast<int32_t>(std::nearbyint(size * kMmPerPoint * 100.0L)); }

// Computed from the point size, not by halving the rounded height: size 12 has height 423 and
// width 211.67, rounded to 212, where integer halving would give 211.
int32_t CharWidthOfPoints(int size) { return static_cast<int32_t>(std::nearbyint(size * kMmPerPoint * 50.0L)); }

bool FontHasNoInternalLeading(const QString& fontName) {
    // Aliases are resolved first, because the list below holds only the resolved family names and
    // is compared exactly, including case.
    const QString family = ResolveFontFamily(fontName);
    for (const char* f : {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho"})
        if (family == QLatin1String(f)) return true;
    return false;
}

int32_t StoredCharHeightOfPoints(const QString& fontName, int size) {
    // The sign carries the meaning: size 10 becomes 353 for these fonts and -353 for the others.
    const int32_t h = CharHeightOfPoints(size);
    return FontHasNoInternalLeading(fontName) ? h : -h;
}

const TPropertyClass& TMarginProperty::Class() {
    using namespace property_fields;
    static const TPropertyField fields[] = {Object("Left"), Object("Top"), Object("Right"), Object("Bottom")};
    static const TPropertyClass cls{"TMarginProperty", true, &Make<TMarginProperty>, fields};
    return cls;
}

void TMarginProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    ReadVersion(r);
    TMarginProperty p;
    // The four values have no labels in the record, so this order must match SaveToStream.
    p.Left.LoadFromStream(r);
    p.Top.LoadFromStream(r);
    p.Right.LoadFromStream(r);
    p.Bottom.LoadFromStream(r);
    *this = p;
}

void TMarginProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteVersion();
    Left.SaveToStream(w);
    Top.SaveToStream(w);
    Right.SaveToStream(w);
    Bottom.SaveToStream(w);
}

const TPropertyClass& TStrListProperty::Class() {
    using namespace property_fields;
    static const TPropertyField fields[] = {Object("Lines")};
    static const TPropertyClass cls{"TStrListProperty", false, &Make<TStrListProperty>, fields};
    return cls;
}

void TStrListProperty::LoadFromStream(BinaryReader& r, TSharedImageList&) {
    ReadVersion(r);
    QStringList lines;
    // Read into a separate list so that Lines keeps its old content if reading fails.
    r.ReadStrings(lines);
    Lines = lines;
}

void TStrListProperty::SaveToStream(BinaryWriter& w, TSharedImageList&) const {
    w.WriteVersion();
    w.WriteStrings(Lines);
}

bool AllLinesEmpty(const QStringList& lines) {
    // The first line with a character decides. A line of spaces counts as text, since only its
    // length is tested.
    for (const QString& line : lines)
        if (!line.isEmpty()) return false;
    return true;
}
