#pragma once
// Lengths and positions in hundredths of a millimetre, their stream forms, and the mapping
// of one logical extent to one device extent.

#include "foundation/Exceptions.h"
#include "foundation/Geometry.h"

#include <QPoint>
#include <QString>

#include <cstdint>

class BinaryReader;
class BinaryWriter;
class TCoordSystem;

MB_DECLARE_EXCEPTION(ECoordException, Exception)

// One length, in hundredths of a millimetre. Stream form: version Word 0, Integer (6 bytes).
class TCoordValue {
public:
    int32_t Value = 0;

    TCoordValue() = default;
    explicit TCoordValue(int32_t v) : Value(v) {}

    void Assign(const TCoordValue& source) { Value = source.Value; }
    void Add(int32_t delta) { Value += delta; }
    // Parses a millimetre text: optional leading "-", digits and ".", at most two decimals.
    // Throws ECoordException; the value is unchanged on failure.
    void SetTextValue(const QString& text);
    long double GetMillimeter() const { return static_cast<long double>(Value) / 100.0L; }
    int32_t ToDeviceX(const TCoordSystem& system) const;
    int32_t ToDeviceY(const TCoordSystem& system) const;

    void SaveToStream(BinaryWriter& w) const;
    void LoadFromStream(BinaryReader& r);

    bool operator==(const TCoordValue&) const = default;
};

// A point; stream form: version Word 0, X, Y (14 bytes).
class TCoordPoint {
public:
    TCoordValue X, Y;

    TCoordPoint() = default;
    TCoordPoint(int32_t x, int32_t y) : X(x), Y(y) {}

    void Assign(const TCoordPoint& source) { *this = source; }
    void Offset(int32_t dx, int32_t dy) {
        X.Add(dx);
        Y.Add(dy);
    }
    void SetTextValue(const QString& x, const QString& y) {
        X.SetTextValue(x);
        Y.SetTextValue(y);
    }
    int32_t GetDeviceX(const TCoordSystem& s) const { return X.ToDeviceX(s); }
    int32_t GetDeviceY(const TCoordSystem& s) const { return Y.ToDeviceY(s); }
    void GetMillimeters(float& x, float& y) const {
        x = static_cast<float>(X.GetMillimeter());
        y = static_cast<float>(Y.GetMillimeter());
    }
    bool Equals(const TCoordPoint& other) const { return *this == other; }

    void SaveToStream(BinaryWriter& w) const;
    void LoadFromStream(BinaryReader& r);

    bool operator==(const TCoordPoint&) const = default;
};

// A rectangle of two corner points; stream form: version Word 0, TopLeft, BottomRight (30 bytes).
// Whether Left ≤ Right and Top ≤ Bottom hold is the caller's affair; only SetCorners normalises.
class TCoordRect {
public:
    TCoordPoint TopLeft, BottomRight;

    TCoordRect() = default;
    TCoordRect(int32_t left, int32_t top, int32_t right, int32_t bottom) : TopLeft(left, top), BottomRight(right, bottom) {}

    TCoordValue& Left() { return TopLeft.X; }
    TCoordValue& Top() { return TopLeft.Y; }
    TCoordValue& Right() { return BottomRight.X; }
    TCoordValue& Bottom() { return BottomRight.Y; }
    const TCoordValue& Left() const { return TopLeft.X; }
    const TCoordValue& Top() const { return TopLeft.Y; }
    const TCoordValue& Right() const { return BottomRight.X; }
    const TCoordValue& Bottom() const { return BottomRight.Y; }

    void Assign(const TCoordRect& source) { *this = source; }
    void Offset(int32_t dx, int32_t dy) {
        TopLeft.Offset(dx, dy);
        BottomRight.Offset(dx, dy);
    }
    TRect GetDeviceRect(const TCoordSystem& s) const {
        return {TopLeft.GetDeviceX(s), TopLeft.GetDeviceY(s), BottomRight.GetDeviceX(s), BottomRight.GetDeviceY(s)};
    }
    TFloatRect GetMillimeterRect() const {
        return {static_cast<float>(Left().GetMillimeter()), static_cast<float>(Top().GetMillimeter()),
                static_cast<float>(Right().GetMillimeter()), static_cast<float>(Bottom().GetMillimeter())};
    }
    // Left/Top = the smaller, Right/Bottom = the larger coordinates of the two points.
    void SetCorners(QPoint p1, QPoint p2);
    bool Equals(const TCoordRect& other) const { return *this == other; }

    void SaveToStream(BinaryWriter& w) const;
    void LoadFromStream(BinaryReader& r);

    bool operator==(const TCoordRect&) const = default;
};

// The mapping of one logical extent (hundredths of a millimetre) to one device extent
// (pixels), per axis. A zero extent maps everything to 0 instead of dividing by zero.
class TCoordSystem {
public:
    int32_t LogicalWidth = 0, LogicalHeight = 0;
    int32_t DeviceWidth = 0, DeviceHeight = 0;

    void Assign(const TCoordSystem& source) { *this = source; }
    TCoordSystem Clone() const { return *this; }
    // Device pixels per inch on each axis.
    void GetResolution(float& x, float& y) const;
    // A length (a line width, say) in pixels, averaged over both axes.
    int32_t LengthToDevice(const TCoordValue& v) const;
    QPoint LogicalToDevice(QPoint p) const;
    QPoint DeviceToLogical(QPoint p) const;
};
