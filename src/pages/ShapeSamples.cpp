/*
 * Draws preview pictures with the document's own graphics elements. The two image functions paint
 * a line or a rectangle element on a white image, while PaintFillSample uses the caller's painter.
 * Both ways go through Paint, whose scale lets element geometry be given in pixels.
 */
#include "pages/ShapeSamples.h"

#include "document/properties/ArrowProperty.h"
#include "document/objects/DrawLine.h"
#include "document/objects/DrawRectangle.h"
#include "document/properties/StEdProperty.h"
#include "foundation/Coordinate.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsOpe.h"

#include <QImage>
#include <QPainter>

namespace {

// One millimetre to the pixel.
constexpr TDeviceScale kPixelScale{static_cast<float>(kMmPerInch), static_cast<float>(kMmPerInch)};

// Hands the element to a canvas wrapper on the painter.
void Paint(QPainter& painter, TGraphicsElement& element) {
    TCanvas canvas(painter, false);
    TCanvasWrapper output(canvas, TRect{0, 0, 0, 0}, kPixelScale, nullptr);
    element.drawOn(output.Context());
    output.Finish();
}

TLineProperty ThinBlack() {
    TLineProperty line;
    line.Width = TCoordValue(1);  // the thinnest outline, one pixel
    line.Style = TPenStyle::Solid;
    line.Color = clBlack;
    return line;
}

// QRect::right() and bottom() name the last pixel inside, so one is added to reach the outer edge:
// a 10 by 5 rectangle at 0, 0 gives 0, 0, 10, 5.
TFloatRect FloatRect(const QRect& r) {
    return {static_cast<float>(r.left()), static_cast<float>(r.top()), static_cast<float>(r.right() + 1),
            static_cast<float>(r.bottom() + 1)};
}

// At least 1 by 1 pixel, since an empty QImage is null and cannot be painted on.
QImage WhiteImage(QSize size) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace

QPixmap PenStyleSample(TPenStyle style, QSize size) {
    QImage image = WhiteImage(size);
    {
        QPainter painter(&image);
        TLineProperty line = ThinBlack();
        line.Style = style;
        TStEdProperty ends;
        const int y = image.height() / 2;
        // Points count hundredths of a millimetre, hence the factor 100: in an image 40 wide the
        // line runs from 200 to 3800, pixel 2 to 38.
        ends.Start = TCoordPoint(2 * 100, y * 100);
        ends.End = TCoordPoint((image.width() - 2) * 100, y * 100);
        TLineElement element(TFloatPoint{0, 0}, line, TArrowProperty(), ends);
        Paint(painter, element);
    }
    return QPixmap::fromImage(image);
}

QPixmap BrushSample(TBrushStyle style, QSize size) {
    QImage image = WhiteImage(size);
    {
        QPainter painter(&image);
        TFillProperty fill;
        fill.Kind = TFillKind::Brush;
        fill.BrushStyle = style;
        fill.Color = clBlack;
        // The box is inset by two pixels on each side: a 20 by 20 image gives edges at 2 and 18.
        TRectangleElement element(FloatRect(image.rect().adjusted(2, 2, -2, -2)), 0, 0, ThinBlack(), fill, false);
        Paint(painter, element);
    }
    return QPixmap::fromImage(image);
}

void PaintFillSample(QPainter& painter, const QRect& area, const TFillProperty& fill) {
    TRectangleElement element(FloatRect(area), 0, 0, ThinBlack(), fill, false);
    Paint(painter, element);
}
