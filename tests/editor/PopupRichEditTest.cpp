// The in-place text editor: where it opens and how it grows, what closes it, that the host
// window's shortcuts keep off its keys, and editing and creating text objects of a card with it.

#include "PropEditTestKit.h"

#include "common/ScriptedPrompt.h"
#include "document/objects/DrawCharacter.h"
#include "editor/PopupRichEdit.h"
#include "foundation/Geometry.h"
#include "graphics/FontAlias.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QScreen>
#include <QTest>

namespace {

// Delivers text the way an input method does, since Japanese characters have no keys of their own
// to click. sendEvent returns only once the event is handled, so callers can check the result at
// once.
void Commit(QWidget& w, const QString& text) {
    QInputMethodEvent e(QString(), {});
    e.setCommitString(text);
    QApplication::sendEvent(&w, &e);
}

// The height is negative and in millimetres: twelve points times the millimetres in a point.
TRichEditFont Gothic12() {
    TRichEditFont f;
    f.Height = -12 * double(kMmPerPoint);
    return f;
}

// A main window stand-in with a drawing plane, and an editor that records its closings.
class PopupRichEdit : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFonts();
        Window.setGeometry(40, 30, 640, 420);
        Plane = new QWidget(&Window);
        // Plane sits at (10, 20) inside the window, so its coordinates differ from both the
        // window's and the screen's. The window owns it as its parent, and nothing here deletes
        // it.
        Plane->setGeometry(10, 20, 600, 380);
        Window.show();
        QApplication::setActiveWindow(&Window);
    }
    // Each closing appends one entry to Closings, true when the text was changed, so the list
    // gives both the number of closings and their results.
    void Open(const QRect& rect, const QStringList& lines, bool vertical = false) {
        Popup.Open(*Plane, rect, lines, vertical, Gothic12(), [this](bool changed) { Closings << changed; });
    }
    QWidget Window;
    QWidget* Plane = nullptr;
    TPopupRichEdit Popup;
    QList<bool> Closings;
};

}  // namespace

TEST_F(PopupRichEdit, OpensOverTheObjectAndGrowsWithTheText) {
    Open(QRect(50, 40, 120, 30), {QStringLiteral("abc")});
    ASSERT_TRUE(Popup.IsOpen());
    EXPECT_TRUE(Popup.isVisible());
    EXPECT_EQ(Popup.Lines(), QStringList{QStringLiteral("abc")});
    EXPECT_TRUE(Popup.RichEdit().testAttribute(Qt::WA_InputMethodEnabled));
    const int h = Popup.RichEdit().LineHeight();
    // Twelve points at 96 dots an inch: 12 × 96 / 72 = 16 pixels.
    ASSERT_EQ(h, 16);
    const QPoint at = Plane->mapToGlobal(QPoint(50, 40));
    // The height is the lines plus three spare ones, 16 + 48 = 64; the width stays the object's
    // 120 because "abc" is shorter.
    EXPECT_EQ(Popup.geometry(), QRect(at, QSize(120, 1 * h + 3 * h)));

    // Typing widens it once the text is longer than the object; every line adds one line height.
    Commit(Popup.RichEdit(), QStringLiteral(u"東京都千代田区千代田一丁目"));
    // Makes sure that the text really has outgrown the object, or the next check would say nothing
    // about widening.
    EXPECT_GT(Popup.RichEdit().WidestLine() + 20, 120);
    EXPECT_EQ(Popup.geometry().width(), Popup.RichEdit().WidestLine() + 20);
    QTest::keyClick(&Popup.RichEdit(), Qt::Key_Return);
    QTest::keyClick(&Popup.RichEdit(), Qt::Key_Return);
    // Two returns make three lines: 48 + 48 = 96.
    EXPECT_EQ(Popup.geometry().height(), 3 * h + 3 * h);
    EXPECT_EQ(Popup.geometry().topLeft(), at);
    Popup.Finish();
    EXPECT_EQ(Closings, QList<bool>{true});
    EXPECT_FALSE(Popup.isVisible());
    Popup.Finish();  // once only
    EXPECT_EQ(Closings.size(), 1);

    // Vertical: the lines make it wide, the longest line tall.
    Open(QRect(50, 40, 30, 40), {QStringLiteral(u"一二三四五"), QStringLiteral(u"六")}, true);
    EXPECT_EQ(Popup.geometry().size(), QSize(2 * h + 3 * h, Popup.RichEdit().WidestLine() + 20));
    EXPECT_EQ(Popup.RichEdit().WidestLine(), 5 * h);

    // Never more than two thirds of the screen, and kept on it.
    const QRect screen = Plane->screen()->availableGeometry();
    // The object sits in the plane's bottom right corner and sixty characters of 16 pixels need
    // 960, which tests the width limit and the shift back onto the screen together.
    Open(QRect(Plane->width() - 40, Plane->height() - 20, 30, 10), {QString(60, QChar(u'長'))});
    EXPECT_EQ(Popup.geometry().width(), screen.width() * 2 / 3);
    EXPECT_TRUE(screen.contains(Popup.geometry())) << Popup.geometry().x() << "," << Popup.geometry().y();
    Popup.Finish();
}

TEST_F(PopupRichEdit, EscapeOrAClickElsewhereInTheWindowClosesIt) {
    Open(QRect(10, 10, 200, 40), {QStringLiteral(u"様")});
    // Tab neither closes the editor nor puts anything into the text.
    QTest::keyClick(&Popup.RichEdit(), Qt::Key_Tab);
    EXPECT_TRUE(Popup.IsOpen());
    EXPECT_EQ(Popup.Lines(), QStringList{QStringLiteral(u"様")});
    QTest::keyClick(&Popup.RichEdit(), Qt::Key_Escape);
    EXPECT_FALSE(Popup.IsOpen());
    // Nothing was typed, so the closing reports no change.
    EXPECT_EQ(Closings, QList<bool>{false});

    Open(QRect(10, 10, 200, 40), {QStringLiteral(u"様")});
    // From here on the text is changed. A click inside the editor or in another window leaves it
    // open; only the click on the plane closes it, and that closing reports true.
    QTest::keyClicks(&Popup.RichEdit(), QStringLiteral("x"));
    QTest::mouseClick(&Popup.RichEdit(), Qt::LeftButton, {}, QPoint(5, 5));
    QWidget other;  // another window: a message box, say
    other.resize(50, 50);
    other.show();
    QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Popup.IsOpen());
    QTest::mouseClick(Plane, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_FALSE(Popup.IsOpen());
    EXPECT_EQ(Closings, (QList<bool>{false, true}));
}

TEST_F(PopupRichEdit, TheWindowsShortcutsDoNotTakeItsKeys) {
    int fired = 0;
    for (const char* keys : {"Ctrl+X", "Delete", "A"}) {
        auto* action = new QAction(&Window);
        action->setShortcut(QKeySequence(QLatin1String(keys)));
        // With this context the shortcuts apply in all windows of the application, so they could
        // also take keys typed in the popup.
        action->setShortcutContext(Qt::ApplicationShortcut);
        Window.addAction(action);
        QObject::connect(action, &QAction::triggered, [&] { ++fired; });
    }
    Open(QRect(10, 10, 200, 40), {QStringLiteral("bc")});
    // From the start of "bc", A makes "abc", Delete leaves "ac", and Ctrl+X on the whole text
    // leaves nothing. The empty result together with no shortcut fired shows that the editor got
    // its keys.
    Popup.RichEdit().SetCursorPosition(0);
    QTest::keyClick(&Popup.RichEdit(), Qt::Key_A);
    QTest::keyClick(&Popup.RichEdit(), Qt::Key_Delete);
    Popup.RichEdit().SelectAll();
    QTest::keyClick(&Popup.RichEdit(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(Popup.Lines().isEmpty());
    Popup.Finish();
}

TEST_F(PopupRichEdit, EditsAndCreatesTextObjectsOfACard) {
    TScriptedPrompt prompt;
    TTestCard doc;
    TCoordSystem system;  // 0.1 mm a pixel
    system.LogicalWidth = 9300;
    system.LogicalHeight = 5300;
    system.DeviceWidth = 930;
    system.DeviceHeight = 530;

    auto made = std::make_unique<TDrawCharacter>();
    made->RectProperty().Rect = TCoordRect(1000, 500, 5000, 1500);
    made->StrListProperty().Lines = {QStringLiteral(u"山田太郎")};
    made->CharProperty().FontSize = 14;
    TDrawCharacter* text = made.get();
    doc.Card().AddObject(std::move(made));
    // Leaves the history empty, so the undo further down takes back the edit and not the adding of
    // the object.
    doc.History().Clear();

    QList<TTextEditOutcome> outcomes;
    auto done = [&](TTextEditOutcome o) { outcomes << o; };
    EditTextInPlace(Popup, *Plane, system, doc.Card(), *text, done);
    // Logical 1000 and 500 at ten units a pixel give (100, 50), and the 4000 × 1000 rectangle
    // becomes 400 × 100.
    EXPECT_EQ(Popup.geometry().topLeft(), Plane->mapToGlobal(QPoint(100, 50)));
    EXPECT_EQ(Popup.ObjectRect().size(), QSize(400, 100));
    // The object's font at the view's scale: 14 points at 254 pixels an inch.
    EXPECT_NEAR(Popup.RichEdit().TextFont().Dpi, 254, 0.01);
    EXPECT_NEAR(Popup.RichEdit().TextFont().Height, -14 * double(kMmPerPoint), 1e-6);
    // 14 × 254 / 72 is about 49.4, rounded up to 50. The small subtraction keeps an exact result
    // from being pushed to the next pixel by rounding noise.
    EXPECT_EQ(Popup.RichEdit().LineHeight(), int(std::ceil(14 * 254 / 72.0 - 1e-6)));
    // After the fourth character, the end of the name, so the committed text is appended.
    Popup.RichEdit().SetCursorPosition(4);
    Commit(Popup.RichEdit(), QStringLiteral(u" 様"));
    // Saves a picture of the editor only when the variable names a folder; an ordinary run writes
    // no file.
    if (!qEnvironmentVariableIsEmpty("MB_RENDER_OUT"))
        Popup.grab().save(qEnvironmentVariable("MB_RENDER_OUT") + QStringLiteral("/popup-richedit.png"));
    // Escape closes the editor but keeps what was typed: the outcome is Changed, and one undo
    // brings the old text back.
    QTest::keyClick(&Popup.RichEdit(), Qt::Key_Escape);
    EXPECT_EQ(outcomes, QList<TTextEditOutcome>{TTextEditOutcome::Changed});
    EXPECT_EQ(text->Lines(), QStringList{QStringLiteral(u"山田太郎 様")});
    doc.History().Undo();
    EXPECT_EQ(text->Lines(), QStringList{QStringLiteral(u"山田太郎")});

    // Emptied and answered Yes: the object goes.
    prompt.Answer(TPromptAnswer::Yes);
    // The answer is already waiting, because the question comes up while Finish is running.
    EditTextInPlace(Popup, *Plane, system, doc.Card(), *text, done);
    Popup.RichEdit().SelectAll();
    QTest::keyClick(&Popup.RichEdit(), Qt::Key_Delete);
    Popup.Finish();
    EXPECT_EQ(outcomes.last(), TTextEditOutcome::Deleted);
    EXPECT_TRUE(doc.Card().Objects().IsEmpty());
    // Brings the deleted object back, so the card holds one object before the creation cases.
    doc.History().Undo();

    // A new object is added only when something was typed; a vertical one opens vertical.
    auto fresh = [] {
        // A new object for each call, since CreateTextInPlace takes it over.
        auto t = std::make_unique<TDrawCharacter>();
        t->RectProperty().Rect = TCoordRect(500, 500, 1500, 4500);
        t->CharProperty().Vertical = true;
        return t;
    };
    CreateTextInPlace(Popup, *Plane, system, doc.Card(), fresh(), done);
    EXPECT_TRUE(Popup.RichEdit().Vertical());
    // Nothing was typed, so the new object is dropped and the count stays at one.
    QTest::keyClick(&Popup.RichEdit(), Qt::Key_Escape);
    EXPECT_EQ(outcomes.last(), TTextEditOutcome::Nothing);
    EXPECT_EQ(doc.Card().Objects().Count(), 1);

    CreateTextInPlace(Popup, *Plane, system, doc.Card(), fresh(), done);
    Commit(Popup.RichEdit(), QStringLiteral(u"縦書き"));
    QTest::mouseClick(Plane, Qt::LeftButton, {}, QPoint(800, 400));
    EXPECT_EQ(outcomes.last(), TTextEditOutcome::Added);
    ASSERT_EQ(doc.Card().Objects().Count(), 2);
    // The new object goes in at the front of the list, ahead of the older text.
    auto* added = dynamic_cast<TDrawCharacter*>(doc.Card().Objects().Items(0));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Lines(), QStringList{QStringLiteral(u"縦書き")});
    doc.History().Clear();
    doc.Card().Objects().Clear();
}

// Both calls must return the same object, and it has to be closed when no one is editing.
TEST(PopupRichEditInstance, IsOneForTheProgram) {
    TPopupRichEdit& editor = TPopupRichEdit::Instance();
    EXPECT_EQ(&TPopupRichEdit::Instance(), &editor);
    EXPECT_FALSE(editor.IsOpen());
}
