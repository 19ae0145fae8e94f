// The chooser and the scanner dialog as widgets: the supplied library's thumbnails, choosing and
// pasting, the scanner dialog's preview of the test pattern. Each dialog is grabbed to a PNG in
// MB_SCREENSHOT_DIR when that is set (run under Xvfb to look at them).

#include "SaneTestBackend.h"
#include "app/IllDlg.h"
#include "app/ScanDlg.h"
#include "common/ScriptedPrompt.h"
#include "foundation/LBLEnviron.h"
#include "document/objects/DrawIllust.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawingContext.h"
#include "document/operations/IllustInsertion.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "graphics/Canvas.h"
#include "graphics/FontAlias.h"
#include "paper/PaperDef.h"
#include "graphics/Illust.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Exercises the illustration chooser, the scanner dialog and the scan options dialog by clicking
// their real controls. The chooser tests wait for thumbnails by pumping events, then check
// buttons, tabs, the result and what a later dialog remembers. The scanner test feeds a scan from
// SANE's test backend through the preview, an illustration and a card, down to rendered pixels.
// DialogTest gives the tests that need one a private environment, and a scripted prompt collects
// messages in place of message boxes.
void Shoot(QWidget& w, const char* name) {
    const QByteArray dir = qgetenv("MB_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    w.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name));
}

// Lets the thumbnails be made, for at most ten seconds.
bool WaitForThumbnails(TIllustDlg& dialog) {
    // qWait runs the event loop, which the thumbnails need in order to advance; a plain sleep
    // would not let them finish. False means that some were still pending at the limit.
    QElapsedTimer t;
    t.start();
    while (dialog.Control().ThumbnailsPending() && t.elapsed() < 10000) QTest::qWait(10);
    return !dialog.Control().ThumbnailsPending();
}

// Restores the global environment in TearDown, before the members and with them `environ` are
// destroyed. `dir` is declared first, so the folder outlives the environment that uses it.
struct DialogTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TLBLEnviron> environ;
    TScriptedPrompt prompt;
    TEnviron* previous = nullptr;
    void SetUp() override {
        SetUpFonts();
        environ = std::make_unique<TLBLEnviron>(dir.filePath(QStringLiteral("settings.ini")));
        // The user's own pictures point into the fresh temporary folder, which is why the user tab
        // is found empty below.
        environ->Paths().SetPath(dpMyIllust, dir.filePath(QStringLiteral("MyIllust")));
        previous = SetEnviron(environ.get());
    }
    void TearDown() override { SetEnviron(previous); }
};

TEST_F(DialogTest, LibraryShowsTheSuppliedThumbnailsAndPastesTheChoice) {
    TIllustDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(WaitForThumbnails(dialog));
    // The supplied illustrations: more than one page, eight thumbnails made.
    EXPECT_GT(dialog.Control().Files().size(), 8);
    // The button numbers are not counted per tab: MyImageButton7 is on the library tab,
    // MyImageButton1, used further down, on the other-folder tab.
    auto* first = dialog.findChild<TMyImageButton*>(QStringLiteral("MyImageButton7"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(first->Slot().Thumbnail.isNull());
    EXPECT_TRUE(dialog.findChild<QScrollBar*>(QStringLiteral("IllustScrollBar"))->isVisible());
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"));
    EXPECT_FALSE(ok->isEnabled());
    // isVisibleTo asks whether the button itself has been hidden within the dialog. The library
    // tab offers UserBtn and the user tab DeleteBtn, never both in the tabs checked here.
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("UserBtn"))->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->isVisibleTo(&dialog));
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(first->Slot().Down);
    EXPECT_TRUE(ok->isEnabled());
    Shoot(dialog, "illust-library.png");

    // The marks tab, then the user tab (empty: no scroll bar, delete shown but disabled).
    dialog.SelectTab(1);
    EXPECT_TRUE(dialog.Control().Folder().endsWith(QStringLiteral("/Mark")));
    ASSERT_TRUE(WaitForThumbnails(dialog));
    Shoot(dialog, "illust-marks.png");
    dialog.SelectTab(4);
    EXPECT_TRUE(dialog.Control().Files().isEmpty());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("UserBtn"))->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->isEnabled());

    // The other-folder tab on the supplied marks, then paste.
    dialog.SelectTab(3);
    dialog.SetOtherFolder(environ->Paths().GetPath(dpMark));
    ASSERT_TRUE(WaitForThumbnails(dialog));
    // The flags follow the tab: the other-folder tab allows adding to the user's pictures and
    // picking a folder.
    EXPECT_EQ(dialog.Control().Flags(), idUser | idOther);
    auto* other = dialog.findChild<TMyImageButton*>(QStringLiteral("MyImageButton1"));
    ASSERT_TRUE(other->isVisible());
    QTest::mouseClick(other, Qt::LeftButton);
    Shoot(dialog, "illust-other.png");
    // `ok` was fetched on the first tab and still applies, as the dialog has one OK button for its
    // tabs.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.Result());
    // A width above zero shows that the chosen file was actually loaded, not merely named.
    EXPECT_GT(dialog.Result()->Width(), 0);
}

TEST_F(DialogTest, ScannerDialogPreviewsTheTestPattern) {
    // Has to come before Prepare, so that the dialog finds the test device and not a scanner of
    // the machine.
    UseSaneTestBackend();

    TScannerDlg dialog;
    // Sets the backend's picture to a colour pattern, so that the scan has content that can be
    // told from white paper at the end.
    dialog.DeviceHook = [](TScannerSession& s) {
        s.SetOption(QStringLiteral("test-picture"), QStringLiteral("Color pattern"));
    };
    // Answers in place of the options dialog. It starts from the device's current options, so
    // source and area stay as they are and only resolution and mode change.
    dialog.OptionsHook = [](const TScanCapabilities& caps) {
        TScanOptions o = caps.Current;
        o.Resolution = 40;
        o.Mode = QStringLiteral("Color");
        return std::optional<TScanOptions>(o);
    };
    dialog.Prepare();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"));
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(dialog.Preview()->isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ScanBtn")), Qt::LeftButton);
    // The scan is complete when the click returns, so the results are checked without waiting.
    EXPECT_TRUE(prompt.Messages().isEmpty()) << prompt.Messages().join(u'|').toStdString();
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(dialog.Preview()->isVisible());
    // 80 mm / 25.4 × 40 dpi gives about 126 pixels; the tolerance of one covers rounding.
    EXPECT_NEAR(dialog.Preview()->width(), 80 / 25.4 * 40, 1);  // the device's 80 × 100 mm
    // The dialog must accept input again once the scan is over.
    EXPECT_TRUE(dialog.isEnabled());
    QTest::qWait(50);
    Shoot(dialog, "scanner-dialog.png");
    // The device used is remembered in the environment, outside the dialog.
    EXPECT_EQ(LastScanSource(environ.get()), QStringLiteral("test:0"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // "貼り付け": a bitmap illustration of the scan, put onto a card of 90 × 50 mm.
    std::shared_ptr<TIllust> scan = TIllust::FromImage(dialog.Reader().Image());
    EXPECT_EQ(scan->ImageType(), TImageType::Bmp);
    EXPECT_TRUE(scan->Data().startsWith("BM"));
    RegisterPaperKinds();
    // The manager is shared by the whole process, so the kinds are registered only if no earlier
    // test has done it.
    if (!DrawObjManager().Initialized()) RegisterDrawObjKinds(DrawObjManager());
    auto paper = std::make_unique<TFixedPaperType>();
    // Lengths are in hundredths of a millimetre: 21000 × 29700 is a sheet of 210 × 297 mm, and the
    // single label of 9000 × 5000 is the 90 × 50 mm card.
    paper->Size = TCoordPoint(21000, 29700);
    paper->Margin = TCoordPoint(1000, 1500);
    paper->LabelSize = TCoordPoint(9000, 5000);
    paper->Rows = paper->Columns = 1;
    auto sheet = SheetManager().NewSheet();
    sheet->SetPaper(std::move(paper), false, false, false);
    TCardObject& card = sheet->FrontCards().Items(0);
    // The resolution turns pixels into a physical size: about 126 pixels at 40 dpi are 80 mm
    // again.
    TDrawIllust* object = IllustInsertion::InsertIllust(card, scan, dialog.Reader().Resolution());
    ASSERT_TRUE(object);
    // 80 × 100 mm at 40 dpi is shrunk to the card's height, centred.
    const TCoordRect r = object->RectProperty().Rect;
    // The height of 100 mm has to fit into 50 mm, so both sides are halved to 40 × 50 mm. Centred
    // on 90 mm, the picture runs from about 2500 to 6500, with its middle at 4500.
    EXPECT_EQ(r.Top().Value, 0);
    EXPECT_EQ(r.Bottom().Value, 5000);
    EXPECT_NEAR((r.Left().Value + r.Right().Value) / 2, 4500, 1);
    QImage image(900, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // Ten logical units make one pixel, 9000 to 900 across and 5000 to 500 down. The enclosing
        // block ends the painter before the image is saved and its pixels are read.
        TCoordSystem system;
        system.LogicalWidth = 9000;
        system.LogicalHeight = 5000;
        system.DeviceWidth = 900;
        system.DeviceHeight = 500;
        QPainter painter(&image);
        TCanvas canvas(painter);
        TDrawingContext context;
        card.DrawObjects(system, canvas, context, nullptr, TRect{0, 0, 900, 500});
    }
    if (!qgetenv("MB_SCREENSHOT_DIR").isEmpty())
        image.save(QString::fromLocal8Bit(qgetenv("MB_SCREENSHOT_DIR")) + QStringLiteral("/scan-on-card.png"));
    // Pixel 50 is logical 500, left of the picture's edge near 2500; pixel 450 is 4500, its
    // middle.
    EXPECT_EQ(image.pixelColor(50, 250), QColor(Qt::white));  // left of the picture
    EXPECT_NE(image.pixelColor(450, 250), QColor(Qt::white));  // the test pattern
}

}  // namespace

namespace {

TEST_F(DialogTest, KeepProportionsAndTheOtherFolderOutliveTheDialog) {
    // Set explicitly so that the click below has a known change to make, from true to false.
    environ->KeepIllustAspect = true;
    const QString marks = environ->Paths().GetPath(dpMark);
    {
        TIllustDlg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* check = dialog.findChild<QCheckBox*>(QStringLiteral("SaveAspectCheck"));
        EXPECT_TRUE(check->isChecked());
        check->click();
        EXPECT_FALSE(environ->KeepIllustAspect);  // at once, though the dialog is then cancelled
        dialog.SelectTab(3);
        dialog.SetOtherFolder(marks);
        // Cancelling drops the picture but neither of the two settings.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.Result());
    }
    // The first dialog has been destroyed, so what this one shows was kept outside it.
    TIllustDlg again;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_FALSE(again.findChild<QCheckBox*>(QStringLiteral("SaveAspectCheck"))->isChecked());
    again.SelectTab(3);
    EXPECT_EQ(again.Control().Folder(), marks);
    // The other-folder tab has six buttons, against eight on a library page.
    EXPECT_EQ(again.CurrentButtons().size(), 6u);
}

TEST(ScanOptionsDlg, OffersTheDeviceChoicesAndRefusesAnEmptyArea) {
    TScriptedPrompt prompt;
    // The capabilities are filled in by hand, so this test needs neither a device nor the
    // fixture's environment.
    TScanCapabilities caps;
    caps.MinResolution = 1;
    caps.MaxResolution = 1200;
    caps.Modes = {QStringLiteral("Gray"), QStringLiteral("Color")};
    caps.Sources = {QStringLiteral("Flatbed"), QStringLiteral("Automatic Document Feeder")};
    caps.HasArea = true;
    caps.MaxX = caps.MaxY = 200;
    // The last four numbers are left, top, right and bottom in millimetres, an area of 80 × 100
    // from the corner.
    caps.Current = TScanOptions{75, QStringLiteral("Gray"), QStringLiteral("Flatbed"), true, 0, 0, 80, 100};
    TScanOptionsDlg dialog(caps);
    dialog.show();
    dialog.findChild<QSpinBox*>(QStringLiteral("Resolution"))->setValue(300);
    dialog.findChild<QComboBox*>(QStringLiteral("Mode"))->setCurrentText(QStringLiteral("Color"));
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("AreaRight"))->setValue(50);
    TScanOptions o = dialog.Options();
    EXPECT_EQ(o.Resolution, 300);
    EXPECT_EQ(o.Mode, QStringLiteral("Color"));
    // The source was not touched, so the value from `Current` must come back.
    EXPECT_EQ(o.Source, QStringLiteral("Flatbed"));
    EXPECT_TRUE(o.HasArea);
    EXPECT_DOUBLE_EQ(o.Right, 50);
    // Right at or left of the left edge: refused, the dialog stays.
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("AreaLeft"))->setValue(60);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
    // Left 60 is beyond right 50. Comparing the whole list also shows that nothing was reported
    // before this click.
    EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral(u"読み込む範囲が正しくありません")});
    EXPECT_TRUE(dialog.isVisible());
    // Left 10 with right 50 is a valid area again, and the same dialog then accepts.
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("AreaLeft"))->setValue(10);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
