/*
 * Paints a placeholder in device pixels, setting its own pen, brush and font on the canvas instead
 * of relying on what was left there.
 */
#include "document/objects/InvalidElement.h"

#include "graphics/DamagedGraphic.h"

#include <algorithm>

namespace {
constexpr TColor kRed = RGBColor(255, 0, 0);
}

void TInvalidElement::drawOn(IGraphicsContext& context) {
    TCanvas& canvas = context.getCanvas();
    const TRect r = context.toDeviceRect(box);
    canvas.Pen = TCanvasPen{kRed, 1, TPenStyle::Solid, TPenMode::Copy};
    // The outline is drawn after the text, so a filled brush would cover it.
    canvas.Brush.Style = TBrushStyle::Clear;
    if (!text.isEmpty()) {
        QFont font(FontName());
        font.setItalic(true);
        // A pixel size has to be positive, even for a box of no height.
        font.setPixelSize(std::max(1, std::min(r.Height(), kMaxTextPixels)));
        canvas.Font.Font = font;
        canvas.Font.Color = kRed;
        canvas.Font.Escapement = 0;
        const QSize extent = canvas.TextExtent(text);
        // Text wider than the box starts at the left edge, so its beginning stays readable.
        const int x = r.Left + std::max(0, (r.Width() - extent.width()) / 2);
        const int y = r.Top + (r.Height() - extent.height()) / 2;
        // Clipped to the rectangle (within the context's own clip), the clip removed afterwards.
        canvas.TextRect(r, x, y, text);
        canvas.Rectangle(r);
    } else {
        DrawRedCross(canvas, r);
    }
}
