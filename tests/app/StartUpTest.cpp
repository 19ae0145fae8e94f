// Start-up: the start dialog's buttons (new, open, cancelling the file dialog, 終了) and the
// first-run set-up of the data folders with the settings in a temporary XDG folder.

#include "app/FirstRun.h"
#include "app/LPMain.h"
#include "app/Start.h"
#include "common/ScriptedPrompt.h"
#include "common/TestPaper.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "foundation/LBLEnviron.h"
#include "paper/PaperDef.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct StartUpTest : ::testing::Test {
    QTemporaryDir dir;
    static void SetUpTestSuite() {
        RegisterPaperKinds();
        if (!DrawObjManager().Initialized()) RegisterDrawObjKinds(DrawObjManager());
    }
};

// Makes a sheet when asked, counting the questions; none while answers is false.
struct TCountingSheets : TOpenSheetList {
    int* asked;
    bool* give;
    std::unique_ptr<TSheetObject> NewSheet() override {
        ++*asked;
        if (!*give) return nullptr;
        auto sheet = SheetManager().NewSheet();
        sheet->SetPaper(MakeRepeatedPaper({QStringLiteral(u"名刺"), TCoordPoint(21000, 29700), TCoordPoint(1000, 1000), TCoordPoint(0, 0), TCoordPoint(9100, 5500), 5, 2}), false, false, false);
        return sheet;
    }
};

// Runs each step once the modal dialog it names is up (waiting for it, at most 5 s; a step
// whose dialog never shows is reported and the rest is dropped).
struct TStep {
    const char* dialog;
    std::function<void(QWidget&)> run;
};
void Drive(std::vector<TStep> steps) {
    auto queue = std::make_shared<std::vector<TStep>>(std::move(steps));
    auto next = std::make_shared<std::function<void(size_t, int)>>();
    *next = [queue, next](size_t i, int tries) {
        if (i >= queue->size()) return;
        QTimer::singleShot(10, [queue, next, i, tries] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != QLatin1String((*queue)[i].dialog)) {
                if (qEnvironmentVariableIsSet("MB_TRACE_STEPS") && tries % 100 == 0) fprintf(stderr, "waiting %s, have %s\n", (*queue)[i].dialog, w ? qPrintable(w->objectName()) : "none");
                if (tries < 500) return (*next)(i, tries + 1);
                ADD_FAILURE() << (*queue)[i].dialog << " did not show";
                if (w) w->close();
                return;
            }
            if (qEnvironmentVariableIsSet("MB_TRACE_STEPS")) fprintf(stderr, "step %zu %s\n", i, (*queue)[i].dialog);
            // The next step first: this one may open a dialog of its own and wait in it.
            (*next)(i + 1, 0);
            (*queue)[i].run(*w);
        });
    };
    (*next)(0, 0);
}

TEST_F(StartUpTest, TheStartDialogsButtons) {
    TScriptedPrompt prompt;
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm window(environ);
    int asked = 0;
    bool give = false;
    auto sheets = std::make_unique<TCountingSheets>();
    sheets->asked = &asked;
    sheets->give = &give;
    window.Control().SetOpenSheets(std::move(sheets));

    // 終了 at once: the program is to end.
    QString caption;
    bool newChecked = false;
    Drive({{"StartDlg", [&](QWidget& w) {
        QWidget* dlg = &w;
        caption = dlg->windowTitle();
        newChecked = dlg->findChild<QRadioButton*>(QStringLiteral("NewButton"))->isChecked();
        EXPECT_EQ(dlg->findChild<QPushButton*>(QStringLiteral("EndBtn"))->toolTip(), QStringLiteral(u"システムを終了します。"));
        dlg->findChild<QPushButton*>(QStringLiteral("EndBtn"))->click();
    }}});
    EXPECT_FALSE(window.Control().ProcessCommandLine({}, true));
    EXPECT_EQ(caption, QStringLiteral(u"モリバンテラ２"));
    EXPECT_TRUE(newChecked);

    // Open, the file dialog cancelled: the start dialog stays; New, paper selection cancelled:
    // it stays; New again with a paper: a document, and the dialog is gone.
    bool stayedAfterOpen = false, stayedAfterNew = false;
    Drive({
        {"StartDlg", [&](QWidget& dlg) {
            dlg.findChild<QRadioButton*>(QStringLiteral("OpenButton"))->setChecked(true);
            dlg.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        }},
        {"OpenDialog", [&](QWidget& open) { static_cast<QDialog&>(open).reject(); }},
        {"StartDlg", [&](QWidget& dlg) {
            stayedAfterOpen = true;
            dlg.findChild<QRadioButton*>(QStringLiteral("NewButton"))->setChecked(true);
            dlg.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        }},
        {"StartDlg", [&](QWidget& dlg) {
            stayedAfterNew = true;
            give = true;
            dlg.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        }},
    });
    EXPECT_TRUE(window.Control().ProcessCommandLine({}, true));
    EXPECT_TRUE(stayedAfterOpen);
    EXPECT_TRUE(stayedAfterNew);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(window.Control().Slots().size(), 1u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(prompt.Log().empty());
}

// The settings file of a user without one, the XDG folders pointing into a temporary folder.
struct TXdgHome {
    QTemporaryDir root;
    QByteArray oldHome, oldConfig, oldData;
    TXdgHome() {
        oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME"), oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", root.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (root.path() + QStringLiteral("/data")).toLocal8Bit());
    }
    ~TXdgHome() {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        qputenv("XDG_DATA_HOME", oldData);
    }
    QString SettingsFile() const { return root.path() + QStringLiteral("/config/VEMDOR/moribantera2.ini"); }
};

TEST_F(StartUpTest, FirstRunSetUpOfTheDataFolders) {
    TXdgHome home;
    // The program folder holds Illust and Eye but not Mark or BackImage.
    const QString program = dir.filePath(QStringLiteral("share"));
    for (const char* sub : {"Illust", "Eye"}) ASSERT_TRUE(QDir().mkpath(program + u'/' + QLatin1String(sub)));
    const QString drive = QStringLiteral("/media/cdrom");
    const QString root = QString(kLBLRootKey).replace(u'\\', u'/');
    {
        QSettings s(home.SettingsFile(), QSettings::IniFormat);
        s.setValue(root + QStringLiteral("/CD-ROM Drive"), drive);
    }
    struct Row {
        TLBLDataPath index;
        QString stored;  // empty: nothing written
    };
    const std::vector<Row> rows{{dpIllust, {}}, {dpEye, {}}, {dpMark, drive + QStringLiteral("/Mark")}, {dpBackImage, drive + QStringLiteral("/BackImage")}};
    {
        TLBLEnviron environ(home.SettingsFile());
        FirstRunSetUp(environ, program);
    }
    QSettings s(home.SettingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(s.contains(root + QStringLiteral("/CD-ROM Drive")));
    const QStringList names{QStringLiteral("MyLabel"), QStringLiteral("Illust"), QStringLiteral("Eye"), QStringLiteral("Mark"),
                            QStringLiteral("MyIllust"), QStringLiteral("BackImage")};
    for (const Row& row : rows) {
        SCOPED_TRACE(names[row.index].toStdString());
        EXPECT_EQ(s.value(root + QStringLiteral("/DataPaths/") + names[row.index]).toString(), row.stored);
    }
    // The user's folders are made in the XDG folders.
    EXPECT_TRUE(QFileInfo(home.root.path() + QStringLiteral("/Documents/MyLabel")).isDir());
    EXPECT_TRUE(QFileInfo(home.root.path() + QStringLiteral("/data/moribantera/MyIllust")).isDir());

    // A second start changes nothing, even with the Mark folder gone from the program folder.
    s.remove(root + QStringLiteral("/DataPaths/Mark"));
    s.sync();
    {
        TLBLEnviron environ(home.SettingsFile());
        FirstRunSetUp(environ, program);
    }
    s.sync();
    EXPECT_FALSE(s.contains(root + QStringLiteral("/DataPaths/Mark")));
}

}  // namespace
