#pragma once
// Helpers for the tests of rectangles, ellipses, lines and their properties: an output that
// keeps what it is handed, a white image with a canvas at a resolution, and byte helpers.

#include "common/TestUtil.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsOpe.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

// Keeps the elements it is handed.
class TKeepingOutput : public IGraphicsOutput {
public:
    explicit TKeepingOutput(bool printing = true) : printing(printing) {}
    bool isPrinting() const override { return printing; }
    void addElement(std::unique_ptr<TGraphicsElement> element) override { Elements.push_back(std::move(element)); }
    void pushClipArea(const TFloatRect&) override {}
    void popClipArea() override {}
    template <class E>
    E* Only() {
        return Elements.size() == 1 ? dynamic_cast<E*>(Elements[0].get()) : nullptr;
    }
    bool printing;
    std::vector<std::unique_ptr<TGraphicsElement>> Elements;
};

// A white RGB32 image of widthMm × heightMm at dpi, with a canvas; device = round(mm × dpi ÷ 25.3999).
struct TDpiImage {
    int Dpi;
    QImage Image;
    std::unique_ptr<QPainter> Painter;
    std::unique_ptr<TCanvas> Canvas;

    TDpiImage(float widthMm, float heightMm, int dpi) : Dpi(dpi), Image(Px(widthMm), Px(heightMm), QImage::Format_RGB32) {
        Image.fill(Qt::white);
        const int dpm = static_cast<int>(dpi / 0.0254 + 0.5);
        Image.setDotsPerMeterX(dpm);
        Image.setDotsPerMeterY(dpm);
        Painter = std::make_unique<QPainter>(&Image);
        Canvas = std::make_unique<TCanvas>(*Painter);
        Canvas->SetResolution(dpi, dpi);
    }
    TDeviceScale Scale() const { return {static_cast<float>(Dpi), static_cast<float>(Dpi)}; }
    int Px(float mm) const { return static_cast<int>(std::nearbyint(mm * static_cast<long double>(Dpi) / kMmPerInch)); }
    // Draws one element at once, as the screen does.
    void Draw(TGraphicsElement& element) {
        TCanvasWrapper output(*Canvas, TRect{0, 0, Image.width(), Image.height()}, Scale(), nullptr);
        element.drawOn(output.Context());
    }
    QImage& Done() {
        Canvas.reset();
        if (Painter) Painter->end();
        return Image;
    }
    QRgb At(int x, int y) const { return Image.pixel(x, y) & 0xFFFFFF; }
    QRgb AtMm(float x, float y) const { return At(Px(x), Px(y)); }
    // Pixels in [left, right) × [top, bottom) of that colour.
    int Count(int left, int top, int right, int bottom, QRgb rgb) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (At(x, y) == rgb) ++n;
        return n;
    }
    int CountNot(int left, int top, int right, int bottom, QRgb rgb) const {
        return (right - left) * (bottom - top) - Count(left, top, right, bottom, rgb);
    }
};

inline constexpr QRgb kWhitePx = 0xFFFFFF;
inline constexpr QRgb kRedPx = 0xFF0000;
inline constexpr QRgb kBluePx = 0x0000FF;
inline constexpr QRgb kBlackPx = 0x000000;

// Writes a property's record.
template <class P>
QByteArray SaveProperty(const P& property) {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    TSharedImageList shared;
    property.SaveToStream(w, shared);
    return bytes;
}

// Reads a property's record; left is what the reader did not take.
template <class P>
P LoadProperty(const QByteArray& bytes, int64_t* left = nullptr) {
    P property;
    BinaryReader r(bytes);
    TSharedImageList shared;
    property.LoadFromStream(r, shared);
    if (left) *left = r.Remaining();
    return property;
}
