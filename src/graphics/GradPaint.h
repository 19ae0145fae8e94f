#pragma once
// Two-colour gradient fills of rectangles, rounded rectangles and ellipses in six patterns.

#include "foundation/Geometry.h"
#include "graphics/Color.h"
#include "graphics/Region.h"

#include <QRegion>

#include <optional>

class TCanvas;

// Gradient patterns (the filling property's GradPattern).
enum TGradPattern : int {
    gpVertical = 0,       // 垂直: horizontal bands from top to bottom
    gpHorizontal = 1,     // 水平: vertical bands from left to right
    gpRightDiagonal = 2,  // 右斜め
    gpLeftDiagonal = 3,   // 左斜め
    gpRadial = 4,         // 放射: concentric rectangles from the outside in
    gpConcentric = 5,     // 同心円: concentric ellipses from the outside in
};

// Shapes for PaintGradientShape.
enum TGradShape : int { gsRectangle = 0, gsRoundRect = 1, gsEllipse = 2 };

class TGradPainter {
public:
    // bounds: the shape's device rectangle; by default the region's bounds (give it when the
    // region was built only for part of the shape).
    TGradPainter(TCanvas& canvas, TRegion region, TColor startColor, TColor endColor, int pattern, bool printing,
                 bool isEllipse, const TRect* bounds = nullptr);

    // Fills the region with the gradient, clipped to the region within the canvas's clip.
    void paint();

    // Band thickness for an extent: 10 on a printer, else extent ÷ 20, at least 1.
    static int Step(int extent, bool printing);
    // The colour at position a of n (RGB 0x00BBGGRR; start and end already plain RGB).
    static TColor ColorAt(TColor startRgb, TColor endRgb, int a, int n);

private:
    void PaintBands(bool vertical);
    void PaintDiagonal(bool right);
    void PaintConcentric(bool ellipses);

    TCanvas& canvas;
    TRegion region;
    TRect bounds;
    TRect window;  // the canvas clip box while painting: bands outside it are skipped
    TColor startColor, endColor;  // plain RGB
    int pattern;
    bool printing;
    bool isEllipse;
};

// The entry of the rectangle and ellipse elements. The caller has set the pen and brush for
// the outline and filling; a clear brush draws only the outline. clip, when given, further
// limits the filling (the context's current clip region). Pen and brush are restored.
void PaintGradientShape(int shape, int pattern, TCanvas& canvas, const TRect& rect, int cornerWidth, int cornerHeight,
                        TColor startColor, TColor endColor, bool printing,
                        const std::optional<QRegion>& clip = std::nullopt);
