// The picture chooser's browsing logic without widgets: file lists, paging, thumbnail sizes and
// names, thumbnails (a broken file is a red cross), registration and deletion.

#include "app/IllustDlgCtrl.h"
#include "common/ScriptedPrompt.h"
#include "graphics/BmpCodec.h"
#include "graphics/Illust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace {

// The picture comes back as encoded bytes and not as a file, so a test can write them with Put and
// later compare a registered copy byte for byte.
QByteArray SmallBmp(int w, int h, QColor c = Qt::blue) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return WriteBmp(image, 24);
}

// Stays a void function because ASSERT_TRUE needs one. A failed open ends Put but not the test
// that called it. The file is closed when f goes out of scope, so the content is on disk when Put
// returns.
void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that is missing and a file that is empty both give an empty array, so compare with
// non-empty bytes when the file has to exist.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Drops the folder, which differs on each run, and keeps the order, so comparing the result with a
// list also checks the sorting.
QStringList Names(const QStringList& paths) {
    QStringList names;
    for (const QString& p : paths) names << QFileInfo(p).fileName();
    return names;
}

// A view that records what it was told and answers the name box from a script.
struct TScriptedView : IIllustDlgView {
    // One entry is used up for each InputName call, front first. A nullopt entry or a used-up
    // script means the box was cancelled; an empty QString is different, it is an answer with an
    // empty name.
    std::deque<std::optional<QString>> Names;
    QStringList Captions;
    int Pages = 0;
    void PageChanged() override { ++Pages; }
    std::optional<QString> InputName(const QString& caption, const QString& prompt, const QString& value) override {
        // Recorded before the script is looked at, so a cancelled box leaves an entry too. Joining
        // the three texts lets one string comparison check caption, prompt and proposed value.
        Captions << caption + QLatin1Char('|') + prompt + QLatin1Char('|') + value;
        if (Names.empty()) return std::nullopt;
        auto n = Names.front();
        Names.pop_front();
        return n;
    }
};

TEST(IllustFileList, PictureKindsHiddenFilesAndFilters) {
    QTemporaryDir dir;
    for (const char* n : {"a.JPG", "b.jpeg", "c.Jpg", "d.TIFF", "e.tif", ".hidden.bmp", "f.png", "g.Emf", "noext"})
        Put(dir.filePath(QString::fromUtf8(n)), "x");
    // A folder whose name ends like a picture must not be listed; it appears in none of the
    // expected lists.
    QDir(dir.path()).mkdir(QStringLiteral("folder.bmp"));
    // Masks ignore case but compare the whole extension: "*.JPG" takes a.JPG and c.Jpg but not
    // b.jpeg, and "*.TIF" does not take d.TIFF. The picture mask leaves out d.TIFF and f.png.
    // "*.*" and an empty mask also take a name without a dot, while the file starting with a dot
    // is in no list.
    struct Case {
        QString mask;
        QStringList expected;
    } cases[] = {
        {QStringLiteral(u"画像ファイル"), {"a.JPG", "b.jpeg", "c.Jpg", "e.tif", "g.Emf"}},
        {QStringLiteral("*.JPG"), {"a.JPG", "c.Jpg"}},
        {QStringLiteral("*.TIF"), {"e.tif"}},
        {QStringLiteral("*.*"), {"a.JPG", "b.jpeg", "c.Jpg", "d.TIFF", "e.tif", "f.png", "g.Emf", "noext"}},
        {QString(), {"a.JPG", "b.jpeg", "c.Jpg", "d.TIFF", "e.tif", "f.png", "g.Emf", "noext"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Names(ListIllustFiles(dir.path(), c.mask)), c.expected) << c.mask.toStdString();
    // Full paths joined with the folder.
    EXPECT_EQ(ListIllustFiles(dir.path(), QStringLiteral("*.TIF")).value(0), dir.path() + QStringLiteral("/e.tif"));
}

TEST(IllustDlgControl, ConfigureRefusesConflictingFlags) {
    TScriptedView view;
    TIllustDlgControl control(view);
    // The second case passes a user folder, so its exception can come from the flag conflict alone
    // and not from the rule about a missing folder that the third case checks.
    const struct {
        int flags;
        QString user;
        const char16_t* message;
    } cases[] = {
        {idOther | idSubDir, QStringLiteral("/u"), u"idOtherとidSubDirが一緒に指定されてる"},
        {idUser | idDelete, QStringLiteral("/u"), u"idUserとidDeleteが一緒に指定されてる"},
        {idUser, QString(), u"idUserが指定されてるがUserDirectoryがない"},
    };
    for (const auto& c : cases) {
        try {
            control.Configure(QStringLiteral("/tmp"), 8, c.user, c.flags);
            // Reached only when Configure returns normally. The failure is not fatal, so the
            // remaining flag pairs are still tried.
            ADD_FAILURE() << "no exception for flags " << c.flags;
        } catch (const EIllustDlgException& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf16(c.message));
        }
    }
}

TEST(IllustDlgControl, PagingRanges) {
    // With 8 slots the maximum is files - 8, or 0 when that is negative, and the asked position is
    // clamped to 0..maximum. For 20 files the maximum is 12, so 100 becomes 12 and -3 becomes 0.
    // For 9 files position 5 becomes 1, and the slots show f01 to f08.
    struct Case {
        int files, position;
        bool scroll;
        int maximum, first, visible;
    } cases[] = {
        {0, 0, false, 0, 0, 0},   // an empty folder: hidden slots, no scroll bar
        {8, 0, false, 0, 0, 8},   // exactly as many files as slots
        {9, 0, true, 1, 0, 8},    // one more: the bar, and the last page starts at count - slots
        {9, 5, true, 1, 1, 8},
        {20, 8, true, 12, 8, 8},
        {20, 100, true, 12, 12, 8},
        {20, -3, true, 12, 0, 8},
        {3, 0, false, 0, 0, 3},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // The two-digit padding keeps name order equal to number order beyond f09, so slot i must
        // hold the file numbered first + i.
        for (int i = 0; i < c.files; ++i) Put(dir.filePath(QStringLiteral("f%1.bmp").arg(i, 2, 10, QLatin1Char('0'))), "x");
        TScriptedView view;
        TIllustDlgControl control(view);
        control.Configure(dir.path(), 8, QString(), idDelete);
        control.ShowPage(c.position);
        SCOPED_TRACE(testing::Message() << c.files << " files at " << c.position);
        EXPECT_EQ(control.Scroll().Visible, c.scroll);
        EXPECT_EQ(control.Scroll().Maximum, c.maximum);
        EXPECT_EQ(control.Scroll().Position, c.first);
        int visible = 0;
        for (size_t i = 0; i < control.Slots().size(); ++i) {
            const TThumbSlot& s = control.Slots()[i];
            visible += s.Visible;
            if (s.Visible) {
                EXPECT_EQ(QFileInfo(s.File).fileName(), QStringLiteral("f%1.bmp").arg(c.first + int(i), 2, 10, QLatin1Char('0')));
            }
        }
        EXPECT_EQ(visible, c.visible);
        // Showing files is not choosing one: until a slot is pressed the actions stay off,
        // whatever the number of files.
        EXPECT_FALSE(control.ActionsEnabled());
    }
}

TEST(IllustDlgControl, ThumbnailSizes) {
    // The height starts at A and the width follows from the proportions; if the width reaches M,
    // it becomes M and the height follows instead. For 400 × 100, height 81 would need width 324,
    // so the result is 81 wide and 20.25, rounded to 20, high. The 3 × 2 case shows that small
    // pictures are enlarged, and a zero side gives 1 × 1 and no division by zero.
    struct Case {
        int w, h, W, H, text;
        bool name;
        QSize expected;
    } cases[] = {
        // A = 117 - 16 - 20 = 81, M = 117 - 36 = 81.
        {400, 100, 117, 117, 16, true, QSize(81, 20)},   // wide: M wide, lower than A
        {100, 400, 117, 117, 16, true, QSize(20, 81)},   // tall: A high, narrower than M
        {100, 100, 117, 117, 16, true, QSize(81, 81)},
        {300, 200, 100, 100, 16, true, QSize(64, 43)},   // A = 64, M = 64: 96 ≥ M → 64 × round(42.67)
        {200, 300, 100, 100, 16, false, QSize(61, 92)},  // A = 92, M = 96: x = 61.33
        {3, 2, 117, 117, 16, true, QSize(81, 54)},
        {0, 10, 117, 117, 16, true, QSize(1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThumbnailSize(c.w, c.h, c.W, c.H, c.text, c.name), c.expected) << c.w << "x" << c.h;
}

TEST(IllustDlgControl, NamesSplitOnCharacterBoundaries) {
    // Every character 10 pixels wide: 10 fit in 100.
    auto width = [](const QString& s) { return int(s.size()) * 10; };
    // A name stays on one line only when it is narrower than 100. At exactly 100 it counts as two
    // lines with an empty second one. When splitting, the first line may fill the 100 completely:
    // ten characters of the second name go there. In the last case unit 10 is the first half of a
    // pair, so the split falls back to nine units.
    struct Case {
        QString name;
        QString first, second;
        bool two;
    } cases[] = {
        {QStringLiteral(u"梅.bmp"), QStringLiteral(u"梅.bmp"), QString(), false},
        {QStringLiteral(u"謹賀新年の富士山と日の出.bmp"), QStringLiteral(u"謹賀新年の富士山と日"), QStringLiteral(u"の出.bmp"), true},
        {QStringLiteral(u"123456789X"), QStringLiteral(u"123456789X"), QString(), true},  // exactly 100: not below
        // A surrogate pair (𠮷, two UTF-16 units) that would end on unit 10 stays whole.
        {QStringLiteral(u"あいうえおかきくけ𠮷野家.bmp"), QStringLiteral(u"あいうえおかきくけ"), QStringLiteral(u"𠮷野家.bmp"), true},
    };
    for (const Case& c : cases) {
        const TNameLines lines = SplitName(c.name, 100, width);
        EXPECT_EQ(lines.TwoLines, c.two) << c.name.toStdString();
        EXPECT_EQ(lines.First, c.first);
        EXPECT_EQ(lines.Second, c.second);
        // Putting the lines together must give the name back, so no character is lost or doubled
        // at the split.
        EXPECT_EQ(lines.First + lines.Second, c.name);
    }
}

// The two folders lie side by side in one temporary folder. The prompt is not passed to the
// control, yet the control's questions arrive in its log. The control is declared last, so it is
// destroyed before the view it was built on.
struct IllustFolderTest : ::testing::Test {
    QTemporaryDir dir;
    QString library, user;
    TScriptedPrompt prompt;
    TScriptedView view;
    std::unique_ptr<TIllustDlgControl> control;

    void SetUp() override {
        library = dir.filePath(QStringLiteral("library"));
        user = dir.filePath(QStringLiteral("user"));
        QDir().mkpath(library);
        QDir().mkpath(user);
        control = std::make_unique<TIllustDlgControl>(view);
        // Takes the place of the measuring done by real widgets: slots of 117 × 117 with a 16
        // pixel name line, which allow thumbnails of at most 81 × 81.
        control->SetThumbnailSizer([](int w, int h) { return ThumbnailSize(w, h, 117, 117, 16, true); });
    }
    // Selects the library file of that name through its slot, after its thumbnail is made.
    void Select(const QString& name) {
        // Each call makes one thumbnail and the result is false when none is left, so the loop
        // needs no body.
        while (control->LoadNextThumbnail()) {
        }
        for (size_t i = 0; i < control->Slots().size(); ++i)
            if (QFileInfo(control->Slots()[i].File).fileName() == name) control->PressSlot(int(i));
        // A failed assertion here leaves Select but not the calling test, which then goes on
        // without the wanted selection.
        ASSERT_EQ(QFileInfo(control->SelectedFile()).fileName(), name);
    }
};

TEST_F(IllustFolderTest, BrokenPictureIsARedCrossAndCannotBeChosen) {
    Put(library + QStringLiteral("/a_good.bmp"), SmallBmp(40, 20));
    Put(library + QStringLiteral("/b_broken.bmp"), QByteArray("BM this is not a bitmap at all"));
    control->Configure(library, 8, user, idUser);
    EXPECT_TRUE(control->ThumbnailsPending());
    int made = 0;
    while (control->LoadNextThumbnail()) ++made;
    // The broken file counts as well: false from LoadNextThumbnail means that nothing is pending,
    // not that a picture could not be read.
    EXPECT_EQ(made, 2);
    const TThumbSlot& good = control->Slots()[0];
    const TThumbSlot& broken = control->Slots()[1];
    EXPECT_TRUE(good.Enabled);
    EXPECT_EQ(good.Thumbnail.size(), QSize(81, 40));  // 40.5 to nearest even
    EXPECT_EQ(good.Thumbnail.pixelColor(40, 20), QColor(Qt::blue));
    EXPECT_TRUE(broken.Broken);
    EXPECT_FALSE(broken.Enabled);
    // The cross: red on the diagonal, white off it.
    const QImage& x = broken.Thumbnail;
    EXPECT_EQ(x.pixelColor(x.width() / 2, x.height() / 2), QColor(Qt::red));
    // Three pixels below the top edge at half the width lies well away from both diagonals.
    EXPECT_EQ(x.pixelColor(x.width() / 2, 3), QColor(Qt::white));
    control->PressSlot(1);
    EXPECT_TRUE(control->SelectedFile().isEmpty());
    EXPECT_FALSE(control->ActionsEnabled());
    control->PressSlot(0);
    EXPECT_TRUE(control->Slots()[0].Down);
    EXPECT_TRUE(control->ActionsEnabled());
    // The chosen picture is delivered in its own size, 40 wide, and not as the 81 wide thumbnail.
    std::shared_ptr<TIllust> illust = control->GetSelectedIllust();
    ASSERT_TRUE(illust);
    EXPECT_EQ(illust->Width(), 40);
    // A page change clears the selection.
    control->ShowPage(0);
    // Position 0 was already shown, so the selection is cleared by showing a page, not by a change
    // of position.
    EXPECT_FALSE(control->ActionsEnabled());
}

TEST_F(IllustFolderTest, RegistrationFlows) {
    Put(library + QStringLiteral(u"/梅.bmp"), SmallBmp(10, 10, Qt::red));
    // "old" and "taken" are marker contents: reading them back later tells whether a user file was
    // overwritten.
    Put(user + QStringLiteral(u"/梅.bmp"), "old");
    Put(user + QStringLiteral(u"/梅2.bmp"), "taken");
    control->Configure(library, 8, user, idUser);
    // Selected once for the whole test. The later steps rely on the selection surviving a
    // cancelled as well as a finished registration.
    Select(QStringLiteral(u"梅.bmp"));
    const QString exists = QStringLiteral(u"「梅.bmp」は既に登録されています\r上書きしますか？\rいいえを押すと名前を変更して登録します");

    // Cancel: nothing happens.
    prompt.Answer(TPromptAnswer::Cancel);
    control->RegisterSelected();
    EXPECT_EQ(prompt.Messages(), QStringList{exists});
    EXPECT_EQ(Read(user + QStringLiteral(u"/梅.bmp")), QByteArray("old"));

    // No, then names that are refused, a name taken, then a free name.
    prompt.Clear();
    prompt.Answer(TPromptAnswer::No);
    // Four names that are refused, one that is taken and one that is free. A refused name gives an
    // error message and the same box again; a taken one gives no message but is named in the
    // caption of the next box.
    view.Names = {QStringLiteral("../escape.bmp"), QStringLiteral("a/b.bmp"), QStringLiteral(".."), QString(),
                  QStringLiteral(u"梅2.bmp"), QStringLiteral(u"梅3.bmp")};
    control->RegisterSelected();
    const QString ask = QStringLiteral(u"登録用のファイル名を入力してください|現在のファイル名：[梅.bmp]|梅.bmp");
    const QString again = QStringLiteral(u"「梅2.bmp」は既に登録されています|現在のファイル名：[梅.bmp]|梅.bmp");
    // The proposed value stays the selected file's name in every box, not the name typed last.
    EXPECT_EQ(view.Captions, (QStringList{ask, ask, ask, ask, ask, again}));
    const QStringList log = prompt.Messages();
    // Entry 0 is the overwrite question, 1 to 4 are the refusals and 5 is the success report.
    ASSERT_EQ(log.size(), 6);
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(log[i].contains(QStringLiteral(u"ファイル名に使えません"))) << log[i].toStdString();
    EXPECT_EQ(log[5], QStringLiteral(u"「梅3.bmp」を登録しました"));
    EXPECT_EQ(Read(user + QStringLiteral(u"/梅3.bmp")), SmallBmp(10, 10, Qt::red));
    // Joined to the user folder, "../escape.bmp" would land in the folder above it, which is where
    // this looks.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape.bmp"))));
    EXPECT_EQ(Read(user + QStringLiteral(u"/梅2.bmp")), QByteArray("taken"));

    // No, then the name box cancelled.
    prompt.Clear();
    // Clearing the prompt does not touch the view's record. The six scripted names are used up, so
    // the next box is answered with nullopt.
    view.Captions.clear();
    prompt.Answer(TPromptAnswer::No);
    control->RegisterSelected();
    EXPECT_EQ(view.Captions.size(), 1);
    EXPECT_EQ(prompt.Messages().size(), 1);

    // Yes overwrites, keeping the file's date.
    prompt.Clear();
    prompt.Answer(TPromptAnswer::Yes);
    control->RegisterSelected();
    EXPECT_EQ(prompt.Messages().value(1), QStringLiteral(u"「梅.bmp」を上書きして登録しました"));
    EXPECT_EQ(Read(user + QStringLiteral(u"/梅.bmp")), SmallBmp(10, 10, Qt::red));
    EXPECT_EQ(QFileInfo(user + QStringLiteral(u"/梅.bmp")).lastModified(),
              QFileInfo(library + QStringLiteral(u"/梅.bmp")).lastModified());

    // A new name needs no question; the user folder is made when it is missing.
    QDir(user).removeRecursively();
    prompt.Clear();
    control->RegisterSelected();
    EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral(u"「梅.bmp」を登録しました")});
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral(u"/梅.bmp")));
}

TEST_F(IllustFolderTest, RegisteringTheUserFolderOntoItselfIsRefused) {
    const QByteArray bytes = SmallBmp(12, 8);
    Put(user + QStringLiteral(u"/松.bmp"), bytes);
    // The user folder seen through the other-folder page, by a second path (a link).
    const QString link = dir.filePath(QStringLiteral("view"));
    ASSERT_TRUE(QFile::link(user, link));
    // The paths through the link and through the user folder differ as text but lead to the same
    // file, so comparing the strings would not reveal it. Overwriting would use the file as source
    // and target at once.
    control->Configure(link, 6, user, idUser | idOther);
    Select(QStringLiteral(u"松.bmp"));
    prompt.Answer(TPromptAnswer::Yes);
    control->RegisterSelected();
    // One entry of kind "error" means that the refusal came in place of the overwrite question,
    // although a Yes was ready.
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].Kind, QStringLiteral("error"));
    EXPECT_EQ(prompt.Log()[0].Message, QStringLiteral(u"「松.bmp」はユーザー登録されている画像そのものです"));
    EXPECT_EQ(Read(user + QStringLiteral(u"/松.bmp")), bytes);
    // Hidden files are counted too, so a temporary copy left behind would be noticed.
    EXPECT_EQ(QDir(user).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(IllustFolderTest, DeletionAsksAndRefreshes) {
    for (int i = 0; i < 10; ++i) Put(user + QStringLiteral("/p%1.bmp").arg(i), SmallBmp(4, 4));
    control->Configure(user, 8, QString(), idDelete);
    EXPECT_FALSE(control->RegisterVisible());
    EXPECT_TRUE(control->DeleteVisible());
    // Ten files in 8 slots give a maximum of 2, so this page holds p2 to p9 and p9 sits in the
    // last slot.
    control->ShowPage(2);
    Select(QStringLiteral("p9.bmp"));
    prompt.Answer(TPromptAnswer::No);
    control->DeleteSelected();
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/p9.bmp")));
    EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral(u"p9.bmpを削除します\rよろしいですか？")});
    prompt.Answer(TPromptAnswer::Yes);
    // Called without a new Select: answering No has to keep the selection.
    control->DeleteSelected();
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/p9.bmp")));
    EXPECT_EQ(control->Files().size(), 9);
    // Nine files would still allow position 1, so 0 shows that the list starts again from the top
    // after a deletion instead of being clamped.
    EXPECT_EQ(control->Scroll().Position, 0);
    EXPECT_TRUE(control->SelectedFile().isEmpty());
}

}  // namespace

namespace {

TEST(IllustDlgControl, SubfolderListChoosesTheFolderListed) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral(u"冬/sub"));
    QDir(dir.path()).mkpath(QStringLiteral(u"Autumn"));
    Put(dir.filePath(QStringLiteral(u"top.bmp")), "x");
    Put(dir.filePath(QStringLiteral(u"冬/snow.bmp")), "x");
    Put(dir.filePath(QStringLiteral(u"Autumn/leaf.bmp")), "x");
    Put(dir.filePath(QStringLiteral(u"Autumn/moon.bmp")), "x");
    TScriptedView view;
    TIllustDlgControl control(view);
    control.Configure(dir.path(), 8, QString(), idSubDir);
    // Only direct subfolders are listed, so the nested "sub" is missing. Configure picks index 0,
    // and top.bmp, which lies in the parent folder itself, is never among the files.
    EXPECT_EQ(control.SubFolders(), (QStringList{QStringLiteral("Autumn"), QStringLiteral(u"冬")}));
    EXPECT_EQ(Names(control.Files()), (QStringList{QStringLiteral("leaf.bmp"), QStringLiteral("moon.bmp")}));
    control.SetSubFolderIndex(1);
    EXPECT_EQ(Names(control.Files()), QStringList{QStringLiteral("snow.bmp")});
    // No subfolders: no files either.
    control.Configure(dir.filePath(QStringLiteral(u"冬/sub")), 8, QString(), idSubDir);
    EXPECT_TRUE(control.SubFolders().isEmpty());
    EXPECT_TRUE(control.Files().isEmpty());
}

}  // namespace
