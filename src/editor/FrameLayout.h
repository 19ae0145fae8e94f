#pragma once
// The arithmetic of the drawing frame, kept apart from the widgets: where the plane sits inside
// its scrollable surround at a magnification, where each label's window lies on the sheet plane,
// and which ticks and numbers the millimetre rulers carry. "Nearest" rounds halves to even.

#include "foundation/Coordinate.h"
#include "foundation/Exceptions.h"
#include "foundation/Geometry.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class TPaperType;

// A negative magnification other than the three fitting modes: "TDrawingEditor.FrameResize".
MB_DECLARE_EXCEPTION(EDrawingEditorException, Exception)

// Magnification values besides percentages.
inline constexpr int kFitNarrower = 0;  // "狭い方に合わせる"
inline constexpr int kFitWidth = -1;    // "幅で調節"
inline constexpr int kFitHeight = -2;   // "高さで調節"

// The width of the ruler bands along the top and left edges.
inline constexpr int kRulerBand = 30;

// Nearest integer, halves to even; trunc is C++'s conversion toward zero.
int32_t RoundHalfEven(long double v);

struct TFrameInput {
    int ClientWidth = 0, ClientHeight = 0;  // the scroll box's client area with no scroll bar shown
    int32_t ExtentWidth = 0, ExtentHeight = 0;  // what is shown, 0.01 mm
    int Margin = 10;
    int Magnification = 100;
    int ScrollBarExtent = 16;  // the room a shown scroll bar takes
};

struct TFrameLayout {
    bool Visible = false;  // false for an empty extent: plane and inner panel hidden
    QRect Plane;           // in inner-panel coordinates
    QSize Inner;
    bool HorizontalBar = false, VerticalBar = false;
};

// Places the plane for the magnification (percent of the fitting size, or a fitting mode).
TFrameLayout ComputeFrameLayout(const TFrameInput& in);

// One label window of the sheet plane.
struct TPlaneLayout {
    QRect Bounds;         // on the plane
    TRect Origin;         // Left/Top: the drawing area's corner relative to the window; Right/Bottom: the trims
    TCoordSystem System;  // the label's drawing area onto the device
};

// Every label of the paper on a plane of planeSize pixels showing an extent of width × height
// (mirrored: the back side as it lies when the sheet is turned over).
std::vector<TPlaneLayout> LayoutSheetPlanes(const TPaperType& paper, uint8_t orientation, int32_t bleed, QSize planeSize,
                                            int32_t width, int32_t height, bool mirror = false);

// Twice the pixels per millimetre, truncated: chooses the tick style of the rulers.
int RulerScale(int planeWidth, int32_t extentWidth);

struct TRulerTick {
    int Position = 0;  // x on the horizontal ruler, y on the vertical one (outer-panel pixels)
    int Length = 0;
    int PenWidth = 1;
    bool Numbered = false;
    int Millimetres = 0;
    int FontSize = 0;  // points, for a numbered tick
};

// The ticks of one ruler: extent and origin along that axis (0.01 mm), the plane's length and
// start in outer-panel pixels, k from RulerScale. Ticks at or before the ruler band are left out.
std::vector<TRulerTick> RulerTicks(int32_t extent, int32_t origin, int planeLength, int planeStart, int k);

// The marker line's pixel for a logical position, or -1 when it falls outside [low, high).
int MarkerPixel(int planeStart, int planeLength, int32_t extent, int32_t position, int low, int high);

// Scroll positions that keep the logical point under the cursor after the plane moved from
// oldPlane to newPlane (both in inner-panel coordinates); cursor is in viewport pixels.
QPoint ScrollKeepingPoint(const QRect& oldPlane, const QPoint& oldScroll, const QRect& newPlane, const QPoint& cursor);

// A value snapped to the nearest multiple of pitch from base; a pitch of 0 or less snaps nothing.
int32_t SnapToPitch(int32_t value, int32_t base, int32_t pitch);
