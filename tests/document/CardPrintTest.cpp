// Printing a side (which label shows which record), printing a card (clip, background, objects,
// frame), and painting a card on the screen (bleed area, grid, outlines, objects).

#include "SheetFixtures.h"

#include "document/objects/DrawingContext.h"
#include "document/objects/InvalidElement.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsOpe.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An element that carries the record number its object was printed for.
class TProbeElement : public TRectGraphicsElement {
public:
    TProbeElement(const TFloatRect& box, int32_t record) : TRectGraphicsElement(box), record(record) {}
    int32_t record;
};

// Prints one probe element at its rectangle.
class TRecordProbe : public TDrawRectShape {
public:
    static const TDrawObjectClass& Class() {
        // A function-local static is built once, on first use, so GetClass returns the same
        // descriptor for every probe.
        static const TDrawObjectClass cls{"TRecordProbe", &ConstructDrawObject<TRecordProbe>};
        return cls;
    }
    const TDrawObjectClass& GetClass() const override { return Class(); }
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override {
        // Rectangles are in hundredths of a millimetre and the output in millimetres, so 100
        // becomes 1. The offset is added after the conversion and must be in millimetres too.
        TFloatRect box = RectProperty().Rect.GetMillimeterRect();
        OffsetFloatRect(box, offset.X, offset.Y);
        output.addElement(std::make_unique<TProbeElement>(box, context.RecordNumber));
    }
};

// Keeps what it is handed, in order, as short lines.
class TRecordingOutput : public IGraphicsOutput {
public:
    bool isPrinting() const override { return true; }
    // The element is owned here and destroyed on return, so what the tests need is copied out
    // first. An element of a kind not named below leaves no line in the events.
    void addElement(std::unique_ptr<TGraphicsElement> element) override {
        TFloatRect b;
        element->getDrawingBox(b);
        const QString box = u"%1 %2 %3 %4"_s.arg(b.Left).arg(b.Top).arg(b.Right).arg(b.Bottom);
        if (auto* probe = dynamic_cast<TProbeElement*>(element.get())) {
            Probes.push_back({probe->box, probe->record});
            Events << u"probe %1"_s.arg(box);
        } else if (dynamic_cast<TColorElement*>(element.get())) {
            Events << u"color %1"_s.arg(box);
        } else if (dynamic_cast<TCardFrameGraphicsElement*>(element.get())) {
            Events << u"frame %1"_s.arg(box);
        } else if (auto* invalid = dynamic_cast<TInvalidElement*>(element.get())) {
            Events << u"object %1 %2"_s.arg(invalid->text, box);
        }
    }
    void pushClipArea(const TFloatRect& a) override { Events << u"push %1 %2 %3 %4"_s.arg(a.Left).arg(a.Top).arg(a.Right).arg(a.Bottom); }
    void popClipArea() override { Events << u"pop"_s; }

    struct Probe {
        TFloatRect Box;
        int32_t Record;
    };
    std::vector<Probe> Probes;
    QStringList Events;
};

std::unique_ptr<TDrawObject> MakeProbe() {
    auto probe = std::make_unique<TRecordProbe>();
    // The probe's corner lies on the corner of the card's drawing area, and LabelAt depends on
    // that to tell the label from the printed position.
    probe->RectProperty().Rect = TCoordRect(0, 0, 100, 100);
    return probe;
}

// The label whose drawing area begins where the probe was printed.
int LabelAt(const TSheetObject& sheet, const TFloatRect& box, bool back) {
    // Geometry is in hundredths of a millimetre and the box in floating-point millimetres, so the
    // corners are compared with a small tolerance. A box that begins at no label gives −1, which
    // then fails the comparison with the table.
    for (int i = 0; i < sheet.PaperType()->LabelCount(); ++i) {
        TLabelGeometry g;
        sheet.PaperType()->GetLabelGeometry(i, sheet.Orientation(), g, sheet.Bleed(), back);
        if (std::abs(box.Left - g.X / 100.0f) < 1e-3f && std::abs(box.Top - g.Y / 100.0f) < 1e-3f) return i;
    }
    return -1;
}

}  // namespace

TEST_F(SheetTest, SharedFacePrintsTheRecordsOfItsLabels) {
    struct Case {
        const char* what;
        bool landscape, back;
        int items, repeat, first, page;
        // With six labels, page 1 starts at item 6. Starting from record 5 and with ten items,
        // labels 0 to 3 get records 11 to 14 and the last two stay empty. With a repeat of 2,
        // neighbouring labels share a record.
        std::vector<std::pair<int, int>> labelRecords;  // label, record
    } cases[] = {
        {"one page of six", false, false, 6, 1, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {"turned: reading order on the turned paper", true, false, 6, 1, 0, 0, {{0, 4}, {1, 2}, {2, 0}, {3, 5}, {4, 3}, {5, 1}}},
        {"two items twice each", false, false, 2, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"second page from record 5", false, false, 10, 1, 5, 1, {{0, 11}, {1, 12}, {2, 13}, {3, 14}}},
        {"second page turned", true, false, 10, 1, 0, 1, {{1, 8}, {2, 6}, {4, 9}, {5, 7}}},
        {"back side, mirrored", false, true, 3, 1, 0, 0, {{0, 0}, {1, 1}, {2, 2}}},
        {"beyond the last item", false, false, 6, 1, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sheet = MakeSheet(RepeatedPaper(2, 3), false, c.landscape, true);
        sheet->SetBleed(100);
        sheet->FrontCards().Items(0).Objects().Add(MakeProbe());
        // With a shared face, one card per side serves all the labels, so a single probe is
        // printed once for each filled label.
        sheet->BackCards().Items(0).Objects().Add(MakeProbe());
        sheet->PrintingInfo.itemCount = c.items;
        sheet->PrintingInfo.repeatCount = c.repeat;
        sheet->PrintingInfo.firstRecord = c.first;
        TRecordingOutput output;
        sheet->PrintSheet(output, false, c.page, c.back);
        std::vector<std::pair<int, int>> printed;
        for (const auto& p : output.Probes) printed.emplace_back(LabelAt(*sheet, p.Box, c.back), p.Record);
        // Probes arrive in printing order, which on turned paper differs from label order. Sorting
        // makes the comparison one of pairs and not of sequence.
        std::sort(printed.begin(), printed.end());
        EXPECT_EQ(printed, c.labelRecords);
    }
}

TEST_F(SheetTest, SeparateFacesPrintEveryCardForThePageRecord) {
    auto sheet = MakeSheet(RepeatedPaper(2, 3), true);
    for (int i = 0; i < 6; ++i) {
        auto probe = MakeProbe();
        // Each card's probe is shifted by i millimetres, so its printed position tells which card
        // it came from and not just which label it fell on.
        static_cast<TRecordProbe&>(*probe).RectProperty().Rect = TCoordRect(i * 100, 0, i * 100 + 100, 100);
        sheet->FrontCards().Items(i).Objects().Add(std::move(probe));
    }
    sheet->PrintingInfo.itemCount = 2;
    sheet->PrintingInfo.repeatCount = 2;
    sheet->PrintingInfo.firstRecord = 3;
    // Two items repeated twice make four pages: pages 0 and 1 print record 3, pages 2 and 3 print
    // record 4, and page 4 prints nothing.
    for (int page : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(page);
        TRecordingOutput output;
        sheet->PrintSheet(output, false, page, false);
        if (page >= 4) {
            EXPECT_TRUE(output.Probes.empty());
            continue;
        }
        ASSERT_EQ(output.Probes.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            TLabelGeometry g;
            sheet->GetCardGeometry(sheet->FrontCards().Items(i), g);
            // The label's left edge in millimetres plus the probe's own shift; using index i also
            // fixes that the cards print in their order.
            EXPECT_FLOAT_EQ(output.Probes[size_t(i)].Box.Left, g.X / 100.0f + i);
            EXPECT_EQ(output.Probes[size_t(i)].Record, page / 2 + 3);
        }
    }

    // A repeat count of zero is refused with an exception rather than printing an empty page.
    sheet->PrintingInfo.repeatCount = 0;
    TRecordingOutput output;
    EXPECT_THROW(sheet->PrintSheet(output, false, 0, false), ESheetObjectException);
}

TEST_F(SheetTest, ACardPrintsClippedBackgroundObjectsThenItsFrame) {
    // Three columns 2 mm apart with a 1.5 mm bleed: the middle card is cut back by 0.5 mm.
    auto sheet = MakeSheet(RepeatedPaper(1, 3, 200), true);
    sheet->SetBleed(150);
    TCardObject& card = sheet->FrontCards().Items(1);
    card.BackImage().SetColor(0x0000FF);
    auto top = MakeShape(0, 0, 1000, 500);
    top->Label = u"top"_s;
    auto hidden = MakeShape(0, 0, 10, 10);
    // This shape must leave no line among the expected events, although it lies between two that
    // do.
    hidden->FlagProperty().NoPrint = true;
    auto bottom = MakeShape(2000, 1000, 3000, 1500);
    bottom->Label = u"bottom"_s;
    card.Objects().Add(std::move(top));
    card.Objects().Add(std::move(hidden));
    card.Objects().Add(std::move(bottom));

    TLabelGeometry g;
    card.GetGeometry(g);
    ASSERT_EQ(g.X, 1000 + 9200 - 150);
    // The neighbouring bleeds need 1.5 + 1.5 = 3 mm in a gap of 2 mm. The missing 1 mm is shared,
    // so this card gives up 0.5 mm, or 50 units, on either side.
    ASSERT_EQ(g.TrimLeft, 50);
    ASSERT_EQ(g.TrimRight, 50);
    TRecordingOutput output;
    TDrawingContext context;
    // Shapes are placed from the drawing area's corner: the bottom one at 2000, 1000 prints at
    // 100.5 + 20 = 120.5 and 13.5 + 10 = 23.5. The frame follows the end of the clip, so the clip
    // does not cut it.
    card.PrintOn(output, g, context, true);
    // The drawing area runs from 100.5 to 193.5 mm across (the label 102 .. 192 mm); the clip
    // cuts 0.5 mm off both sides, where the neighbours' bleeds begin.
    const QStringList expected = {
        u"push 101 13.5 193 66.5"_s,
        u"color 100.5 13.5 193.5 66.5"_s,
        u"object bottom 120.5 23.5 130.5 28.5"_s,  // the last object first
        u"object top 100.5 13.5 110.5 18.5"_s,
        u"pop"_s,
        u"frame 102 15 192 65"_s,
    };
    EXPECT_EQ(output.Events.join(u"\n"_s), expected.join(u"\n"_s));

    // The colour itself stays set, so this shows that the switch alone suppresses the background;
    // the frame is left out by the last argument of PrintOn.
    card.BackImage().PrintBackground = false;
    TRecordingOutput unframed;
    card.PrintOn(unframed, g, context, false);
    EXPECT_FALSE(unframed.Events.join(u"|"_s).contains(u"color"_s));
    EXPECT_FALSE(unframed.Events.join(u"|"_s).contains(u"frame"_s));
}

namespace {

// A card's drawing area on an image at 10 pixels per millimetre.
struct TScreen {
    QImage Image;
    TCoordSystem System;

    // The logical size is in hundredths of a millimetre and ten of them make a pixel, so 9600 by
    // 5600 gives 960 by 560 pixels.
    TScreen(int32_t width, int32_t height) : Image(width / 10, height / 10, QImage::Format_RGB32) {
        Image.fill(Qt::white);
        System.LogicalWidth = width;
        System.LogicalHeight = height;
        System.DeviceWidth = width / 10;
        System.DeviceHeight = height / 10;
    }
    void Background(TCardObject& card, bool preview) {
        // The painter ends with this function, so the drawing on the image is finished before a
        // test reads its pixels.
        QPainter painter(&Image);
        TCanvas canvas(painter);
        card.DrawBackground(System, canvas, preview, TRect{}, TRect{0, 0, Image.width(), Image.height()});
    }
    void Objects(TCardObject& card, const TRect* clip, const TRect& origin) {
        QPainter painter(&Image);
        TCanvas canvas(painter);
        TDrawingContext context;
        card.DrawObjects(System, canvas, context, clip, origin);
    }
    // Pixels read from the image carry an opaque alpha byte; masking it off lets them compare
    // equal to plain 24-bit colours.
    QRgb At(int x, int y) const { return Image.pixel(x, y) & 0xFFFFFF; }
};

constexpr QRgb kWhite = 0xFFFFFF, kBlack = 0x000000, kYellow = 0xFFFFDC, kCyan = 0x00FFFF;

}  // namespace

TEST_F(SheetTest, TheScreenShowsTheBleedAreaTheGridAndTheLabelOutline) {
    auto sheet = MakeSheet(RepeatedPaper(1, 2, 1000), true);
    sheet->SetBleed(300);
    sheet->ShowGrid = true;
    TCardObject& card = sheet->FrontCards().Items(0);
    // The label of 90 by 50 mm plus 3 mm of bleed on its four sides. The label therefore starts at
    // pixel 30, and its first inner grid dot is at 30 + 50 = 80.
    TScreen screen(9600, 5600);
    screen.Background(card, false);
    EXPECT_EQ(screen.At(10, 10), kYellow) << "the bleed area";
    EXPECT_EQ(screen.At(400, 300), kWhite) << "the label";
    EXPECT_EQ(screen.At(30, 300), kBlack) << "the label outline at the bleed";
    EXPECT_EQ(screen.At(80, 80), kBlack) << "a grid dot 5 mm from the label's corner";
    EXPECT_EQ(screen.At(81, 80), kWhite);
    EXPECT_EQ(screen.At(5, 80), kYellow) << "no dot before the first multiple";
    EXPECT_EQ(screen.At(80, 5), kYellow);
    EXPECT_EQ(screen.At(130, 130), kBlack) << "dots every 5 mm";
    EXPECT_EQ(screen.At(50, 50), kWhite) << "measured from the label's corner, not the drawing area's";

    // A background covers the bleed area; in the printing preview there is no grid.
    card.BackImage().SetColor(0x00FF00);
    TScreen preview(9600, 5600);
    preview.Background(card, true);
    EXPECT_EQ(preview.At(10, 10), 0x00FF00u);
    EXPECT_EQ(preview.At(80, 80), 0x00FF00u);
    EXPECT_EQ(preview.At(30, 300), kBlack) << "the outline shows in the preview too";

    // Grid lines: dotted, inverting, across the whole view.
    sheet->GridLines = true;
    // Removes the green background, so that the inverted grid line is judged against the ordinary
    // colours again.
    card.BackImage().Clear();
    TScreen lines(9600, 5600);
    lines.Background(card, false);
    int changed = 0;
    // Counts the rows where the line's column differs from the one beside it. No line would give
    // almost none and a solid one all 560, so a count between the bounds means a dotted line.
    for (int y = 0; y < 560; ++y) changed += lines.At(80, y) != lines.At(81, y);
    EXPECT_GT(changed, 100) << "a dotted line at x = 8 mm";
    EXPECT_LT(changed, 560);
}

TEST_F(SheetTest, ASingleSheetShowsItsPrintableArea) {
    auto sheet = MakeSheet(SinglePaper(), false);
    // A view of 100 by 148 mm, so the outline expected at pixel 30 stands 3 mm in from the edge;
    // pixel 29 still being white fixes its exact place.
    TScreen screen(10000, 14800);
    screen.Background(sheet->FrontCards().Items(0), false);
    EXPECT_EQ(screen.At(30, 700), kCyan);
    EXPECT_EQ(screen.At(500, 30), kCyan);
    EXPECT_EQ(screen.At(29, 700), kWhite);
    EXPECT_EQ(screen.At(500, 700), kWhite);
}

TEST_F(SheetTest, ObjectsAreDrawnAtTheOriginAndOnlyWhereTheClipAsks) {
    auto sheet = MakeSheet(RepeatedPaper(1, 2), true);
    TCardObject& card = sheet->FrontCards().Items(0);
    auto shape = MakeShape(1000, 1000, 2000, 2000);
    shape->FlagProperty().NoPrint = true;  // shown on the screen all the same
    card.Objects().Add(std::move(shape));
    // The shape begins at 10 mm, pixel 100. The origin moves its box to 105 across and 107 down,
    // so a white pixel at 100 proves that it was not drawn unshifted.
    const TRect origin{5, 7, 0, 0};

    TScreen all(9000, 5000);
    all.Objects(card, nullptr, origin);
    EXPECT_EQ(all.At(105, 150), 0xFF0000u) << "the left edge of the placeholder, shifted by the origin";
    EXPECT_EQ(all.At(100, 150), kWhite);

    const TRect away{300, 300, 400, 400};
    TScreen clipped(9000, 5000);
    clipped.Objects(card, &away, origin);
    EXPECT_EQ(clipped.At(105, 150), kWhite) << "an object outside the clip is not drawn";
    const TRect near{200, 200, 300, 300};  // meets the box 105..205 × 107..207
    TScreen met(9000, 5000);
    met.Objects(card, &near, origin);
    // Pixel 105 lies outside this clip, which begins at 200, and is painted all the same. The clip
    // decides whether an object is drawn; it does not cut the object's pixels.
    EXPECT_EQ(met.At(105, 150), 0xFF0000u);
}
