/*
 * Exercises an owning list of class-tagged extensions: adding moves a unique_ptr into the list, a
 * search by class returns the first object of that class or of one derived from it, and cloning
 * yields a second list with objects of its own. Two of the sample types form one inheritance line
 * and the third stands apart, which separates refusal by hierarchy from refusal by exact type.
 */
#include "foundation/Extension.h"

#include <gtest/gtest.h>

namespace {
struct TBaseExt : TExtensionImpl<TBaseExt> {
    int Setting = 0;
};
struct TDerivedExt : TExtensionImpl<TDerivedExt, TBaseExt> {};
struct TOtherExt : TExtensionImpl<TOtherExt> {};
}  // namespace

TEST(ExtensionList, DuplicateClassesAreRefusedByClassHierarchy) {
    {
        TExtensionList list;
        list.addExtension(std::make_unique<TBaseExt>());
        EXPECT_THROW(list.addExtension(std::make_unique<TBaseExt>()), Exception);
        EXPECT_NO_THROW(list.addExtension(std::make_unique<TDerivedExt>())) << "derived after base is allowed";
        EXPECT_EQ(list.getCount(), 2);
    }
    {
        TExtensionList list;
        // Order matters: once the derived object is in, its base class counts as present, so the
        // add below throws, although base followed by derived was accepted above.
        list.addExtension(std::make_unique<TDerivedExt>());
        try {
            list.addExtension(std::make_unique<TBaseExt>());
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TExtensionList.addExtension"));
        }
    }
}

TEST(ExtensionList, FindByBaseClassGivesFirstDerivedAndCloneCopies) {
    TExtensionList list;
    EXPECT_EQ(list.findExtension<TBaseExt>(), nullptr);
    EXPECT_EQ(list.getCount(), 0);
    list.addExtension(std::make_unique<TOtherExt>());
    auto derived = std::make_unique<TDerivedExt>();
    derived->Setting = 7;
    // Taken before the move, because derived is null afterwards. The list then owns the object, so
    // d stays valid for the comparisons.
    TDerivedExt* d = derived.get();
    list.addExtension(std::move(derived));
    EXPECT_EQ(list.findExtension<TBaseExt>(), d);
    EXPECT_EQ(list.findExtension<TDerivedExt>(), d);

    TExtensionList copy = list.cloneAll();
    ASSERT_EQ(copy.getCount(), 2);
    EXPECT_NE(copy.getItem(1), d);
    EXPECT_EQ(copy.findExtension<TDerivedExt>()->Setting, 7);
    EXPECT_NE(dynamic_cast<TOtherExt*>(copy.getItem(0)), nullptr);
}
