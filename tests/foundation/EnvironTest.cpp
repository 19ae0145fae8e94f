/*
 * Tests the settings store on an INI file in a temporary folder: window placement, switches, data
 * paths and extensions. Load and Save move the settings and the extensions' values together,
 * whereas a data path is written as soon as it is set. The tests look at the file both through a
 * second environment and directly through QSettings, so that the stored key names are checked as
 * well as the values. Values that cannot be used give way to defaults, and a failed write is shown
 * to the user once.
 */
#include "foundation/DataPaths.h"
#include "foundation/LBLEnviron.h"

#include "common/ScriptedPrompt.h"
#include "common/TestUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Spelled out here instead of being taken from the code under test, so a changed key path fails a
// test; settings already saved under the old path would no longer be found. The closing slash lets
// a value name be appended.
const QString kSettings = QStringLiteral(u"Software/VEMDOR/モリバンテラ２/1.0/Settings/");
const QString kDataPaths = QStringLiteral(u"Software/VEMDOR/モリバンテラ２/1.0/DataPaths/");

class EnvironTest : public ::testing::Test {
protected:
    QString file() const { return dir.filePath(QStringLiteral("moribantera2.ini")); }
    // Writes raw values as another program (or a hand edit) would have left them.
    void store(std::initializer_list<std::pair<QString, QVariant>> values) {
        // The local QSettings writes the file when it is destroyed, so the values are there once
        // the function returns. Keys that are not named keep their earlier values, so several
        // calls in one test add up.
        QSettings s(file(), QSettings::IniFormat);
        for (const auto& [k, v] : values) s.setValue(k, v);
    }
    QTemporaryDir dir;
};

TEST_F(EnvironTest, WithoutASettingsFileEverythingHasItsDefault) {
    TLBLEnviron env(file());
    env.Load();
    EXPECT_TRUE(env.MainWindow().Maximized);
    EXPECT_EQ(env.MainWindow().Placement, (TRect{0, 0, 600, 400}));
    EXPECT_TRUE(env.FEPControl);
    EXPECT_TRUE(env.KeepIllustAspect);

    // The supplied collections lie in the read-only data folder beside bin/.
    const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/moribantera"));
    // bin/ and share/ are neighbours, so the path goes up one level from the program; cleanPath
    // removes the dots so that the strings can be compared.
    EXPECT_EQ(ProgramDataFolder(), program);
    EXPECT_EQ(env.Paths().GetPath(dpIllust), program + QStringLiteral("/Illust"));
    EXPECT_EQ(env.Paths().GetPath(dpEye), program + QStringLiteral("/Eye"));
    EXPECT_EQ(env.Paths().GetPath(dpMark), program + QStringLiteral("/Mark"));
    EXPECT_EQ(env.Paths().GetPath(dpBackImage), program + QStringLiteral("/BackImage"));
    // The user's folders are in the XDG locations.
    EXPECT_EQ(env.GetDocumentFolder(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/MyLabel"));
    EXPECT_EQ(env.GetUserIllustFolder(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                             QStringLiteral("/moribantera/MyIllust"));

    EXPECT_FALSE(QFile::exists(file())) << "reading must not create the file";
}

TEST_F(EnvironTest, SaveAndLoadKeepTheKeyPathsNamesAndValues) {
    {
        TLBLEnviron env(file());
        env.MainWindow().Maximized = false;
        env.MainWindow().Placement = {30, 40, 830, 640};
        env.FEPControl = false;
        env.Save();
        EXPECT_FALSE(env.WriteFailed());
    }
    {
        // Reads the file without the environment. Saving and loading alone would also pass with
        // wrong key names, as long as both sides used the same ones. The booleans are compared as
        // text to fix their stored form.
        QSettings raw(file(), QSettings::IniFormat);
        EXPECT_EQ(raw.value(kSettings + QStringLiteral("MainWinMaximized")).toString(), QStringLiteral("false"));
        EXPECT_EQ(raw.value(kSettings + QStringLiteral("MainWinLeft")).toInt(), 30);
        EXPECT_EQ(raw.value(kSettings + QStringLiteral("MainWinTop")).toInt(), 40);
        EXPECT_EQ(raw.value(kSettings + QStringLiteral("MainWinRight")).toInt(), 830);
        EXPECT_EQ(raw.value(kSettings + QStringLiteral("MainWinBottom")).toInt(), 640);
        EXPECT_EQ(raw.value(kSettings + QStringLiteral("FEPControl")).toString(), QStringLiteral("false"));
    }
    TLBLEnviron env(file());
    env.Load();
    EXPECT_FALSE(env.MainWindow().Maximized);
    EXPECT_EQ(env.MainWindow().Placement, (TRect{30, 40, 830, 640}));
    EXPECT_FALSE(env.FEPControl);
}

TEST(EnvWindowSetting, PlacementValidation) {
    const QSize screen(1024, 768);
    // A placement has to be at least 20 pixels wide and high and must leave 20 pixels within reach
    // on the screen. On a width of 1024 a left edge of 1004 leaves exactly 20 and passes, and 1005
    // leaves 19 and fails; the right and bottom edges must be at 20 or more. In the rows near the
    // 32-bit limits, left + 20 or right - left does not fit in 32 bits, so the check must not
    // compute them in that width.
    struct Case {
        TRect r;
        bool valid;
        const char* why;
    } cases[] = {
        {{0, 0, 600, 400}, true, "the default"},
        {{5000, 100, 5600, 500}, false, "right of a 1024-pixel screen"},
        {{1004, 0, 1100, 400}, true, "left exactly 20 before the right edge"},
        {{1005, 0, 1100, 400}, false, "left 19 before the right edge"},
        {{0, 748, 600, 900}, true, "top exactly 20 before the bottom edge"},
        {{0, 749, 600, 900}, false, "top 19 before the bottom edge"},
        {{100, 100, 120, 120}, true, "20 by 20"},
        {{100, 100, 119, 300}, false, "19 wide"},
        {{100, 100, 300, 119}, false, "19 high"},
        {{100, 100, 50, 300}, false, "right before left"},
        {{-500, 0, 19, 400}, false, "right edge at 19"},
        {{-500, 0, 20, 400}, true, "right edge at 20, mostly off screen to the left"},
        {{0, -500, 600, 19}, false, "bottom edge at 19"},
        {{INT32_MAX - 5, 0, INT32_MAX, 400}, false, "no overflow near the 32-bit limit"},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, true, "huge but reachable"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TEnvWindowSetting::IsValidPlacement(c.r, screen), c.valid) << c.why;
    // A default QSize is invalid, which stands for having no screen to compare with.
    EXPECT_TRUE(TEnvWindowSetting::IsValidPlacement({5000, 5000, 5600, 5500}, QSize())) << "no screen: edges not checked";
}

TEST_F(EnvironTest, StoredPlacementIsValidatedAndUnreadableValuesGiveTheDefaults) {
    // Off every screen this test can have: replaced, the stored flag is kept.
    store({{kSettings + QStringLiteral("MainWinMaximized"), false},
           {kSettings + QStringLiteral("MainWinLeft"), 50000},
           {kSettings + QStringLiteral("MainWinTop"), 100},
           {kSettings + QStringLiteral("MainWinRight"), 50600},
           {kSettings + QStringLiteral("MainWinBottom"), 500}});
    {
        TLBLEnviron env(file());
        env.Load();
        // Only the rectangle is judged unusable; the flag read along with it stays as stored.
        EXPECT_FALSE(env.MainWindow().Maximized);
        EXPECT_EQ(env.MainWindow().Placement, (TRect{0, 0, 600, 400}));
    }
    // One value that is not a number: maximised over the default rectangle.
    store({{kSettings + QStringLiteral("MainWinLeft"), 10},
           {kSettings + QStringLiteral("MainWinRight"), 500},
           {kSettings + QStringLiteral("MainWinTop"), QStringLiteral("abc")}});
    {
        TLBLEnviron env(file());
        env.Load();
        // The file still holds false from the first store call, but one unreadable number discards
        // the whole placement, including the flag.
        EXPECT_TRUE(env.MainWindow().Maximized);
        EXPECT_EQ(env.MainWindow().Placement, (TRect{0, 0, 600, 400}));
    }
    // A registry-style boolean (a number) is read as one.
    store({{kSettings + QStringLiteral("MainWinTop"), 20}, {kSettings + QStringLiteral("FEPControl"), 0}});
    TLBLEnviron env(file());
    env.Load();
    EXPECT_FALSE(env.MainWindow().Maximized);
    // Only the top was replaced this time. Left 10 and right 500 come from the second store call,
    // bottom 500 and the false flag from the first, and together they form a valid rectangle of
    // 490 by 480.
    EXPECT_EQ(env.MainWindow().Placement, (TRect{10, 20, 500, 500}));
    EXPECT_FALSE(env.FEPControl);
}

TEST_F(EnvironTest, DataPathsAreWrittenAtOnceAndAnEmptyValueGivesTheDefault) {
    TLBLEnviron env(file());
    // Remembered before SetPath replaces it, for the comparison further down.
    const QString defaultDoc = env.Paths().GetPath(dpMyLabel);
    env.Paths().SetPath(dpMyLabel, QStringLiteral(u"/srv/ラベル"));
    env.Paths().SetPath(dpMark, QStringLiteral("/srv/marks, old"));  // a comma must survive

    TLBLEnviron other(file());  // no Save: the paths are in the file already
    EXPECT_EQ(other.GetDocumentFolder(), QStringLiteral(u"/srv/ラベル"));
    EXPECT_EQ(other.Paths().GetPath(dpMark), QStringLiteral("/srv/marks, old"));

    store({{kDataPaths + QStringLiteral("MyLabel"), QString()}});
    EXPECT_EQ(TLBLEnviron(file()).GetDocumentFolder(), defaultDoc);
    // A hand edit that drops the quotes turns the comma into a list; the path stays whole.
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // Confirms that the path was written in quotes. Otherwise the replacement below would find
    // nothing, and the test would go on with an unchanged file.
    ASSERT_TRUE(text.contains("\"/srv/marks, old\"")) << text.constData();
    text.replace("\"/srv/marks, old\"", "/a, b");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    // QSettings reads an unquoted comma as a separator and returns a list of two strings; the path
    // has to be put together again, with the comma and the blank.
    EXPECT_EQ(TLBLEnviron(file()).Paths().GetPath(dpMark), QStringLiteral("/a, b"));
}

TEST_F(EnvironTest, AskingForAPathWithoutARootKeyIsAProgramError) {
    // A set of paths that has a name but no root key, so any lookup through GetPath must fail.
    // Both folder methods use index 0, the only name it has.
    struct TPlainPaths : TExtensionImpl<TPlainPaths, TEnvPathSettings> {
        TPlainPaths() { Names = {QStringLiteral("X")}; }
        QString GetDocumentFolder() const override { return GetPath(0); }
        QString GetUserIllustFolder() const override { return GetPath(0); }
    };
    TEnviron env(file());
    // The plain environment has no path settings until SetPathSettings hands it some.
    EXPECT_THROW(env.Paths(), EEnvironException);
    env.SetPathSettings(std::make_unique<TPlainPaths>());
    try {
        env.GetDocumentFolder();
        ADD_FAILURE() << "no exception";
    } catch (const EEnvironException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Program Error"));
    }
    TLBLEnviron lbl(file());
    // The label environment has six paths, 0 to 5, so 6 is the first index outside.
    EXPECT_THROW(lbl.Paths().GetPath(6), EListError);
}

TEST_F(EnvironTest, AFailedWriteIsReportedOnceAndLogged) {
    // The folder of the settings file is a regular file: nothing can be created there.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    // Opening for writing creates the file, and its name can then no longer serve as a folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Has to exist before the first failing write, so that the warning is caught here.
    TScriptedPrompt prompt;
    TLBLEnviron env(dir.filePath(QStringLiteral("blocker/moribantera2.ini")));
    // Three writes fail in a row, by Save, by SetPath and by Save again, and together they may
    // show only one warning.
    env.Save();
    env.Paths().SetPath(dpMyLabel, QStringLiteral("/x"));
    env.Save();
    EXPECT_TRUE(env.WriteFailed());
    ASSERT_EQ(prompt.Log().size(), 1u) << "shown once, not at every write";
    EXPECT_EQ(prompt.Log()[0].Kind, QStringLiteral("warning"));
    EXPECT_TRUE(prompt.Log()[0].Message.startsWith(QStringLiteral(u"設定を保存できません\r")));
    EXPECT_TRUE(prompt.Log()[0].Message.contains(QStringLiteral("blocker/moribantera2.ini")));

    // A writable file reports nothing.
    TLBLEnviron ok(file());
    ok.Save();
    // The failure state belongs to one environment, so the earlier errors do not mark this one;
    // the log keeps its single entry.
    EXPECT_FALSE(ok.WriteFailed());
    EXPECT_EQ(prompt.Log().size(), 1u);
}

TEST_F(EnvironTest, ExtensionsLoadAndSaveInTheSettingsGroupAndAFailingOneDoesNotStopTheOthers) {
    // Keeps one number under a bare key. The environment has already opened its settings group
    // when it calls these methods, which the full key path read further down confirms.
    struct TCountExt : TExtensionImpl<TCountExt, TEnvironExtension> {
        int32_t Count = 0;
        void LoadSettings(QSettings& s) override { RegReadInteger(s, QStringLiteral("Count"), Count); }
        void SaveSettings(QSettings& s) override { s.setValue(QStringLiteral("Count"), Count); }
    };
    // Throws on both loading and saving, to show that one extension's exception does not end the
    // loop over the others.
    struct TBrokenExt : TExtensionImpl<TBrokenExt, TEnvironExtension> {
        void LoadSettings(QSettings&) override { throw Exception(QStringLiteral("broken")); }
        void SaveSettings(QSettings&) override { throw Exception(QStringLiteral("broken")); }
    };
    {
        TLBLEnviron env(file());
        // Added before the counting extension: if its exception ended the loop, the count would be
        // neither saved nor loaded.
        env.AddExtension(std::make_unique<TBrokenExt>());
        auto ext = std::make_unique<TCountExt>();
        ext->Count = 7;
        env.AddExtension(std::move(ext));
        // The pointer was moved into the environment, so the extension is found again by its type;
        // adding it also linked it back to its environment.
        EXPECT_EQ(env.FindExtension<TCountExt>()->environ(), &env);
        env.Save();
    }
    EXPECT_EQ(QSettings(file(), QSettings::IniFormat).value(kSettings + QStringLiteral("Count")).toInt(), 7);
    TLBLEnviron env(file());
    env.AddExtension(std::make_unique<TBrokenExt>());
    env.AddExtension(std::make_unique<TCountExt>());
    env.Load();
    // A new extension starts at 0, so the 7 can only come from the file.
    EXPECT_EQ(env.FindExtension<TCountExt>()->Count, 7);
}

}  // namespace
