// The object record, byte for byte: the flag word, the rectangle property, a group of two
// rectangle-shaped objects, and the records a reader must refuse.

#include "TestKinds.h"
#include "common/TestUtil.h"

#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"

#include <gtest/gtest.h>

namespace {

// Left 100, Top 200, Right 1100, Bottom 700: property version, rectangle version,
// top-left (version, X, Y), bottom-right (version, X, Y).
const char* const kRect1 =
    "00 00  00 00  00 00 00 00 64 00 00 00 00 00 C8 00 00 00  00 00 00 00 4C 04 00 00 00 00 BC 02 00 00";
// Left -5, Top 0, Right 65536, Bottom -1.
const char* const kRect2 =
    "00 00  00 00  00 00 00 00 FB FF FF FF 00 00 00 00 00 00  00 00 00 00 00 00 01 00 00 00 FF FF FF FF";

// Gives the message of a failed read, or a fixed text when the read succeeds, so a test can
// compare both outcomes as strings. The object from a successful read is dropped at once. Only
// Exception and its subclasses are caught; another type thrown would pass through and fail the
// test.
QString ReadError(const QByteArray& bytes) {
    try {
        ReadObjectBytes(bytes);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

}  // namespace

using ObjectRecord = RegistryTest;

// The four combinations are written and read back, then a word with stray bits is read.
TEST_F(ObjectRecord, FlagWordHoldsLockedInBit0AndNoPrintInBit1) {
    struct Case {
        bool Locked, NoPrint;
        const char* Hex;
    };
    for (const Case& c : {Case{false, false, "00 00"}, Case{true, false, "01 00"}, Case{false, true, "02 00"},
                          Case{true, true, "03 00"}}) {
        TFlagProperty flags;
        flags.Locked = c.Locked;
        flags.NoPrint = c.NoPrint;
        QByteArray bytes;
        BinaryWriter w(&bytes);
        TSharedImageList shared;
        flags.SaveToStream(w, shared);
        EXPECT_EQ(bytes, HexBytes(c.Hex));

        // The target starts with both flags opposite to what is expected, so a load that left one
        // untouched would be noticed.
        TFlagProperty read;
        read.Locked = !c.Locked;
        read.NoPrint = !c.NoPrint;
        BinaryReader r(bytes);
        read.LoadFromStream(r, shared);
        EXPECT_EQ(read.Locked, c.Locked);
        EXPECT_EQ(read.NoPrint, c.NoPrint);
    }
    // Bits other than 0 and 1 mean nothing.
    TFlagProperty flags;
    // Hex FFFD has bit 0 set and bit 1 clear, with the rest set as noise.
    BinaryReader r(HexBytes("FD FF"));
    TSharedImageList shared;
    flags.LoadFromStream(r, shared);
    EXPECT_TRUE(flags.Locked);
    EXPECT_FALSE(flags.NoPrint);
}

// The size is 2 bytes for the property version, 2 for the rectangle version and 14 for each
// corner: a version word and two coordinates of 6 bytes, each a zero word and a 32-bit value. The
// second rectangle has its bottom above its top and a right edge of 65536, so it also shows that
// edges are neither swapped nor cut to 16 bits.
TEST_F(ObjectRecord, RectPropertyIsVersionWordAndThirtyByteRectangle) {
    TSharedImageList shared;
    for (auto [rect, hex] : {std::pair{TCoordRect(100, 200, 1100, 700), kRect1}, std::pair{TCoordRect(-5, 0, 65536, -1), kRect2}}) {
        TRectProperty property;
        property.Rect = rect;
        QByteArray bytes;
        BinaryWriter w(&bytes);
        property.SaveToStream(w, shared);
        EXPECT_EQ(bytes.size(), 32);
        EXPECT_EQ(bytes, HexBytes(hex));

        TRectProperty read;
        BinaryReader r(HexBytes(hex));
        read.LoadFromStream(r, shared);
        EXPECT_EQ(read.Rect, rect);
        // The reader must stop exactly at the end, because the next property or object in a record
        // begins there.
        EXPECT_TRUE(r.AtEnd());
    }
}

// Works in both directions from one golden array: the group built in memory must give these bytes,
// and these bytes must give a group that saves to them again.
TEST_F(ObjectRecord, GroupOfTwoShapesIsWrittenAndReadBackExactly) {
    // kind 0, version 0, flags, group version 0, 2 members; each member: kind 12, version 0,
    // flags, rectangle property.
    const QByteArray golden = HexBytes({"00 00  00 00  01 00  00 00  02 00",  //
                                   "0C 00  00 00  01 00", kRect1,         //
                                   "0C 00  00 00  02 00", kRect2});

    TDrawGroup group;
    group.FlagProperty().Locked = true;
    auto a = MakeShape(100, 200, 1100, 700);
    a->FlagProperty().Locked = true;
    auto b = MakeShape(-5, 0, 65536, -1);
    b->FlagProperty().NoPrint = true;
    group.Items().Add(std::move(a));
    group.Items().Add(std::move(b));
    EXPECT_EQ(ToHex(SaveObjectBytes(group)), ToHex(golden));

    // The start value -1 makes sure the reader really reports the bytes left over; 0 means the
    // whole record was used.
    int64_t left = -1;
    auto read = ReadObjectBytes(golden, &left);
    EXPECT_EQ(left, 0);
    auto* readGroup = dynamic_cast<TDrawGroup*>(read.get());
    ASSERT_NE(readGroup, nullptr);
    EXPECT_TRUE(readGroup->FlagProperty().Locked);
    ASSERT_EQ(readGroup->Items().Count(), 2);
    auto* m0 = dynamic_cast<TTestShape*>(readGroup->Items().Items(0));
    auto* m1 = dynamic_cast<TTestShape*>(readGroup->Items().Items(1));
    ASSERT_TRUE(m0 && m1);
    EXPECT_EQ(m0->RectProperty().Rect, TCoordRect(100, 200, 1100, 700));
    EXPECT_TRUE(m0->FlagProperty().Locked);
    EXPECT_FALSE(m0->FlagProperty().NoPrint);
    EXPECT_EQ(m1->RectProperty().Rect, TCoordRect(-5, 0, 65536, -1));
    EXPECT_TRUE(m1->FlagProperty().NoPrint);
    EXPECT_EQ(SaveObjectBytes(*read), golden);

    TTestCard card;
    read->SetCard(&card);
    EXPECT_EQ(m0->Card(), &card);
    EXPECT_EQ(m1->Card(), &card);
    // The group is told of its card first and passes it on to its members in list order.
    EXPECT_EQ(card.Changed, (std::vector<TDrawObject*>{read.get(), m0, m1}));
    // The card is declared after the object and is destroyed before it, so the link is taken away
    // while both still exist.
    read->SetCard(nullptr);
    EXPECT_EQ(m1->Card(), nullptr);
}

// The style property comes last, after flags and rectangle, as a version word and the colour with
// its low byte first: 00FF8040 becomes 40 80 FF 00. Moving a property in the class would change
// this order and with it the file format.
TEST_F(ObjectRecord, StyledKindRecordFollowsTheStoredPropertyOrder) {
    TTestStyled styled;
    styled.FlagProperty().NoPrint = true;
    styled.RectProperty().Rect = TCoordRect(100, 200, 1100, 700);
    styled.Style().Color = 0x00FF8040;
    const QByteArray golden = HexBytes({"0D 00  00 00  02 00", kRect1, "00 00  40 80 FF 00"});
    EXPECT_EQ(SaveObjectBytes(styled), golden);
    auto read = ReadObjectBytes(golden);
    auto* s = dynamic_cast<TTestStyled*>(read.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Style().Color, 0x00FF8040u);
    EXPECT_EQ(SaveObjectBytes(*s), golden);
}

// The record starts with the kind number, which comes from the registry, so a class without a
// number cannot be written.
TEST_F(ObjectRecord, SavingAnUnregisteredKindIsRefused) {
    TTestUnregistered loose;
    try {
        SaveObjectBytes(loose);
        ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"認識できないオブジェクトです"));
    }
}

// Each row damages one part of a record and says which message is due and how many shapes are
// built before the reader gives up. A shape is made as soon as its kind is known, before its
// version and properties are read, so a bad object version still counts 1 while an unknown kind
// counts 0.
TEST_F(ObjectRecord, MalformedRecordsAreRefusedAndNothingIsLeftOver) {
    const QString bad = QStringLiteral(u"データファイルが不正です");
    const QString structure = QStringLiteral(u"ファイル構造が異常です");
    const QByteArray shape = HexBytes({"0C 00 00 00 00 00", kRect1});
    struct Case {
        const char* Name;
        QByteArray Bytes;
        QString Message;  // empty: any error
        int ShapesMade;
    };
    // The offset of 6 into the rectangle text skips its first word, which the 01 00 before it
    // replaces. The count F4 01 is 500 members; it is refused against the data left, before the
    // first member is built, and has a message of its own. The truncated row keeps 20 of the 38
    // bytes.
    const Case cases[] = {
        {"object version 1", HexBytes({"0C 00 01 00 00 00", kRect1}), bad, 1},
        {"rectangle version 1", HexBytes({"0C 00 00 00 00 00 01 00", kRect1 + 6}), bad, 1},
        {"kind outside the registry", HexBytes({"0E 00 00 00 00 00", kRect1}), bad, 0},
        {"kind FFFF", HexBytes({"FF FF 00 00 00 00", kRect1}), bad, 0},
        {"reserved kind", HexBytes({"06 00 00 00 00 00", kRect1}), bad, 0},
        {"group version 1", HexBytes({"00 00 00 00 00 00 01 00 01 00"}) + shape, bad, 0},
        {"empty group", HexBytes({"00 00 00 00 00 00 00 00 00 00"}), bad, 0},
        {"reserved member kind", HexBytes({"00 00 00 00 00 00 00 00 01 00", "06 00 00 00 00 00", kRect1}), bad, 0},
        {"unknown member after a good one", HexBytes({"00 00 00 00 00 00 00 00 02 00"}) + shape + HexBytes({"63 00 00 00 00 00", kRect1}),
         bad, 1},
        {"member count beyond the data", HexBytes({"00 00 00 00 00 00 00 00 F4 01"}) + shape, structure, 0},
        {"truncated rectangle", shape.left(20), QString(), 1},
        {"kind only", HexBytes("0C"), QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The counter is static and goes on from case to case, and the registry's own shapes have
        // raised it too, so it is reset before each read.
        TTestShape::Constructed = 0;
        const QString message = ReadError(c.Bytes);
        if (c.Message.isEmpty())
            EXPECT_NE(message, QStringLiteral("(no error)"));
        else
            EXPECT_EQ(message, c.Message);
        EXPECT_EQ(TTestShape::Constructed, c.ShapesMade) << "objects are made only for kinds that exist";
        // Shapes built before the failure must be freed while the exception passes, including a
        // good member already read for a group.
        EXPECT_EQ(TTestShape::Live, 2) << "only the registry's default and template are left";
    }
}

TEST_F(ObjectRecord, GroupNestingIsLimited) {
    // Builds depth groups of one member around a single shape; each level is the 10 bytes of a
    // group's header, and the shape's record ends the chain.
    auto nested = [](int depth) {
        QByteArray bytes;
        for (int i = 0; i < depth; ++i) bytes += HexBytes("00 00 00 00 00 00 00 00 01 00");
        return bytes + HexBytes({"0C 00 00 00 00 00", kRect1});
    };
    auto deepest = ReadObjectBytes(nested(TDrawGroup::kMaxDepth));
    TCoordRect box;
    // Each group holds one member, so the box of the outermost group is that of the innermost
    // shape, which shows that the whole chain was read.
    deepest->GetCoordBox(box);
    EXPECT_EQ(box, TCoordRect(100, 200, 1100, 700));

    EXPECT_EQ(ReadError(nested(TDrawGroup::kMaxDepth + 1)), QStringLiteral(u"データファイルが不正です"));
    // Reading is recursive in the nesting, so the limit must stop it on the way down and not after
    // the data has been read.
    EXPECT_EQ(ReadError(nested(20000)), QStringLiteral(u"データファイルが不正です")) << "no stack overflow";
    // The limit is per record: a refused record does not leave the depth counted.
    EXPECT_NO_THROW(ReadObjectBytes(nested(TDrawGroup::kMaxDepth)));
}

// An index of -1 means not found, and At refuses it like an index past the end, so a number from a
// file never reaches outside the list. A null entry is a real entry: once added, it is found at 0.
TEST(SharedImageList, IndexFromAFileMustBeInTheList) {
    TSharedImageList list;
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    EXPECT_THROW(list.At(0), EDataFileException);
    list.Add(nullptr);
    EXPECT_EQ(list.IndexOf(nullptr), 0);
    EXPECT_THROW(list.At(1), EDataFileException);
    EXPECT_THROW(list.At(-1), EDataFileException);
}
