/*
 * Tests the settings dialog against an environment object whose file lies in a temporary folder,
 * together with the window placement helpers and the input method switch. The dialog fills its
 * controls from the environment; OK writes them back to the object and the file, and Cancel leaves
 * both alone. What reached the file is checked by opening a second environment on it. Controls are
 * found by object name, so renaming one breaks these tests.
 */
#include "foundation/LBLEnviron.h"
#include "foundation/ui/EnvironDlg.h"
#include "foundation/ui/FEPControl.h"
#include "foundation/ui/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The position in this table is also the index passed to GetPath, so the order must match the path
// constants.
const char* const kEdits[6] = {"UserDataPathEdit",       "IllustDataPathEdit", "EyeDataPathEdit",
                               "MarkDataPathEdit",       "UserIllustDataPathEdit", "BackImageDataPathEdit"};
// In the same order as the edit boxes: button i fills edit box i.
const char* const kButtons[6] = {"UserDataPathBtn",       "IllustDataPathBtn", "EyeDataPathBtn",
                                 "MarkDataPathBtn",       "UserIllustDataPathBtn", "BackImageDataPathBtn"};

template <class W>
W* child(QWidget& dlg, const char* name) {
    W* w = dlg.findChild<W*>(QLatin1String(name));
    if (!w) ADD_FAILURE() << "no child " << name;
    return w;
}

class EnvironDlgTest : public ::testing::Test {
protected:
    // Only names the file; nothing is created until something is written. The fixture is built
    // anew for each test, so tests do not see each other's settings.
    QString file() const { return dir.filePath(QStringLiteral("moribantera2.ini")); }
    QTemporaryDir dir;
};

TEST_F(EnvironDlgTest, ShowsThePathsAndOKWritesThemAtOnce) {
    TLBLEnviron env(file());
    env.Paths().SetPath(dpEye, QStringLiteral("/srv/eye"));
    TEnvironDlg dlg(env);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(u"環境設定"));
    dlg.show();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(child<QLineEdit>(dlg, kEdits[i])->text(), env.Paths().GetPath(i)) << i;
    EXPECT_EQ(child<QLineEdit>(dlg, "EyeDataPathEdit")->text(), QStringLiteral("/srv/eye"));
    EXPECT_TRUE(child<QCheckBox>(dlg, "FepControlCheck")->isChecked());

    child<QLineEdit>(dlg, "UserDataPathEdit")->setText(QStringLiteral(u"/home/u/ラベル"));
    child<QLineEdit>(dlg, "MarkDataPathEdit")->clear();  // empty: back to the default
    child<QCheckBox>(dlg, "FepControlCheck")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(env.FEPControl);

    // A fresh object on the same file shows that OK alone stored the paths, as Save is not called
    // here.
    TLBLEnviron reread(file());
    EXPECT_EQ(reread.GetDocumentFolder(), QStringLiteral(u"/home/u/ラベル"));
    EXPECT_EQ(reread.Paths().GetPath(dpEye), QStringLiteral("/srv/eye"));
    EXPECT_EQ(reread.Paths().GetPath(dpMark), reread.Paths().DefaultPath(dpMark));
}

TEST_F(EnvironDlgTest, CancelChangesNothing) {
    TLBLEnviron env(file());
    const QString before = env.GetDocumentFolder();
    TEnvironDlg dlg(env);
    dlg.show();
    child<QLineEdit>(dlg, "UserDataPathEdit")->setText(QStringLiteral("/elsewhere"));
    child<QCheckBox>(dlg, "FepControlCheck")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(dlg, "CancelBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(env.FEPControl);
    EXPECT_EQ(TLBLEnviron(file()).GetDocumentFolder(), before);
    // The missing file shows that neither reading the settings nor cancelling the dialog writes
    // anything.
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(EnvironDlgTest, BrowseButtonsAskForAFolderNamedAfterThePath) {
    TLBLEnviron env(file());
    TEnvironDlg dlg(env);
    QStringList asked;
    QString answer;
    // Replaces the folder dialog, so no window opens. The lambda notes the title and start folder
    // and returns the answer variable, which it holds by reference, so that the test can set a new
    // answer before each click.
    dlg.SetFolderChooser([&](QWidget*, const QString& title, const QString& start) {
        asked << title + QLatin1Char('|') + start;
        return answer;
    });
    dlg.show();
    const char16_t* const titles[6] = {u"データ・パス", u"イラスト・データパス", u"アイキャッチ・データパス",
                               u"マーク・データパス", u"ユーザーイラスト・データパス", u"ラベル柄・データパス"};
    for (int i = 0; i < 6; ++i) {
        auto* edit = child<QLineEdit>(dlg, kEdits[i]);
        // Read before the click, since the click replaces the text that is expected as the start
        // folder.
        const QString start = edit->text();
        answer = QStringLiteral("/chosen/%1").arg(i);
        QTest::mouseClick(child<QPushButton>(dlg, kButtons[i]), Qt::LeftButton);
        // One more question for each click; stopping here also keeps last() away from an empty
        // list.
        ASSERT_EQ(asked.size(), i + 1);
        EXPECT_EQ(asked.last(), QString::fromUtf16(titles[i]) + QLatin1Char('|') + start);
        EXPECT_EQ(edit->text(), answer);
    }
    answer.clear();  // the folder dialog cancelled: the edit keeps its text
    QTest::mouseClick(child<QPushButton>(dlg, "MarkDataPathBtn"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(dlg, "MarkDataPathEdit")->text(), QStringLiteral("/chosen/3"));
}

TEST_F(EnvironDlgTest, ShowSettingsDialogIsModal) {
    TLBLEnviron env(file());
    bool sawDialog = false;
    // ShowSettingsDialog returns only when its dialog closes, so the clicks have to be queued
    // beforehand. The timer fires inside the dialog's own event loop, finds it as the active modal
    // widget and presses OK, which ends the wait.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TEnvironDlg*>(QApplication::activeModalWidget());
        sawDialog = dlg != nullptr;
        if (!dlg) return;
        child<QLineEdit>(*dlg, "BackImageDataPathEdit")->setText(QStringLiteral("/srv/back"));
        QTest::mouseClick(child<QPushButton>(*dlg, "OKBtn"), Qt::LeftButton);
    });
    ShowSettingsDialog(env);
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(env.Paths().GetPath(dpBackImage), QStringLiteral("/srv/back"));
}

TEST(WindowPlacement, ApplyThenTakeGivesTheSamePlacement) {
    TEnvMainSetting setting;
    setting.Maximized = false;
    // The placement holds left, top, right and bottom, while QRect takes a width and a height: 640
    // - 40 = 600 and 450 - 50 = 400.
    setting.Placement = {40, 50, 640, 450};
    QWidget window;
    ApplyWindowSetting(setting, window);
    window.show();
    EXPECT_EQ(window.geometry(), QRect(40, 50, 600, 400));
    TEnvMainSetting taken;
    TakeWindowSetting(taken, window);
    EXPECT_FALSE(taken.Maximized);
    EXPECT_EQ(taken.Placement, setting.Placement);

    setting.Maximized = true;
    ApplyWindowSetting(setting, window);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    TakeWindowSetting(taken, window);
    EXPECT_TRUE(taken.Maximized);
}

TEST_F(EnvironDlgTest, InputMethodFollowsTheStoreSwitch) {
    TLBLEnviron env(file());
    TEnviron* previous = SetEnviron(&env);
    QWidget w;
    // The input method is switched off in just one of the four combinations: control is on and the
    // mode is Close. With control off, the mode has no influence.
    struct Case {
        bool fep;
        TImeMode mode;
        bool enabled;
    } cases[] = {{true, TImeMode::Close, false}, {true, TImeMode::Open, true}, {false, TImeMode::Close, true}, {false, TImeMode::Open, true}};
    for (const auto& c : cases) {
        env.FEPControl = c.fep;
        // Starts from the opposite of the expected state, so that a call without any effect would
        // fail.
        w.setAttribute(Qt::WA_InputMethodEnabled, !c.enabled);
        ApplyImeMode(w, c.mode);
        EXPECT_EQ(w.testAttribute(Qt::WA_InputMethodEnabled), c.enabled) << c.fep << static_cast<int>(c.mode);
    }
    // The environment is local to this test, so the previous one must be put back before it goes
    // out of scope. The loop uses EXPECT rather than ASSERT, so a failed comparison does not skip
    // this line.
    SetEnviron(previous);
}

}  // namespace
