/*
 * Carries figures in millimetres to pixels on a canvas, either at once through the wrapper or
 * later by playing records in the order they were added. Both ways use a context that scales and
 * rounds coordinates and keeps the canvas clip in step with a stack of nested regions. Pushes and
 * pops must balance; regions left over are dropped and the clip found at the context's creation is
 * put back.
 */
#include "graphics/GraphicsOpe.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <typeinfo>

namespace {

QString ClassName(const std::type_info& type) {
    int status = 0;
    // The demangled name is allocated with malloc and must be freed here; on failure it is null,
    // the raw name is used and free does nothing.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 && name ? name : type.name());
    std::free(name);
    return result;
}

// Nearest integer, ties to even, held inside the 32-bit range.
int32_t RoundToDevice(long double v) {
    // NaN would fail both range tests below and reach the cast, whose result is then undefined.
    if (std::isnan(v)) return 0;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const long double r = std::nearbyint(v);
    if (r >= static_cast<long double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<long double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// For example, 25.4 mm at 96 dpi gives about 96.0004, so 96 pixels.
int32_t MmToPixels(long double mm, float dpi) { return RoundToDevice(mm * static_cast<long double>(dpi) / kMmPerInch); }

QRegion RectRegion(const TRect& r) {
    return QRegion(NormalizeRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)).ToQRect());
}

// Rectangles that do not meet give crossed edges: 0..10 and 20..30 give Left 20 and Right 10. The
// caller has to test for that.
TRect Intersect(const TRect& a, const TRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

}  // namespace

// ---- elements

void TGraphicsElement::drawOn(IGraphicsContext&) {
    // typeid looks at the object's real class, so the message names the derived class that lacks
    // the override.
    throw EGraphicsOpeException(QStringLiteral("%1 drawOn").arg(ClassName(typeid(*this))));
}

void TGraphicsElement::getDrawingBox(TFloatRect&) const {
    throw EGraphicsOpeException(QStringLiteral("%1 getDrawingBox").arg(ClassName(typeid(*this))));
}

void TRefGraphicElement::drawOn(IGraphicsContext& context) {
    const TRect dest = context.toDeviceRect(box);
    TRect visible = dest;
    TRect clip;
    if (context.getClipRect(clip)) {
        // Only the visible part is worked out from ordered edges; dest goes to the image as it was
        // mapped, with any flip kept.
        const TRect n = NormalizeRect(QPoint(dest.Left, dest.Top), QPoint(dest.Right, dest.Bottom));
        visible = Intersect(n, clip);
        if (visible.IsEmpty()) return;
    }
    TCanvas& canvas = context.getCanvas();
    canvas.Brush.Style = TBrushStyle::Solid;
    if (image) image->DrawImage(canvas, dest, context.getClipRgn(), option, visible);
}

bool DeviceBoxMeetsClip(const TRect& box, const TRect& clip) {
    // One device pixel of slack on every side: a hairline has a box of zero width or height,
    // and rounding may put a thin figure's box just beside the pixels it paints.
    const TRect b = NormalizeRect(QPoint(box.Left, box.Top), QPoint(box.Right, box.Bottom));
    // Widened to 64 bits because device coordinates may sit at the 32-bit limits, where one more
    // pixel would overflow. A hairline at x = 100 meets a clip of 50..100, since 99 < 100, but not
    // one of 101..200, since 101 > 101 fails.
    return int64_t(b.Left) - 1 < clip.Right && int64_t(b.Right) + 1 > clip.Left && int64_t(b.Top) - 1 < clip.Bottom &&
           int64_t(b.Bottom) + 1 > clip.Top;
}

// ---- contexts

TAbstractGraphicsContext::TAbstractGraphicsContext(TCanvas& canvas, TDeviceScale scale)
    : canvas(canvas), scale(scale), baseClip(canvas.ClipRegion()) {}

TAbstractGraphicsContext::~TAbstractGraphicsContext() {
    // With an empty stack there is nothing to undo, as the last pop has already put the base clip
    // back.
    if (!clipStack.empty()) canvas.SetClipRegion(baseClip);
}

// Each edge is rounded by itself, not as left plus width, so boxes that share an edge in
// millimetres share it in pixels too.
TRect TAbstractGraphicsContext::toDeviceRect(const TFloatRect& r) const {
    TRect d;
    d.Left = toDeviceX(r.Left);
    d.Top = toDeviceY(r.Top);
    d.Right = toDeviceX(r.Right);
    d.Bottom = toDeviceY(r.Bottom);
    return d;
}

std::optional<QRegion> TAbstractGraphicsContext::getClipRgn() const {
    if (clipStack.empty()) return std::nullopt;
    return clipStack.back();
}

void TAbstractGraphicsContext::pushClipRgn(const QRegion& r) {
    // Each entry already holds the intersection of all areas below it, so a pop only needs the new
    // top. The base clip is applied to the canvas but not stored, and getClipRgn therefore reports
    // pushed areas alone.
    QRegion region = clipStack.empty() ? r : r.intersected(clipStack.back());
    clipStack.push_back(region);
    canvas.SetClipRegion(baseClip ? region.intersected(*baseClip) : region);
}

void TAbstractGraphicsContext::popClipRgn() {
    if (clipStack.empty()) throw EGraphicsOpeException(QStringLiteral("ClipStack empty"));
    clipStack.pop_back();
    if (clipStack.empty())
        canvas.SetClipRegion(baseClip);
    else
        canvas.SetClipRegion(baseClip ? clipStack.back().intersected(*baseClip) : clipStack.back());
}

void TAbstractGraphicsContext::CheckClipStackEmpty() {
    if (clipStack.empty()) return;
    // Cleared and restored before the throw, which leaves the destructor nothing to do.
    clipStack.clear();
    canvas.SetClipRegion(baseClip);
    throw EGraphicsOpeException(QStringLiteral("ClipStack not Empty"));
}

TCanvasWrapperGraphicsContext::TCanvasWrapperGraphicsContext(TCanvas& canvas, const TRect& originRect,
                                                             TDeviceScale scale, const TRect* clipRect)
    : TAbstractGraphicsContext(canvas, scale), clipRect(clipRect), origin(originRect.Left, originRect.Top) {}

// The origin is added after rounding, so moving it shifts a figure by whole pixels without
// changing its shape.
int32_t TCanvasWrapperGraphicsContext::toDeviceX(float x) const { return MmToPixels(x, scale.X) + origin.x(); }
int32_t TCanvasWrapperGraphicsContext::toDeviceY(float y) const { return MmToPixels(y, scale.Y) + origin.y(); }
// Sizes take no origin and are rounded separately, so they can differ from the distance between
// edges: at 96 dpi, edges at 0.4 and 0.8 mm fall on 2 and 3, while a width of 0.4 mm gives 2.
int32_t TCanvasWrapperGraphicsContext::toDeviceWidth(float w) const { return MmToPixels(w, scale.X); }
int32_t TCanvasWrapperGraphicsContext::toDeviceHeight(float h) const { return MmToPixels(h, scale.Y); }

bool TCanvasWrapperGraphicsContext::getClipRect(TRect& rect) const {
    if (!clipRect) return false;
    rect = *clipRect;
    return true;
}

TRecorderContext::TRecorderContext(TCanvas& canvas, const TRect* clipRect, TFloatPoint offset, TDeviceScale scale)
    : TAbstractGraphicsContext(canvas, scale), clipRect(clipRect), offset(offset) {}

int32_t TRecorderContext::toDeviceX(float x) const {
    // The offset is added before rounding: at 96 dpi, 0.4 mm with an offset of 0.4 mm gives 3, not
    // 2 + 2.
    return MmToPixels(static_cast<long double>(x) + offset.X, scale.X);
}
int32_t TRecorderContext::toDeviceY(float y) const {
    return MmToPixels(static_cast<long double>(y) + offset.Y, scale.Y);
}
int32_t TRecorderContext::toDeviceWidth(float w) const { return MmToPixels(w, scale.X); }
int32_t TRecorderContext::toDeviceHeight(float h) const { return MmToPixels(h, scale.Y); }

bool TRecorderContext::getClipRect(TRect& rect) const {
    if (!clipRect) return false;
    // Read through the pointer at each call, so the caller's rectangle must outlive the context.
    rect = *clipRect;
    return true;
}

// ---- canvas wrapper

TCanvasWrapper::TCanvasWrapper(TCanvas& canvas, const TRect& originRect, TDeviceScale scale, const TRect* clipRect)
    : context(canvas, originRect, scale, clipRect) {}

void TCanvasWrapper::addElement(std::unique_ptr<TGraphicsElement> element) {
    // The element is destroyed when this call returns; nothing is kept for a redraw.
    if (element) element->drawOn(context);
}

void TCanvasWrapper::pushClipArea(const TFloatRect& area) { context.pushClipRgn(RectRegion(context.toDeviceRect(area))); }

void TCanvasWrapper::popClipArea() { context.popClipRgn(); }

// ---- recorder

void TGraphicsRecord::play(TRecorderContext& context) {
    TFloatRect box;
    // Asked for even without a clip rectangle, so an element that does not supply its box throws
    // on every playback.
    element->getDrawingBox(box);
    TRect clip;
    if (!context.getClipRect(clip) || DeviceBoxMeetsClip(context.toDeviceRect(box), clip)) element->drawOn(context);
}

// The area is mapped only now, because scale and offset belong to the playback. Clip records run
// even when the elements between them are skipped, which keeps the stack balanced.
void TPushClipRecord::play(TRecorderContext& context) { context.pushClipRgn(RectRegion(context.toDeviceRect(area))); }

void TPopClipRecord::play(TRecorderContext& context) { context.popClipRgn(); }

void TGraphicsRecorder::addElement(std::unique_ptr<TGraphicsElement> element) {
    if (!element) return;
    // One element that answers false settles it for the whole recording. It must be asked before
    // the next line moves it away.
    anyThread = anyThread && element->PlaysOnAnyThread();
    records.push_back(std::make_unique<TGraphicsRecord>(std::move(element)));
}

void TGraphicsRecorder::pushClipArea(const TFloatRect& area) { records.push_back(std::make_unique<TPushClipRecord>(area)); }

// Balance is not checked while recording; a surplus pop throws during playback.
void TGraphicsRecorder::popClipArea() { records.push_back(std::make_unique<TPopClipRecord>()); }

void TGraphicsRecorder::playBack(TCanvas& canvas, TDeviceScale scale, const TRect* clipRect, TFloatPoint offset) {
    if (records.empty()) return;
    // Each playback gets its own context, so if a record throws, its destructor still puts the
    // canvas clip back.
    TRecorderContext context(canvas, clipRect, offset, scale);
    for (const auto& record : records) record->play(context);
    context.CheckClipStackEmpty();
}
