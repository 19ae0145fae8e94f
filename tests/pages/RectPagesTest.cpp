// The pages of rectangles and ellipses driven through the real object settings dialog.

#include "PageFixture.h"

#include "pages/RectPanels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The red part sits in the low byte and the blue part in the high one, so 0x0000FF is red. That is
// the reverse of the usual RRGGBB reading.
constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// Turns an object's colour into the QColor that the colour boxes and preview pixels give back, so
// both sides of a check have the same type.
QColor Q(TColor c) { return ColorToQColor(c); }

}  // namespace

// The setup writes straight into the object before the dialog opens. The lambda then works the
// open dialog, and what follows RunEdit looks at the result on the card and in the history.
TEST_F(PageTest, RectanglePagesShowTheObjectAndOkAppliesEveryChangeAsOneStep) {
    auto* rect = Put<TDrawRectangle>();
    // Coordinates are hundredths of a millimetre: 1000 is shown as "10.00" on the position page,
    // and the line width of 50 as "0.50".
    rect->RectProperty().Rect = TCoordRect(1000, 1500, 4000, 3500);
    rect->LineProperty().Width = TCoordValue(50);
    rect->LineProperty().Style = TPenStyle::Dash;
    rect->LineProperty().Color = kRed;
    rect->FillProperty().BrushStyle = TBrushStyle::Cross;
    rect->FillProperty().Color = kBlue;
    rect->RoundProperty().Corner = TCoordPoint(200, 200);
    // Taken after the setup, so the undo at the end has to bring back exactly this state and not
    // that of a new rectangle.
    const QByteArray before = Record(*rect);

    // The result tells how the dialog was closed: true after OK, false after Cancel.
    const bool ok = RunEdit(*rect, [&](TPropEditDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(u"四角形設定"));
        auto* tabs = Child<QTabBar>(&dlg, "Tabs");
        // A failing ASSERT in here leaves just the lambda, not the whole test.
        ASSERT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(0), QString::fromUtf16(kPanelFillLine));
        EXPECT_EQ(tabs->tabText(1), QString::fromUtf16(kPanelRound));
        EXPECT_EQ(tabs->tabText(2), QString::fromUtf16(kPanelPositionSize));

        QWidget* page = ShowPage(kPanelFillLine);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(Child<QToolButton>(page, "PlainBtn")->isChecked());
        EXPECT_FALSE(Child<QToolButton>(page, "GradBtn")->isChecked());
        auto* fillColor = Child<TColorBox>(page, "FillColorBox");
        EXPECT_FALSE(fillColor->IsNone());
        EXPECT_EQ(fillColor->Color(), Q(kBlue));
        auto* brush = Child<QComboBox>(page, "BrushList");
        EXPECT_EQ(brush->currentIndex(), 5) << "cross";
        EXPECT_EQ(PageTest::LengthText(page, "LineWidthPanel"), QStringLiteral("0.50"));
        EXPECT_FALSE(PageTest::LengthEnabled(page, "LineWidthPanel")) << "a dashed outline has no width";
        EXPECT_EQ(Child<QComboBox>(page, "PenStyleList")->currentIndex(), 1);
        // Six entries run from index 0 to 5. The last one is the "なし" style, so an extra entry
        // would show up here as a wrong count.
        EXPECT_EQ(Child<QComboBox>(page, "PenStyleList")->count(), 6) << "the rectangle offers no outline";
        EXPECT_EQ(Child<TColorBox>(page, "LineColorBox")->Color(), Q(kRed));

        // A change shows at once on the card and in the preview (the centre of the 300 × 200
        // pixel preview lies inside the rectangle).
        brush->setCurrentIndex(0);
        // The brush has to be solid by now. A new colour alone leaves a hatch as it is, so the
        // cross would remain and the centre pixel could miss the green.
        PickColor(fillColor, Q(kGreen));
        // This reads the object on the card, not the dialog's work copy, while the dialog is still
        // open and OK has not been pressed.
        EXPECT_EQ(rect->FillProperty().Color, kGreen);
        EXPECT_EQ(rect->FillProperty().BrushStyle, TBrushStyle::Solid);
        EXPECT_EQ(PreviewPixel(dlg, {150, 100}), QColor(Qt::green));

        page = ShowPage(kPanelRound);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(PageTest::LengthText(page, "CornerXPanel"), QStringLiteral("2.00"));
        EXPECT_EQ(PageTest::LengthText(page, "CornerYPanel"), QStringLiteral("2.00"));
        // The box is checked because the setup set equal corners and left Independent alone.
        EXPECT_TRUE(Child<QCheckBox>(page, "SameCheck")->isChecked());

        page = ShowPage(kPanelPositionSize);
        ASSERT_NE(page, nullptr);
        // The width and height are worked out from the edges: 4000 - 1000 = 3000 gives "30.00",
        // and 3500 - 1500 = 2000 gives "20.00".
        const std::pair<const char*, const char*> shown[] = {{"LeftPanel", "10.00"},  {"TopPanel", "15.00"},
                                                             {"RightPanel", "40.00"}, {"BottomPanel", "35.00"},
                                                             {"WidthPanel", "30.00"}, {"HeightPanel", "20.00"}};
        for (const auto& [host, text] : shown) EXPECT_EQ(PageTest::LengthText(page, host), QString::fromLatin1(text)) << host;
        // A new width keeps the left edge and moves the right one: 1000 + 5000 = 6000, shown as
        // "60.00".
        TypeLength(page, "WidthPanel", QStringLiteral("50"));
        EXPECT_EQ(PageTest::LengthText(page, "RightPanel"), QStringLiteral("60.00"));
        EXPECT_EQ(rect->RectProperty().Rect, TCoordRect(1000, 1500, 6000, 3500)) << "the card follows";
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_TRUE(ok);
    // Brush, colour and width were three edits on two pages, yet they must form a single history
    // entry. The test stops here otherwise, since the checks below rely on that entry.
    ASSERT_EQ(Card->History().Count(), 1);
    // Just the two edited properties are listed. The rounding page was opened and read too, and
    // looking at a page must not count as a change.
    EXPECT_EQ(LastChangedProperties(), (QStringList{QStringLiteral("FillProperty"), QStringLiteral("RectProperty")}));
    EXPECT_EQ(rect->FillProperty().Color, kGreen);
    EXPECT_EQ(rect->RectProperty().Rect, TCoordRect(1000, 1500, 6000, 3500));
    EXPECT_EQ(rect->LineProperty().Style, TPenStyle::Dash) << "untouched";

    // One Undo must take back both properties. Comparing the whole record also catches a change in
    // a property that this test does not name.
    Card->History().Undo();
    EXPECT_EQ(Record(*rect), before);
    Card->History().Redo();
    EXPECT_EQ(rect->FillProperty().BrushStyle, TBrushStyle::Solid);
}

// Edits on all three pages reach the card while the dialog is up, and Cancel must take them back
// without leaving a history entry.
TEST_F(PageTest, CancelLeavesTheObjectAsItWas) {
    auto* rect = Put<TDrawRectangle>();
    rect->RectProperty().Rect = TCoordRect(500, 500, 2500, 2000);
    const QByteArray before = Record(*rect);
    const bool ok = RunEdit(*rect, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelFillLine);
        Child<QToolButton>(page, "GradBtn")->click();
        // An invalid QColor stands for "no colour", which for the outline means the "なし" style.
        PickColor(Child<TColorBox>(page, "LineColorBox"), QColor());
        page = ShowPage(kPanelRound);
        TypeLength(page, "CornerXPanel", QStringLiteral("3"));
        page = ShowPage(kPanelPositionSize);
        TypeLength(page, "LeftPanel", QStringLiteral("20"));
        // Without this check the comparison after Cancel would also pass if the edits had not
        // reached the card at all.
        EXPECT_NE(Record(*rect), before) << "the card shows the edits while the dialog is up";
        Child<QPushButton>(&dlg, "CancelBtn")->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Record(*rect), before);
    EXPECT_EQ(Card->History().Count(), 0);
}

// The colour box and the pattern list show two sides of one filling, so a change in one may have
// to move the other. The steps build on each other: each starts from the state the previous one
// left, so their order matters.
TEST_F(PageTest, FillingSwitchesBetweenPlainAndGradientAndTiesNoneToThePattern) {
    auto* rect = Put<TDrawRectangle>();
    rect->RectProperty().Rect = TCoordRect(0, 0, 2000, 2000);
    RunEdit(*rect, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelFillLine);
        auto* color = Child<TColorBox>(page, "FillColorBox");
        auto* brush = Child<QComboBox>(page, "BrushList");
        // A reference into the dialog's work copy, so each check reads the value as it stands
        // after the latest edit. The cast holds because the edited object is a rectangle. Use it
        // just inside this lambda, while the dialog is there.
        const TFillProperty& work = static_cast<TDrawRectangle*>(dlg.Controller().WorkCopy())->FillProperty();
        // A new rectangle has no filling.
        EXPECT_TRUE(color->IsNone());
        // The list index and the brush style go together: 0 is solid, 1 horizontal, 2 vertical, 5
        // cross and 7 "なし". Reordering the list would break these checks.
        EXPECT_EQ(brush->currentIndex(), 7);
        EXPECT_EQ(brush->itemText(7), QStringLiteral(u"  なし"));

        // A colour while "なし" is chosen fills solid.
        PickColor(color, Q(kGreen));
        EXPECT_EQ(work.BrushStyle, TBrushStyle::Solid);
        EXPECT_EQ(work.Color, kGreen);
        EXPECT_EQ(brush->currentIndex(), 0);
        // A hatch keeps its pattern when the colour changes.
        brush->setCurrentIndex(1);
        EXPECT_EQ(work.BrushStyle, TBrushStyle::Horizontal);
        PickColor(color, Q(kRed));
        EXPECT_EQ(work.BrushStyle, TBrushStyle::Horizontal);
        // No colour chooses the "なし" pattern and keeps the colour.
        PickColor(color, QColor());
        EXPECT_EQ(work.BrushStyle, TBrushStyle::Clear);
        // The colour stays in the property although the box shows none. That is what lets the
        // vertical pattern bring red back a few lines below.
        EXPECT_EQ(work.Color, kRed);
        EXPECT_EQ(brush->currentIndex(), 7);
        // A pattern brings the colour back; the "なし" pattern shows no colour.
        brush->setCurrentIndex(2);
        EXPECT_EQ(work.BrushStyle, TBrushStyle::Vertical);
        EXPECT_EQ(color->Color(), Q(kRed));
        // Leaves the filling at "なし", so the switch to the gradient has to make the brush solid
        // itself.
        brush->setCurrentIndex(7);
        EXPECT_TRUE(color->IsNone());

        // The gradient: kind 1 with a solid brush, the start colour is the filling's colour.
        Child<QToolButton>(page, "GradBtn")->click();
        EXPECT_EQ(work.Kind, TFillKind::Gradient);
        EXPECT_EQ(work.BrushStyle, TBrushStyle::Solid);
        EXPECT_TRUE(Child(page, "GradientPage")->isVisible());
        EXPECT_FALSE(Child(page, "PlainPage")->isVisible());
        auto* start = Child<TColorBox>(page, "StartColorBox");
        auto* end = Child<TColorBox>(page, "EndColorBox");
        // Red was stored all through the "なし" pattern and now serves as the start colour. The end
        // colour is a value of its own, Color2, and is black until one is picked.
        EXPECT_EQ(start->Color(), Q(kRed));
        EXPECT_EQ(end->Color(), QColor(Qt::black));
        // The popup has to be open for the next check. A child of a hidden window reports itself
        // as not visible, so the check would pass even if the button were offered.
        start->ShowPopup();
        EXPECT_FALSE(Child(start->Popup(), "NoneBtn")->isVisible()) << "the gradient colours offer no none";
        start->Popup()->hide();
        PickColor(start, QColor(Qt::white));
        PickColor(end, Q(kBlue));
        Child<QAbstractButton>(page, "GradPattern1")->click();
        EXPECT_EQ(work.Color, clWhite);
        EXPECT_EQ(work.Color2, kBlue);
        EXPECT_EQ(work.GradPattern, gpHorizontal);
        // The preview runs from white at the left to blue at the right.
        const QImage sample = Child(page, "GradPreview")->grab().toImage();
        // White and blue both have full blue, so the red part tells the ends apart: it falls from
        // 255 to 0. The samples lie a few pixels inside the edges, and the limits 200 and 60 leave
        // room for the colour having moved on a little by then.
        EXPECT_GT(sample.pixelColor(4, 20).red(), 200);
        EXPECT_LT(sample.pixelColor(sample.width() - 5, 20).red(), 60);
        EXPECT_EQ(rect->FillProperty().GradPattern, gpHorizontal) << "shown on the card";

        // Back to plain: kind 0, the solid brush in the start colour.
        Child<QToolButton>(page, "PlainBtn")->click();
        EXPECT_EQ(work.Kind, TFillKind::Brush);
        EXPECT_EQ(brush->currentIndex(), 0);
        // The start colour and the plain colour are the same value, so the white picked for the
        // gradient is now the plain filling.
        EXPECT_EQ(color->Color(), QColor(Qt::white));
        EXPECT_TRUE(Child(page, "PlainPage")->isVisible());
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_EQ(rect->FillProperty().Kind, TFillKind::Brush);
    // The end colour outlives the return to plain, so a later switch to the gradient would find
    // blue again.
    EXPECT_EQ(rect->FillProperty().Color2, kBlue);
    // All the switching back and forth above still ends as one history entry.
    EXPECT_EQ(Card->History().Count(), 1);
}

// Width, style and colour of the outline share one property, and the page keeps them consistent:
// the style decides whether a width can be typed, and "no colour" and the "なし" style imply each
// other.
TEST_F(PageTest, OutlineWidthStyleAndColourFollowEachOther) {
    auto* rect = Put<TDrawRectangle>();
    rect->RectProperty().Rect = TCoordRect(0, 0, 2000, 2000);
    RunEdit(*rect, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelFillLine);
        auto* style = Child<QComboBox>(page, "PenStyleList");
        auto* color = Child<TColorBox>(page, "LineColorBox");
        const TLineProperty& work = static_cast<TDrawRectangle*>(dlg.Controller().WorkCopy())->LineProperty();
        // A new rectangle has the thinnest outline, one unit of a hundredth of a millimetre, in
        // the solid style, so its width can be edited.
        EXPECT_EQ(PageTest::LengthText(page, "LineWidthPanel"), QStringLiteral("0.01"));
        EXPECT_TRUE(PageTest::LengthEnabled(page, "LineWidthPanel"));

        // A width of 0 or less is the thinnest outline.
        for (const char* typed : {"0", "-2", "0.001"}) {
            // Each round first sets 1 mm, so falling back to 0.01 is a real change. Otherwise the
            // second and third values would start from the result they are meant to produce.
            TypeLength(page, "LineWidthPanel", QStringLiteral("1"));
            TypeLength(page, "LineWidthPanel", QString::fromLatin1(typed));
            // "0.001" is less than one unit and would round to 0, so it is raised to 1 like the
            // zero and the negative value.
            EXPECT_EQ(work.Width.Value, 1) << typed;
            EXPECT_EQ(PageTest::LengthText(page, "LineWidthPanel"), QStringLiteral("0.01")) << typed;
        }
        // 0.8 mm is 80 units. The value is set here so that the checks further down can show it
        // surviving the dashed and "なし" styles.
        TypeLength(page, "LineWidthPanel", QStringLiteral("0.8"));
        EXPECT_EQ(work.Width.Value, 80);

        // Only the solid style has a width.
        style->setCurrentIndex(3);
        EXPECT_EQ(work.Style, TPenStyle::DashDot);
        EXPECT_FALSE(PageTest::LengthEnabled(page, "LineWidthPanel"));
        PickColor(color, Q(kBlue));
        // A colour makes the outline solid when the style was "なし", but it must not replace a
        // dashed style the user chose.
        EXPECT_EQ(work.Style, TPenStyle::DashDot) << "a dashed outline stays dashed";
        EXPECT_EQ(work.Color, kBlue);

        // No colour is the "なし" style; a colour after it is a solid outline again.
        PickColor(color, QColor());
        EXPECT_EQ(work.Style, TPenStyle::Clear);
        EXPECT_EQ(style->currentIndex(), 5);
        // As with the filling, choosing no colour changes the style and leaves the stored colour
        // alone.
        EXPECT_EQ(work.Color, kBlue);
        PickColor(color, Q(kRed));
        EXPECT_EQ(work.Style, TPenStyle::Solid);
        EXPECT_EQ(style->currentIndex(), 0);
        EXPECT_TRUE(PageTest::LengthEnabled(page, "LineWidthPanel"));
        EXPECT_EQ(work.Width.Value, 80) << "the width is kept";
        // Choosing the "なし" style shows no colour.
        style->setCurrentIndex(5);
        EXPECT_TRUE(color->IsNone());
        EXPECT_FALSE(PageTest::LengthEnabled(page, "LineWidthPanel"));
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_EQ(rect->LineProperty().Style, TPenStyle::Clear);
    // The last colour picked is kept under the "なし" style, even after OK.
    EXPECT_EQ(rect->LineProperty().Color, kRed);
    EXPECT_EQ(LastChangedProperties(), QStringList{QStringLiteral("LineProperty")});
}

// While SameCheck is checked, a value typed in either box goes to both. Independent is the stored
// form of that box, with the opposite sense: checked means false.
TEST_F(PageTest, RoundingKeepsBothValuesEqualWhileAskedAndGoesBackToZero) {
    auto* rect = Put<TDrawRectangle>();
    rect->RectProperty().Rect = TCoordRect(0, 0, 2000, 2000);
    RunEdit(*rect, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelRound);
        const TRoundProperty& work = static_cast<TDrawRectangle*>(dlg.Controller().WorkCopy())->RoundProperty();
        auto* same = Child<QCheckBox>(page, "SameCheck");
        TypeLength(page, "CornerXPanel", QStringLiteral("3"));
        // 3 mm is 300 units, and the height follows although just the width was typed.
        EXPECT_EQ(work.Corner, TCoordPoint(300, 300));
        EXPECT_EQ(PageTest::LengthText(page, "CornerYPanel"), QStringLiteral("3.00"));
        // The tie works the other way as well: typing the height moves the width from 300 to 400.
        TypeLength(page, "CornerYPanel", QStringLiteral("4"));
        EXPECT_EQ(work.Corner, TCoordPoint(400, 400));

        same->click();
        EXPECT_TRUE(work.Independent);
        TypeLength(page, "CornerYPanel", QStringLiteral("1"));
        // Untied, 1 mm in the height box changes the height to 100 and leaves the width at 400.
        EXPECT_EQ(work.Corner, TCoordPoint(400, 100));
        // Checking it again copies the width to the height.
        same->click();
        EXPECT_FALSE(work.Independent);
        // The width wins: (400, 100) becomes (400, 400), not (100, 100).
        EXPECT_EQ(work.Corner, TCoordPoint(400, 400));
        EXPECT_EQ(PageTest::LengthText(page, "CornerYPanel"), QStringLiteral("4.00"));

        Child<QPushButton>(page, "ZeroBtn")->click();
        EXPECT_EQ(work.Corner, TCoordPoint(0, 0));
        EXPECT_EQ(PageTest::LengthText(page, "CornerXPanel"), QStringLiteral("0.00"));
        EXPECT_EQ(PageTest::LengthText(page, "CornerYPanel"), QStringLiteral("0.00"));
        // Setting both to zero has not undone the tie, so 2.5 mm in the width box alone gives
        // (250, 250) after OK.
        TypeLength(page, "CornerXPanel", QStringLiteral("2.5"));
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_EQ(rect->RoundProperty().Corner, TCoordPoint(250, 250));
    EXPECT_FALSE(rect->RoundProperty().Independent);
    EXPECT_EQ(LastChangedProperties(), QStringList{QStringLiteral("RoundProperty")});
}

// Left and top move the rectangle and keep its size. Right, bottom, width and height move one edge
// and keep the opposite one. Either way the result is held inside the card and no side may get
// below zero length.
TEST_F(PageTest, PositionAndSizeStayOnTheCard) {
    // The card's drawing area is 93 × 53 mm.
    struct Case {
        const char* host;
        // The typed text is in millimetres while the expected rectangle is in hundredths, so "20"
        // for the left edge becomes 2000.
        const char* typed;
        TCoordRect expected;
    };
    const TCoordRect start(1000, 1500, 4000, 3500);  // 30 × 20 mm at (10, 15)
    // Two cases traced: left at 80 would end at 80 + 30 = 110, past 93, so the rectangle goes back
    // to 93 - 30 = 63 with its width kept. Top at 40 would end at 40 + 20 = 60, past 53, so it
    // starts at 33. Width 90 would reach 10 + 90 = 100, so the right edge stops at 93 and the
    // width becomes 83.
    const Case cases[] = {
        {"LeftPanel", "20", {2000, 1500, 5000, 3500}},    // a move
        {"LeftPanel", "80", {6300, 1500, 9300, 3500}},    // pulled back to end on the card's edge
        {"WidthPanel", "90", {1000, 1500, 9300, 3500}},   // the width up to the card's edge
        {"WidthPanel", "0", {1000, 1500, 1000, 3500}},
        {"RightPanel", "5", {1000, 1500, 1000, 3500}},    // not left of the left edge
        {"RightPanel", "100", {1000, 1500, 9300, 3500}},  // not beyond the card
        {"TopPanel", "40", {1000, 3300, 4000, 5300}},
        {"HeightPanel", "60", {1000, 1500, 4000, 5300}},
        {"BottomPanel", "1", {1000, 1500, 4000, 1500}},
        {"BottomPanel", "60", {1000, 1500, 4000, 5300}},
    };
    for (const Case& c : cases) {
        // Adds the box and the typed text to a failure message, since all cases share the same
        // check lines.
        SCOPED_TRACE(std::string(c.host) + " " + c.typed);
        // Each case gets a new rectangle with the same start, so one result does not become the
        // next case's starting point.
        auto* rect = Put<TDrawRectangle>();
        rect->RectProperty().Rect = start;
        RunEdit(*rect, [&](TPropEditDlg& dlg) {
            QWidget* page = ShowPage(kPanelPositionSize);
            TypeLength(page, c.host, QString::fromLatin1(c.typed));
            const TCoordRect& r = static_cast<TDrawRectangle*>(dlg.Controller().WorkCopy())->RectProperty().Rect;
            EXPECT_EQ(r, c.expected);
            // Every box shows the result.
            EXPECT_EQ(PageTest::LengthText(page, "LeftPanel"), TCoordEditorLogic::FormatHundredths(r.Left().Value));
            EXPECT_EQ(PageTest::LengthText(page, "RightPanel"), TCoordEditorLogic::FormatHundredths(r.Right().Value));
            EXPECT_EQ(PageTest::LengthText(page, "BottomPanel"), TCoordEditorLogic::FormatHundredths(r.Bottom().Value));
            // The size is derived from the edges after they were held to the card, so the box must
            // show 83.00 and not the typed 90.
            EXPECT_EQ(PageTest::LengthText(page, "WidthPanel"), TCoordEditorLogic::FormatHundredths(r.Right().Value - r.Left().Value));
            EXPECT_EQ(PageTest::LengthText(page, "HeightPanel"), TCoordEditorLogic::FormatHundredths(r.Bottom().Value - r.Top().Value));
            Child<QPushButton>(&dlg, "OKBtn")->click();
        });
        EXPECT_EQ(rect->RectProperty().Rect, c.expected);
    }
    // Values outside the card are corrected silently; across all cases no message may have
    // appeared.
    EXPECT_TRUE(Prompt.Messages().isEmpty());
}

// Text that is no valid length brings a message, restores the last good value and stops whatever
// the user was doing. A value that is merely out of range is corrected instead, as the position
// test above shows.
TEST_F(PageTest, WrongLengthsAreRefusedWithTheirMessagesAndKeepTheTabAndTheDialog) {
    auto* rect = Put<TDrawRectangle>();
    rect->RectProperty().Rect = TCoordRect(1000, 1500, 4000, 3500);
    RunEdit(*rect, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelPositionSize);
        QLineEdit* left = LengthEdit(page, "LeftPanel");
        struct Case {
            const char16_t* typed;
            const char16_t* message;
        };
        // Four kinds of bad input: letters without a number, full-width digits, a number with an
        // unknown unit, and a number with too many digits. The first two share the message about
        // the format.
        const Case cases[] = {
            {u"abc", u"書式が違います"},
            {u"１０", u"書式が違います"},
            {u"10ミリ", u"単位が違っています"},
            {u"9999999999", u"数値が大きすぎます"},
        };
        for (const Case& c : cases) {
            // Emptied before each case, so the exact comparison below sees just the message of
            // this case, and sees if it comes twice.
            Prompt.Clear();
            left->setFocus(Qt::TabFocusReason);
            left->selectAll();
            QTest::keyClick(left, Qt::Key_Delete);
            // The text goes in as one committed string instead of single key presses, which suits
            // the full-width digits and the Japanese unit.
            PageTest::CommitText(left, QString::fromUtf16(c.typed));
            // Leaving the box with Tab is what triggers the check; until then the text is just
            // pending.
            QTest::keyClick(left, Qt::Key_Tab);
            EXPECT_EQ(Prompt.Messages(), QStringList{QString::fromUtf16(c.message)});
            // The box goes back to the value of the object, so the next case starts from good text
            // again.
            EXPECT_EQ(left->text(), QStringLiteral("10.00"));
        }
        EXPECT_EQ(rect->RectProperty().Rect, TCoordRect(1000, 1500, 4000, 3500));

        // Text not yet taken is checked when the tab changes and when OK is pressed.
        auto* tabs = Child<QTabBar>(&dlg, "Tabs");
        const int position = tabs->currentIndex();
        // Two ways to leave with unchecked text. Both must be stopped: the first by staying on
        // this tab, the second by keeping the dialog open.
        for (const std::function<void()>& leave : std::vector<std::function<void()>>{
                 [&] { tabs->setCurrentIndex(0); }, [&] { Child<QPushButton>(&dlg, "OKBtn")->click(); }}) {
            Prompt.Clear();
            left->selectAll();
            // Typed without Enter or Tab, so nothing has checked it before leave() runs.
            QTest::keyClicks(left, QStringLiteral("1x"));
            leave();
            EXPECT_EQ(Prompt.Messages(), QStringList{QStringLiteral(u"単位が違っています")});
            EXPECT_EQ(tabs->currentIndex(), position);
            EXPECT_TRUE(dlg.isVisible());
        }
        // OK was refused above, so the dialog is still open and has to be closed here for RunEdit
        // to return.
        Child<QPushButton>(&dlg, "CancelBtn")->click();
    });
    EXPECT_EQ(Card->History().Count(), 0);
}

TEST_F(PageTest, RestoringDefaultsTakesTheDefaultObjectsStylesNotTheTemplates) {
    // The template (what new objects take) has a red outline; the default is the plain one.
    auto* tmpl = static_cast<TDrawRectangle*>(Registry.TemplateObject(TDrawRectangle::Class()));
    // This must come before Put, because a new object takes its styles from the template at that
    // moment.
    tmpl->LineProperty().Color = kRed;
    auto* rect = Put<TDrawRectangle>();
    // Makes sure the template was really used. If the outline were black already, the check for
    // black after DefaultBtn would prove nothing.
    ASSERT_EQ(rect->LineProperty().Color, kRed);
    rect->RectProperty().Rect = TCoordRect(0, 0, 2000, 2000);
    rect->LineProperty().Width = TCoordValue(120);
    rect->FillProperty().Kind = TFillKind::Gradient;
    rect->FillProperty().BrushStyle = TBrushStyle::Solid;
    rect->RoundProperty().Corner = TCoordPoint(300, 300);
    RunEdit(*rect, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelFillLine);
        // The button resets the properties of its own page, filling and outline, and leaves the
        // rounding and the position of the other pages.
        Child<QPushButton>(page, "DefaultBtn")->click();
        EXPECT_TRUE(Child<QToolButton>(page, "PlainBtn")->isChecked());
        EXPECT_TRUE(Child<TColorBox>(page, "FillColorBox")->IsNone());
        EXPECT_EQ(PageTest::LengthText(page, "LineWidthPanel"), QStringLiteral("0.01"));
        EXPECT_EQ(Child<TColorBox>(page, "LineColorBox")->Color(), QColor(Qt::black));
        EXPECT_EQ(rect->FillProperty().Kind, TFillKind::Brush) << "shown on the card";
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_EQ(rect->LineProperty().Color, clBlack);
    // The default is the thinnest solid outline, so the 120 set above drops to 1.
    EXPECT_EQ(rect->LineProperty().Width.Value, 1);
    EXPECT_EQ(rect->FillProperty().Kind, TFillKind::Brush);
    EXPECT_EQ(rect->FillProperty().BrushStyle, TBrushStyle::Clear);
    EXPECT_EQ(rect->RoundProperty().Corner, TCoordPoint(300, 300)) << "another page's property";
    EXPECT_EQ(rect->RectProperty().Rect, TCoordRect(0, 0, 2000, 2000));
    // Both reset properties are in the one history entry, and the rounding is not among them.
    EXPECT_EQ(LastChangedProperties(), (QStringList{QStringLiteral("FillProperty"), QStringLiteral("LineProperty")}));
}

// An ellipse shares the filling and position pages with the rectangle but has no rounding page, so
// it shows two tabs.
TEST_F(PageTest, EllipseShowsFillingOutlineAndPosition) {
    auto* ellipse = Put<TDrawEllipse>();
    ellipse->RectProperty().Rect = TCoordRect(1000, 1000, 3000, 2000);
    ellipse->FillProperty().BrushStyle = TBrushStyle::Solid;
    ellipse->FillProperty().Color = kBlue;
    const bool ok = RunEdit(*ellipse, [&](TPropEditDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(u"楕円設定"));
        const auto& tabs = dlg.Controller().TabPanels();
        // Stops before the indexing below if a tab is missing.
        ASSERT_EQ(tabs.size(), 2u);
        EXPECT_EQ(tabs[0]->Name, QString::fromUtf16(kPanelFillLine));
        EXPECT_EQ(tabs[1]->Name, QString::fromUtf16(kPanelPositionSize));
        // (100, 50) lies inside the ellipse. (1, 1), checked below, lies by the corner of its
        // bounding box, where the curve leaves the background white; a filled rectangle would
        // colour it.
        EXPECT_EQ(PreviewPixel(dlg, {100, 50}), QColor(Qt::blue));
        QWidget* page = ShowPage(kPanelFillLine);
        PickColor(Child<TColorBox>(page, "FillColorBox"), Q(kRed));
        EXPECT_EQ(PreviewPixel(dlg, {100, 50}), QColor(Qt::red));
        EXPECT_EQ(PreviewPixel(dlg, {1, 1}), QColor(Qt::white)) << "outside the ellipse";
        page = ShowPage(kPanelPositionSize);
        TypeLength(page, "HeightPanel", QStringLiteral("15"));
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(ellipse->FillProperty().Color, kRed);
    // The top edge stays: 1000 + 1500 = 2500 for the bottom.
    EXPECT_EQ(ellipse->RectProperty().Rect, TCoordRect(1000, 1000, 3000, 2500));
    EXPECT_EQ(Card->History().Count(), 1);
    EXPECT_EQ(LastChangedProperties(), (QStringList{QStringLiteral("FillProperty"), QStringLiteral("RectProperty")}));
}
