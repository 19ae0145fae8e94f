#pragma once
// Small helpers for pixel tests of the graphics library.

#include <QColor>
#include <QImage>
#include <QPainter>

#include <memory>

#include "graphics/Canvas.h"

// A white RGB32 image at the given resolution with a painter and a canvas over it.
struct TImageCanvas {
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<TCanvas> canvas;

    explicit TImageCanvas(int width, int height, int dpi = 96) : image(width, height, QImage::Format_RGB32) {
        image.fill(Qt::white);
        const int dpm = static_cast<int>(dpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        painter = std::make_unique<QPainter>(&image);
        canvas = std::make_unique<TCanvas>(*painter);
        canvas->SetResolution(dpi, dpi);
    }
    // Ends painting so that the pixels can be read.
    QImage& Done() {
        canvas.reset();
        if (painter) painter->end();
        return image;
    }
    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
};
