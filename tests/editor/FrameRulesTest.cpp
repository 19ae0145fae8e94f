// The arithmetic of the drawing frame and the rules of the mouse operators, as tables.

#include "editor/FrameLayout.h"
#include "editor/MouseController.h"
#include "editor/OperatorRules.h"

#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjList.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"
#include "paper/PaperDef.h"

#include <gtest/gtest.h>

#include <QMimeData>

namespace {

TEST(FrameLayout, MagnificationsAndFittingModes) {
    struct Case {
        const char* name;
        int cw, ch;
        int32_t w, h;
        int mag;
        QRect plane;
        QSize inner;
        bool hbar, vbar;
    };
    // A4 portrait (210 × 297 mm) in a 500 × 600 client area, margin 10, scroll bars 16 wide.
    const Case cases[] = {
        // s = min(480/21000, 580/29700) = 580/29700: 410 × 580, centred, no bars.
        {"100 % fits with the margin", 500, 600, 21000, 29700, 100, QRect(45, 10, 410, 580), QSize(500, 600), false, false},
        {"50 % is centred", 500, 600, 21000, 29700, 50, QRect(147, 155, 205, 290), QSize(500, 600), false, false},
        // 615 × 870: inner = plane + margins, both bars shown.
        {"150 % shows both bars", 500, 600, 21000, 29700, 150, QRect(10, 10, 615, 870), QSize(635, 890), true, true},
        // width 480 gives 678 > 580: narrowed by 16 to 464 × 656; the vertical bar appears.
        {"fit width narrows for the bar", 500, 600, 21000, 29700, kFitWidth, QRect(10, 10, 464, 656), QSize(500, 676), false, true},
        // height 580 gives width 410: fits across, no bar.
        {"fit height", 500, 600, 21000, 29700, kFitHeight, QRect(45, 10, 410, 580), QSize(500, 600), false, false},
        {"fit narrower on a portrait sheet is fit width", 500, 600, 21000, 29700, kFitNarrower, QRect(10, 10, 464, 656),
         QSize(500, 676), false, true},
        // Landscape in a tall window: fit height gives 1152 wide > 480: height 564, width 801; bar.
        {"fit narrower on a landscape sheet is fit height", 500, 600, 29700, 21000, kFitNarrower, QRect(10, 10, 797, 564),
         QSize(817, 600), true, false},
        {"an empty extent hides the plane", 500, 600, 0, 29700, 100, QRect(), QSize(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFrameInput in;
        in.ClientWidth = c.cw, in.ClientHeight = c.ch, in.ExtentWidth = c.w, in.ExtentHeight = c.h, in.Magnification = c.mag;
        const TFrameLayout l = ComputeFrameLayout(in);
        EXPECT_EQ(l.Visible, c.w > 0);
        if (!l.Visible) continue;
        EXPECT_EQ(l.Plane, c.plane);
        EXPECT_EQ(l.Inner, c.inner);
        EXPECT_EQ(l.HorizontalBar, c.hbar);
        EXPECT_EQ(l.VerticalBar, c.vbar);
    }
    TFrameInput bad;
    bad.ClientWidth = 500, bad.ClientHeight = 600, bad.ExtentWidth = 21000, bad.ExtentHeight = 29700, bad.Magnification = -3;
    try {
        ComputeFrameLayout(bad);
        FAIL() << "no exception";
    } catch (const EDrawingEditorException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TDrawingEditor.FrameResize"));
    }
}

TEST(FrameLayout, RoundingIsHalfToEven) {
    EXPECT_EQ(RoundHalfEven(0.5L), 0);
    EXPECT_EQ(RoundHalfEven(1.5L), 2);
    EXPECT_EQ(RoundHalfEven(2.5L), 2);
    EXPECT_EQ(RoundHalfEven(-2.5L), -2);
    EXPECT_EQ(RoundHalfEven(2.50001L), 3);
}

std::unique_ptr<TFixedPaperType> TwoLabels(int32_t gap) {
    auto p = std::make_unique<TFixedPaperType>();
    p->Name = QStringLiteral("test");
    p->Size = TCoordPoint(20000, 10000);
    p->Margin = TCoordPoint(1000, 1000);
    p->Gap = TCoordPoint(gap, 0);
    p->LabelSize = TCoordPoint(8000, 8000);
    p->Rows = 1;
    p->Columns = 2;
    return p;
}

TEST(FrameLayout, PlanesFromTheLabelGeometry) {
    // One pixel per 0.1 mm: 200 × 100 pixels for 200 × 100 mm.
    {
        SCOPED_TRACE("no bleed, no gap: the planes touch");
        const auto planes = LayoutSheetPlanes(*TwoLabels(0), kPaperUpright, 0, QSize(200, 100), 20000, 10000);
        ASSERT_EQ(planes.size(), 2u);
        EXPECT_EQ(planes[0].Bounds, QRect(10, 10, 80, 80));
        EXPECT_EQ(planes[1].Bounds, QRect(90, 10, 80, 80));
        EXPECT_EQ(planes[0].Origin, (TRect{0, 0, 0, 0}));
        EXPECT_EQ(planes[0].System.LogicalWidth, 8000);
        EXPECT_EQ(planes[0].System.DeviceWidth, 80);
    }
    {
        SCOPED_TRACE("a bleed of 3 mm with a 4 mm gap: cut at the middle of the gap");
        const auto planes = LayoutSheetPlanes(*TwoLabels(400), kPaperUpright, 300, QSize(200, 100), 20000, 10000);
        ASSERT_EQ(planes.size(), 2u);
        // Drawing areas 86 mm wide from 7 and 91 mm; each trimmed 1 mm toward the other.
        EXPECT_EQ(planes[0].Bounds, QRect(7, 7, 85, 86));
        EXPECT_EQ(planes[1].Bounds, QRect(92, 7, 85, 86));
        EXPECT_EQ(planes[0].Origin, (TRect{0, 0, 1, 0}));
        EXPECT_EQ(planes[1].Origin, (TRect{-1, 0, 0, 0}));
        EXPECT_EQ(planes[1].System.LogicalWidth, 8600);
        EXPECT_EQ(planes[1].System.DeviceWidth, 86);
    }
    {
        SCOPED_TRACE("rounding halves to even: 0.25 px per 0.01 mm steps");
        // 50 pixels for 200 mm: the second label starts at 90 mm = 22.5 px → 22.
        const auto planes = LayoutSheetPlanes(*TwoLabels(0), kPaperUpright, 0, QSize(50, 25), 20000, 10000);
        EXPECT_EQ(planes[1].Bounds.left(), 22);
        EXPECT_EQ(planes[0].Bounds.left(), 2);  // 2.5 → 2
    }
}

TEST(FrameLayout, RulerTicksAtEachZoomBand) {
    struct Case {
        const char* name;
        int planeWidth;  // for 100 mm
        int k;
        int ticks;       // 0 to 30 mm
        int numbered;
        int firstCmLength, firstCmPen, halfLength, fontSize;
    };
    // 30 mm shown on the ruler (extent 3000) starting at pixel 31.
    const Case cases[] = {
        {"k > 7: every millimetre, centimetres thick and short", 500, 10, 31, 4, 7, 2, 10, 9},
        {"k = 7: half and whole centimetres only, every one numbered", 350, 7, 7, 4, 10, 1, 7, 7},
        {"k < 7: every second centimetre numbered in 7 points", 200, 4, 7, 2, 10, 1, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t extent = 10000;
        const int k = RulerScale(c.planeWidth, extent);
        EXPECT_EQ(k, c.k);
        auto ticks = RulerTicks(extent, 0, c.planeWidth, 31, k);
        // Keep the first 30 mm.
        std::erase_if(ticks, [&](const TRulerTick& t) { return t.Position > 31 + c.planeWidth * 3 / 10; });
        int numbered = 0;
        for (const TRulerTick& t : ticks) numbered += t.Numbered;
        EXPECT_EQ(static_cast<int>(ticks.size()), c.ticks);
        EXPECT_EQ(numbered, c.numbered);
        const auto cm = std::find_if(ticks.begin(), ticks.end(), [](const TRulerTick& t) { return t.Millimetres == 10; });
        ASSERT_NE(cm, ticks.end());
        EXPECT_EQ(cm->Length, c.firstCmLength);
        EXPECT_EQ(cm->PenWidth, c.firstCmPen);
        if (cm->Numbered) {
            EXPECT_EQ(cm->FontSize, c.fontSize);
        }
        const auto half = std::find_if(ticks.begin(), ticks.end(), [&](const TRulerTick& t) {
            return t.Position == 31 + RoundHalfEven(500.0L * c.planeWidth / extent);
        });
        ASSERT_NE(half, ticks.end());
        EXPECT_EQ(half->Length, c.halfLength);
    }
    // The tick at the ruler band's edge itself is left out (x must be beyond 30).
    EXPECT_TRUE(RulerTicks(10000, 0, 500, 30, 10).front().Position > kRulerBand);
    EXPECT_TRUE(RulerTicks(0, 0, 500, 30, 10).empty());
}

TEST(FrameLayout, MarkerZoomAndGrid) {
    EXPECT_EQ(MarkerPixel(40, 200, 10000, 5000, 30, 300), 140);
    EXPECT_EQ(MarkerPixel(40, 200, 10000, 20000, 30, 300), -1) << "outside the scroll box";
    // Zooming from a 100-pixel plane to a 200-pixel one about the cursor at (50, 50) of the
    // viewport: the point 40 % into the plane stays under the cursor.
    const QPoint scroll = ScrollKeepingPoint(QRect(10, 10, 100, 100), QPoint(0, 0), QRect(10, 10, 200, 200), QPoint(50, 50));
    EXPECT_EQ(scroll, QPoint(40, 40));
    // A grid pitch of 0 or below from a file snaps nothing (and never divides by it).
    EXPECT_EQ(SnapToPitch(1234, 0, 0), 1234);
    EXPECT_EQ(SnapToPitch(1234, 0, -500), 1234);
    EXPECT_EQ(SnapToPitch(1234, 0, 500), 1000);
    EXPECT_EQ(SnapToPitch(1250, 0, 500), 1000) << "2.5 pitches: halves to even";
    EXPECT_EQ(SnapToPitch(1750, 0, 500), 2000);
    EXPECT_EQ(SnapToPitch(-260, 10, 500), -490);
}

// Click state machine ----------------------------------------------------------------------------

class FakeClock : public IClickClock {
public:
    void Start(int ms, std::function<void()> fire) override {
        Interval = ms;
        Fire = std::move(fire);
        Running = true;
    }
    void Stop() override { Running = false; }
    int DoubleClickTime() const override { return 400; }
    void Elapse() {
        if (Running) {
            Running = false;
            Fire();
        }
    }
    bool Running = false;
    int Interval = 0;
    std::function<void()> Fire;
};

class Recorder : public TMouseController {
public:
    void MouseDown(Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) override { add("down", b, x, y); }
    void MouseMove(Qt::KeyboardModifiers, int x, int y) override { add("move", Qt::NoButton, x, y); }
    void MouseUp(Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) override { add("up", b, x, y); }
    void DoubleClick(int x, int y) override { add("dbl", Qt::NoButton, x, y); }
    QStringList Log;

private:
    void add(const char* what, Qt::MouseButton b, int x, int y) {
        QString s = QString::fromLatin1(what);
        if (b == Qt::RightButton) s += QStringLiteral("R");
        if (b == Qt::MiddleButton) s += QStringLiteral("M");
        Log << s + QStringLiteral(" %1,%2").arg(x).arg(y);
    }
};

class ClickTest : public ::testing::Test {
protected:
    void SetUp() override { TMouseController::InstallClock(&Clock); }
    void TearDown() override { TMouseController::InstallClock(nullptr); }
    FakeClock Clock;
};

TEST_F(ClickTest, PressReleaseTimeoutAndMoveSequences) {
    // Events: P/R = left press/release, p/r = right, m = move, T = the timer fires, D = the
    // platform's double-click press (a press here); each at x = its position in the script.
    struct Case {
        const char* script;
        QStringList delivered;
    };
    const Case cases[] = {
        {"PRT", {"down 0,0", "up 1,0"}},                     // a single click, after the timer
        {"PR", {}},                                           // held until the timer
        {"PRD", {"dbl 0,0"}},                                 // a double click hides the first click
        {"Pmm", {"down 0,0", "move 2,0"}},                    // press and drag: the 2nd move flushes
        {"PmmmR", {"down 0,0", "move 2,0", "move 3,0", "up 4,0"}},
        {"PRmm", {"down 0,0", "up 1,0"}},                     // two moves after the click flush it, not delivered
        {"PRmmm", {"down 0,0", "up 1,0", "move 4,0"}},
        {"prm", {"downR 0,0", "upR 1,0", "move 2,0"}},        // other buttons at once
        {"PpRT", {"down 0,0", "up 2,0"}},                     // a right press while the left is held: ignored
        // Obvious fault mended: a right press after a held left click delivers that click first.
        {"PRpr", {"down 0,0", "up 1,0", "downR 2,0", "upR 3,0"}},
        {"PRpTr", {"down 0,0", "up 1,0", "downR 2,0", "upR 4,0"}},
        {"PmpT", {"down 0,0"}},                               // the held press alone, no release yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TMouseController::InstallClock(&Clock);
        Recorder r;
        const QString script = QString::fromLatin1(c.script);
        for (int i = 0; i < script.size(); ++i) {
            switch (script[i].toLatin1()) {
            case 'P': case 'D': r.HandleMouseDown(Qt::LeftButton, {}, i, 0); break;
            case 'R': r.HandleMouseUp(Qt::LeftButton, {}, i, 0); break;
            case 'p': r.HandleMouseDown(Qt::RightButton, {}, i, 0); break;
            case 'r': r.HandleMouseUp(Qt::RightButton, {}, i, 0); break;
            case 'm': r.HandleMouseMove({}, i, 0); break;
            case 'T': Clock.Elapse(); break;
            }
        }
        EXPECT_EQ(r.Log, c.delivered) << r.Log.join(QStringLiteral("; ")).toStdString();
    }
    EXPECT_EQ(Clock.Interval, 400);
}

TEST_F(ClickTest, ImpossibleStatesRaise) {
    Recorder r;
    EXPECT_THROW(r.TimerFired(), Exception);
    try {
        r.TimerFired();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Timer"));
    }
}

// Operator rules -------------------------------------------------------------------------------

TEST(OperatorRules, MoveShiftStaysInsideTheClientArea) {
    struct Case {
        TRect box;
        QPoint shift, expected;
    };
    const QSize client(100, 80);
    const Case cases[] = {
        {{10, 10, 30, 30}, {5, 5}, {5, 5}},
        {{10, 10, 30, 30}, {-20, 0}, {-10, 0}},   // stops at Left 0
        {{10, 10, 30, 30}, {100, 100}, {70, 50}}, // Right at 100, Bottom at 80
        {{0, 0, 100, 80}, {7, -7}, {0, 0}},       // fills the client: cannot move
        {{-5, 10, 20, 30}, {-3, 0}, {0, 0}},      // already beyond the edge: not pulled further
    };
    for (const Case& c : cases) EXPECT_EQ(ClampMoveShift(c.box, c.shift, client), c.expected);
}

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = TDrawObjManager::Install(&Manager);
        RegisterDrawObjKinds(Manager);
    }
    void TearDown() override { TDrawObjManager::Install(m_previous); }
    TDrawObjManager Manager;

private:
    TDrawObjManager* m_previous = nullptr;
};

using OperatorObjects = RegistryFixture;

TEST_F(OperatorObjects, RubberBandSelectsOnlyWhatLiesEntirelyInside) {
    TCoordSystem system;
    system.LogicalWidth = system.DeviceWidth = 10000;
    system.LogicalHeight = system.DeviceHeight = 10000;
    auto inside = std::make_unique<TDrawRectangle>();
    inside->RectProperty().Rect = TCoordRect(100, 100, 200, 200);
    auto touching = std::make_unique<TDrawRectangle>();
    touching->RectProperty().Rect = TCoordRect(250, 100, 400, 200);
    const std::vector<TDrawObject*> order{touching.get(), inside.get()};
    EXPECT_EQ(ObjectsInBand(order, system, BandRect(QPoint(300, 50), QPoint(50, 250))), std::vector<TDrawObject*>{inside.get()});
    EXPECT_EQ(ObjectsInBand(order, system, BandRect(QPoint(50, 50), QPoint(450, 250))),
              (std::vector<TDrawObject*>{touching.get(), inside.get()}))
        << "card order";

    // The drag-out format: a count and the object records as stored.
    const std::unique_ptr<QMimeData> data(MakeObjectsMimeData(TDrawObjList{inside.get()}, system));
    const QByteArray bytes = data->data(QString::fromLatin1(kObjectsMime));
    ASSERT_GE(bytes.size(), 4);
    EXPECT_EQ(bytes.left(2), QByteArray::fromHex("0100"));
    EXPECT_EQ(static_cast<uint8_t>(bytes[2]), Manager.IndexOfClass(TDrawRectangle::Class()));
}

TEST(OperatorRules, HandleStatesAndTheEndOfADragOut) {
    EXPECT_EQ(HandleStateFor(false, false), THandleState::Active);
    EXPECT_EQ(HandleStateFor(false, true), THandleState::Inactive);
    EXPECT_EQ(HandleStateFor(true, false), THandleState::Locked);
    EXPECT_EQ(HandleStateFor(true, true), THandleState::Locked);
    EXPECT_EQ(GroupHandleStateFor(false, false), THandleState::Inactive) << "a group is never resized";
    EXPECT_EQ(GroupHandleStateFor(true, false), THandleState::Locked);
    EXPECT_EQ(HandleFill(THandleState::Inactive), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(HandleFill(THandleState::Active), QColor(Qt::black));
    EXPECT_EQ(HandleFill(THandleState::Locked), QColor(Qt::red));
    const TRect box{10, 20, 50, 60};
    EXPECT_EQ(GroupHandleCenter(box, 0), QPoint(10, 20));
    EXPECT_EQ(GroupHandleCenter(box, 1), QPoint(50, 20));
    EXPECT_EQ(GroupHandleCenter(box, 2), QPoint(50, 60));
    EXPECT_EQ(GroupHandleCenter(box, 3), QPoint(10, 60));
    // Only a move taken by another place deletes; a drop into our own editor deletes nothing.
    EXPECT_TRUE(DragOutDeletesSelection(Qt::MoveAction, false));
    EXPECT_FALSE(DragOutDeletesSelection(Qt::MoveAction, true));
    EXPECT_FALSE(DragOutDeletesSelection(Qt::CopyAction, false));
    EXPECT_FALSE(DragOutDeletesSelection(Qt::IgnoreAction, false));
}

}  // namespace
