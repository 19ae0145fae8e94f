#pragma once
// Small device and millimetre geometry values shared by every layer.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <cmath>
#include <cstdint>
#include <utility>

// Millimetres per inch for every inch conversion of coordinates, resolutions and contexts.
inline constexpr long double kMmPerInch = 25.3999L;
// Millimetres per typographic point.
inline constexpr long double kMmPerPoint = kMmPerInch / 72.0L;

// A device rectangle in the GDI sense: Right and Bottom are excluded.
struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    bool operator==(const TRect&) const = default;
};

// A rectangle in millimetres (four singles: Left, Top, Right, Bottom), the form in which
// draw objects hand rectangles to graphics elements.
struct TFloatRect {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;

    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    QRectF ToQRectF() const { return QRectF(Left, Top, Right - Left, Bottom - Top); }
    bool operator==(const TFloatRect&) const = default;
};

// A point in millimetres (two singles).
struct TFloatPoint {
    float X = 0, Y = 0;
    bool operator==(const TFloatPoint&) const = default;
};

// The device rectangle with Left/Top the smaller and Right/Bottom the larger coordinates.
inline TRect NormalizeRect(QPoint p1, QPoint p2) {
    return {std::min(p1.x(), p2.x()), std::min(p1.y(), p2.y()), std::max(p1.x(), p2.x()), std::max(p1.y(), p2.y())};
}

// Grows r to include other.
inline void ExtendRect(TRect& r, const TRect& other) {
    r.Left = std::min(r.Left, other.Left);
    r.Top = std::min(r.Top, other.Top);
    r.Right = std::max(r.Right, other.Right);
    r.Bottom = std::max(r.Bottom, other.Bottom);
}

inline void SetFloatRect(TFloatRect& r, float left, float top, float right, float bottom) { r = {left, top, right, bottom}; }

inline void OffsetFloatRect(TFloatRect& r, float dx, float dy) {
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

// Exchanges X and Y (landscape orientation).
inline void SwapPoint(QPoint& p) { p = QPoint(p.y(), p.x()); }
inline void SwapPoint(TFloatPoint& p) { std::swap(p.X, p.Y); }

// nearest(dpi × mm ÷ 25.4), ties to even.
inline int32_t MmToDevice(int dpi, long double mm) {
    return static_cast<int32_t>(std::nearbyint(static_cast<long double>(dpi) * mm / 25.4L));
}
