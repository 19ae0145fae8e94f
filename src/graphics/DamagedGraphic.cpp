/*
 * Keeps a graphic's stored bytes, type and reason, and draws a framed red cross in its place,
 * clipped to the part requested.
 */
#include "graphics/DamagedGraphic.h"

#include "graphics/Canvas.h"

#include <QPainter>

void DrawRedCross(TCanvas& canvas, const TRect& r) {
    canvas.Pen = TCanvasPen{RGBColor(255, 0, 0), 1, TPenStyle::Solid, TPenMode::Copy};
    // The frame is drawn last, so a filled brush would paint over the diagonals.
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.MoveTo(r.Left, r.Top);
    // LineTo leaves out its end point; the frame drawn below covers that corner pixel.
    canvas.LineTo(r.Right - 1, r.Bottom - 1);
    canvas.MoveTo(r.Right - 1, r.Top);
    canvas.LineTo(r.Left, r.Bottom - 1);
    canvas.Rectangle(r);
}

TDamagedGraphic::TDamagedGraphic(QByteArray data, uint16_t storedType, QString reason)
    : m_data(std::move(data)), m_storedType(storedType), m_reason(std::move(reason)) {}

void TDamagedGraphic::Draw(QPainter& painter, const TImageDrawRequest& request) {
    const QRect dest = request.Dest.ToQRect().normalized();
    const QRect visible = request.Visible.ToQRect().normalized() & dest;
    if (dest.isEmpty() || visible.isEmpty()) return;
    painter.save();
    if (request.Clip) painter.setClipRegion(*request.Clip, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setClipRect(visible, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    TCanvas canvas(painter, request.Canvas == TCanvasKind::Printer);
    // The cross spans all of dest, not just the visible part, so partial repaints fit together.
    DrawRedCross(canvas, TRect::FromQRect(dest));
    painter.restore();
}

std::unique_ptr<THyperGraphic> TDamagedGraphic::Clone() const {
    return std::make_unique<TDamagedGraphic>(m_data, m_storedType, m_reason);
}
