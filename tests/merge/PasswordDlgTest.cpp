/*
 * Drives the password dialog as a user would, finding its fields and buttons by object name. One
 * test works on the widget directly and checks when OK can be pressed; the other goes through the
 * prompt interface and checks what the caller's variables hold after OK and after Cancel. It needs
 * a running QApplication.
 */
#include "merge/ui/PasswordDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(PasswordDlg, OkOnlyWhileAFieldHoldsSomething) {
    TPasswordDlg dlg(QStringLiteral("/data/addr.mdb"), QString(), QString());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(u"ユーザ名とパスワードの入力"));
    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("OKBtn"));
    auto* user = dlg.findChild<QLineEdit*>(QStringLiteral("UserNameEdit"));
    auto* pass = dlg.findChild<QLineEdit*>(QStringLiteral("PasswordEdit"));
    ASSERT_TRUE(ok && user && pass);
    EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(ok->isEnabled());
    // Typing, clear() and setText() must all update the button, so the dialog has to follow every
    // text change and not just typed edits.
    QTest::keyClicks(pass, QStringLiteral("secret"));
    EXPECT_TRUE(ok->isEnabled());
    pass->clear();
    EXPECT_FALSE(ok->isEnabled());
    user->setText(QStringLiteral("admin"));
    EXPECT_TRUE(ok->isEnabled());
}

TEST(PasswordDlg, OkStoresBothValuesCancelKeepsThem) {
    TPasswordDlgPrompt prompt;
    QString user = QStringLiteral("old"), pass;
    // AskPassword blocks in the modal dialog's event loop, so the click has to be queued before
    // the call and runs once that loop is turning.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TPasswordDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg);
        dlg->findChild<QLineEdit*>(QStringLiteral("PasswordEdit"))->setText(QStringLiteral("pw"));
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
    });
    EXPECT_TRUE(prompt.AskPassword(QStringLiteral("loc"), user, pass));
    // The user field started with "old" and was left alone, so OK hands the same value back.
    EXPECT_EQ(user, QStringLiteral("old"));
    EXPECT_EQ(pass, QStringLiteral("pw"));
    QTimer::singleShot(0, [] {
        auto* dlg = QApplication::activeModalWidget();
        ASSERT_TRUE(dlg);
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
    });
    QString u2 = QStringLiteral("a"), p2 = QStringLiteral("b");
    EXPECT_FALSE(prompt.AskPassword(QStringLiteral("loc"), u2, p2));
    EXPECT_EQ(u2, QStringLiteral("a"));
}

}  // namespace
