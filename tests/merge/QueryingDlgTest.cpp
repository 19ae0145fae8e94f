// The querying window: shown only after its delay, the other windows disabled while it is up
// and enabled again after, and its button stopping a real query that runs in the engine.

#include "Fixtures.h"

#include "merge/PutinDB.h"
#include "merge/SQLSetting.h"
#include "merge/ui/QueryingDlg.h"

#include "common/ScriptedPrompt.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(QueryingDlg, ShownAfterItsDelayWithTheOtherWindowsDisabled) {
    QWidget main;
    main.show();
    {
        TQueryingDlgProgress slow(60000);
        slow.Begin();
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(slow.Poll());
        EXPECT_EQ(slow.Dialog(), nullptr) << "a short query shows nothing";
        EXPECT_TRUE(main.isEnabled());
        slow.End();
    }
    TQueryingDlgProgress progress(50);
    progress.Begin();
    EXPECT_FALSE(progress.Poll());
    EXPECT_EQ(progress.Dialog(), nullptr);
    QThread::msleep(60);
    EXPECT_FALSE(progress.Poll());
    TQueryingDlg* dlg = progress.Dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral(u"問合せ実行中"));
    EXPECT_EQ(dlg->findChild<QLabel*>(QStringLiteral("MessageLabel"))->text(), QStringLiteral(u"ﾃﾞｰﾀﾍﾞｰｽに対する問合せを実行中です"));
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(dlg->isEnabled());

    // Closing the window asks to stop but leaves it up until the query ends.
    dlg->close();
    EXPECT_TRUE(progress.Poll());
    EXPECT_EQ(progress.Dialog(), dlg);
    progress.End();
    EXPECT_EQ(progress.Dialog(), nullptr);
    EXPECT_TRUE(main.isEnabled());

    // A window that was disabled before stays so.
    main.setEnabled(false);
    TQueryingDlgProgress now(0);
    now.Begin();
    now.Poll();
    ASSERT_NE(now.Dialog(), nullptr);
    now.End();
    EXPECT_FALSE(main.isEnabled());
}

TEST(QueryingDlg, ItsButtonStopsAQueryRunningInTheEngine) {
    QTemporaryDir dir;
    ASSERT_TRUE(fixture::WriteNumberedCsv(dir.filePath(QStringLiteral("ADDR.CSV")), 20000, QStringLiteral(u"佐藤")));
    TScriptedPrompt prompt;
    auto db = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), dir.path());

    TQueryingDlgProgress progress(0);
    SetQueryProgress(&progress);
    bool clicked = false;
    // Runs inside the query, when the window handles its events.
    QTimer::singleShot(0, [&] {
        auto* dlg = progress.Dialog();
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
        clicked = true;
    });
    TDirectSQL sql;
    sql.lines = {QStringLiteral("SELECT * FROM [ADDR.CSV] ORDER BY [名前] DESC")};
    QString message;
    try {
        sql.OpenDataset(*db, false);
    } catch (const EDBEngineError& e) {
        message = e.Message();
    }
    SetQueryProgress(nullptr);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(message, QStringLiteral(u"中止しました"));
    EXPECT_EQ(progress.Dialog(), nullptr) << "the window goes with the query";
}

}  // namespace
