// The illustration kind's page "画像設定" driven through the real object settings dialog: the
// picture's labels, re-fitting with "縦横比を保持する" and putting the rectangle back, a new
// picture from the image selector, transparency, and saving the picture to a file.

#include "PageFixture.h"

#include "ImageFixtures.h"

#include "document/objects/DrawIllust.h"
#include "document/objects/DrawIllustPlugins.h"
#include "graphics/Illust.h"
#include "pages/IllustFileSelector.h"
#include "pages/IllustPanels.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Drives the illustration page with pictures encoded in memory, so that each label, size and saved
// byte can be predicted. A test puts an illustration on the card, and its RunEdit script works the
// page while checking the widgets and the card object side by side. The image selector and the
// save-file chooser are replaced by answers the test sets before each click, because a click runs
// its handler to the end before it returns. The last test calls the file selector directly, with
// neither page nor card.
std::shared_ptr<TIllust> Picture(const QByteArray& bytes) { return std::make_shared<TIllust>(CreateGraphicFromBytes(bytes)); }
// The starting picture: 64 × 48 pixels, so 4 : 3, with a transparent colour that makes the page
// show its transparency box.
QByteArray TransparentGif() { return EncodeGif(Indexed(QuadrantImage(), 4), 0); }

// Gives back whatever Answer holds at the moment of the click. An empty Answer, which is also the
// initial state, stands for a user who chose no picture.
class TFixedSelector : public IIllustSelector {
public:
    std::optional<TIllustSelection> Answer;
    std::optional<TIllustSelection> SelectIllust() override { return Answer; }
};

// Both the selector and the save-file chooser are shared by the whole process, so the fixture sets
// them up for one test and undoes that in its destructor. Otherwise a later test would call a
// lambda whose captured locals are gone.
class IllustPages : public PageTest {
protected:
    IllustPages() {
        TDrawIllustPlugins::Instance().SetSelector(Selector);
    }
    ~IllustPages() override {
        TDrawIllustPlugins::Instance().SetSelector(nullptr);
        TIllustPropEditor::SaveFileChooser() = m_chooser;
    }
    // Coordinates are hundredths of a millimetre: 1000 to 5000 is 40 mm. The image may be null,
    // for an illustration without a picture.
    TDrawIllust* PutIllust(std::shared_ptr<TIllust> image) {
        auto* illust = Put<TDrawIllust>();
        illust->RectProperty().Rect = TCoordRect(1000, 1000, 5000, 2000);  // 40 × 10 mm
        illust->IllustProperty().SetImage(std::move(image));
        return illust;
    }
    static void Click(QWidget* page, const char* name) { Child<QAbstractButton>(page, name)->click(); }
    // Joins the four edges in the order left, top, right, bottom, so one comparison covers the
    // whole rectangle as the page shows it.
    QString Position(QWidget* page) {
        QStringList parts;
        for (const char* host : {"LeftPanel", "TopPanel", "RightPanel", "BottomPanel"}) parts << LengthText(page, host);
        return parts.join(QLatin1Char(' '));
    }

    // The initializer runs before the constructor's body, which can therefore register the object.
    std::shared_ptr<TFixedSelector> Selector = std::make_shared<TFixedSelector>();

private:
    // Copied while the fixture is being built, before a test body can assign its own chooser.
    TIllustPropEditor::TSaveFileChooser m_chooser = TIllustPropEditor::SaveFileChooser();
};

}  // namespace

TEST_F(IllustPages, KeepAspectReFitsAndPutsBackANewPictureReFitsAndOkIsOneStep) {
    TDrawIllust* illust = PutIllust(Picture(TransparentGif()));
    // Switched off beforehand, so that the first click on the check box turns it on.
    illust->IllustProperty().KeepAspect = false;
    const auto square = Picture(EncodeWith(QuadrantImage(100, 100), "JPG"));
    const bool ok = RunEdit(*illust, [&](TPropEditDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(u"画像設定"));
        auto* tabs = Child<QTabBar>(&dlg, "Tabs");
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), QString::fromUtf16(kPanelIllust));
        EXPECT_EQ(tabs->tabText(1), QString::fromUtf16(kPanelPositionSize));

        QWidget* page = ShowPage(kPanelIllust);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Child<QLabel>(page, "KindLabel")->text(), QStringLiteral("GIF"));
        EXPECT_EQ(Child<QLabel>(page, "SizeLabel")->text(), QStringLiteral(u"64×48ﾋﾟｸｾﾙ"));
        auto* keep = Child<QCheckBox>(page, "KeepAspectCheck");
        auto* transparent = Child<QCheckBox>(page, "TransparentCheck");
        EXPECT_FALSE(keep->isChecked());
        // isVisibleTo asks whether the box would show if the page did, so the answer does not
        // depend on the page being on screen.
        EXPECT_TRUE(transparent->isVisibleTo(page)) << "a GIF with a transparent colour";
        EXPECT_TRUE(transparent->isChecked());
        EXPECT_TRUE(Child<QPushButton>(page, "SaveBtn")->isEnabled());

        // On: the 40 × 10 mm rectangle takes the 4 : 3 proportions with the same area, centred
        // where it was, on the 93 × 53 mm card (the largest 4 : 3 box is 70.66 × 53 mm).
        keep->click();
        EXPECT_TRUE(illust->IllustProperty().KeepAspect);
        // The area is 40 × 10 = 400 mm², so the width is √(400 × 4 / 3) = 23.09 mm and the height
        // 17.32 mm, around the old centre at 30, 15 mm. 4155 − 1846 gives the 2309 that the size
        // page shows below.
        EXPECT_EQ(illust->RectProperty().Rect, TCoordRect(1846, 634, 4155, 2366)) << "the card follows";
        QWidget* position = ShowPage(kPanelPositionSize);
        EXPECT_EQ(Position(position), QStringLiteral("18.46 6.34 41.55 23.66"));
        EXPECT_EQ(LengthText(position, "WidthPanel"), QStringLiteral("23.09"));
        // Off: the rectangle from before the re-fit comes back.
        page = ShowPage(kPanelIllust);
        keep->click();
        // The old rectangle has to be remembered: its 4 : 1 shape cannot be worked out from the
        // re-fitted one.
        EXPECT_EQ(illust->RectProperty().Rect, TCoordRect(1000, 1000, 5000, 2000));
        EXPECT_EQ(Position(ShowPage(kPanelPositionSize)), QStringLiteral("10.00 10.00 50.00 20.00"));

        transparent->click();
        EXPECT_FALSE(illust->IllustProperty().TransparentBack);

        // A new picture: a 100 × 100 JPEG. The labels follow, the transparency follows the
        // picture (a JPEG has none, so the box goes), and the rectangle is re-fitted: a square
        // of the same area, 20 × 20 mm.
        page = ShowPage(kPanelIllust);
        Selector->Answer = TIllustSelection{square, true};
        Click(page, "SelectBtn");
        // Compares pointers: the property holds the selector's own picture object, not an equal
        // copy.
        EXPECT_EQ(illust->IllustProperty().Image, square);
        EXPECT_EQ(Child<QLabel>(page, "KindLabel")->text(), QStringLiteral("JPG"));
        EXPECT_EQ(Child<QLabel>(page, "SizeLabel")->text(), QStringLiteral(u"100×100ﾋﾟｸｾﾙ"));
        EXPECT_FALSE(transparent->isVisibleTo(page));
        EXPECT_FALSE(illust->IllustProperty().TransparentBack);
        // 40 × 10 mm has the area of a 20 mm square; around the centre 3000, 1500 that gives 2000
        // to 4000 and 500 to 2500.
        EXPECT_EQ(illust->RectProperty().Rect, TCoordRect(2000, 500, 4000, 2500));
        // No answer from the selector changes nothing.
        Selector->Answer.reset();
        Click(page, "SelectBtn");
        EXPECT_EQ(illust->IllustProperty().Image, square);
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(illust->IllustProperty().Image, square);
    EXPECT_EQ(illust->RectProperty().Rect, TCoordRect(2000, 500, 4000, 2500));
    // The moves back and forth in the dialog leave no trace of their own; the step names each
    // changed property once.
    EXPECT_EQ(LastChangedProperties(), (QStringList{QStringLiteral("IllustProperty"), QStringLiteral("RectProperty")}));
    ASSERT_TRUE(Card->History().Undo());
    EXPECT_NE(illust->IllustProperty().Image, square);
    EXPECT_EQ(illust->RectProperty().Rect, TCoordRect(1000, 1000, 5000, 2000));
    // The transparency was switched off by hand before the new picture came, and the same single
    // Undo brings it back.
    EXPECT_TRUE(illust->IllustProperty().TransparentBack);
}

TEST_F(IllustPages, ThePictureIsSavedToAFileAskingBeforeOverwriting) {
    const QByteArray gif = TransparentGif();
    TDrawIllust* illust = PutIllust(Picture(gif));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString chosen;
    QString suffix, filter;
    // Captures chosen by reference, so the script can change the path between clicks. The suffix
    // and filter are kept to check what the page offers for a GIF.
    TIllustPropEditor::SaveFileChooser() = [&](QWidget*, const QString&, const QString& s, const QString& f) {
        suffix = s;
        filter = f;
        return chosen;
    };
    // A file that cannot be opened reads as empty, so a save that wrote nothing fails the
    // comparison with the picture's bytes.
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const bool ok = RunEdit(*illust, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelIllust);
        ASSERT_NE(page, nullptr);
        chosen = dir.filePath(QStringLiteral(u"絵.gif"));
        Click(page, "SaveBtn");
        EXPECT_EQ(suffix, QStringLiteral("gif"));
        EXPECT_EQ(filter, QStringLiteral(u"GIFﾌｧｲﾙ (*.gif);;すべてのﾌｧｲﾙ (*)"));
        EXPECT_EQ(read(chosen), gif) << "the file's own bytes";
        // The path was new, so there was nothing to ask.
        EXPECT_TRUE(Prompt.Log().empty());

        // An existing file: No keeps it, Yes overwrites it.
        QFile old(chosen);
        // WriteOnly empties the file first, leaving exactly "old" in it. It is closed before the
        // next save so that the bytes are on disk.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // The answer must be set before the click, as the question is asked and answered inside
        // it.
        Prompt.Answer(TPromptAnswer::No);
        Click(page, "SaveBtn");
        EXPECT_EQ(read(chosen), QByteArray("old"));
        ASSERT_EQ(Prompt.Log().size(), 1u);
        EXPECT_EQ(Prompt.Log().back().Message, QStringLiteral(u"既存のファイルに上書きして良いのですね？"));
        Prompt.Answer(TPromptAnswer::Yes);
        Click(page, "SaveBtn");
        EXPECT_EQ(read(chosen), gif);

        // A folder that does not exist.
        Prompt.Clear();
        // Saving does not create the folder. With no file there to overwrite, the error is the
        // only entry in the log.
        chosen = dir.filePath(QStringLiteral("missing/x.gif"));
        Click(page, "SaveBtn");
        ASSERT_EQ(Prompt.Log().size(), 1u);
        EXPECT_EQ(Prompt.Log().back().Kind, QStringLiteral("error"));
        EXPECT_EQ(Prompt.Log().back().Message, QStringLiteral(u"保存できませんでした"));
        Child<QPushButton>(&dlg, "CancelBtn")->click();
    });
    // Cancel gives up the edit, but the files saved meanwhile stay: saving does not wait for OK.
    EXPECT_FALSE(ok);
}

TEST_F(IllustPages, WithoutAPictureNothingCanBeSavedAndTransparencyIsOffered) {
    TDrawIllust* illust = PutIllust(nullptr);
    const bool ok = RunEdit(*illust, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelIllust);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(Child<QPushButton>(page, "SaveBtn")->isEnabled());
        EXPECT_TRUE(Child<QCheckBox>(page, "TransparentCheck")->isVisibleTo(page));
        EXPECT_TRUE(Child<QLabel>(page, "KindLabel")->text().isEmpty());
        // Keeping the proportions of no picture leaves the rectangle.
        Child<QCheckBox>(page, "KeepAspectCheck")->click();
        // Two clicks pass through both states, whichever one the box starts in.
        Child<QCheckBox>(page, "KeepAspectCheck")->click();
        EXPECT_EQ(illust->RectProperty().Rect, TCoordRect(1000, 1000, 5000, 2000));
        Child<QPushButton>(&dlg, "CancelBtn")->click();
    });
    EXPECT_FALSE(ok);
}

TEST(IllustFileSelector, ReadsEveryPictureKindAndReportsWhatItCannotRead) {
    TScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("a.gif")), bad = dir.filePath(QStringLiteral("a.png"));
    // Each QFile closes at the end of its turn, so both files are complete before Load reads them.
    for (const auto& [path, bytes] : {std::pair{good, TransparentGif()}, std::pair{bad, EncodeWith(QuadrantImage(), "PNG")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto answer = TIllustFileSelector::Load(good);
    ASSERT_TRUE(answer && answer->Image);
    EXPECT_TRUE(answer->KeepAspect);
    EXPECT_EQ(answer->Image->Width(), 64);
    // A PNG is a kind the selector does not take: Load returns an empty result and reports it in
    // one message.
    EXPECT_FALSE(TIllustFileSelector::Load(bad));
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].Message, QStringLiteral(u"サポートされていない画像形式です"));
    for (const char* ext : {"*.bmp", "*.ico", "*.jpg", "*.gif", "*.tif", "*.wmf", "*.emf"})
        EXPECT_TRUE(TIllustFileSelector::Filter().contains(QString::fromLatin1(ext))) << ext;
}
