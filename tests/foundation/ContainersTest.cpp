/*
 * Checks ownership and bounds behaviour of an interface list that shares its entries, a list that
 * allocates memory blocks of one size, and a growing bit array. The list test follows shared_ptr
 * use counts and a weak_ptr, so each reference taken or dropped shows up as a number. Access out
 * of range is expected to raise EListError, except that reading a bit out of range gives false.
 */
#include "foundation/Containers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
struct IObserver {
    virtual ~IObserver() = default;
};
struct TObserver : IObserver {};
}  // namespace

TEST(InterfaceList, HoldsCountedReferencesFoundByIdentity) {
    auto a = std::make_shared<TObserver>();
    auto b = std::make_shared<TObserver>();
    // The weak_ptr adds nothing to b's use count, so it can tell when the list's reference was the
    // last one.
    std::weak_ptr<TObserver> watchB = b;
    {
        TInterfaceList<IObserver> list;
        list.Add(a);
        list.Add(nullptr);  // empty entries are allowed
        list.Add(b);
        EXPECT_EQ(list.Count(), 3);
        EXPECT_EQ(list.IndexOf(b.get()), 2);
        EXPECT_EQ(list.IndexOf(nullptr), 1);
        EXPECT_EQ(list.IndexOf(std::make_shared<TObserver>()), -1) << "an equal but other object is not found";

        auto got = list.Get(0);
        EXPECT_EQ(got.get(), a.get());
        EXPECT_EQ(a.use_count(), 3) << "the caller, the list and the reference handed out";
        got.reset();
        EXPECT_THROW(list.Get(3), EListError);

        list.Remove(a.get());
        EXPECT_EQ(a.use_count(), 1) << "removing drops the list's reference";
        // The entries were a, null, b; removing a closes the gap, and b moves from index 2 to 1.
        EXPECT_EQ(list.IndexOf(b.get()), 1);
        try {
            list.Remove(a.get());
            ADD_FAILURE() << "removing an absent entry must raise";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TInterfaceList.Remove"));
        }
        b.reset();
        EXPECT_FALSE(watchB.expired()) << "the list still holds b";
    }
    EXPECT_TRUE(watchB.expired()) << "destroying the list releases its entries";

    TInterfaceList<IObserver> list;
    auto c = std::make_shared<TObserver>();
    list.Add(c);
    list.Add(c);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(c.use_count(), 1);
}

TEST(Memorylist, OwnsDistinctBlocksOfTheGivenSize) {
    // Counts calls of the virtual Clear. A final count of 1 after one explicit call also shows
    // that NewBlock does not go through it.
    struct TCounted : TMemorylist {
        using TMemorylist::TMemorylist;
        int clears = 0;
        void Clear() override {
            ++clears;
            TMemorylist::Clear();
        }
    };
    TCounted list(100);
    void* p1 = list.NewBlock();
    void* p2 = list.NewBlock();
    ASSERT_NE(p1, p2);
    std::memset(p1, 0xAB, 100);  // the whole block is usable (ASan checks the size)
    std::memset(p2, 0xCD, 100);
    EXPECT_EQ(static_cast<unsigned char*>(p1)[99], 0xAB);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1), p2);
    EXPECT_THROW(list.Items(2), EListError);
    EXPECT_THROW(list.Items(-1), EListError);
    list.Clear();
    EXPECT_EQ(list.clears, 1);
    EXPECT_EQ(list.Count(), 0);
}

TEST(BoolArray, GrowsByWordsAndReadsFalseBeyond) {
    TBoolArray a;
    EXPECT_FALSE(a.Get(1000));
    EXPECT_FALSE(a.Get(-1));
    EXPECT_EQ(a.WordCount(), 0);

    a.Put(40, true);
    EXPECT_EQ(a.CountTrue(), 1);
    // Bit 40 lies in word 40 / 32 = 1, so words 0 and 1 must exist.
    EXPECT_EQ(a.WordCount(), 2);
    EXPECT_TRUE(a.Get(40));
    EXPECT_FALSE(a.Get(39));
    EXPECT_FALSE(a.Get(41));

    // Word boundaries, and growing keeps the old words.
    a.Put(31, true);
    a.Put(32, true);
    a.Put(0, true);
    a.Put(200, true);
    // 200 / 32 is 6, so seven words; the bits set by now are 0, 31, 32, 40 and 200.
    EXPECT_EQ(a.WordCount(), 200 / 32 + 1);
    EXPECT_EQ(a.CountTrue(), 5);
    for (int i : {0, 31, 32, 40, 200}) EXPECT_TRUE(a.Get(i)) << i;

    a.Put(31, false);
    EXPECT_FALSE(a.Get(31));
    EXPECT_TRUE(a.Get(32));
    a.Put(5000, false);
    EXPECT_EQ(a.WordCount(), 5000 / 32 + 1) << "clearing a bit beyond grows the array too";

    a.Clear();
    EXPECT_EQ(a.CountTrue(), 0);
    // Clear resets the bits but keeps the 157 words already allocated.
    EXPECT_EQ(a.WordCount(), 5000 / 32 + 1);
    // A negative index reads as false but may not be written, since no growth could make room for
    // it.
    EXPECT_THROW(a.Put(-1, true), EListError);
}
