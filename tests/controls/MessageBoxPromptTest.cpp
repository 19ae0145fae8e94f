/*
 * Tests the message-box prompt by answering real modal boxes. A clicker is armed first; its
 * zero-delay timer fires inside the event loop of the box that the prompt call then opens, records
 * the text and buttons, and closes the box so that the call can return.
 */
#include "controls/MessageBoxPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Clicks the button with the given text on the message box that is about to open, and
// remembers what the box showed.
struct BoxClicker {
    QString buttonText;
    QString seenText;
    QStringList seenButtons;

    void arm() {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenText = box->text();
            for (QAbstractButton* b : box->buttons()) seenButtons << b->text();
            // The text must match in full, including the mnemonic such as "(&Y)". Without a match
            // the box is rejected, so the test does not hang.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == buttonText) return b->click();
            box->reject();
        });
    }
};

}  // namespace

TEST(MessageBoxPrompt, AnswersFollowTheClickedJapaneseButton) {
    TMessageBoxPrompt prompt;
    struct Case {
        const char16_t* click;
        TPromptAnswer expected;
    } cases[] = {
        {u"はい(&Y)", TPromptAnswer::Yes},
        {u"すべていいえ(&O)", TPromptAnswer::NoToAll},
        {u"キャンセル", TPromptAnswer::Cancel},
    };
    for (const auto& c : cases) {
        // A new clicker for each case, because seenButtons is appended to and the count of 5 is
        // exact.
        BoxClicker clicker{QString::fromUtf16(c.click), {}, {}};
        clicker.arm();
        TPromptAnswer a = prompt.YesAllNoAllCancel(QStringLiteral(u"保存しますか？\r二行目"), TPromptAnswer::Cancel);
        EXPECT_EQ(a, c.expected);
        EXPECT_EQ(clicker.seenText, QStringLiteral(u"保存しますか？\n二行目")) << "\\r is one line break";
        EXPECT_EQ(clicker.seenButtons.size(), 5);
    }
}

TEST(MessageBoxPrompt, ClosingAQuestionWithoutAButtonCancelsOrSaysNo) {
    TMessageBoxPrompt prompt;
    // No button has this text, so both questions below are closed by reject(). The default passed
    // is Yes, which shows that closing does not return the default.
    BoxClicker clicker{QStringLiteral("none"), {}, {}};
    clicker.arm();
    EXPECT_EQ(prompt.YesNoCancel(QStringLiteral(u"閉じますか"), TPromptAnswer::Yes), TPromptAnswer::Cancel);
    clicker.arm();
    EXPECT_EQ(prompt.YesNo(QStringLiteral(u"閉じますか"), TPromptAnswer::Yes), TPromptAnswer::No);
}
