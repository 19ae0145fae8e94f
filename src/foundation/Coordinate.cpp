/*
 * Converts lengths between text, streams, logical hundredths of a millimetre and device pixels.
 * The mappings compute in long double, round, and pass through saturate on the way back to 32
 * bits. Single lengths are rounded by adding a half and truncating, whereas whole points go to the
 * nearest integer with ties to even, so the two routes can differ by a pixel. In streams each
 * value, point and rectangle writes its own version before its contents, and loading must read in
 * the same order.
 */
#include "foundation/Coordinate.h"

#include "foundation/Stream.h"

#include <cmath>
#include <limits>

namespace {

// A mapped coordinate that passes the 32-bit range (huge values from a file, a tiny extent)
// is held at the range's end; converting it unchecked would be undefined.
int32_t saturate(long double v) {
    if (v >= static_cast<long double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<long double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// trunc(mm × device ÷ (logical ÷ 100) + 0.5), extended precision; 0 for an empty extent.
int32_t mapValue(int32_t value, int32_t device, int32_t logical) {
    // Value 250 on an extent of 100 mapped to 1 pixel gives 2.5, plus 0.5, so 3.
    if (logical == 0) return 0;
    const long double mm = static_cast<long double>(value) / 100.0L;
    const long double d = mm * device / (static_cast<long double>(logical) / 100.0L) + 0.5L;
    return saturate(std::trunc(d));
}

// nearest(p × num ÷ den), the product in 64 bits, ties to even; 0 for an empty extent.
int32_t mapNearest(int32_t p, int32_t num, int32_t den) {
    if (den == 0) return 0;
    // The 64-bit product cannot overflow for two 32-bit factors. With p 250, num 1 and den 100 the
    // quotient is 2.5, which nearbyint takes to 2 in the default rounding mode.
    const long double v = static_cast<long double>(int64_t(p) * num) / den;
    return saturate(std::nearbyint(v));
}

}  // namespace

// Collects the digits as one integer, ignoring the point, then scales by the number of decimals:
// "12.5" gives 125 with one decimal, so 1250; "3" gives 300. An empty text or a lone "-" yields 0.
void TCoordValue::SetTextValue(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && text.at(0) == QLatin1Char('-')) {
        negative = true;
        i = 1;
    }
    int64_t acc = 0;
    int decimals = 0;
    bool seenPoint = false;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            acc = acc * 10 + (c.unicode() - '0');
            // Resetting acc keeps the next multiplication within 64 bits however long the text is.
            // The flag remembers the overflow, and the scan goes on, so a bad character or a third
            // decimal is reported in preference to the size.
            if (acc > std::numeric_limits<int32_t>::max()) overflow = true, acc = 0;
            if (seenPoint) ++decimals;
        } else if (c == QLatin1Char('.')) {
            seenPoint = true;
            decimals = 0;
        } else {
            throw ECoordException(QStringLiteral("TCoordValue.SetTextValue"));
        }
    }
    if (decimals > 2) throw ECoordException(QStringLiteral(u"ミリ値に小数点第３位以下は指定できません"));
    for (int k = decimals; k < 2; ++k) acc *= 10;
    // Checked again because scaling can pass the limit: "21474836.47" just fits, while "21474837"
    // becomes 2147483700 and is refused.
    if (overflow || acc > std::numeric_limits<int32_t>::max())
        throw ECoordException(QStringLiteral(u"数値が大きすぎます"));
    Value = static_cast<int32_t>(negative ? -acc : acc);
}

int32_t TCoordValue::ToDeviceX(const TCoordSystem& s) const { return mapValue(Value, s.DeviceWidth, s.LogicalWidth); }

int32_t TCoordValue::ToDeviceY(const TCoordSystem& s) const { return mapValue(Value, s.DeviceHeight, s.LogicalHeight); }

void TCoordValue::SaveToStream(BinaryWriter& w) const {
    w.WriteVersion();
    w.WriteInteger(Value);
}

void TCoordValue::LoadFromStream(BinaryReader& r) {
    ReadVersion(r);
    Value = r.ReadInteger();
}

void TCoordPoint::SaveToStream(BinaryWriter& w) const {
    w.WriteVersion();
    X.SaveToStream(w);
    Y.SaveToStream(w);
}

void TCoordPoint::LoadFromStream(BinaryReader& r) {
    ReadVersion(r);
    // Read into a temporary so that an exception midway leaves this point as it was, not with a
    // new X and an old Y.
    TCoordPoint p;
    p.X.LoadFromStream(r);
    p.Y.LoadFromStream(r);
    *this = p;
}

void TCoordRect::SetCorners(QPoint p1, QPoint p2) {
    Left().Value = std::min(p1.x(), p2.x());
    Right().Value = std::max(p1.x(), p2.x());
    Top().Value = std::min(p1.y(), p2.y());
    Bottom().Value = std::max(p1.y(), p2.y());
}

void TCoordRect::SaveToStream(BinaryWriter& w) const {
    w.WriteVersion();
    TopLeft.SaveToStream(w);
    BottomRight.SaveToStream(w);
}

void TCoordRect::LoadFromStream(BinaryReader& r) {
    ReadVersion(r);
    // As for the point: both corners must load before either is replaced.
    TCoordRect rc;
    rc.TopLeft.LoadFromStream(r);
    rc.BottomRight.LoadFromStream(r);
    *this = rc;
}

// Pixels divided by the extent in millimetres, times the millimetres in an inch; an axis with an
// empty extent reports 0.
void TCoordSystem::GetResolution(float& x, float& y) const {
    x = LogicalWidth == 0 ? 0.0f
                          : static_cast<float>(DeviceWidth * kMmPerInch / (static_cast<long double>(LogicalWidth) / 100.0L));
    y = LogicalHeight == 0 ? 0.0f
                           : static_cast<float>(DeviceHeight * kMmPerInch / (static_cast<long double>(LogicalHeight) / 100.0L));
}

int32_t TCoordSystem::LengthToDevice(const TCoordValue& v) const {
    const long double mm = v.GetMillimeter();
    const long double x = LogicalWidth == 0 ? 0.0L : mm * DeviceWidth / (static_cast<long double>(LogicalWidth) / 100.0L);
    const long double y = LogicalHeight == 0 ? 0.0L : mm * DeviceHeight / (static_cast<long double>(LogicalHeight) / 100.0L);
    // Averages before rounding, so only one rounding error enters: 150 on extents of 1000 mapped
    // to 200 and 100 pixels gives 30 and 15, averaging 22.5, hence 23. An empty axis contributes 0
    // but still counts in the division by two.
    return saturate(std::trunc((x + y) / 2.0L + 0.5L));
}

QPoint TCoordSystem::LogicalToDevice(QPoint p) const {
    return QPoint(mapNearest(p.x(), DeviceWidth, LogicalWidth), mapNearest(p.y(), DeviceHeight, LogicalHeight));
}

// The same mapping with the extents exchanged. A round trip need not return the starting point,
// since each direction rounds to whole units.
QPoint TCoordSystem::DeviceToLogical(QPoint p) const {
    return QPoint(mapNearest(p.x(), LogicalWidth, DeviceWidth), mapNearest(p.y(), LogicalHeight, DeviceHeight));
}
