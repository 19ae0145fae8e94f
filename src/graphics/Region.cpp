#include "graphics/Region.h"

#include "graphics/Canvas.h"

#include <QPainterPath>
#include <QPolygon>

namespace {

int KindOf(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION_KIND;
    return r.rectCount() == 1 ? SIMPLEREGION_KIND : COMPLEXREGION_KIND;
}

TRect Normalized(const TRect& r) { return NormalizeRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)); }

QRegion PathRegion(const QPainterPath& path) { return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill); }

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

TRegion TRegion::CreateEllipse(const TRect& r) {
    QPainterPath path;
    path.addEllipse(QRectF(Normalized(r).ToQRect()));
    return FromQRegion(PathRegion(path));
}

TRegion TRegion::CreateRoundRect(const TRect& r, QPoint corner) {
    if (corner.x() <= 0 || corner.y() <= 0) return CreateRect(r);
    const QRectF rf(Normalized(r).ToQRect());
    QPainterPath path;
    path.addRoundedRect(rf, std::min(corner.x() / 2.0, rf.width() / 2), std::min(corner.y() / 2.0, rf.height() / 2),
                        Qt::AbsoluteSize);
    return FromQRegion(PathRegion(path));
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
    MakeUnique();
    data->offset(p);
}

void TRegion::Combine(const TRegion& other, int mode) {
    if (!data) {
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
    TRegion before = TRegion::CreateFromCanvas(canvas, controlOrigin);

    // No region stands for the whole device; so does a canvas that is not clipped.
    std::optional<QRegion> rgn;
    if (region && region->HasData()) rgn = region->GetHandle()->translated(controlOrigin);
    const std::optional<QRegion> current = canvas.ClipRegion();

    std::optional<QRegion> result;
    switch (mode) {
    case RGN_COPY: result = rgn; break;
    case RGN_AND:
        if (!rgn) result = current;
        else result = current ? current->intersected(*rgn) : *rgn;
        break;
    case RGN_OR:
        if (rgn && current) result = current->united(*rgn);
        break;
    case RGN_DIFF:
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
    if (!region.HasData()) {
        canvas.SetClipRegion(std::nullopt);
        return SIMPLEREGION_KIND;
    }
    region.Offset(controlOrigin);
    canvas.SetClipRegion(*region.GetHandle());
    return region.GetKind();
}
