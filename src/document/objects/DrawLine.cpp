/*
 * Draws a straight line with optional arrowheads and answers the editor's questions about it.
 * ArrowPoints computes the heads for both sides: the element calls it in millimetres for painting
 * and for its drawing box, the object in hundredths of a millimetre for its bounding box. The
 * object works on device points for hits, selection and the ghost, and on stored coordinates for
 * moving. PrintOn only packs the properties and the offset into an element.
 */
#include "document/objects/DrawLine.h"

#include "document/objects/LineGeometry.h"
#include "graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// trunc(v + 0.5), held inside the 32-bit range.
int32_t ToHundredths(double v) {
    // Adds a half and cuts towards zero, so 12.5 becomes 13 but −2.7 becomes −2.
    const double r = std::trunc(v + 0.5);
    // Written as a negated comparison so that a NaN also ends here and never reaches the cast,
    // which is undefined for it.
    if (!(r > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

QPointF PointOf(const TCoordPoint& p) { return QPointF(p.X.Value, p.Y.Value); }

}  // namespace

// Gives the points in threes, tip and two wings, the start's head first: 0, 3 or 6 points. The
// ends and the length must be in the same unit, which is also the unit of the result.
std::vector<QPointF> ArrowPoints(QPointF start, QPointF end, const TArrowProperty& arrow, double length) {
    std::vector<QPointF> points;
    auto add = [&](QPointF tip, QPointF other) {
        QPointF w1, w2;
        // When no wings can be formed, nothing is added, so the groups of three stay whole.
        if (!LineGeometry::ArrowWings(tip, other, length, arrow.ArrowAngle, w1, w2)) return;
        points.insert(points.end(), {tip, w1, w2});
    };
    if (arrow.HasStartArrow()) add(start, end);
    if (arrow.HasEndArrow()) add(end, start);
    return points;
}

// ---- element

void TLineElement::Points(QPointF& start, QPointF& end) const {
    // The offset is added here, so painting and the drawing box both see the moved line.
    float x = 0, y = 0;
    stEd.Start.GetMillimeters(x, y);
    start = QPointF(x + offset.X, y + offset.Y);
    stEd.End.GetMillimeters(x, y);
    end = QPointF(x + offset.X, y + offset.Y);
}

void TLineElement::drawOn(IGraphicsContext& context) {
    TCanvas& canvas = context.getCanvas();
    line.SetUpPen(context);
    auto device = [&](QPointF p) {
        return QPoint(context.toDeviceX(static_cast<float>(p.x())), context.toDeviceY(static_cast<float>(p.y())));
    };
    QPointF start, end;
    Points(start, end);
    const QPoint s = device(start), e = device(end);
    canvas.MoveTo(s.x(), s.y());
    canvas.LineTo(e.x(), e.y());
    // The heads are worked out in millimetres and converted afterwards, so they scale with the
    // output device.
    const std::vector<QPointF> arrows = ArrowPoints(start, end, arrow, arrow.ArrowLength.GetMillimeter());
    // Comparing i + 2 with the size avoids subtracting from an unsigned size, which would wrap
    // round when there are no arrows.
    for (size_t i = 0; i + 2 < arrows.size(); i += 3) {
        const QPoint tip = device(arrows[i]);
        for (size_t k = 1; k <= 2; ++k) {
            const QPoint wing = device(arrows[i + k]);
            // Each wing is a stroke of its own from the tip; the two wing ends are not joined.
            canvas.MoveTo(tip.x(), tip.y());
            canvas.LineTo(wing.x(), wing.y());
        }
    }
}

void TLineElement::getDrawingBox(TFloatRect& box) const {
    QPointF start, end;
    Points(start, end);
    double left = std::min(start.x(), end.x()), right = std::max(start.x(), end.x());
    double top = std::min(start.y(), end.y()), bottom = std::max(start.y(), end.y());
    for (const QPointF& p : ArrowPoints(start, end, arrow, arrow.ArrowLength.GetMillimeter())) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // Half the pen lies on each side of the line: a 0.5 mm pen widens the box by 0.25 mm. A
    // negative width counts as 0.
    const double h = std::max(0.0, static_cast<double>(line.Width.GetMillimeter()) / 2);
    box = {static_cast<float>(left - h), static_cast<float>(top - h), static_cast<float>(right + h),
           static_cast<float>(bottom + h)};
}

// ---- object

TDrawLine::TDrawLine()
    : m_stEdProperty(AddProperty<TStEdProperty>()),
      m_lineProperty(AddProperty<TLineProperty>()),
      m_arrowProperty(AddProperty<TArrowProperty>()) {}

const TDrawObjectClass& TDrawLine::Class() {
    static const TDrawObjectClass cls{"TDrawLine", &ConstructDrawObject<TDrawLine>};
    return cls;
}

QPoint TDrawLine::DeviceStart(const TCoordSystem& system) const {
    return QPoint(m_stEdProperty.Start.GetDeviceX(system), m_stEdProperty.Start.GetDeviceY(system));
}

QPoint TDrawLine::DeviceEnd(const TCoordSystem& system) const {
    return QPoint(m_stEdProperty.End.GetDeviceX(system), m_stEdProperty.End.GetDeviceY(system));
}

void TDrawLine::GetBoundingBox(const TCoordSystem& system, TRect& box) const {
    box = NormalizeRect(DeviceStart(system), DeviceEnd(system));
    // The arrowhead points in hundredths of a millimetre, then on the device.
    const auto arrows = ArrowPoints(PointOf(m_stEdProperty.Start), PointOf(m_stEdProperty.End), m_arrowProperty,
                                    m_arrowProperty.ArrowLength.Value);
    for (const QPointF& p : arrows) {
        const TCoordPoint c(ToHundredths(p.x()), ToHundredths(p.y()));
        const QPoint d(c.GetDeviceX(system), c.GetDeviceY(system));
        // A rectangle without extent stands for the point, so ExtendRect grows the box just far
        // enough to reach it.
        ExtendRect(box, TRect{d.x(), d.y(), d.x(), d.y()});
    }
    // In 64 bits: points and widths from a file may lie anywhere in the 32-bit range.
    const int64_t grow = std::max<int64_t>(0, system.LengthToDevice(m_lineProperty.Width) / 2) + 1;
    box = {Clamp32(box.Left - grow), Clamp32(box.Top - grow), Clamp32(box.Right + grow), Clamp32(box.Bottom + grow)};
}

// Spans the two end points alone; arrowheads and pen width are left out, unlike in GetBoundingBox.
void TDrawLine::GetCoordBox(TCoordRect& box) const {
    box.SetCorners(QPoint(m_stEdProperty.Start.X.Value, m_stEdProperty.Start.Y.Value),
                   QPoint(m_stEdProperty.End.X.Value, m_stEdProperty.End.Y.Value));
}

void TDrawLine::MoveBy(int32_t dx, int32_t dy) {
    m_stEdProperty.Start.Offset(dx, dy);
    m_stEdProperty.End.Offset(dx, dy);
}

bool TDrawLine::HitTest(const TCoordSystem& system, QPoint point) const {
    // The tolerance follows the pen width on the device. Only the segment is tested, not the
    // arrowheads.
    const int tolerance = LineGeometry::HitTolerance(system.LengthToDevice(m_lineProperty.Width));
    return LineGeometry::HitsLine(point, DeviceStart(system), DeviceEnd(system), tolerance);
}

// A line counts as inside as soon as its segment meets the rectangle; IntersectsRect uses the same
// test.
bool TDrawLine::IsInsideRect(const TCoordSystem& system, const TRect& rect) const {
    return LineGeometry::SegmentMeetsRect(DeviceStart(system), DeviceEnd(system), rect);
}

bool TDrawLine::IntersectsRect(const TCoordSystem& system, const TRect& rect) const {
    return LineGeometry::SegmentMeetsRect(DeviceStart(system), DeviceEnd(system), rect);
}

// Draws the bare segment with whatever pen the caller has set on the canvas.
void TDrawLine::DrawGhost(const TCoordSystem& system, TCanvas& canvas, QPoint offset) {
    const QPoint s = DeviceStart(system) + offset, e = DeviceEnd(system) + offset;
    canvas.MoveTo(s.x(), s.y());
    canvas.LineTo(e.x(), e.y());
}

void TDrawLine::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext&) {
    output.addElement(std::make_unique<TLineElement>(offset, m_lineProperty, m_arrowProperty, m_stEdProperty));
}

std::unique_ptr<TColorUndoInfo> TDrawLine::ChangeColor(TColor color, int part) {
    // The outline is the one part with a colour. Other parts give no record, and RestoreColor
    // ignores them in the same way.
    if (part != 0) return nullptr;
    return m_lineProperty.ChangeColor(color);
}

void TDrawLine::RestoreColor(const TColorUndoInfo& undo, int part) {
    if (part != 0) return;
    const auto* record = dynamic_cast<const TLineColorUndoInfo*>(&undo);
    if (!record) throw EInvalidCast();
    m_lineProperty.RestoreColor(*record);
}
