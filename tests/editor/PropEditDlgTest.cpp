/*
 * Exercises the property dialog end to end, with real widgets but no user. A test puts a box on a
 * card, opens the dialog through RunEdit and lets a script set spin boxes and press buttons while
 * the modal loop runs. Each input travels from a widget to its editor, into the controller's
 * working copy and on to the card and the preview, and the tests then compare the object and the
 * undo history. Some tests drive the controller directly with BeginEdit, which they pair with
 * FinishEdit when it succeeds. The fixture's registries, card and dialog depend on one another, so
 * the order of teardown matters.
 */
#include "PropEditTestKit.h"

#include "common/ScriptedPrompt.h"
#include "common/TestUtil.h"
#include "document/operations/CardOperations.h"
#include "document/properties/RectProperty.h"
#include "editor/PropEditDlg.h"
#include "foundation/ui/PaintablePanel.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString kPosition = QString::fromUtf16(kPanelPositionSize);
constexpr TColor kRed = 0x0000FF;  // stored colours are 0x00BBGGRR

class PropEditDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Install hands back the manager it replaces. It is kept so that TearDown can restore it
        // for the tests that follow.
        m_previous = TDrawObjManager::Install(&Registry);
        Registry.Initialize({&TDrawGroup::Class(), &TTestBox::Class(), &TTestPlain::Class()},
                            {QStringLiteral(u"グループ"), QStringLiteral(u"テスト箱"), QStringLiteral(u"無地")});
        RegisterTestPanels(Panels);
        // The order of the names is the order of the tabs, so the fill is tab 0 and the position
        // tab 1. TTestPlain gets no set here; tests that need one register it themselves.
        Panels.RegisterPanelSet(QStringLiteral("TTestBox"), {kFillCaption, kPosition});
        // 0.1 mm a pixel.
        System.LogicalWidth = 9100;
        // Both axes come to ten logical units a pixel (9100 / 910 and 5500 / 550), so a box of
        // 2000 × 1000 units is previewed as 200 × 100 pixels.
        System.LogicalHeight = 5500;
        System.DeviceWidth = 910;
        System.DeviceHeight = 550;
    }
    void TearDown() override {
        // The dialog has the forms' pages on loan and gives them back when destroyed, so it goes
        // before the forms are released. The test registry stays installed until the history and
        // the objects are cleared.
        Dialog.reset();
        Panels.ReleaseForms();
        Doc.History().Clear();
        Doc.Card().Objects().Clear();
        TDrawObjManager::Install(m_previous);
    }

    // The new dialog is built before the assignment destroys the old one. A test that wants a
    // second dialog resets Dialog first, so that the pages are back on their forms when the new
    // one takes them.
    TPropEditDlg& MakeDialog() {
        Dialog = std::make_unique<TPropEditDlg>(nullptr, Panels);
        return *Dialog;
    }
    // Runs the dialog on the object; script acts while it is up and is expected to close it.
    bool RunEdit(TDrawObject& object, const std::function<void(TPropEditDlg&)>& script) {
        // A dialog left from an earlier call is used again, so two runs in one test also check
        // that the second edit reloads the widgets.
        TPropEditDlg& dlg = Dialog ? *Dialog : MakeDialog();
        bool ran = false;
        // Edit blocks in its own event loop, so the script is queued beforehand and fires from
        // inside that loop. The locals captured by reference are still alive then.
        QTimer::singleShot(0, &dlg, [&] {
            script(dlg);
            ran = true;
            // A failed ASSERT only returns from the script, which can leave the dialog up.
            // Rejecting it here ends the loop, so the test fails instead of hanging.
            if (dlg.isVisible()) {
                ADD_FAILURE() << "the script left the dialog open";
                dlg.reject();
            }
        });
        const bool ok = dlg.Edit(Doc.Card(), System, object);
        // Catches an Edit that returned without ever entering its event loop, where the script's
        // own checks would silently be skipped.
        EXPECT_TRUE(ran);
        return ok;
    }
    template <class T>
    static T* Child(QWidget& w, const char* name) {
        // Searches all descendants by object name. ASSERT_NE cannot be used in a function that
        // returns a value, so a miss is reported with the name and null is returned.
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QColor PreviewPixel(TPropEditDlg& dlg, QPoint p) {
        auto* preview = Child<TPaintablePanel>(dlg, "Preview");
        // grab renders the widget on demand, so the pixel reflects the current state without
        // waiting for a paint event.
        return preview->grab().toImage().pixelColor(p);
    }

    TDrawObjManager Registry;
    TPropPanelRegistry Panels;
    TTestCard Doc;
    TCoordSystem System;
    // Declared after the registries and the card, so that it is destroyed before them even if
    // TearDown did not reset it.
    std::unique_ptr<TPropEditDlg> Dialog;

private:
    TDrawObjManager* m_previous = nullptr;
};

}  // namespace

TEST_F(PropEditDlgTest, ChangesShowAtOnceOnTheCardAndInThePreviewAndCancelChangesNothing) {
    TTestBox* box = Doc.Put(1000, 1000, 3000, 2000);
    RunEdit(*box, [&](TPropEditDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(u"テスト箱設定"));
        auto* tabs = Child<QTabBar>(dlg, "Tabs");
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), kFillCaption);
        EXPECT_EQ(tabs->tabText(1), kPosition) << "captions keep their spaces";
        auto* preview = Child<TPaintablePanel>(dlg, "Preview");
        EXPECT_EQ(preview->size(), QSize(200, 100)) << "the working copy's device box";
        EXPECT_EQ(PreviewPixel(dlg, {100, 50}), QColor(Qt::white));

        // Drops the notices collected so far, so that only those caused by the colour change are
        // compared.
        Doc.Changed.clear();
        Child<QSpinBox>(dlg, "ColorSpin")->setValue(int(kRed));
        EXPECT_EQ(box->Fill().Color, kRed) << "the card shows the change at once";
        // One change of the colour tells the observers twice about the same object.
        EXPECT_EQ(Doc.Changed, (std::vector<TDrawObject*>{box, box}));
        EXPECT_EQ(PreviewPixel(dlg, {100, 50}), QColor(Qt::red));

        Child<QSpinBox>(dlg, "LeftSpin")->setValue(1500);
        // The left edge moves the whole rectangle: 1500 - 1000 = 500 is added to the right edge
        // too, 3000 + 500 = 3500, and the width stays 2000.
        EXPECT_EQ(box->RectProperty().Rect, TCoordRect(1500, 1000, 3500, 2000));
        Child<QPushButton>(dlg, "CancelBtn")->click();
    });
    // The card showed both changes while the dialog was up, so these values prove that cancelling
    // puts the old ones back, and does so without an entry in the history.
    EXPECT_EQ(box->Fill().Color, clWhite);
    EXPECT_EQ(box->RectProperty().Rect, TCoordRect(1000, 1000, 3000, 2000));
    EXPECT_EQ(Doc.History().Count(), 0);
    EXPECT_FALSE(Dialog->Controller().Editing());
    EXPECT_EQ(Dialog->Controller().WorkCopy(), nullptr);
}

TEST_F(PropEditDlgTest, OkRecordsEveryChangeOfTheDialogAsOneUndoStep) {
    TTestBox* box = Doc.Put(1000, 1000, 3000, 2000);
    const bool ok = RunEdit(*box, [&](TPropEditDlg& dlg) {
        Child<QSpinBox>(dlg, "ColorSpin")->setValue(int(kRed));
        // Leaving the fill tab validates its editor first. The check box of that page is still
        // ticked, so the switch goes through.
        Child<QTabBar>(dlg, "Tabs")->setCurrentIndex(1);
        Child<QSpinBox>(dlg, "LeftSpin")->setValue(500);
        Child<QCheckBox>(dlg, "NoPrint")->setChecked(true);
        Child<QPushButton>(dlg, "OKBtn")->click();
    });
    EXPECT_TRUE(ok);
    ASSERT_EQ(Doc.History().Count(), 1);
    auto* op = dynamic_cast<TChangeProperties*>(Doc.History().LastDone());
    ASSERT_NE(op, nullptr);
    // Three widgets on two tabs and the dialog itself were touched, yet there is one operation
    // with one entry for each property that differs.
    EXPECT_EQ(op->Properties().size(), 3u) << "fill, rectangle and flags";
    EXPECT_EQ(box->Fill().Color, kRed);
    // An offset of 500 - 1000 = -500 takes the right edge from 3000 to 2500.
    EXPECT_EQ(box->RectProperty().Rect, TCoordRect(500, 1000, 2500, 2000));
    EXPECT_TRUE(box->FlagProperty().NoPrint);

    // A single Undo has to bring back all three properties, and a single Redo to apply them again.
    Doc.History().Undo();
    EXPECT_EQ(box->Fill().Color, clWhite);
    EXPECT_EQ(box->RectProperty().Rect, TCoordRect(1000, 1000, 3000, 2000));
    EXPECT_FALSE(box->FlagProperty().NoPrint);
    Doc.History().Redo();
    EXPECT_EQ(box->Fill().Color, kRed);
}

TEST_F(PropEditDlgTest, NoPrintAloneChangesOnlyTheFlagProperty) {
    TTestBox* box = Doc.Put(1000, 1000, 3000, 2000);
    RunEdit(*box, [&](TPropEditDlg& dlg) {
        EXPECT_FALSE(Child<QCheckBox>(dlg, "NoPrint")->isChecked());
        Child<QCheckBox>(dlg, "NoPrint")->setChecked(true);
        Child<QPushButton>(dlg, "OKBtn")->click();
    });
    auto* op = dynamic_cast<TChangeProperties*>(Doc.History().LastDone());
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->Properties().size(), 1u);
    // Class returns a reference to one descriptor, so comparing addresses identifies the
    // property's class.
    EXPECT_EQ(&op->Properties()[0]->GetClass(), &TFlagProperty::Class());
    EXPECT_TRUE(box->FlagProperty().NoPrint);

    // Opened again, the box shows the flag; OK without a change records nothing.
    RunEdit(*box, [&](TPropEditDlg& dlg) {
        EXPECT_TRUE(Child<QCheckBox>(dlg, "NoPrint")->isChecked());
        Child<QPushButton>(dlg, "OKBtn")->click();
    });
    // The count is still the 1 of the first run: accepting an unchanged working copy adds no empty
    // undo step.
    EXPECT_EQ(Doc.History().Count(), 1);
}

TEST_F(PropEditDlgTest, InvalidInputKeepsTheTabAndTheDialogOpen) {
    TTestBox* box = Doc.Put(1000, 1000, 3000, 2000);
    RunEdit(*box, [&](TPropEditDlg& dlg) {
        auto* tabs = Child<QTabBar>(dlg, "Tabs");
        // The pages are reached through the parents of their spin boxes. Their visibility shows
        // which page is up, independently of the tab bar's index.
        auto* fillPage = Child<QSpinBox>(dlg, "ColorSpin")->parentWidget();
        auto* posPage = Child<QSpinBox>(dlg, "LeftSpin")->parentWidget();
        EXPECT_TRUE(fillPage->isVisible());
        EXPECT_FALSE(posPage->isVisible());
        // The editor's Validate returns the state of this check box, so clearing it makes the fill
        // page invalid without changing any property.
        Child<QCheckBox>(dlg, "ValidCheck")->setChecked(false);
        tabs->setCurrentIndex(1);
        // The tab bar had already accepted index 1, so the dialog must set it back as well as keep
        // the page.
        EXPECT_EQ(tabs->currentIndex(), 0) << "the invalid tab is not left";
        EXPECT_TRUE(fillPage->isVisible());
        Child<QPushButton>(dlg, "OKBtn")->click();
        EXPECT_TRUE(dlg.isVisible()) << "OK does not close";

        Child<QCheckBox>(dlg, "ValidCheck")->setChecked(true);
        tabs->setCurrentIndex(1);
        EXPECT_TRUE(posPage->isVisible());
        EXPECT_FALSE(fillPage->isVisible());
        // The key goes to the dialog and not to a button, which tests its handling of the default
        // button.
        QTest::keyClick(&dlg, Qt::Key_Return);  // Enter is OK
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
}

TEST_F(PropEditDlgTest, EscapeCancels) {
    TTestBox* box = Doc.Put(1000, 1000, 3000, 2000);
    const bool ok = RunEdit(*box, [&](TPropEditDlg& dlg) {
        Child<QSpinBox>(dlg, "ColorSpin")->setValue(int(kRed));
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(box->Fill().Color, clWhite);
    EXPECT_EQ(Doc.History().Count(), 0);
}

TEST_F(PropEditDlgTest, ALockedObjectIsRefusedAndNeverShowsItsGeometryTab) {
    TTestBox* box = Doc.Put(1000, 1000, 3000, 2000);
    // Set directly on the property, so the lock itself leaves nothing in the history.
    box->FlagProperty().Locked = true;
    TPropEditDlg& dlg = MakeDialog();
    TScriptedPrompt prompt;
    int asked = 0;
    // The delegate asks this callback for the card and the scale when it is about to open the
    // dialog. The counter shows whether it got that far.
    TPropEditDelegate delegate(dlg, [&](TCardObject*& card, TCoordSystem& system) {
        ++asked;
        card = &Doc.Card();
        system = System;
        return true;
    });
    delegate.EditObjectProperties(*box);
    EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral(u"ロックされています")});
    EXPECT_EQ(asked, 0) << "the dialog was not opened";

    TPropEditDlgCtrl& ctrl = dlg.Controller();
    // Goes past the delegate's refusal to check the controller by itself. The position panel edits
    // the rectangle, which a locked object must keep, so only the fill panel remains of the two.
    ctrl.BeginEdit(Doc.Card(), System, *box);
    ASSERT_EQ(ctrl.TabPanels().size(), 1u);
    EXPECT_EQ(ctrl.TabPanels()[0]->Name, kFillCaption);
    EXPECT_EQ(Child<QTabBar>(dlg, "Tabs")->count(), 1);
    // BeginEdit was called without the dialog's own loop, so the test has to end the edit itself.
    ctrl.FinishEdit(false);
}

TEST_F(PropEditDlgTest, EditorsAreLoadedFromTheWorkingCopyWithTheCardGeometry) {
    TTestBox* box = Doc.Put(1000, 1000, 3000, 2000);
    box->Fill().Color = 0x123456;
    TPropEditDlg& dlg = MakeDialog();
    TPropEditDlgCtrl& ctrl = dlg.Controller();
    ctrl.BeginEdit(Doc.Card(), System, *box);
    auto* fill = ctrl.FindEditor<TTestFillEditor>();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->Property, FindProperty(*ctrl.WorkCopy(), QStringLiteral("TTestFill")));
    // Editors write straight into the property they hold. Were it the object's own, cancelling
    // would have no untouched working copy to discard.
    EXPECT_NE(fill->Property, &box->Fill()) << "the working copy's, not the object's";
    EXPECT_EQ(Child<QSpinBox>(dlg, "ColorSpin")->value(), 0x123456);
    EXPECT_EQ(fill->Card, &Doc.Card());
    // The drawing area includes the bleed on both sides, in hundredths of a millimetre: 9000 + 2 ×
    // 150 = 9300 and 5000 + 2 × 150 = 5300. The inner origin is one bleed in, 150.
    EXPECT_EQ(fill->CardWidth, 9300);
    EXPECT_EQ(fill->CardHeight, 5300);
    EXPECT_EQ(fill->CardInnerX, 150);
    EXPECT_EQ(fill->CardInnerY, 150);
    // Loading sets the spin box, which emits its signal like typing does, so this also checks that
    // the editor ignores it.
    EXPECT_FALSE(fill->Modified);
    EXPECT_EQ(fill->Shows, 1) << "tab 0 was shown";
    EXPECT_EQ(ctrl.WorkCopy()->Card(), &Doc.Card());
    EXPECT_EQ(ctrl.CardSize(), TCoordPoint(9300, 5300));
    EXPECT_NE(ctrl.FindEditor<TTestLeftEditor>(), nullptr);
    // The lookup does not accept a base class, although both editors derive from TPropEditor.
    EXPECT_EQ(ctrl.FindEditor<TPropEditor>(), nullptr) << "exact classes only";
    ctrl.FinishEdit(false);
    EXPECT_EQ(ctrl.FindEditor<TTestFillEditor>(), nullptr) << "no set outside an edit";
}

TEST_F(PropEditDlgTest, AnObjectWithoutACardTakesTheWorkingCopyOnOk) {
    // The object lives on the stack and belongs to no card, so there is no history to record in
    // and the accepted values are copied into it directly.
    TTestBox loose;
    loose.RectProperty().Rect = TCoordRect(0, 0, 1000, 1000);
    RunEdit(loose, [&](TPropEditDlg& dlg) {
        Child<QSpinBox>(dlg, "ColorSpin")->setValue(int(kRed));
        Child<QCheckBox>(dlg, "NoPrint")->setChecked(true);
        Child<QPushButton>(dlg, "OKBtn")->click();
    });
    EXPECT_EQ(loose.Fill().Color, kRed);
    EXPECT_TRUE(loose.FlagProperty().NoPrint);
    EXPECT_EQ(Doc.History().Count(), 0);
}

TEST_F(PropEditDlgTest, MismatchesBetweenKindsPanelsAndPropertiesRaise) {
    TPropEditDlg& dlg = MakeDialog();
    TPropEditDlgCtrl& ctrl = dlg.Controller();

    std::vector<std::unique_ptr<TPropEditorPanelSet>> sets;
    // One panel set against an empty last argument: the counts 1 and 0 differ and the constructor
    // must throw before the null widgets matter.
    sets.push_back(std::make_unique<TPropEditorPanelSet>());
    try {
        TPropEditDlgCtrl bad(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, std::move(sets), {});
        ADD_FAILURE() << "counts differ";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Programming error"));
    }

    struct Case {
        std::function<void()> begin;
        QString message;
    };
    TTestCard other;
    TTestBox* foreign = other.Put(0, 0, 10, 10);
    TTestPlain plain;
    plain.RectProperty().Rect = TCoordRect(0, 0, 10, 10);
    // The first object's kind has no panel set. The second has one but lies on another card than
    // the one passed in. Each case must fail with its own message.
    const Case cases[] = {
        {[&] { ctrl.BeginEdit(Doc.Card(), System, plain); }, QStringLiteral("GetDrawObjPanelSet")},
        {[&] { ctrl.BeginEdit(Doc.Card(), System, *foreign); }, QStringLiteral("TPropEditDlg.Edit")},
    };
    for (const Case& c : cases) {
        try {
            c.begin();
            ADD_FAILURE() << c.message.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // A BeginEdit that throws must leave the controller idle, or the next case would start
        // inside a half-begun edit.
        EXPECT_FALSE(ctrl.Editing());
    }

    // A row whose panel edits a property the kind lacks.
    Dialog.reset();
    // The controller receives its panel sets when it is built, so the new row is registered before
    // a second dialog is made.
    Panels.RegisterPanelSet(QStringLiteral("TTestPlain"), {kFillCaption});
    TPropEditDlg& second = MakeDialog();
    try {
        second.Controller().BeginEdit(Doc.Card(), System, plain);
        ADD_FAILURE() << "the fill editor has no property to edit";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Property not Published ???"));
    }
    EXPECT_FALSE(second.Controller().Editing());
    // This failure comes later than the two above, when an editor looks for its property, so the
    // working copy must be dropped as well.
    EXPECT_EQ(second.Controller().WorkCopy(), nullptr);
    // Shown to the user when the dialog is asked to edit it.
    TScriptedPrompt prompt;
    // Edit turns the exception into a message and returns false without running the dialog, which
    // is why no script is needed.
    EXPECT_FALSE(second.Edit(Doc.Card(), System, plain));
    EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral("Property not Published ???")});
}

TEST_F(PropEditDlgTest, APanelSharedBySetsIsOnePanelOnOneFormMadeOnFirstUse) {
    // The counter is static and carries over from earlier tests in the same process.
    TTestPanels::Made = 0;
    Panels.RegisterPanelSet(QStringLiteral("TTestPlain"), {kPosition});
    // The caption already belongs to the form registered in SetUp, and a panel name may have only
    // one form.
    EXPECT_THROW(Panels.RegisterForm({kPosition}, [] { return std::make_unique<TTestPanels>(); }), Exception);
    EXPECT_EQ(Panels.Panel(QStringLiteral("nothing")), nullptr);
    // Registering sets and looking up an unknown name do not build a form; the first dialog does.
    EXPECT_EQ(TTestPanels::Made, 0);
    TPropEditDlg& dlg = MakeDialog();
    EXPECT_EQ(TTestPanels::Made, 1);
    TTestBox* box = Doc.Put(0, 0, 100, 100);
    TTestPlain plain;
    TPropEditDlgCtrl& ctrl = dlg.Controller();
    // The position panel is second in the box's set and first in the plain kind's, and both
    // entries must point to the same object.
    EXPECT_EQ(ctrl.GetDrawObjPanelSet(*box).Panels[1], ctrl.GetDrawObjPanelSet(plain).Panels[0]);
    EXPECT_EQ(ctrl.GetDrawObjPanelSet(plain).Name, QStringLiteral(u"無地"));
    // The pages are lent to the dialog's notebook and handed back to their form.
    QWidget* page = Panels.Panel(kPosition)->Panel();
    EXPECT_EQ(page->parentWidget(), Child<QWidget>(dlg, "Notebook"));
    QWidget* form = nullptr;
    Dialog.reset();
    form = page->parentWidget();
    // The form has no object name, so an empty name under a parent that exists tells it from the
    // dialog's notebook.
    EXPECT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), QString()) << "back on the hidden form";
    // A second dialog takes the same pages.
    MakeDialog();
    EXPECT_EQ(TTestPanels::Made, 1);
    EXPECT_EQ(page->parentWidget(), Child<QWidget>(*Dialog, "Notebook"));
}
