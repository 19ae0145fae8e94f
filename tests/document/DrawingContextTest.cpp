/*
 * Checks that a drawing context holds at most one extension per type, finds it by that type, and
 * clones it in Copy, so that later writes to the original's extension do not reach the copy's.
 */
#include "document/objects/DrawingContext.h"

#include <gtest/gtest.h>

namespace {
struct TMergeLikeExtension : TExtensionImpl<TMergeLikeExtension, TContextExtension> {
    int Field = 0;
};
struct TOtherExtension : TExtensionImpl<TOtherExtension, TContextExtension> {};
}  // namespace

TEST(DrawingContext, CopyKeepsTheRecordNumberAndCopiesEachExtension) {
    TDrawingContext context;
    context.RecordNumber = 41;
    auto ext = std::make_unique<TMergeLikeExtension>();
    ext->Field = 7;
    // The raw pointer outlives the move because the context keeps this very object, which both the
    // lookup below and the later write to Field rely on.
    TMergeLikeExtension* original = ext.get();
    context.AddExtension(std::move(ext));
    context.AddExtension(std::make_unique<TOtherExtension>());
    EXPECT_THROW(context.AddExtension(std::make_unique<TMergeLikeExtension>()), Exception);
    EXPECT_EQ(context.FindExtension<TMergeLikeExtension>(), original);

    auto copy = context.Copy();
    EXPECT_EQ(copy->RecordNumber, 41);
    ASSERT_EQ(copy->Extensions().getCount(), 2);
    TMergeLikeExtension* copied = copy->FindExtension<TMergeLikeExtension>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, original);
    EXPECT_EQ(copied->Field, 7);
    original->Field = 8;
    EXPECT_EQ(copied->Field, 7) << "the copy is independent";
    EXPECT_NE(copy->FindExtension<TOtherExtension>(), nullptr);
}
