// The pages of lines driven through the real object settings dialog, and the kinds' tabs.

#include "PageFixture.h"

#include "document/objects/DrawObjKinds.h"
#include "pages/ShapePanels.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Follows a line's settings from the pages to the card object and back, and checks which tabs each
// shape kind gets. The editing tests run a script inside RunEdit and compare the line afterwards;
// the locked-shape test calls the controller's BeginEdit and FinishEdit itself. The last test does
// without the fixture and fills its own registry, which it must take down again. TColor keeps red
// in its low byte, so 0x0000FF is red and 0xFF0000 blue.
constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000;

// The names come in tab order, so comparing them with Captions checks the order of the tabs as
// well as which ones there are.
QStringList TabNames(const TPropEditDlgCtrl& ctrl) {
    QStringList names;
    for (const TPropEditorPanel* panel : ctrl.TabPanels()) names << panel->Name;
    return names;
}

QStringList Captions(std::initializer_list<const char16_t*> captions) {
    QStringList names;
    for (const char16_t* c : captions) names << QString::fromUtf16(c);
    return names;
}

}  // namespace

TEST_F(PageTest, LinePagesShowTheLineAndOkAppliesStrokeArrowsAndEndsAsOneStep) {
    auto* line = Put<TDrawLine>();
    line->StEdProperty().Start = TCoordPoint(1000, 1000);
    line->StEdProperty().End = TCoordPoint(5000, 3000);
    line->LineProperty().Width = TCoordValue(40);
    line->LineProperty().Color = kBlue;
    // Taken once the line is fully set up, so that Undo must return to exactly this state.
    const QByteArray before = Record(*line);
    const bool ok = RunEdit(*line, [&](TPropEditDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(u"線設定"));
        EXPECT_EQ(TabNames(dlg.Controller()), Captions({kPanelLineArrow, kPanelStartEnd}));
        QWidget* page = ShowPage(kPanelLineArrow);
        ASSERT_NE(page, nullptr);
        auto* style = Child<QComboBox>(page, "PenStyleList");
        // The sixth entry, "なし", appears only for a line whose stroke is already off; the next
        // test covers that.
        EXPECT_EQ(style->count(), 5) << "a line always has a stroke";
        EXPECT_EQ(style->currentIndex(), 0);
        EXPECT_EQ(PageTest::LengthText(page, "LineWidthPanel"), QStringLiteral("0.40"));
        auto* color = Child<TColorBox>(page, "LineColorBox");
        EXPECT_EQ(color->Color(), ColorToQColor(kBlue));
        // The popup has to be open first: isVisible is false for every child of a hidden window,
        // so the check on NoneBtn would prove nothing.
        color->ShowPopup();
        EXPECT_FALSE(Child(color->Popup(), "NoneBtn")->isVisible());
        color->Popup()->hide();

        // Arrowheads: length and angle only with arrowheads.
        EXPECT_TRUE(Child<QAbstractButton>(page, "ArrowNone")->isChecked());
        auto* angle = Child<QSpinBox>(page, "ArrowAngleSpin");
        EXPECT_FALSE(PageTest::LengthEnabled(page, "ArrowLengthPanel"));
        EXPECT_FALSE(angle->isEnabled());
        EXPECT_EQ(PageTest::LengthText(page, "ArrowLengthPanel"), QStringLiteral("1.00"));
        EXPECT_EQ(angle->value(), 30);
        EXPECT_EQ(angle->minimum(), 0);
        EXPECT_EQ(angle->maximum(), 180);
        // The click switches the length and angle fields on; the values below are typed only after
        // that.
        Child<QAbstractButton>(page, "ArrowEnd")->click();
        EXPECT_TRUE(PageTest::LengthEnabled(page, "ArrowLengthPanel"));
        EXPECT_TRUE(angle->isEnabled());
        TypeLength(page, "ArrowLengthPanel", QStringLiteral("2.5"));
        angle->setValue(45);
        EXPECT_EQ(line->ArrowProperty().ArrowKind, TArrowKind::End) << "shown on the card";
        PickColor(color, ColorToQColor(kRed));

        // The end points are held on the card (93 × 53 mm).
        page = ShowPage(kPanelStartEnd);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(PageTest::LengthText(page, "StartXPanel"), QStringLiteral("10.00"));
        EXPECT_EQ(PageTest::LengthText(page, "EndYPanel"), QStringLiteral("30.00"));
        TypeLength(page, "EndXPanel", QStringLiteral("120"));
        // 120 mm lies beyond the right edge of the card, so the field falls back to 93. In the
        // same way 60 mm becomes 53 for the start's Y below.
        EXPECT_EQ(PageTest::LengthText(page, "EndXPanel"), QStringLiteral("93.00"));
        TypeLength(page, "StartYPanel", QStringLiteral("60"));
        EXPECT_EQ(PageTest::LengthText(page, "StartYPanel"), QStringLiteral("53.00"));
        TypeLength(page, "StartXPanel", QStringLiteral("5"));
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_TRUE(ok);
    // Stroke, arrowhead and end points were changed on two pages, yet OK records them as one step.
    ASSERT_EQ(Card->History().Count(), 1);
    EXPECT_EQ(LastChangedProperties(), (QStringList{QStringLiteral("LineProperty"), QStringLiteral("ArrowProperty"),
                                                    QStringLiteral("StEdProperty")}));
    // X is the typed 5 mm and Y the held 53 mm, in hundredths of a millimetre. The end keeps its
    // untouched Y of 3000.
    EXPECT_EQ(line->StEdProperty().Start, TCoordPoint(500, 5300));
    EXPECT_EQ(line->StEdProperty().End, TCoordPoint(9300, 3000));
    EXPECT_EQ(line->ArrowProperty().ArrowKind, TArrowKind::End);
    // The 2.5 typed in the length field, in hundredths of a millimetre.
    EXPECT_EQ(line->ArrowProperty().ArrowLength.Value, 250);
    EXPECT_EQ(line->ArrowProperty().ArrowAngle, 45);
    EXPECT_EQ(line->LineProperty().Color, kRed);
    Card->History().Undo();
    EXPECT_EQ(Record(*line), before);
}

TEST_F(PageTest, ALineWhoseStrokeTheColourButtonTurnedOffShowsItUntilAColourIsChosen) {
    auto* line = Put<TDrawLine>();
    line->StEdProperty().End = TCoordPoint(3000, 1000);
    // Choosing no colour for a line turns its pen style to Clear, which is what the page has to
    // show.
    line->ChangeColor(clNone, 0);
    ASSERT_EQ(line->LineProperty().Style, TPenStyle::Clear);
    RunEdit(*line, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelLineArrow);
        auto* style = Child<QComboBox>(page, "PenStyleList");
        // One entry more than usual: "なし" at index 5, there because the stroke is off.
        ASSERT_EQ(style->count(), 6);
        EXPECT_EQ(style->currentIndex(), 5);
        EXPECT_EQ(style->currentText(), QStringLiteral(u"  なし"));
        EXPECT_FALSE(PageTest::LengthEnabled(page, "LineWidthPanel"));
        auto* color = Child<TColorBox>(page, "LineColorBox");
        EXPECT_FALSE(color->IsNone()) << "the colour box of a line offers no none";
        PickColor(color, ColorToQColor(kRed));
        // Read from the dialog's working copy, before OK. The cast holds because the object being
        // edited is a TDrawLine.
        const TLineProperty& work = static_cast<TDrawLine*>(dlg.Controller().WorkCopy())->LineProperty();
        // Choosing a colour also has to bring the stroke back, or the new colour would not be
        // seen.
        EXPECT_EQ(work.Style, TPenStyle::Solid);
        EXPECT_EQ(work.Color, kRed);
        EXPECT_EQ(style->currentIndex(), 0);
        EXPECT_TRUE(PageTest::LengthEnabled(page, "LineWidthPanel"));
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_EQ(line->LineProperty().Style, TPenStyle::Solid);

    // Opened again, the list has no "なし" any more.
    RunEdit(*line, [&](TPropEditDlg& dlg) {
        // The style is Solid now, so the list is built without the sixth entry.
        EXPECT_EQ(Child<QComboBox>(ShowPage(kPanelLineArrow), "PenStyleList")->count(), 5);
        Child<QPushButton>(&dlg, "CancelBtn")->click();
    });
}

TEST_F(PageTest, RestoringTheLinesDefaultsPutsStrokeAndArrowsBack) {
    auto* line = Put<TDrawLine>();
    line->StEdProperty().End = TCoordPoint(3000, 1000);
    // Dot, Both and 60 all differ from the defaults, so each check below shows a value that was
    // really reset.
    line->LineProperty().Style = TPenStyle::Dot;
    line->ArrowProperty().ArrowKind = TArrowKind::Both;
    line->ArrowProperty().ArrowAngle = 60;
    RunEdit(*line, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelLineArrow);
        Child<QPushButton>(page, "DefaultBtn")->click();
        EXPECT_TRUE(Child<QAbstractButton>(page, "ArrowNone")->isChecked());
        EXPECT_EQ(Child<QSpinBox>(page, "ArrowAngleSpin")->value(), 30);
        EXPECT_EQ(Child<QComboBox>(page, "PenStyleList")->currentIndex(), 0);
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_EQ(line->LineProperty().Style, TPenStyle::Solid);
    EXPECT_EQ(line->ArrowProperty().ArrowKind, TArrowKind::None);
    EXPECT_EQ(line->ArrowProperty().ArrowAngle, 30);
    // The button resets the stroke and the arrows only; the end points belong to the other page
    // and stay.
    EXPECT_EQ(line->StEdProperty().End, TCoordPoint(3000, 1000));
}

TEST_F(PageTest, LockedShapesShowNoGeometryPages) {
    auto* rect = Put<TDrawRectangle>();
    rect->FlagProperty().Locked = true;
    auto* line = Put<TDrawLine>();
    line->FlagProperty().Locked = true;
    TPropEditDlgCtrl& ctrl = Dialog().Controller();
    // The controller is driven without RunEdit, so each BeginEdit needs its own FinishEdit before
    // the next object is opened. False ends the edit without applying it.
    ctrl.BeginEdit(*Card, System, *rect);
    // An unlocked rectangle also has the position and size page; locking takes away just that one.
    EXPECT_EQ(TabNames(ctrl), Captions({kPanelFillLine, kPanelRound}));
    ctrl.FinishEdit(false);
    ctrl.BeginEdit(*Card, System, *line);
    // For a line it is the start and end page that goes.
    EXPECT_EQ(TabNames(ctrl), Captions({kPanelLineArrow}));
    ctrl.FinishEdit(false);
}

// The program's own registry, as the program fills it at start.
TEST(ShapePanelForms, TheProgramsDialogOffersThePagesOfEveryShapeKind) {
    TDrawObjManager registry;
    // The installed registry is a local object, so the previous one is kept and put back before
    // this one is destroyed.
    TDrawObjManager* previous = TDrawObjManager::Install(&registry);
    RegisterDrawObjKinds(registry);
    RegisterShapePanelForms();
    // The first call has already registered the forms, and a second one throws instead of adding
    // them twice.
    EXPECT_THROW(RegisterShapePanelForms(), Exception) << "once only";
    {
        // The inner block ends the dialog's life before the forms it uses are released below.
        TPropEditDlg dlg;
        TPropEditDlgCtrl& ctrl = dlg.Controller();
        const TDrawRectangle rect;
        const TDrawEllipse ellipse;
        const TDrawLine line;
        // Asks for an object's panels without starting an edit, so plain const objects that are on
        // no card will do.
        auto names = [&](const TDrawObject& o) {
            QStringList n;
            for (const TPropEditorPanel* p : ctrl.GetDrawObjPanelSet(o).Panels) n << p->Name;
            return n;
        };
        EXPECT_EQ(names(rect), Captions({kPanelFillLine, kPanelRound, kPanelPositionSize}));
        EXPECT_EQ(names(ellipse), Captions({kPanelFillLine, kPanelPositionSize}));
        EXPECT_EQ(names(line), Captions({kPanelLineArrow, kPanelStartEnd}));
        // The rectangle and the ellipse share the pages.
        EXPECT_EQ(ctrl.GetDrawObjPanelSet(rect).Panels[0], ctrl.GetDrawObjPanelSet(ellipse).Panels[0]);
    }
    // The panel registry outlives this test, so the forms are released to let a later registration
    // start afresh.
    PropPanelRegistry().ReleaseForms();
    TDrawObjManager::Install(previous);
}
