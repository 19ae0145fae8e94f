// The grid, guide, guide-line and background dialogs driven through their controls. With
// MB_SCREENSHOT_DIR set, each dialog is also grabbed into a PNG there (to look at under Xvfb).

#include "common/LabelSheet.h"
#include "common/ScriptedPrompt.h"
#include "document/sheet/CardObject.h"
#include "editor/BackSetDlg.h"
#include "editor/GuideGridDlg.h"
#include "foundation/ui/CoordEditor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Opens each settings dialog on a fresh label sheet or on plain numbers, works its child widgets
// by object name, then compares the dialog's result and the sheet with expected values.
// Coordinates are whole hundredths, while the edit fields show two decimals measured from an
// origin, so 1300 with origin 300 reads 10.00. The grid and guide dialogs change the sheet only
// when the test calls Apply on their logic. The screenshot helper shows the widget and runs the
// event loop for 300 ms even when no folder is set, and later clicks and visibility checks rely on
// that.
void Shot(QWidget& w, const char* name) {
    const QString dir = qEnvironmentVariable("MB_SCREENSHOT_DIR");
    w.show();
    QTest::qWait(300);
    if (!dir.isEmpty()) w.grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
}

// Uses EXPECT because a fatal ASSERT needs a function returning void, so a missing name is
// recorded as a failure and null goes back to the caller. Custom controls are looked up as plain
// QWidget, which is enough to click them or read their state.
template <class T = QPushButton>
T* Find(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// setText emits textChanged but not textEdited, and no Return key is sent, so the new text is
// taken over only by a later Validate or button click.
void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    edit->setText(text);
}

// A typed 20 is 2000 hundredths from the origin at 300, hence the stored 2300. Cancel must drop
// typed text, and OK on an untouched field must report no change rather than a move to the same
// place.
TEST(GuideLineDlg, CancelAfterTypingOkUnchangedAndDelete) {
    struct Case {
        QString typed;
        const char* button;
        int result;
    };
    TScriptedPrompt prompt;
    for (const Case& c : {Case{"20", "CancelBtn", kGuideUnchanged}, Case{"", "OKBtn", kGuideUnchanged},
                          Case{"20", "OKBtn", kGuideMoved}, Case{"", "DeleteBtn", kGuideDelete}}) {
        TGuideLineDlg dialog(1300, 9600, 300);
        dialog.show();
        EXPECT_EQ(dialog.Editor().Edit()->text(), QStringLiteral("10.00"));
        // An empty string means the field is left alone, not cleared.
        if (!c.typed.isEmpty()) Type(dialog.Editor().Edit(), c.typed);
        QTest::mouseClick(Find(dialog, c.button), Qt::LeftButton);
        EXPECT_EQ(dialog.GuideResult(), c.result) << c.button;
        if (c.result == kGuideMoved) EXPECT_EQ(dialog.Logic().Value.Value, 2300);
    }
}

TEST(GuideLineDlg, TheGuideMovesOnlyOnOk) {
    TScriptedPrompt prompt;
    for (const char* button : {"CancelBtn", "OKBtn"}) {
        TCoordValue guide{1300};
        // EditGuideLine blocks until its dialog closes, so the clicks are queued beforehand and
        // run inside the modal loop. Capturing by reference works because the lambda runs before
        // that call returns.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TGuideLineDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            Type(dialog->Editor().Edit(), QStringLiteral("20"));
            EXPECT_TRUE(dialog->Editor().Validate());
            QTest::mouseClick(Find(*dialog, button), Qt::LeftButton);
        });
        const int answer = EditGuideLine(QPoint(300, 300), guide, 9600, 300);
        const bool ok = QByteArray(button) == "OKBtn";
        EXPECT_EQ(answer, ok ? kGuideMoved : kGuideUnchanged) << button;
        EXPECT_EQ(guide.Value, ok ? 2300 : 1300) << button;
    }
}

// Snapping alone enables the pitch but leaves the style disabled. The OK click raises a pitch of
// 0.5 to 1.00, which Apply stores as 100.
TEST(GridSetDlg, ControlsFollowTheRules) {
    auto sheet = NewLabelSheet();
    TGridSetDlg dialog;
    dialog.Load(*sheet);
    Shot(dialog, "grid.png");
    auto* pitch = Find<QWidget>(dialog, "GridSizeEdit")->findChild<QLineEdit*>();
    EXPECT_FALSE(pitch->isEnabled());  // neither shown nor snapped
    QTest::mouseClick(Find<QWidget>(dialog, "AdjustGridSelectItem0"), Qt::LeftButton);
    EXPECT_TRUE(pitch->isEnabled());
    EXPECT_FALSE(Find<QWidget>(dialog, "GridStyleSelect")->isEnabled());
    Type(pitch, QStringLiteral("0.5"));
    QTest::mouseClick(Find(dialog, "OKBtn"), Qt::LeftButton);
    EXPECT_EQ(pitch->text(), QStringLiteral("1.00"));
    ASSERT_TRUE(dialog.Logic().Apply(*sheet));
    EXPECT_TRUE(sheet->SnapToGrid);
    EXPECT_EQ(sheet->GridPitch.Value, 100);
    EXPECT_TRUE(sheet->Modified);
}

// Each page has its own origin offset: 1300 and 800 read 10.00 and 5.00, and a typed 25.5 is
// stored as 2550 + 300 = 2850. The guide added on the first page must survive the switch to the
// second.
TEST(GuideSetDlg, AddTypeAndSwitchPages) {
    TScriptedPrompt prompt;
    auto sheet = NewLabelSheet();
    sheet->HorizontalGuides.Add(1300);
    sheet->VerticalGuides.Add(800);
    TGuideSetDlg dialog;
    dialog.Load(*sheet, {9600, 5600}, {300, 300});
    auto* list = Find<QListWidget>(dialog, "ValueList");
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("10.00"));
    QTest::mouseClick(Find(dialog, "AddBtn"), Qt::LeftButton);
    Type(dialog.Editor().Edit(), QStringLiteral("25.5"));
    // Validate moves the typed text into the list row, so it has to come before the row checks.
    ASSERT_TRUE(dialog.Editor().Validate());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("25.50"));
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(dialog.Editor().Edit(), Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(dialog.Editor().Edit()->text(), QStringLiteral("10.00"));
    Find<QTabBar>(dialog, "TabControl")->setCurrentIndex(1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("5.00"));
    Find<QCheckBox>(dialog, "AdjustCheck")->setChecked(true);
    Shot(dialog, "guides.png");
    ASSERT_TRUE(dialog.Logic().Apply(*sheet));
    EXPECT_EQ(sheet->HorizontalGuides.Count(), 2);
    EXPECT_EQ(sheet->HorizontalGuides.Items(1).Value, 2850);
    EXPECT_TRUE(sheet->SnapToGuides);
}

TEST(GuideLineDlg, Screenshot) {
    TGuideLineDlg dialog(1300, 9600, 300);
    Shot(dialog, "guideline.png");
    SUCCEED();
}

// Stands in for the interactive picker and hands the caller a new plain-colour background at once.
class TColorPicker : public IBackImagePicker {
public:
    std::unique_ptr<TCardBackImage> Execute() override { return ColorBackground(QColor(kBackColorSamples[3])); }
};

// The preview keeps the card's proportions: 215 wide gives 215 × 53 / 93 = 122 high, centred at
// (221 − 215) / 2 = 3 and (165 − 122) / 2 = 21, fractions dropped.
TEST(BackSetDlg, ReadDeleteAndThePreview) {
    auto sheet = NewLabelSheet();
    TCardObject& card = sheet->FrontCards().Items(0);
    TColorPicker picker;
    TBackSetDlg dialog(card, picker);
    // isVisible is true only when the parent window is shown too, so the preview checks need the
    // dialog open.
    dialog.show();
    auto* preview = Find<QWidget>(dialog, "Preview");
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(Find(dialog, "DeleteBtn")->isEnabled());
    QTest::mouseClick(Find(dialog, "ReadBtn"), Qt::LeftButton);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(Find(dialog, "DeleteBtn")->isEnabled());
    EXPECT_FALSE(Find(dialog, "SaveBtn")->isEnabled());
    // The 93 × 53 mm card inside the 221 × 165 panel.
    EXPECT_EQ(preview->geometry(), QRect(3, 21, 215, 122));
    EXPECT_EQ(preview->grab().toImage().pixel(100, 60), kBackColorSamples[3]);
    Shot(dialog, "background.png");
    QTest::mouseClick(Find(dialog, "DeleteBtn"), Qt::LeftButton);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(Find<QCheckBox>(dialog, "NoPrintCheck")->isEnabled());
}

TEST(LabelBackDlg, ColourTabAndOtherFolder) {
    TLabelBackDlg picker;
    picker.SetOtherFolder(QStringLiteral(MB_TEST_SOURCE_DIR "/../../fuzz/graphics/corpus/image"));
    picker.ShowTab(TLabelBackDlg::kOtherTab);
    Shot(picker, "picker-other.png");
    EXPECT_FALSE(Find(picker, "OKBtn")->isEnabled());
    EXPECT_GT(Find<QListWidget>(picker, "OtherButtons")->count(), 0);
    picker.ShowTab(TLabelBackDlg::kColorTab);
    EXPECT_TRUE(Find(picker, "OKBtn")->isEnabled());
    // The picker is already on screen from the first screenshot, so a hidden button here is due to
    // the colour tab.
    EXPECT_FALSE(Find(picker, "ScanBtn")->isVisible());
    QTest::mouseClick(Find<QWidget>(picker, "Shape5"), Qt::LeftButton);
    EXPECT_EQ(picker.SelectedColor(), QColor(kBackColorSamples[3]));
    Shot(picker, "picker-colour.png");
    picker.Paste();
    auto result = picker.TakeResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Kind(), TCardBackImage::kColor);
    EXPECT_EQ(result->Color(), RGBColor(182, 221, 254));
}

// The file is listed and can be chosen despite its contents; only Paste finds that it cannot be
// read. That must give one logged prompt and no result, with the window still open.
TEST(LabelBackDlg, APictureThatCannotBeLoadedKeepsThePickerOpen) {
    TScriptedPrompt prompt;
    QTemporaryDir dir;
    QFile broken(dir.filePath(QStringLiteral(u"壊れた.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    TLabelBackDlg picker;
    picker.SetOtherFolder(dir.path());
    picker.ShowTab(TLabelBackDlg::kOtherTab);
    picker.show();
    auto* files = Find<QListWidget>(picker, "OtherButtons");
    ASSERT_EQ(files->count(), 1);
    files->setCurrentRow(0);
    EXPECT_TRUE(Find(picker, "OKBtn")->isEnabled());
    picker.Paste();
    EXPECT_EQ(prompt.Log().size(), 1u);
    EXPECT_FALSE(picker.TakeResult());
    EXPECT_TRUE(picker.isVisible());
}

}  // namespace
