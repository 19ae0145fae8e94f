/*
 * Runs the QFrame handling of paint and resize events, then passes them to the owner's callbacks.
 */
#include "foundation/ui/PaintablePanel.h"

#include <QPainter>

TPaintablePanel::TPaintablePanel(QWidget* parent) : QFrame(parent) {}

void TPaintablePanel::SetColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    // A child widget does not fill its own background by default, so the palette alone would not
    // show.
    setAutoFillBackground(true);
}

void TPaintablePanel::paintEvent(QPaintEvent* event) {
    // The frame only; the inside is left to the owner.
    QFrame::paintEvent(event);
    if (!OnPaint) return;
    QPainter painter(this);
    OnPaint(*this, painter);
}

void TPaintablePanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (OnResize) OnResize(*this);
}
