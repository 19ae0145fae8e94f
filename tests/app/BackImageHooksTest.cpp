// The background picker "画像一覧" with the program's hooks installed: the library tab over the
// supplied pictures, a damaged picture, and "ｽｷｬﾅ読込". With MB_SCREENSHOT_DIR set, the library
// tab is grabbed into a PNG there.

#include "app/BackImageHooks.h"
#include "app/IllDlg.h"
#include "common/LabelSheet.h"
#include "common/ScriptedPrompt.h"
#include "document/sheet/CardBackImage.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetObject.h"
#include "foundation/LBLEnviron.h"
#include "graphics/FontAlias.h"
#include "graphics/Illust.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the background picker through its real widgets and checks what ends up on a label card.
// The fixture installs a private environment and the hooks. Tests that go through
// EditLabelBackground queue their steps with WhenModal, because that call blocks in a modal loop
// until the dialogs close; the others show a picker non-modally and inspect it directly. Outcomes
// are read from the card's background and undo history, and from the scripted prompt that collects
// messages.
QPushButton* Button(QWidget* w, const char* name) {
    return w ? w->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}

// Runs `drive` on the next modal dialog once it is showing; a dialog still open after ten
// seconds is rejected so that a failing step ends the test instead of hanging it.
void WhenModal(std::function<void(QWidget*)> drive) {
    // A zero timer fires only once an event loop runs, which here is the loop of the dialog about
    // to open. So WhenModal has to be called before the blocking call. If no modal dialog is up by
    // then, `drive` receives null, which the qobject_cast assertions in the callers turn into a
    // failure.
    QTimer::singleShot(0, [drive = std::move(drive)] {
        QWidget* modal = QApplication::activeModalWidget();
        drive(modal);
    });
}

// Member order matters for destruction: `dir` comes first, so the temporary folder outlives the
// environment whose settings file lies in it. `sheet` is built with the fixture, before SetUp has
// installed fonts and environment.
struct BackImageHooksTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TLBLEnviron> environ;
    TScriptedPrompt prompt;
    TEnviron* previous = nullptr;
    std::unique_ptr<TBackImageHooks> hooks;
    std::unique_ptr<TSheetObject> sheet = NewLabelSheet();
    QTimer watchdog;

    void SetUp() override {
        SetUpFonts();
        environ = std::make_unique<TLBLEnviron>(dir.filePath(QStringLiteral("settings.ini")));
        // The supplied illustrations stand in for a background collection.
        environ->Paths().SetPath(dpBackImage, environ->Paths().GetPath(dpIllust));
        // The former global environment is kept so that TearDown can put it back.
        previous = SetEnviron(environ.get());
        hooks = std::make_unique<TBackImageHooks>();
        // The timer repeats and rejects one dialog per tick, the active one. With the picker open
        // over the background dialog, the first tick closes the picker and the next one the dialog
        // beneath it.
        watchdog.setInterval(10000);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        watchdog.start();
    }
    void TearDown() override {
        // The hooks go while their environment is still installed, and the global pointer is
        // restored before the fixture's members, `environ` among them, are destroyed.
        hooks.reset();
        SetEnviron(previous);
    }
    TCardObject& Card() { return sheet->FrontCards().Items(0); }
};

TEST_F(BackImageHooksTest, LibraryThumbnailChosenGivesTheCardTheFileAsOneUndoableStep) {
    const QString folder = environ->Paths().GetPath(dpBackImage);
    const QStringList files = ListIllustFiles(folder, IllustFilters()[0].Mask);
    ASSERT_GE(files.size(), 9) << folder.toStdString();  // more than a page: the scroll bar shows

    QString chosen;
    bool pickerChecked = false;
    // An ASSERT inside these lambdas only leaves the lambda, not the test. `pickerChecked` is
    // therefore set after the last picker check and asserted once EditLabelBackground has
    // returned.
    WhenModal([&](QWidget* back) {
        ASSERT_TRUE(qobject_cast<TBackSetDlg*>(back));
        // Queued before ReadBtn is clicked, since that click does not return until the picker has
        // closed. Only then is the OK button of the outer dialog pressed.
        WhenModal([&](QWidget* picker) {
            ASSERT_TRUE(qobject_cast<TLabelBackDlg*>(picker));
            auto* page = picker->findChild<TBackImageLibraryPage*>();
            ASSERT_TRUE(page);
            EXPECT_TRUE(page->isVisible());
            EXPECT_FALSE(Button(picker, "OKBtn")->isEnabled());
            EXPECT_TRUE(Button(picker, "ScanBtn")->isEnabled());
            // Thumbnails are made while events are processed, so the slots are complete only after
            // this wait.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !page->Control().ThumbnailsPending(); }, 5000));
            const auto& buttons = page->Buttons();
            // A page holds eight buttons, filled in the order of the file list: button 0 shows
            // files[0], button 7 shows files[7].
            ASSERT_EQ(buttons.size(), 8u);
            for (size_t i = 0; i < buttons.size(); ++i) {
                const TThumbSlot& slot = buttons[i]->Slot();
                EXPECT_EQ(slot.File, files[int(i)]);
                EXPECT_TRUE(slot.Visible && slot.Done && !slot.Broken);
                EXPECT_FALSE(slot.Thumbnail.isNull());
                EXPECT_TRUE(buttons[i]->isVisible());
            }
            auto* scroll = picker->findChild<QWidget*>(QStringLiteral("IllustScrollBar"));
            EXPECT_TRUE(scroll && scroll->isVisible());
            const QByteArray shots = qgetenv("MB_SCREENSHOT_DIR");
            if (!shots.isEmpty()) picker->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/back-picker-library.png"));
            // The third button is used so that a picker that returned the first file regardless
            // would be caught; the choice must come out as files[2].
            QTest::mouseClick(buttons[2], Qt::LeftButton, {}, QPoint(50, 50));
            chosen = page->Control().SelectedFile();
            EXPECT_TRUE(Button(picker, "OKBtn")->isEnabled());
            pickerChecked = true;
            QTest::mouseClick(Button(picker, "OKBtn"), Qt::LeftButton);
        });
        QTest::mouseClick(Button(back, "ReadBtn"), Qt::LeftButton);
        QTest::mouseClick(Button(back, "OKBtn"), Qt::LeftButton);
    });
    EXPECT_TRUE(EditLabelBackground(Card()));
    ASSERT_TRUE(pickerChecked);
    EXPECT_EQ(chosen, files[2]);
    EXPECT_TRUE(prompt.Messages().isEmpty()) << prompt.Messages().join(u'|').toStdString();

    ASSERT_EQ(Card().BackImage().Kind(), TCardBackImage::kImage);
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The card holds the file's bytes unchanged, not a re-encoded picture.
    EXPECT_EQ(Card().BackImage().Image()->Data(), file.readAll());
    // Choosing the picture and confirming both dialogs count as one history entry, so a single
    // Undo leads back to no background.
    EXPECT_EQ(Card().History().Count(), 1);
    ASSERT_TRUE(Card().History().Undo());
    EXPECT_EQ(Card().BackImage().Kind(), TCardBackImage::kNone);
}

TEST_F(BackImageHooksTest, ADamagedLibraryPictureIsReportedAndKeepsThePickerOpen) {
    QDir(dir.path()).mkpath(QStringLiteral("BackImage"));
    const QString folder = dir.filePath(QStringLiteral("BackImage"));
    QFile broken(folder + QStringLiteral(u"/壊れた柄.bmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The content starts with the bitmap signature but has no valid header after it, so the file
    // is listed and fails only when it is decoded.
    broken.write("BM not really a bitmap");
    broken.close();
    environ->Paths().SetPath(dpBackImage, folder);

    TLabelBackDlg picker;
    picker.show();
    auto* page = picker.findChild<TBackImageLibraryPage*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->Control().ThumbnailsPending(); }, 5000));
    EXPECT_TRUE(page->Buttons()[0]->Slot().Broken);
    // The folder holds one file, so the second slot stays hidden.
    EXPECT_FALSE(page->Buttons()[1]->Slot().Visible);
    // A broken thumbnail cannot be pressed; the file may also break after its thumbnail was
    // made, so the choice is made on the presenter.
    EXPECT_FALSE(page->Buttons()[0]->Slot().Enabled);
    page->Control().SelectFile(page->Buttons()[0]->Slot().File);
    ASSERT_TRUE(Button(&picker, "OKBtn")->isEnabled());
    picker.Paste();
    // The failed paste logs one prompt, yields no result and leaves the picker open for another
    // choice.
    EXPECT_EQ(prompt.Log().size(), 1u);
    EXPECT_FALSE(picker.TakeResult());
    EXPECT_TRUE(picker.isVisible());
}

TEST_F(BackImageHooksTest, AnEmptyBackgroundFolderLeavesNothingToPaste) {
    // This folder is never created. A missing folder gives the same picture as an empty one:
    // hidden slots, OK disabled and no message.
    environ->Paths().SetPath(dpBackImage, dir.filePath(QStringLiteral("none")));
    TLabelBackDlg picker;
    picker.show();
    auto* page = picker.findChild<TBackImageLibraryPage*>();
    ASSERT_TRUE(page);
    for (TMyImageButton* b : page->Buttons()) EXPECT_FALSE(b->Slot().Visible);
    EXPECT_FALSE(Button(&picker, "OKBtn")->isEnabled());
    EXPECT_TRUE(prompt.Log().empty());
}

// "ｽｷｬﾅ読込" with a scripted scanner in place of the scanner dialog: its picture becomes the card's
// background in one step. (The scanner dialog itself is driven with SANE's test backend in
// IllustDialogsTest.)
struct TScriptedScanner : IBackImageScanner {
    int Calls = 0;
    // Returns a small picture from memory and counts the call, so the test needs no device and can
    // tell that one click scans once.
    std::shared_ptr<TIllust> ScanImage(QWidget*) override {
        ++Calls;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 60, 20));
        return TIllust::FromImage(image);
    }
};

TEST_F(BackImageHooksTest, ScannedPictureBecomesTheBackground) {
    TScriptedScanner scanner;
    SetBackImageScanner(&scanner);
    WhenModal([&](QWidget* back) {
        ASSERT_TRUE(qobject_cast<TBackSetDlg*>(back));
        WhenModal([&](QWidget* picker) {
            ASSERT_TRUE(qobject_cast<TLabelBackDlg*>(picker));
            // No OK click follows: a successful scan closes the picker by itself. Otherwise the
            // clicks below would wait until the watchdog rejected it.
            QTest::mouseClick(Button(picker, "ScanBtn"), Qt::LeftButton);
        });
        QTest::mouseClick(Button(back, "ReadBtn"), Qt::LeftButton);
        QTest::mouseClick(Button(back, "OKBtn"), Qt::LeftButton);
    });
    EXPECT_TRUE(EditLabelBackground(Card()));
    EXPECT_EQ(scanner.Calls, 1);
    ASSERT_EQ(Card().BackImage().Kind(), TCardBackImage::kImage);
    // The scan has no file behind it, so its data is the in-memory image encoded as a bitmap.
    EXPECT_TRUE(Card().BackImage().Image()->Data().startsWith("BM"));
    EXPECT_EQ(Card().History().Count(), 1);
}

// The hooks are the program's only while a TBackImageHooks lives.
TEST_F(BackImageHooksTest, HooksAreInstalledForTheirLifetime) {
    {
        TLabelBackDlg picker;
        EXPECT_TRUE(picker.findChild<TBackImageLibraryPage*>());
        EXPECT_TRUE(Button(&picker, "ScanBtn")->isEnabled());
    }
    // The first picker is gone by now. TearDown resets the pointer again, which does nothing on an
    // empty unique_ptr.
    hooks.reset();
    TLabelBackDlg picker;
    // Without hooks a newly built picker has no library page and its scan button is disabled.
    EXPECT_FALSE(picker.findChild<TBackImageLibraryPage*>());
    EXPECT_FALSE(Button(&picker, "ScanBtn")->isEnabled());
}

}  // namespace
