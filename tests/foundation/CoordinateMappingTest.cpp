/*
 * Checks that conversions between logical and device coordinates stop at the ends of the 32-bit
 * range instead of wrapping round when the scaled result does not fit.
 */
#include "foundation/Coordinate.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Coordinate, MappingsBeyond32BitsAreHeldAtTheRangeEnds) {
    // A tiny logical extent (from a damaged file) with the largest values.
    TCoordSystem s;
    s.LogicalWidth = s.LogicalHeight = 1;
    s.DeviceWidth = s.DeviceHeight = 100000;
    constexpr int32_t maxV = std::numeric_limits<int32_t>::max(), minV = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(TCoordValue(maxV).ToDeviceX(s), maxV);
    EXPECT_EQ(TCoordValue(minV).ToDeviceY(s), minV);
    EXPECT_EQ(s.LengthToDevice(TCoordValue(maxV)), maxV);
    EXPECT_EQ(s.LogicalToDevice(QPoint(maxV, minV)), QPoint(maxV, minV));
    s.LogicalWidth = s.LogicalHeight = 100000;
    s.DeviceWidth = s.DeviceHeight = 1;
    // -maxV times 100000 lies far below the range and is held at minV, while 2 and 3 are simply
    // multiplied by 100000.
    EXPECT_EQ(s.DeviceToLogical(QPoint(maxV, -maxV)), QPoint(maxV, minV));
    EXPECT_EQ(s.DeviceToLogical(QPoint(2, 3)), QPoint(200000, 300000)) << "ordinary values are unchanged";
}
