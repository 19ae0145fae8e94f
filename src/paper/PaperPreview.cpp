// The layout outline of the paper kinds, drawn by the paper preview.

#include "paper/PaperDef.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// A rectangle given by its edges in 0.01 mm, GDI style: the right and bottom edge excluded.
void outline(QPainter& painter, const QPointF& origin, double sx, double sy, double l, double t, double r, double b) {
    // Each edge is scaled and rounded on its own and the size taken afterwards, so two rectangles
    // that share an edge on the paper share it on the device too.
    const int x0 = static_cast<int>(origin.x() + std::nearbyint(l * sx));
    const int y0 = static_cast<int>(origin.y() + std::nearbyint(t * sy));
    const int x1 = static_cast<int>(origin.x() + std::nearbyint(r * sx));
    const int y1 = static_cast<int>(origin.y() + std::nearbyint(b * sy));
    if (x1 - x0 < 1 || y1 - y0 < 1) return;
    // A one-pixel pen paints one pixel beyond the given width and height, hence the minus one:
    // edges at 10 and 20 give a width of 9 and cover pixels 10 to 19.
    painter.drawRect(QRect(x0, y0, x1 - x0 - 1, y1 - y0 - 1));
}

}  // namespace

void TPaperType::DrawPreview(QPainter& painter, const QPointF& origin, uint8_t orientation, double scaleX, double scaleY) const {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QPen dotted(Qt::black, 0, Qt::DotLine);
    QPen solid(Qt::black, 0, Qt::SolidLine);
    for (int i = 0; i < LabelCount(); ++i) {
        TLabelGeometry g;
        GetLabelGeometry(i, orientation, g, 0, false);
        painter.setPen(dotted);
        outline(painter, origin, scaleX, scaleY, g.X + g.TrimLeft, g.Y + g.TrimTop, double(g.X) + g.Width - g.TrimRight,
                double(g.Y) + g.Height - g.TrimBottom);
        // Drawn second, so the solid line stays on top where both outlines fall on the same
        // pixels.
        painter.setPen(solid);
        outline(painter, origin, scaleX, scaleY, g.X + g.InnerX, g.Y + g.InnerY, double(g.X) + g.Width - g.InnerX,
                double(g.Y) + g.Height - g.InnerY);
    }
    painter.restore();
}

void TOnePaperType::DrawPreview(QPainter& painter, const QPointF& origin, uint8_t orientation, double scaleX, double scaleY) const {
    // Works on a copy, because RotateRect changes the rectangle it is given and PrintArea has to
    // stay in upright paper coordinates.
    TCoordRect r = PrintArea;
    RotateRect(r, orientation, false);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 0, Qt::SolidLine));
    outline(painter, origin, scaleX, scaleY, r.Left().Value, r.Top().Value, r.Right().Value, r.Bottom().Value);
    painter.restore();
}
