/*
 * Builds regions of whole pixels and keeps them as values that share data until changed, and
 * manages a canvas's clip with them. Shapes are scanned row by row into rectangles, wrapped in a
 * TRgnData and held by TRegion, whose changing methods call MakeUnique first so that other holders
 * keep their region. TCanvasClipper works as a stack: a push stores the present clip in control
 * coordinates and sets the combined one, and a pop shifts the stored clip back to device
 * coordinates.
 */
#include "graphics/Region.h"

#include "graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int KindOf(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION_KIND;
    return r.rectCount() == 1 ? SIMPLEREGION_KIND : COMPLEXREGION_KIND;
}

TRect Normalized(const TRect& r) { return NormalizeRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)); }

// A region of whole pixels: a pixel belongs to the shape when its centre lies inside. The
// shape is given per row as the inset of its left and right edge at the row's centre height.
// Only the rows inside limit (when given) are built.
template <typename Inset>
QRegion ScanRegion(const TRect& r, const TRect* limit, Inset inset) {
    std::vector<QRect> rects;
    const int top = limit ? std::max(r.Top, limit->Top) : r.Top;
    const int bottom = limit ? std::min(r.Bottom, limit->Bottom) : r.Bottom;
    for (int y = top; y < bottom; ++y) {
        // The inset is taken at the row's centre, y + 0.5. With Left 0, Right 10 and d 2.3, x0 =
        // ceil(1.8) = 2 and x1 = floor(7.2) = 7: the centres 2.5 to 7.5 lie between 2.3 and 7.7.
        const double d = inset(y + 0.5);
        // A negative inset is the shape's way of saying that it does not touch this row.
        if (d < 0) continue;
        const int x0 = static_cast<int>(std::ceil(r.Left + d - 0.5));
        const int x1 = static_cast<int>(std::floor(r.Right - d - 0.5));
        if (x1 < x0) continue;
        // A row with the same span as the one above extends that rectangle. This keeps the list
        // short and lets KindOf, which counts rectangles, see a straight-sided shape as simple.
        if (!rects.empty() && rects.back().left() == x0 && rects.back().right() == x1 && rects.back().bottom() == y - 1)
            rects.back().setBottom(y);
        else
            rects.emplace_back(QPoint(x0, y), QPoint(x1, y));
    }
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

// Inset of a quarter ellipse of radii rx, ry at distance dy (≥ 0) into its height.
double CornerInset(double rx, double ry, double dy) {
    // The clamp keeps the root's argument from going negative. With both radii 5 and dy 3, t is
    // 0.6, the root 0.8 and the inset 5 - 4 = 1.
    const double t = std::clamp(dy / ry, 0.0, 1.0);
    return rx - rx * std::sqrt(1.0 - t * t);
}

// "Everything" for a canvas without a clip region: its whole device.
QRegion DeviceRegion(const TCanvas& canvas) {
    const QSize s = canvas.DeviceSize();
    return QRegion(0, 0, s.width(), s.height());
}

}  // namespace

// ---- TRgnData

std::shared_ptr<TRgnData> TRgnData::clone() const { return std::make_shared<TRgnData>(handle); }

int TRgnData::getKind() const {
    if (kindStale) {
        kind = KindOf(handle);
        kindStale = false;
    }
    return kind;
}

// An unknown mode throws before handle is touched, so the region and its kind stay as they were.
int TRgnData::combine(const QRegion& other, int mode) {
    switch (mode) {
    case RGN_AND: handle = handle.intersected(other); break;
    case RGN_OR: handle = handle.united(other); break;
    case RGN_XOR: handle = handle.xored(other); break;
    case RGN_DIFF: handle = handle.subtracted(other); break;
    case RGN_COPY: handle = other; break;
    default: throw ERegionException(QStringLiteral(u"リージョン操作エラー"));
    }
    kind = KindOf(handle);
    kindStale = false;
    return kind;
}

int TRgnData::offset(QPoint p) {
    handle.translate(p);
    kind = KindOf(handle);
    kindStale = false;
    return kind;
}

int TRgnData::getBox(TRect& box) const {
    box = TRect::FromQRect(handle.boundingRect());
    return getKind();
}

// ---- TRegion

TRegion TRegion::FromQRegion(const QRegion& r) {
    TRegion region;
    region.data = std::make_shared<TRgnData>(r);
    return region;
}

TRegion TRegion::CreateRect(const TRect& r) { return FromQRegion(QRegion(Normalized(r).ToQRect())); }

TRegion TRegion::CreateEllipse(const TRect& r, const TRect* limit) {
    const TRect n = Normalized(r);
    // A rectangle without height makes b zero, but then ScanRegion has no rows and never calls the
    // function that divides by it.
    const double a = n.Width() / 2.0, b = n.Height() / 2.0, cy = (n.Top + n.Bottom) / 2.0;
    return FromQRegion(ScanRegion(n, limit, [&](double y) {
        const double t = (y - cy) / b;
        if (t <= -1 || t >= 1) return -1.0;
        return a - a * std::sqrt(1.0 - t * t);
    }));
}

TRegion TRegion::CreateRoundRect(const TRect& r, QPoint corner, const TRect* limit) {
    if (corner.x() <= 0 || corner.y() <= 0) return CreateRect(r);
    const TRect n = Normalized(r);
    // corner gives the full width and height of the corner ellipse, so the radii are half of it,
    // capped at half the shape. A corner of 20 by 20 on a shape 10 high gives ry 5, and the top
    // and bottom curves just meet.
    const double rx = std::min(corner.x() / 2.0, n.Width() / 2.0), ry = std::min(corner.y() / 2.0, n.Height() / 2.0);
    return FromQRegion(ScanRegion(n, limit, [&](double y) {
        if (y < n.Top + ry) return CornerInset(rx, ry, n.Top + ry - y);
        if (y > n.Bottom - ry) return CornerInset(rx, ry, y - (n.Bottom - ry));
        return 0.0;
    }));
}

TRegion TRegion::CreateFromCanvas(const TCanvas& canvas, QPoint controlOrigin) {
    const std::optional<QRegion> clip = canvas.ClipRegion();
    if (!clip) return TRegion();
    TRegion region = FromQRegion(*clip);
    if (!controlOrigin.isNull()) region.Offset(-controlOrigin);
    return region;
}

void TRegion::Assign(const TRegion& other) {
    data = other.data;
    shared = false;
    if (data) {
        shared = true;
        other.MarkShared();
    }
}

void TRegion::MakeUnique() {
    if (shared && data) {
        // The other holder may already be gone; then there is nothing to copy.
        if (data.use_count() > 1) data = data->clone();
        shared = false;
    }
}

void TRegion::getBounds(TRect& bounds) const {
    if (!data) throw ERegionException(QStringLiteral("TRegion.getBounds"));
    data->getBox(bounds);
}

void TRegion::Offset(QPoint p) {
    if (!data) return;
    // Must come before the change, or every region sharing this data would move too.
    MakeUnique();
    data->offset(p);
}

void TRegion::Combine(const TRegion& other, int mode) {
    if (!data) {
        // Starting from an empty region, XOR also gives the other region, while AND and DIFF stay
        // empty.
        data = std::make_shared<TRgnData>(QRegion());
        shared = false;
    }
    MakeUnique();
    data->combine(other.GetHandle() ? *other.GetHandle() : QRegion(), mode);
}

// ---- TCanvasClipper

TCanvasClipper::TCanvasClipper(TCanvas& canvas, QPoint controlOrigin) : canvas(canvas), controlOrigin(controlOrigin) {}

TCanvasClipper::~TCanvasClipper() {
    try {
        while (saved.size() > 1) popClipRgn(false);
        if (!saved.empty()) popClipRgn(true);
    } catch (...) {
        // Destruction never throws; the canvas keeps whatever clip it has.
    }
}

int TCanvasClipper::pushClipRgn(const TRegion* region, int mode) {
    if (mode < RGN_AND || mode > RGN_COPY) throw ERegionException(QStringLiteral(u"クリップリージョンを設定できません"));
    // Taken before the clip changes, but stored only after SetClipRegion has returned, so a throw
    // on the way leaves no extra entry on the stack.
    TRegion before = TRegion::CreateFromCanvas(canvas, controlOrigin);

    // No region stands for the whole device; so does a canvas that is not clipped.
    std::optional<QRegion> rgn;
    // The caller's region is in control coordinates; the canvas clip is in device coordinates.
    if (region && region->HasData()) rgn = region->GetHandle()->translated(controlOrigin);
    const std::optional<QRegion> current = canvas.ClipRegion();

    std::optional<QRegion> result;
    switch (mode) {
    case RGN_COPY: result = rgn; break;
    case RGN_AND:
        if (!rgn) result = current;
        else result = current ? current->intersected(*rgn) : *rgn;
        break;
    // If either side is missing it stands for the whole device, and so does the union: result
    // stays unset and the canvas becomes unclipped.
    case RGN_OR:
        if (rgn && current) result = current->united(*rgn);
        break;
    case RGN_DIFF:
        // Taking away the whole device leaves nothing, hence an empty region rather than no
        // region.
        result = rgn ? (current ? *current : DeviceRegion(canvas)).subtracted(*rgn) : QRegion();
        break;
    case RGN_XOR:
        result = (current ? *current : DeviceRegion(canvas)).xored(rgn ? *rgn : DeviceRegion(canvas));
        break;
    }
    canvas.SetClipRegion(result);
    saved.push_back(std::move(before));
    return result ? KindOf(*result) : SIMPLEREGION_KIND;
}

int TCanvasClipper::popClipRgn(bool restore) {
    if (saved.empty()) throw ERegionException(QStringLiteral(u"popClipRgnエラー"));
    TRegion region = std::move(saved.back());
    saved.pop_back();
    if (!restore) return 255;
    // No data means the canvas was not clipped at the push, which differs from an empty clip that
    // would hide all drawing.
    if (!region.HasData()) {
        canvas.SetClipRegion(std::nullopt);
        return SIMPLEREGION_KIND;
    }
    region.Offset(controlOrigin);
    canvas.SetClipRegion(*region.GetHandle());
    return region.GetKind();
}
