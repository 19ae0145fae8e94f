// Resizing an image object by its handles: proportions kept with Shift or by the object's
// choice, the smaller scale winning at a corner, the side of the drag kept when a corner
// crosses the fixed edges, and images without a size.

#include "document/operations/ImageModifier.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// An image whose size and keep flag are set by the test, so no picture has to be loaded. The
// resize code sees it only through the virtual getters, and GetNaturalSize hands the same size
// back.
class TTestImage : public TDrawImage {
public:
    TTestImage(QSize size, bool keep) : size(size), keep(keep) {}
    static const TDrawObjectClass& Class() {
        static const TDrawObjectClass cls{"TTestImage", nullptr};
        return cls;
    }
    const TDrawObjectClass& GetClass() const override { return Class(); }
    bool KeepsProportions() const override { return keep; }
    QSize GetImageSize() const override { return size; }
    QSize size;
    bool keep;
};

}  // namespace

// Handles run clockwise from the top-left corner: 0, 2, 4 and 6 are corners, 1, 3, 5 and 7 are
// sides. A side handle leaves the other dimension alone and derives its own from it, so the mouse
// only decides the side. A corner scales by the smaller of width / 200 and height / 100: the mouse
// at (4000, 1200) gives 20 and 12, hence 2400 × 1200.
TEST(ImageResizing, ProportionalDragTable) {
    // The object 2000 × 1000, the image 2 : 1.
    const TCoordRect start(0, 0, 2000, 1000);
    struct Case {
        const char* Name;
        int Handle;
        QPoint Mouse;
        TCoordRect Want;
    };
    const Case cases[] = {
        {"top handle: the size stays", 1, {1000, -500}, {0, 0, 2000, 1000}},
        {"bottom handle: the size stays", 5, {1000, 3000}, {0, 0, 2000, 1000}},
        {"right handle: the size stays", 3, {3000, 500}, {0, 0, 2000, 1000}},
        {"left handle across the right edge keeps that side", 7, {2500, 500}, {4000, 0, 2000, 1000}},
        {"corner: the smaller ratio wins (height)", 4, {3000, 3000}, {0, 0, 3000, 1500}},
        {"corner: the smaller ratio wins (width)", 4, {4000, 1200}, {0, 0, 2400, 1200}},
        {"corner shrinking", 4, {1000, 900}, {0, 0, 1000, 500}},
        {"corner across the left edge keeps the side of the drag", 4, {-3000, 500}, {0, 0, -1000, 500}},
        {"corner across the top edge", 4, {1000, -2000}, {0, 0, 1000, -500}},
        {"top-left corner across both fixed edges", 0, {3000, 2000}, {3000, 1500, 2000, 1000}},
        {"top-right corner", 2, {1000, -1000}, {0, 500, 1000, 1000}},
        {"bottom-left corner", 6, {-1000, 1500}, {-1000, 0, 2000, 1500}},
        {"corner on the fixed corner", 4, {0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCoordRect r = ImageResizing::ProportionalDragRect(start, c.Handle, c.Mouse, QSize(200, 100));
        EXPECT_EQ(r, c.Want);
        // Crossing a fixed edge gives swapped edges, such as left 4000 and right 2000. They are
        // put in order first, so that the 2 : 1 check compares positive lengths.
        const TCoordRect n = RectShapeResizing::Normalized(r);
        if (n.Right().Value != n.Left().Value) {
            EXPECT_EQ(int64_t(n.Right().Value - n.Left().Value), 2 * int64_t(n.Bottom().Value - n.Top().Value))
                << "the image's proportions";
        }
    }
}

TEST(ImageResizing, WhenProportionsAreKeptAndImagesWithoutASize) {
    const TCoordRect start(0, 0, 2000, 1000);
    const QPoint corner(3000, 3000);
    TTestImage free(QSize(200, 100), false);
    TTestImage keeping(QSize(200, 100), true);
    EXPECT_EQ(ImageResizing::DragRect(free, start, 4, corner, false), TCoordRect(0, 0, 3000, 3000)) << "a plain resize";
    EXPECT_EQ(ImageResizing::DragRect(free, start, 4, corner, true), TCoordRect(0, 0, 3000, 1500)) << "Shift keeps them";
    EXPECT_EQ(ImageResizing::DragRect(keeping, start, 4, corner, false), TCoordRect(0, 0, 3000, 1500));
    // Either source is enough: Shift turns proportions on for an object that does not ask for them
    // itself.
    EXPECT_TRUE(ImageResizing::KeepsProportions(free, true));
    EXPECT_FALSE(ImageResizing::KeepsProportions(free, false));
    EXPECT_EQ(keeping.GetModifierClass(), std::string("TImageModifier"));
    QSize natural;
    EXPECT_TRUE(keeping.GetNaturalSize(natural));
    EXPECT_EQ(natural, QSize(200, 100));

    // No usable size: no proportions to keep, and no division by zero.
    for (QSize size : {QSize(0, 100), QSize(200, 0), QSize(0, 0), QSize(-5, 10)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        // The object asks for proportions, so the plain 3000 × 3000 result below comes from the
        // unusable size alone.
        TTestImage empty(size, true);
        EXPECT_EQ(ImageResizing::DragRect(empty, start, 4, corner, false), TCoordRect(0, 0, 3000, 3000));
        EXPECT_EQ(ImageResizing::DragRect(empty, start, 4, corner, true), TCoordRect(0, 0, 3000, 3000)) << "a square";
        // With Shift and no image ratio a side handle makes a square from the untouched height:
        // 1000 high, so 1000 wide, although the mouse is at 3000.
        EXPECT_EQ(ImageResizing::DragRect(empty, start, 3, corner, true), TCoordRect(0, 0, 1000, 1000));
        // Called directly, the proportional drag also falls back to a plain one: the top edge
        // simply follows the mouse to 500.
        EXPECT_EQ(ImageResizing::ProportionalDragRect(start, 1, {0, 500}, size), TCoordRect(0, 500, 2000, 1000));
    }

    // Extreme proportions and drags stay inside the coordinate range.
    EXPECT_EQ(ImageResizing::ProportionalDragRect({0, 0, 10, 2000000000}, 3, {5, 0}, QSize(100000, 1)),
              TCoordRect(0, 0, INT_MAX, 2000000000));
    // The height scale is 2000000000 / 100000 = 20000 and the width scale 2000000000 / 1, so the
    // smaller one gives a width of 20000 and the full height.
    EXPECT_EQ(ImageResizing::ProportionalDragRect({0, 0, 10, 10}, 4, {2000000000, 2000000000}, QSize(1, 100000)),
              TCoordRect(0, 0, 20000, 2000000000));
}
