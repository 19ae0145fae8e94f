/*
 * Turns a frame's rectangle, corner, line and fill properties into a self-contained element, which
 * later paints itself on a graphics context. PrintOn works in millimetres only; conversion to
 * device units waits until drawOn, where the context is known. ShapeDeviceRect is shared with
 * other shapes, so its inset rule decides where their outlines lie too.
 */
#include "document/objects/DrawRectangle.h"

#include "document/properties/ColorChange.h"

#include <algorithm>

TRect ShapeDeviceRect(IGraphicsContext& context, const TFloatRect& box, const TLineProperty& line) {
    // Half the pen lies on each side of the path: a 1 mm outline on a box from 10 to 50 mm runs
    // from 10.5 to 49.5. The lower bound of 0 keeps a negative width from growing the box.
    const float h = line.HasNominalWidth() ? std::max(0.0f, static_cast<float>(line.Width.GetMillimeter()) / 2) : 0.0f;
    // Ordering the edges first makes the inset point inwards even when the box is stored right to
    // left.
    const TFloatRect r{std::min(box.Left, box.Right) + h, std::min(box.Top, box.Bottom) + h,
                       std::max(box.Left, box.Right) - h, std::max(box.Top, box.Bottom) - h};
    return context.toDeviceRect(r);
}

void TRectangleElement::drawOn(IGraphicsContext& context) {
    TCanvas& canvas = context.getCanvas();
    line.SetUpPen(context);
    fill.SetUpBrush(canvas);
    const TRect rect = ShapeDeviceRect(context, box, line);
    const int cw = context.toDeviceWidth(cornerX);
    const int ch = context.toDeviceHeight(cornerY);
    if (fill.Kind == TFillKind::Gradient) {
        // Rounding needs both corner sizes above zero in device units; otherwise the plain
        // rectangle shape is used.
        PaintGradientShape(cw > 0 && ch > 0 ? gsRoundRect : gsRectangle, fill.GradPattern, canvas, rect, cw, ch,
                           fill.Color, fill.Color2, printing, context.getClipRgn());
        return;
    }
    // This reads the styles that SetUpPen and SetUpBrush have just set, so it has to follow them.
    if (canvas.Pen.Style == TPenStyle::Clear && canvas.Brush.Style == TBrushStyle::Clear) return;
    canvas.RoundRect(rect, cw, ch);
}

TDrawRectangle_Template::TDrawRectangle_Template()
    : m_lineProperty(AddProperty<TLineProperty>()),
      m_fillProperty(AddProperty<TFillProperty>()),
      m_roundProperty(AddProperty<TRoundProperty>()) {}

void TDrawRectangle_Template::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext&) {
    TFloatRect box = RectProperty().Rect.GetMillimeterRect();
    OffsetFloatRect(box, offset.X, offset.Y);
    float cx = 0, cy = 0;
    m_roundProperty.Corner.GetMillimeters(cx, cy);
    output.addElement(
        std::make_unique<TRectangleElement>(box, cx, cy, m_lineProperty, m_fillProperty, output.isPrinting()));
}

std::unique_ptr<TColorUndoInfo> TDrawRectangle_Template::ChangeColor(TColor color, int part) {
    return ChangeShapeColor(&m_fillProperty, &m_lineProperty, color, part);
}

void TDrawRectangle_Template::RestoreColor(const TColorUndoInfo& undo, int part) {
    RestoreShapeColor(&m_fillProperty, &m_lineProperty, undo, part);
}

const TDrawObjectClass& TDrawRectangle::Class() {
    static const TDrawObjectClass cls{"TDrawRectangle", &ConstructDrawObject<TDrawRectangle>};
    return cls;
}
