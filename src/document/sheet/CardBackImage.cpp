/*
 * Keeps a card background that is nothing, a colour or a picture, and paints, compares, copies and
 * streams it. The kind decides which of the other values counts, so the setters change kind and
 * picture together. Copies share the picture. Whether the background is printed is a separate flag
 * that the setters leave alone.
 */
#include "document/sheet/CardBackImage.h"

#include "document/sheet/CardManager.h"
#include "foundation/Stream.h"
#include "graphics/Canvas.h"
#include "graphics/HyperBitmap.h"
#include "graphics/Illust.h"

namespace {
// The top bit of the record's first Word holds the print flag and the two lowest bits the kind.
constexpr uint16_t kPrintBit = 0x8000;
constexpr uint16_t kKindMask = 0x0003;
}  // namespace

TCardBackImage::~TCardBackImage() = default;

void TCardBackImage::Clear() {
    // The colour stays stored but has no effect while the kind is none.
    m_image.reset();
    m_kind = kNone;
}

void TCardBackImage::SetColor(TColor color) {
    m_image.reset();
    m_color = color;
    m_kind = kColor;
}

void TCardBackImage::SetImage(std::shared_ptr<TIllust> image) {
    if (!image) {
        Clear();
        return;
    }
    m_image = std::move(image);
    m_kind = kImage;
}

void TCardBackImage::AssignFrom(const TCardBackImage& other) {
    if (&other == this) return;
    m_kind = other.m_kind;
    m_color = other.m_color;
    m_image = other.m_image;
    PrintBackground = other.PrintBackground;
}

std::unique_ptr<TCardBackImage> TCardBackImage::Copy() const {
    // The new object comes from the card manager; every value is then overwritten from this one.
    auto copy = CardManager().NewBackImage();
    copy->AssignFrom(*this);
    return copy;
}

void TCardBackImage::Paint(TCanvas& canvas, const TRect& rect) const {
    if (m_kind == kImage && m_image) {
        // The drawing is limited to the part of the rectangle inside the clip box, while the full
        // rectangle is still passed as the picture's place. With no overlap nothing is drawn.
        TRect visible = rect;
        const TRect clip = canvas.ClipBox();
        visible.Left = std::max(visible.Left, clip.Left);
        visible.Top = std::max(visible.Top, clip.Top);
        visible.Right = std::min(visible.Right, clip.Right);
        visible.Bottom = std::min(visible.Bottom, clip.Bottom);
        if (visible.IsEmpty()) return;
        m_image->DrawImage(canvas, rect, canvas.ClipRegion(), 0, visible);
        return;
    }
    // Restores the caller's brush afterwards. A background without colour or picture is filled
    // white, not skipped.
    TCanvasStateSaver saved(canvas);
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Brush.Color = m_kind == kColor ? m_color : clWhite;
    canvas.FillRect(rect);
}

void TCardBackImage::ReleaseResources() {
    if (!m_image) return;
    if (auto* bitmap = dynamic_cast<THyperBitmap*>(m_image->Graphic())) bitmap->ReleaseCache();
}

bool TCardBackImage::SameAs(const TCardBackImage& other) const {
    if (m_kind != other.m_kind) return false;
    if (m_kind == kColor && m_color != other.m_color) return false;
    // Compares pointers, so two separately loaded pictures count as different even with equal
    // contents.
    if (m_kind == kImage && m_image != other.m_image) return false;
    return PrintBackground == other.PrintBackground;
}

void TCardBackImage::LoadFromStream(BinaryReader& r) {
    const uint16_t word = r.ReadWord();
    const uint8_t kind = static_cast<uint8_t>(word & kKindMask);
    const bool print = (word & kPrintBit) != 0;
    // Each value is read before its setter runs, so a read that raises leaves the current
    // background in place.
    switch (kind) {
    case kNone:
        Clear();
        break;
    case kColor:
        SetColor(static_cast<TColor>(r.ReadInteger()));
        break;
    case kImage:
        SetImage(TIllust::FromStream(r));
        break;
    default:
        throw EDataFileException(QStringLiteral("TCardBackImage.LoadFromStream"));
    }
    // Set last, once the content has loaded.
    PrintBackground = print;
}

void TCardBackImage::SaveToStream(BinaryWriter& w) const {
    // An image kind without a picture is written as none, which keeps the picture access below
    // from meeting null. The picture is stored in full, with no shared list.
    const uint8_t kind = m_kind == kImage && !m_image ? uint8_t(kNone) : m_kind;
    w.WriteWord(static_cast<uint16_t>((PrintBackground ? kPrintBit : 0) | kind));
    if (kind == kColor) w.WriteInteger(static_cast<int32_t>(m_color));
    if (kind == kImage) m_image->SaveToStream(w);
}
