#pragma once
// Small helpers for pixel tests of the graphics library.

#include <QColor>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

#include "foundation/Exceptions.h"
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

#include "graphics/GraphicsOpe.h"

#include <vector>

// A filled, outlined rectangle in millimetres.
class TTestBoxElement : public TRectGraphicsElement {
public:
    TTestBoxElement(const TFloatRect& box, TColor fill, TColor pen = clNone, int* drawCount = nullptr)
        : TRectGraphicsElement(box), fill(fill), pen(pen), drawCount(drawCount) {}
    void drawOn(IGraphicsContext& context) override {
        if (drawCount) ++*drawCount;
        TCanvas& c = context.getCanvas();
        c.Brush = {fill, fill == clNone ? TBrushStyle::Clear : TBrushStyle::Solid};
        c.Pen.Style = pen == clNone ? TPenStyle::Clear : TPenStyle::Solid;
        c.Pen.Color = pen;
        c.Pen.Width = 1;
        c.Rectangle(context.toDeviceRect(box));
    }
    TColor fill, pen;
    int* drawCount;
};

// A line from (Left, Top) to (Right, Bottom), one device pixel wide; its box may be flat.
class TTestLineElement : public TRectGraphicsElement {
public:
    TTestLineElement(const TFloatRect& box, TColor color, int* drawCount = nullptr)
        : TRectGraphicsElement(box), color(color), drawCount(drawCount) {}
    void drawOn(IGraphicsContext& context) override {
        if (drawCount) ++*drawCount;
        TCanvas& c = context.getCanvas();
        c.Pen = {color, 1, TPenStyle::Solid};
        const TRect d = context.toDeviceRect(box);
        c.MoveTo(d.Left, d.Top);
        // One pixel past the end so that the end pixel is painted too.
        c.LineTo(d.Right + (d.Right == d.Left ? 0 : 1), d.Bottom + (d.Bottom == d.Top ? 0 : 1));
    }
    TColor color;
    int* drawCount;
};

// Counts the pixels of an image that equal a colour.
inline int CountColor(const QImage& img, QRgb rgb) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) ++n;
    return n;
}

// The message of the exception f throws, or "(no exception)".
inline QString MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no exception)");
}
