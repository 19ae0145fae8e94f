/*
 * Sets up one label card with its object kinds and panel forms, and runs the settings dialog under
 * a test's control. RunEdit queues the script before it enters the dialog's edit, so the script
 * runs while Edit is still waiting for an answer. The page helpers then find controls by object
 * name and send them real mouse, key and input method events. Registry, panels, sheet and dialog
 * are shared by these steps, so the destructor takes them down in a fixed order.
 */
#include "PageFixture.h"

#include "common/LabelSheet.h"
#include "document/operations/CardOperations.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"
#include "document/sheet/SheetManager.h"
#include "pages/IllustPanels.h"
#include "pages/ShapePanels.h"
#include "foundation/ui/PaintablePanel.h"
#include "graphics/FontAlias.h"
#include "merge/objects/DrawPutin.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

PageTest::PageTest() {
    SetUpFonts();
    // Install answers the manager it replaces. Registry dies with the fixture, so the destructor
    // must put the earlier one back.
    m_previous = TDrawObjManager::Install(&Registry);
    InstallMergeObjectKinds();
    RegisterDrawObjKinds(Registry);
    RegisterStandardPanelSets(Panels);
    RegisterShapePanelForms(Panels);
    RegisterIllustPanelForms(Panels);

    Sheet = NewLabelSheet();
    Card = &Sheet->FrontCards().Items(0);

    // 9300 units over 930 pixels is 10 units to the pixel; at 0.01 mm a unit, the 93 mm width
    // gives 9300.
    System.LogicalWidth = 9300;
    System.LogicalHeight = 5300;
    System.DeviceWidth = 930;
    System.DeviceHeight = 530;
}

PageTest::~PageTest() {
    // The dialog refers to Panels, so it goes before the forms are released. Card points into
    // Sheet, so its history and objects are cleared while the sheet still exists.
    m_dialog.reset();
    Panels.ReleaseForms();
    Card->History().Clear();
    Card->Objects().Clear();
    Sheet.reset();
    TDrawObjManager::Install(m_previous);
}

void PageTest::PutObject(std::unique_ptr<TDrawObject> object) {
    TDrawObject* raw = object.get();
    Card->Objects().Add(std::move(object));
    raw->SetCard(Card);
}

// Created on first use and then kept for later edits, which lets a test register more panel forms
// before its first RunEdit.
TPropEditDlg& PageTest::Dialog() {
    if (!m_dialog) m_dialog = std::make_unique<TPropEditDlg>(nullptr, Panels);
    return *m_dialog;
}

bool PageTest::RunEdit(TDrawObject& object, const std::function<void(TPropEditDlg&)>& script) {
    TPropEditDlg& dlg = Dialog();
    bool ran = false;
    QTimer::singleShot(0, &dlg, [&] {
        // Typing moves the focus between the controls only in the active window.
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        script(dlg);
        ran = true;
        // A failed ASSERT in the script returns from the script alone, so control still gets here;
        // rejecting the dialog lets Edit return instead of waiting forever.
        if (dlg.isVisible()) {
            ADD_FAILURE() << "the script left the dialog open";
            dlg.reject();
        }
    });
    const bool ok = dlg.Edit(*Card, System, object);
    EXPECT_TRUE(ran);
    return ok;
}

QWidget* PageTest::ShowPage(const char16_t* caption) {
    TPropEditDlg& dlg = Dialog();
    auto* tabs = dlg.findChild<QTabBar*>(QStringLiteral("Tabs"));
    const auto& panels = dlg.Controller().TabPanels();
    // Panels and tabs share their order, so the index of the matching panel is also the tab to
    // select.
    for (size_t i = 0; i < panels.size(); ++i)
        if (panels[i]->Name == QString::fromUtf16(caption)) {
            tabs->setCurrentIndex(static_cast<int>(i));
            // Reading the index back catches a tab change that did not take place.
            return tabs->currentIndex() == static_cast<int>(i) ? panels[i]->Panel() : nullptr;
        }
    return nullptr;
}

QLineEdit* PageTest::LengthEdit(QWidget* page, const char* host) {
    QWidget* panel = Child(page, host);
    return panel ? Child<QLineEdit>(panel, "Edit") : nullptr;
}

QString PageTest::LengthText(QWidget* page, const char* host) {
    QLineEdit* edit = LengthEdit(page, host);
    return edit ? edit->text() : QString();
}

bool PageTest::LengthEnabled(QWidget* page, const char* host) {
    QLineEdit* edit = LengthEdit(page, host);
    return edit && edit->isEnabled();
}

void PageTest::CommitText(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

void PageTest::TypeLength(QWidget* page, const char* host, const QString& text) {
    QLineEdit* edit = LengthEdit(page, host);
    if (!edit) return;
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    // Deleting first means that an empty text leaves the box empty, since keyClicks then sends
    // nothing.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

void PageTest::PickColor(TColorBox* box, const QColor& color) {
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton);
    QFrame* popup = box->Popup();
    ASSERT_TRUE(popup->isVisible());
    if (!color.isValid()) {
        QTest::mouseClick(Child<QPushButton>(popup, "NoneBtn"), Qt::LeftButton);
    } else {
        auto* grid = Child<TColorGrid>(popup, "ColorGrid");
        const int index = TColorGrid::IndexOf(color);
        ASSERT_GE(index, 0) << "not a colour of the palette";
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(index).center());
    }
    EXPECT_FALSE(popup->isVisible());
}

QColor PageTest::PreviewPixel(TPropEditDlg& dlg, QPoint p) {
    auto* preview = dlg.findChild<TPaintablePanel*>(QStringLiteral("Preview"));
    return preview->grab().toImage().pixelColor(p);
}

QByteArray PageTest::Record(const TDrawObject& object) {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    // A new list for each record keeps images met in an earlier record from influencing this one.
    TSharedImageList shared;
    object.SaveToStream(w, shared);
    return bytes;
}

QStringList PageTest::LastChangedProperties() const {
    QStringList names;
    // The cast also gives null when there is no last operation, so an empty history answers an
    // empty list.
    const auto* op = dynamic_cast<const TChangeProperties*>(Card->History().LastDone());
    if (!op) return names;
    for (const auto& p : op->Properties()) names << p->PublishedName();
    return names;
}
