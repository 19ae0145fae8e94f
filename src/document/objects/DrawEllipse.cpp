/*
 * Prints an ellipse by turning the object's rectangle, moved by the offset, into a TEllipseElement
 * that paints itself later on a graphics context. Colour changes and their undo go through the
 * shared shape helpers.
 */
#include "document/objects/DrawEllipse.h"

#include "document/properties/ColorChange.h"
#include "document/objects/DrawRectangle.h"

void TEllipseElement::drawOn(IGraphicsContext& context) {
    TCanvas& canvas = context.getCanvas();
    line.SetUpPen(context);
    // Pen and brush are set before the branches below, as the last test reads them back from the
    // canvas.
    fill.SetUpBrush(canvas);
    const TRect rect = ShapeDeviceRect(context, box, line);
    // A gradient is painted wholly by PaintGradientShape, so the plain ellipse must not follow and
    // cover it.
    if (fill.Kind == TFillKind::Gradient) {
        PaintGradientShape(gsEllipse, fill.GradPattern, canvas, rect, 0, 0, fill.Color, fill.Color2, printing,
                           context.getClipRgn());
        return;
    }
    // With neither outline nor filling there is nothing to paint.
    if (canvas.Pen.Style == TPenStyle::Clear && canvas.Brush.Style == TBrushStyle::Clear) return;
    canvas.Ellipse(rect);
}

TDrawEllipse::TDrawEllipse() : m_lineProperty(AddProperty<TLineProperty>()), m_fillProperty(AddProperty<TFillProperty>()) {}

const TDrawObjectClass& TDrawEllipse::Class() {
    static const TDrawObjectClass cls{"TDrawEllipse", &ConstructDrawObject<TDrawEllipse>};
    return cls;
}

void TDrawEllipse::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext&) {
    TFloatRect box = RectProperty().Rect.GetMillimeterRect();
    OffsetFloatRect(box, offset.X, offset.Y);
    output.addElement(std::make_unique<TEllipseElement>(box, m_lineProperty, m_fillProperty, output.isPrinting()));
}

std::unique_ptr<TColorUndoInfo> TDrawEllipse::ChangeColor(TColor color, int part) {
    return ChangeShapeColor(&m_fillProperty, &m_lineProperty, color, part);
}

void TDrawEllipse::RestoreColor(const TColorUndoInfo& undo, int part) {
    RestoreShapeColor(&m_fillProperty, &m_lineProperty, undo, part);
}
