// Label geometry of the three kinds: bleed and trims, rotation and mirror, rotated indexes.

#include "PaperTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// 2 rows × 3 columns on A4: margins 10/20 mm, gaps 2 mm across and 1 mm down, labels 60 × 40 mm.
std::unique_ptr<TFixedPaperType> grid() {
    return MakeFixed(u"grid"_s, u"G"_s, 21000, 29700, {1000, 2000}, {200, 100}, {6000, 4000}, 2, 3);
}

// Four labels: L0 with L1 2 mm to its right, L2 1 mm below it, L3 diagonally beyond both.
std::unique_ptr<TFreePaperType> quad() {
    return MakeFree(u"quad"_s, u"G"_s, 12000, 8000,
                    {TLabelType(1000, 1000, 5000, 3000), TLabelType(6200, 1000, 5000, 3000), TLabelType(1000, 4100, 5000, 3000),
                     TLabelType(6200, 4100, 5000, 3000)});
}

TLabelGeometry geometry(const TPaperType& p, int index, uint8_t orientation, int32_t bleed, bool mirror) {
    TLabelGeometry g;
    g.X = 12345;  // the operation sets every field
    p.GetLabelGeometry(index, orientation, g, bleed, mirror);
    return g;
}

std::string show(const TLabelGeometry& g) {
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
        .arg(g.X).arg(g.Y).arg(g.Width).arg(g.Height).arg(g.InnerX).arg(g.InnerY)
        .arg(g.TrimLeft).arg(g.TrimTop).arg(g.TrimRight).arg(g.TrimBottom)
        .toStdString();
}

}  // namespace

TEST(PaperGeometry, RepeatedPaperBleedAndTrims) {
    // Gap across 2 mm < 2 × bleed 1.5 mm: neighbours across share it, trim 1.5 - 1 = 0.5 mm.
    // Gap down 1 mm: trim 1.5 - 0.5 = 1 mm. No trim at the paper's edges.
    const TLabelGeometry want[] = {
        {850, 1850, 6300, 4300, 150, 150, 0, 0, 50, 100},
        {7050, 1850, 6300, 4300, 150, 150, 50, 0, 50, 100},
        {13250, 1850, 6300, 4300, 150, 150, 50, 0, 0, 100},
        {850, 5950, 6300, 4300, 150, 150, 0, 100, 50, 0},
        {7050, 5950, 6300, 4300, 150, 150, 50, 100, 50, 0},
        {13250, 5950, 6300, 4300, 150, 150, 50, 100, 0, 0},
    };
    auto p = grid();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(show(geometry(*p, i, kPaperUpright, 150, false)), show(want[i])) << i;

    // Gaps of at least twice the bleed need no trim; without bleed the area is the label.
    p->Gap = TCoordPoint(300, 400);
    EXPECT_EQ(show(geometry(*p, 4, kPaperUpright, 150, false)), show({7150, 6250, 6300, 4300, 150, 150, 0, 0, 0, 0}));
    EXPECT_EQ(show(geometry(*p, 4, kPaperUpright, 0, false)), show({7300, 6400, 6000, 4000, 0, 0, 0, 0, 0, 0}));
    // An odd gap halves toward zero: 0.25 mm → 0.12 mm.
    p->Gap = TCoordPoint(25, 25);
    EXPECT_EQ(geometry(*p, 1, kPaperUpright, 100, false).TrimLeft, 100 - 12);
}

TEST(PaperGeometry, TurnedAndMirroredRepeatedPaper) {
    auto p = grid();
    // Turned: the top-left label goes to the bottom left of the turned paper (297 × 210 mm), and
    // its trims turn with it (right → top, bottom → right).
    EXPECT_EQ(show(geometry(*p, 0, kPaperTurned, 150, false)), show({1850, 13850, 4300, 6300, 150, 150, 0, 50, 100, 0}));
    // Mirrored as well: to the bottom right, left and right trims exchanged.
    EXPECT_EQ(show(geometry(*p, 0, kPaperTurned, 150, true)), show({23550, 13850, 4300, 6300, 150, 150, 100, 50, 0, 0}));
    // Mirrored upright: the top-left label becomes the top-right one.
    EXPECT_EQ(show(geometry(*p, 0, kPaperUpright, 150, true)), show({13850, 1850, 6300, 4300, 150, 150, 50, 0, 0, 100}));
}

TEST(PaperGeometry, RotatedIndexIsTheReadingOrderOnTheTurnedPaper) {
    auto p = grid();
    const int want[] = {4, 2, 0, 5, 3, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p->RotatedIndex(i, true), want[i]) << i;
        EXPECT_EQ(p->RotatedIndex(i, false), i);
    }
    // The same must hold for any grid: sort the turned labels top to bottom, left to right.
    for (auto [rows, columns] : {std::pair{1, 1}, {1, 4}, {5, 1}, {3, 4}, {7, 2}}) {
        auto q = MakeFixed(u"q"_s, u"G"_s, 21000, 29700, {500, 500}, {100, 100}, {1000, 1000}, rows, columns);
        std::vector<int> order(static_cast<size_t>(rows * columns));
        for (int i = 0; i < rows * columns; ++i) order[static_cast<size_t>(i)] = i;
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const TLabelGeometry ga = geometry(*q, a, kPaperTurned, 0, false), gb = geometry(*q, b, kPaperTurned, 0, false);
            return std::pair(ga.Y, ga.X) < std::pair(gb.Y, gb.X);
        });
        for (int k = 0; k < rows * columns; ++k)
            EXPECT_EQ(q->RotatedIndex(order[static_cast<size_t>(k)], true), k) << rows << "x" << columns << " label " << order[static_cast<size_t>(k)];
    }
}

TEST(PaperGeometry, FreePaperTrimsAgainstEveryNeighbourInReach) {
    auto p = quad();
    const TLabelGeometry want[] = {
        {850, 850, 5300, 3300, 150, 150, 0, 0, 50, 100},
        {6050, 850, 5300, 3300, 150, 150, 50, 0, 0, 100},
        {850, 3950, 5300, 3300, 150, 150, 0, 100, 50, 0},
        {6050, 3950, 5300, 3300, 150, 150, 50, 100, 0, 0},
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(show(geometry(*p, i, kPaperUpright, 150, false)), show(want[i])) << i;

    // Only the diagonal neighbour within reach still trims both sides it faces.
    p->DeleteLabel(2);
    p->DeleteLabel(1);
    EXPECT_EQ(show(geometry(*p, 0, kPaperUpright, 150, false)), show({850, 850, 5300, 3300, 150, 150, 0, 0, 50, 100}));
    // Out of reach (gaps ≥ 2 × bleed) or without bleed: no trims.
    EXPECT_EQ(show(geometry(*p, 0, kPaperUpright, 100, false)), show({900, 900, 5200, 3200, 100, 100, 0, 0, 0, 0}));
    EXPECT_EQ(show(geometry(*p, 1, kPaperUpright, 0, false)), show({6200, 4100, 5000, 3000, 0, 0, 0, 0, 0, 0}));
    // Turned like a repeated paper.
    EXPECT_EQ(show(geometry(*p, 0, kPaperTurned, 150, true)), show({8000 - 3300 - 850, 12000 - 5300 - 850, 3300, 5300, 150, 150, 100, 50, 0, 0}));
}

TEST(PaperGeometry, SingleSheetIsThePaperWithoutBleed) {
    auto p = MakeOne(u"A4"_s, u"G"_s, 21000, 29700, TCoordRect(500, 500, 20500, 29200));
    EXPECT_EQ(show(geometry(*p, 0, kPaperUpright, 300, false)), show({0, 0, 21000, 29700, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(show(geometry(*p, 0, kPaperTurned, 300, true)), show({0, 0, 29700, 21000, 0, 0, 0, 0, 0, 0}));
}

TEST(PaperGeometry, BadIndexes) {
    auto fixed = grid();
    auto one = MakeOne(u"A4"_s, u"G"_s, 21000, 29700, TCoordRect());
    auto free = quad();
    TLabelGeometry g;
    EXPECT_EQ(ErrorOf([&] { fixed->GetLabelGeometry(6, 0, g, 0, false); }), u"TFixedPaperType.GetLabelGeometry"_s);
    EXPECT_EQ(ErrorOf([&] { fixed->GetLabelGeometry(-1, 0, g, 0, false); }), u"TFixedPaperType.GetLabelGeometry"_s);
    EXPECT_EQ(ErrorOf([&] { one->GetLabelGeometry(1, 0, g, 0, false); }), u"TOnePaperType.GetLabelGeometry"_s);
    EXPECT_EQ(ErrorOf([&] { one->GetLabelGeometry(-1, 0, g, 0, false); }), u"TOnePaperType.GetLabelGeometry"_s);
    EXPECT_THROW(free->GetLabelGeometry(4, 0, g, 0, false), EListError);
    EXPECT_THROW(free->GetLabelGeometry(-1, 0, g, 0, false), EListError);
}

TEST(PaperGeometry, RotateRectMatchesTheLabelGeometry) {
    auto p = grid();
    TCoordRect r(1000, 2000, 7000, 6000);
    p->RotateRect(r, kPaperTurned, false);
    EXPECT_EQ(r, TCoordRect(2000, 14000, 6000, 20000));
    for (uint8_t orientation : {kPaperUpright, kPaperTurned})
        for (bool mirror : {false, true})
            for (int i = 0; i < p->LabelCount(); ++i) {
                const TLabelGeometry up = geometry(*p, i, kPaperUpright, 0, false);
                const TLabelGeometry g = geometry(*p, i, orientation, 0, mirror);
                TCoordRect rc(up.X, up.Y, up.X + up.Width, up.Y + up.Height);
                p->RotateRect(rc, orientation, mirror);
                EXPECT_EQ(rc, TCoordRect(g.X, g.Y, g.X + g.Width, g.Y + g.Height)) << i << " " << int(orientation) << mirror;
            }
}

TEST(PaperGeometry, MinimumMargin) {
    EXPECT_EQ(grid()->GetMinimumMargin(), 1000);
    EXPECT_EQ(quad()->GetMinimumMargin(), 1000);
    auto edge = MakeFree(u"e"_s, u"G"_s, 100, 100, {TLabelType(30, 20, 10, 10), TLabelType(5, 40, 10, 10)});
    EXPECT_EQ(edge->GetMinimumMargin(), 5);
    auto none = MakeFree(u"n"_s, u"G"_s, 100, 100, {});
    EXPECT_EQ(none->LabelCount(), 0);
    EXPECT_EQ(none->GetMinimumMargin(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(MakeOne(u"o"_s, u"G"_s, 100, 100, TCoordRect(10, 10, 90, 90))->GetMinimumMargin(), 0);
}
