#pragma once
// TCanvas: the thin GDI-like canvas that drawing code works with, over a QPainter (not owned)
// on any paint device (QImage, a widget, QPdfWriter, QPrinter). Coordinates are device pixels
// with GDI rules: rectangles exclude their right and bottom edge, points name pixels, the pen
// of a figure is centred on its outline. The painter is expected to have no world transform.

#include "foundation/Geometry.h"
#include "graphics/Color.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;
class QPainterPath;

// Pen styles in the stored order (the outline property's byte).
enum class TPenStyle : uint8_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Clear = 5 };
// Pen modes the program uses. The inverting modes work on raster devices only; elsewhere
// they draw as Copy.
enum class TPenMode : uint8_t { Copy, Not, Xor, NotXor };
// Brush styles in the stored order (the filling property's byte).
enum class TBrushStyle : uint8_t {
    Solid = 0,
    Clear = 1,
    Horizontal = 2,
    Vertical = 3,
    FDiagonal = 4,
    BDiagonal = 5,
    Cross = 6,
    DiagCross = 7
};
// Raster operations for images (StretchDraw, Draw). The combining ones work on raster devices
// only; elsewhere they draw as SrcCopy.
enum class TCopyMode : uint8_t { SrcCopy, SrcAnd, SrcPaint, SrcInvert, SrcErase, NotSrcCopy, Blackness, Whiteness };

struct TCanvasPen {
    TColor Color = clBlack;
    int Width = 1;  // device pixels; 0 draws one pixel wide, as 1
    TPenStyle Style = TPenStyle::Solid;
    TPenMode Mode = TPenMode::Copy;
    bool operator==(const TCanvasPen&) const = default;
};

struct TCanvasBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::Solid;
    bool operator==(const TCanvasBrush&) const = default;
};

struct TCanvasFont {
    QFont Font;  // size in device pixels (QFont::setPixelSize) for predictable output
    TColor Color = clBlack;
    int Escapement = 0;  // tenths of a degree, counter-clockwise, around the reference point
    bool operator==(const TCanvasFont&) const = default;
};

class TCanvas {
public:
    // isPrinter: whether the output counts as a printer; by default a QPrinter or a PDF device.
    explicit TCanvas(QPainter& painter, std::optional<bool> isPrinter = std::nullopt);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    QPainter& Painter() const { return *m_painter; }

    // Drawing state.
    TCanvasPen Pen;
    TCanvasBrush Brush;
    TCanvasFont Font;
    TCopyMode CopyMode = TCopyMode::SrcCopy;
    QPoint PenPos;

    // Device.
    bool IsPrinter() const { return m_isPrinter; }
    void SetIsPrinter(bool printer) { m_isPrinter = printer; }
    // Pixels per inch of the device (its logical resolution unless overridden).
    int PixelsPerInchX() const { return m_dpiX; }
    int PixelsPerInchY() const { return m_dpiY; }
    void SetResolution(int dpiX, int dpiY);
    // The device's size in pixels.
    QSize DeviceSize() const;
    // Whether images are smoothed when stretched (off: nearest pixel, as the screen blit).
    bool SmoothImages = false;
    // Whether curves, slanted lines and polygons are antialiased (rectangles never are).
    bool Antialias = true;

    // Figures with the pen and brush.
    void MoveTo(int x, int y) { PenPos = QPoint(x, y); }
    // A line from the pen position to (x, y), excluding the end point; moves the pen there.
    void LineTo(int x, int y);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // Corner ellipse cornerWidth × cornerHeight; 0 gives a plain rectangle.
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void RoundRect(const TRect& r, int cornerWidth, int cornerHeight) {
        RoundRect(r.Left, r.Top, r.Right, r.Bottom, cornerWidth, cornerHeight);
    }
    // Closed polygon filled with the brush (alternate fill) and outlined with the pen.
    void Polygon(const std::vector<QPoint>& points);
    // Open line through the points with the pen.
    void Polyline(const std::vector<QPoint>& points);
    // Fills with the brush only (no outline); a clear brush fills nothing.
    void FillRect(const TRect& r);
    // A one-pixel frame in the brush colour.
    void FrameRect(const TRect& r);
    void SetPixel(int x, int y, TColor color);

    // Text with the font: (x, y) is the top-left of the text cell (before escapement).
    // A solid brush paints the cell background first, any other brush leaves it.
    void TextOut(int x, int y, const QString& text);
    // The same, clipped to clip.
    void TextRect(const TRect& clip, int x, int y, const QString& text);
    QSize TextExtent(const QString& text) const;
    int TextWidth(const QString& text) const { return TextExtent(text).width(); }
    int TextHeight(const QString& text) const { return TextExtent(text).height(); }

    // Images with the copy mode: the whole image (or its source part) stretched into dest.
    void StretchDraw(const TRect& dest, const QImage& image, const QRect& source = QRect());
    void Draw(int x, int y, const QImage& image);

    // Clipping. No value: not clipped.
    std::optional<QRegion> ClipRegion() const;
    void SetClipRegion(const std::optional<QRegion>& region);
    // The bounds of the clip region, or the device rectangle when not clipped.
    TRect ClipBox() const;

private:
    void ApplyPen(bool forRect) const;
    void ApplyBrush() const;
    bool HatchAsLines() const;
    void FillShape(const QPainterPath& path, bool antialias) const;
    void StrokeShape(const QPainterPath& path, bool antialias) const;
    void ApplyPenMode() const;
    void ApplyCopyMode() const;

    QPainter* m_painter;
    bool m_isPrinter = false;
    int m_dpiX = 96, m_dpiY = 96;
};

// The saved canvas state: font, pen, brush, copy mode and pen position.
struct TCanvasStack {
    TCanvasFont Font;
    TCanvasPen Pen;
    TCanvasBrush Brush;
    TCopyMode CopyMode = TCopyMode::SrcCopy;
    QPoint PenPos;
};

// One program-wide stack of saved canvas states. Pushes and pops must pair; popping an empty
// stack throws Exception("PopCanvasState").
void PushCanvasState(const TCanvas& canvas);
void PopCanvasState(TCanvas& canvas);
int CanvasStateDepth();

// Saves the canvas state for its lifetime (restored also when an exception leaves the scope).
class TCanvasStateSaver {
public:
    explicit TCanvasStateSaver(TCanvas& canvas) : m_canvas(canvas) { PushCanvasState(canvas); }
    ~TCanvasStateSaver();
    TCanvasStateSaver(const TCanvasStateSaver&) = delete;
    TCanvasStateSaver& operator=(const TCanvasStateSaver&) = delete;

private:
    TCanvas& m_canvas;
};
