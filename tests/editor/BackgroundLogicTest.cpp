// The background dialog's rules and the picker's answers, without widgets.

#include "common/LabelSheet.h"
#include "common/ScriptedPrompt.h"
#include "document/sheet/CardObject.h"
#include "editor/BackgroundLogic.h"
#include "foundation/Environ.h"
#include "graphics/Illust.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Answers one prepared background (or none).
class TFixedPicker : public IBackImagePicker {
public:
    // The background handed out by Execute; null stands for a picker closed without a choice.
    std::unique_ptr<TCardBackImage> Answer;
    int Calls = 0;
    std::unique_ptr<TCardBackImage> Execute() override {
        ++Calls;
        // Moves the answer out, so ownership passes to the caller and a second call would give
        // null.
        return std::move(Answer);
    }
};

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const QString& fileName) {
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test starts with a new label sheet whose first front card has a plain colour background and
// an empty history.
class BackgroundLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Jpeg = Dir.filePath(QStringLiteral(u"背景.jpg"));
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(qRgb(20, 120, 220));
        ASSERT_TRUE(image.save(Jpeg, "JPG", 90));
        // Set on the card directly, not through the logic, so it leaves no undo step; the tests
        // count the history from 0.
        Card().BackImage().SetColor(RGBColor(10, 20, 30));
    }
    TCardObject& Card() { return Sheet->FrontCards().Items(0); }

    std::unique_ptr<TSheetObject> Sheet = NewLabelSheet();
    QTemporaryDir Dir;
    QString Jpeg;
    TScriptedPrompt Prompt;
};

TEST_F(BackgroundLogicTest, OkWithoutAChangeAddsNothingToTheHistory) {
    // The logic starts from the card's background and edits a working state; the card changes only
    // at Apply.
    TBackSetLogic logic(Card());
    EXPECT_FALSE(logic.Apply(Card()));
    EXPECT_EQ(Card().History().Count(), 0);
}

TEST_F(BackgroundLogicTest, DoNotPrintAloneIsOneUndoableStep) {
    TBackSetLogic logic(Card());
    EXPECT_TRUE(logic.NoPrintEnabled());
    EXPECT_FALSE(logic.NoPrintChecked());
    logic.SetNoPrint(true);
    EXPECT_TRUE(logic.NoPrintChecked());
    ASSERT_TRUE(logic.Apply(Card()));
    EXPECT_EQ(Card().History().Count(), 1);
    EXPECT_FALSE(Card().BackImage().PrintBackground);
    // Only the print flag changes; the colour is left as it was.
    EXPECT_EQ(Card().BackImage().Color(), RGBColor(10, 20, 30));
    // A single undo has to bring the flag back, which shows that Apply made one step and not
    // several.
    ASSERT_TRUE(Card().History().Undo());
    EXPECT_TRUE(Card().BackImage().PrintBackground);
}

TEST_F(BackgroundLogicTest, AColourSampleGivesAColourBackground) {
    TFixedPicker picker;
    picker.Answer = ColorBackground(QColor(kBackColorSamples[0]));
    TBackSetLogic logic(Card());
    // Read takes the picker's answer into the working background; the card still has its old
    // colour here.
    ASSERT_TRUE(logic.Read(picker));
    EXPECT_EQ(logic.Working().Kind(), TCardBackImage::kColor);
    EXPECT_EQ(logic.Working().Color(), RGBColor(255, 210, 210));
    // A plain colour has no image data that could be saved, but it can be deleted.
    EXPECT_FALSE(logic.SaveEnabled());
    EXPECT_TRUE(logic.DeleteEnabled());
    ASSERT_TRUE(logic.Apply(Card()));
    EXPECT_EQ(Card().BackImage().Color(), RGBColor(255, 210, 210));
    EXPECT_TRUE(Card().BackImage().PrintBackground);
}

TEST_F(BackgroundLogicTest, ABrokenImageFileKeepsTheOldBackground) {
    const QString broken = Dir.filePath(QStringLiteral("broken.jpg"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Begins like a JPEG file but goes on as text, so the failure comes from decoding and not from
    // the file's name.
    f.write("\xFF\xD8\xFF\xE0 not really a picture");
    f.close();
    // Two ways to fail, unreadable content and a missing file, have to end alike: one message and
    // no background.
    for (const QString& file : {broken, Dir.filePath(QStringLiteral("missing.gif"))}) {
        // Empties the log, so that each pass counts only its own message.
        Prompt.Clear();
        TFixedPicker picker;
        picker.Answer = ImageBackground(file, Prompt);
        EXPECT_FALSE(picker.Answer) << file.toStdString();
        EXPECT_EQ(Prompt.Log().size(), 1u);
        TBackSetLogic logic(Card());
        // A null answer leaves the working background alone, so Apply finds no change and adds no
        // undo step.
        EXPECT_FALSE(logic.Read(picker));
        EXPECT_FALSE(logic.Apply(Card()));
        EXPECT_EQ(Card().BackImage().Kind(), TCardBackImage::kColor);
        EXPECT_EQ(Card().History().Count(), 0);
    }
}

TEST_F(BackgroundLogicTest, AnImageBackgroundSavesItsOriginalBytes) {
    TFixedPicker picker;
    picker.Answer = ImageBackground(Jpeg, Prompt);
    ASSERT_TRUE(picker.Answer);
    TBackSetLogic logic(Card());
    ASSERT_TRUE(logic.Read(picker));
    EXPECT_TRUE(logic.SaveEnabled());
    EXPECT_EQ(logic.SaveExtension(), QStringLiteral("JPG"));
    EXPECT_EQ(logic.SaveFilter(), QStringLiteral(u"JPGﾌｧｲﾙ (*.JPG);;すべてのﾌｧｲﾙ (*)"));
    const QString copy = Dir.filePath(QStringLiteral("copy.jpg"));
    ASSERT_TRUE(logic.SaveImage(copy));
    // Compared byte for byte: an image compressed again would look alike but fail here.
    EXPECT_EQ(ReadAll(copy), ReadAll(Jpeg));
    // A folder that does not exist is reported by the return value; it is not created.
    EXPECT_FALSE(logic.SaveImage(Dir.filePath(QStringLiteral("no/such/folder/x.jpg"))));
    ASSERT_TRUE(logic.Apply(Card()));
    EXPECT_EQ(Card().BackImage().Kind(), TCardBackImage::kImage);
}

TEST_F(BackgroundLogicTest, DeleteClearsTheBackgroundAndDisablesItsControls) {
    TBackSetLogic logic(Card());
    // Set before Delete, to show that Delete clears the mark too and does not just disable its
    // check box.
    logic.SetNoPrint(true);
    logic.Delete();
    EXPECT_FALSE(logic.PreviewVisible());
    EXPECT_FALSE(logic.DeleteEnabled());
    EXPECT_FALSE(logic.NoPrintEnabled());
    EXPECT_FALSE(logic.NoPrintChecked());
    // Removing a background is a change like any other, so Apply accepts it.
    ASSERT_TRUE(logic.Apply(Card()));
    EXPECT_EQ(Card().BackImage().Kind(), TCardBackImage::kNone);
}

TEST(BackgroundPreview, KeepsTheCardsProportionsAndNeverDividesByZero) {
    struct Case {
        QSize panel;
        int32_t w, h;
        QRect preview;
    };
    for (const Case& c : {Case{{221, 165}, 200, 100, {3, 29, 215, 107}}, Case{{221, 165}, 100, 200, {71, 3, 79, 159}},
                          Case{{221, 165}, 9300, 5300, {3, 21, 215, 122}}, Case{{221, 165}, 0, 100, {}},
                          Case{{221, 165}, 100, 0, {}}, Case{{6, 6}, 100, 100, {}}, Case{{0, 0}, 100, 100, {}}}) {
        // A border of 3 pixels leaves 215 × 159 of the panel. A 200 × 100 card gets the full width
        // and 215 / 2 = 107 in height, centred at 3 + (159 - 107) / 2 = 29. A 100 × 200 card is
        // bound by the height: 159 high, 79 wide, left 3 + (215 - 79) / 2 = 71. A zero side, or a
        // panel with nothing left inside the border, gives an empty rectangle.
        EXPECT_EQ(TBackSetLogic::PreviewRect(c.panel, c.w, c.h), c.preview) << c.w << "×" << c.h;
    }
}

TEST(BackgroundPicker, FilterFollowsTheFileTypeList) {
    QTemporaryDir dir;
    for (const char* name : {"a.JPG", "b.jpeg", "c.Jpg", "d.tiff", "e.TIF", "f.txt", "g.gif", "noext"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        // Opening for writing creates the file. It stays empty, so the filter can go only by the
        // name.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder with a picture's ending; it must not appear in any of the lists below.
    QDir(dir.path()).mkdir(QStringLiteral("sub.jpg"));
    const auto names = [&](int filter) {
        QStringList out;
        for (const QString& f : FilterImageFiles(dir.path(), filter)) out << QFileInfo(f).fileName();
        return out;
    };
    EXPECT_EQ(BackFilterNames().first(), QStringLiteral(u"画像ファイル"));
    // Upper and lower case count the same and the result is sorted by name. The ending .tiff is
    // not among the picture types, though .TIF is.
    EXPECT_EQ(names(0), (QStringList{"a.JPG", "b.jpeg", "c.Jpg", "e.TIF", "g.gif"}));
    // This filter takes .jpg in any case but not .jpeg.
    EXPECT_EQ(names(1), (QStringList{"a.JPG", "c.Jpg"}));
    // The last filter lets all eight files through, even the one without an ending, but still not
    // the folder.
    EXPECT_EQ(names(static_cast<int>(BackFilterNames().size()) - 1).size(), 8);
}

TEST(BackgroundPicker, TheOtherFolderIsRemembered) {
    QTemporaryDir dir;
    TEnviron env(dir.filePath(QStringLiteral("settings.ini")));
    // With nothing stored yet, the current folder is the answer.
    EXPECT_EQ(LastOtherFolder(&env), QDir::currentPath());
    const QString folder = dir.filePath(QStringLiteral(u"写真"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SetLastOtherFolder(&env, folder);
    // A second store on the same file, while the first still exists: the folder must have been
    // written when it was set.
    TEnviron again(dir.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(LastOtherFolder(&again), folder);
    // A remembered folder that has since been removed is not offered; the answer falls back to the
    // current one.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(LastOtherFolder(&again), QDir::currentPath());
}

}  // namespace
