#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "graphics/Canvas.h"

TEST(Canvas, RectangleExcludesRightAndBottom) {
    TImageCanvas ic(20, 20);
    ic.canvas->Pen = {RGBColor(255, 0, 0), 1, TPenStyle::Solid};
    ic.canvas->Brush = {RGBColor(0, 0, 255), TBrushStyle::Solid};
    ic.canvas->Rectangle(2, 3, 10, 12);
    const QImage& img = ic.Done();
    EXPECT_EQ(img.pixel(2, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(9, 11) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(10, 11) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(9, 12) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
}
