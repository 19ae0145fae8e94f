/*
 * Checks the print settings as a value: their defaults, copying with Assign, and the page setup
 * turned into bytes and back. A TPrintingInfo owns its page setup and its two adjustments through
 * pointers, so the copy tests compare addresses as well as contents and then destroy or clear one
 * side. A5Landscape supplies the same filled setup to the copy and byte tests, and damaged
 * versions of its bytes must yield no setup.
 */
#include "printing/PrintingInfo.h"

#include <gtest/gtest.h>

#include <QPageSize>

namespace {

TPageSetup A5Landscape() {
    TPageSetup s;
    // The four margins all differ, so two swapped sides would give another layout.
    s.Layout = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(3, 4, 5, 6), QPageLayout::Millimeter);
    s.Resolution = 600;
    s.Duplex = 1;
    s.Color = false;
    s.PaperSource = 2;
    return s;
}

TEST(PrintingInfoTest, NewSettingsPrintOneCopyOfTheFrontsOnTheCurrentPrinter) {
    TPrintingInfo info;
    EXPECT_FALSE(info.printerStored);
    EXPECT_EQ(info.sides, 0);
    EXPECT_TRUE(info.frontsFirst);
    EXPECT_TRUE(info.askBeforeSide);
    EXPECT_EQ(info.itemCount, 1);
    EXPECT_EQ(info.repeatCount, 1);
    EXPECT_EQ(info.copies, 1);
    EXPECT_EQ(info.firstRecord, 0);
    EXPECT_EQ(info.topAdjust->Value, 0);
    EXPECT_EQ(info.leftAdjust->Value, 0);
    EXPECT_EQ(info.DevMode(), nullptr);
    EXPECT_TRUE(info.device.isEmpty());
}

TEST(PrintingInfoTest, AssignGivesTheCopyItsOwnPageSetupAndAdjustments) {
    TPrintingInfo a;
    a.printerStored = true;
    a.device = QStringLiteral("CUPS-PDF");
    a.sides = 3;
    a.frontsFirst = false;
    a.copies = 4;
    a.collate = true;
    a.reservedFlag2 = true;
    // Hundredths of a millimetre: 1.5 mm down and 0.75 mm to the left, so the sign has to survive
    // the copy too.
    a.topAdjust->Value = 150;
    a.leftAdjust->Value = -75;
    a.SetDevMode(std::make_unique<TPageSetup>(A5Landscape()));

    // Held by pointer so that it can be destroyed below while its source lives on.
    auto b = std::make_unique<TPrintingInfo>();
    b->Assign(a);
    ASSERT_NE(b->DevMode(), nullptr);
    EXPECT_NE(b->DevMode(), a.DevMode());
    EXPECT_TRUE(*b->DevMode() == *a.DevMode());
    EXPECT_NE(b->topAdjust.get(), a.topAdjust.get());
    EXPECT_EQ(b->topAdjust->Value, 150);
    EXPECT_EQ(b->leftAdjust->Value, -75);
    EXPECT_EQ(b->device, QStringLiteral("CUPS-PDF"));
    EXPECT_EQ(b->sides, 3);
    EXPECT_FALSE(b->frontsFirst);
    EXPECT_EQ(b->copies, 4);
    EXPECT_TRUE(b->collate);
    EXPECT_TRUE(b->reservedFlag2);

    // Freeing either leaves the other intact.
    b.reset();
    ASSERT_NE(a.DevMode(), nullptr);
    EXPECT_TRUE(*a.DevMode() == A5Landscape());
    TPrintingInfo c;
    c.Assign(a);
    // The other direction: the source drops its setup and the copy must still hold its own.
    a.SetDevMode(nullptr);
    ASSERT_NE(c.DevMode(), nullptr);
    EXPECT_EQ(c.DevMode()->Resolution, 600);

    // Assigning settings without a setup drops the one held.
    c.Assign(a);
    // c held a setup from the first Assign, so a null source has to clear it, not be skipped.
    EXPECT_EQ(c.DevMode(), nullptr);
}

TEST(PrintingInfoTest, SetReverseStoresExactlyOne) {
    TPrintingInfo info;
    info.SetReverse(7);
    EXPECT_TRUE(info.reverse);
    info.SetReverse(0);
    EXPECT_FALSE(info.reverse);
}

TEST(PrintingInfoTest, PageSetupRoundTripsThroughItsBytes) {
    const TPageSetup a = A5Landscape();
    auto back = TPageSetup::FromBytes(a.ToBytes());
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == a);
    EXPECT_EQ(back->Layout.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(back->Layout.orientation(), QPageLayout::Landscape);

    TPageSetup custom;
    // 91 × 55 mm is no standard size, so an id alone could not restore it: the dimensions must
    // travel in the bytes.
    custom.Layout = QPageLayout(QPageSize(QSizeF(91, 55), QPageSize::Millimeter, QStringLiteral("名刺")), QPageLayout::Portrait,
                                QMarginsF(), QPageLayout::Millimeter);
    auto c = TPageSetup::FromBytes(custom.ToBytes());
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->Layout.pageSize().size(QPageSize::Millimeter).width(), 91, 0.01);
    EXPECT_NEAR(c->Layout.pageSize().size(QPageSize::Millimeter).height(), 55, 0.01);
}

TEST(PrintingInfoTest, UnreadablePageSetupBytesGiveNone) {
    const QByteArray good = A5Landscape().ToBytes();
    EXPECT_FALSE(TPageSetup::FromBytes(QByteArray()));
    // One byte short: everything before the end still reads well, so only the check for running
    // out of data can refuse it.
    EXPECT_FALSE(TPageSetup::FromBytes(good.left(good.size() - 1)));
    QByteArray wrongTag = good;
    wrongTag[0] = 'X';
    EXPECT_FALSE(TPageSetup::FromBytes(wrongTag));
    QByteArray hugeName = good;
    // The name's length field (after tag, version, id, width, height) claims 2 GB.
    hugeName[18] = '\xFF';
    hugeName[19] = '\xFF';
    hugeName[20] = '\xFF';
    hugeName[21] = '\x7F';
    // Low byte first the length is 0x7FFFFFFF, still positive as a signed number, so it has to be
    // measured against the bytes that remain.
    EXPECT_FALSE(TPageSetup::FromBytes(hugeName));
}

}  // namespace
