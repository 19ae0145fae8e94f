/*
 * Runs the real editor widget in a shown dialog and drives it with simulated keys, mouse clicks
 * and input method commits. The fixture shows and activates the dialog before each test, because
 * the focus checks need an active window. Typed text is accepted on Enter, on leaving with Tab and
 * before a spin step; the tests then compare the bound value, the edit text, the focus and the
 * number of OnChange calls. Errors go to a scripted prompt, so no message box blocks the run.
 */
#include "foundation/ui/CoordEditor.h"

#include "common/ScriptedPrompt.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A dialog with a host panel for the editor, a following edit box and a default button.
class TEditorDialog : public QDialog {
public:
    // Qt's parent links own everything created here: the panel, the edit box and the button belong
    // to the dialog, and the editor is attached to the panel.
    TEditorDialog() {
        setWindowTitle(QStringLiteral(u"ガイド位置"));
        resize(260, 90);
        panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("PosPanel"));
        // A visible frame is set on purpose, so that a test can see the editor take it off.
        panel->setFrameShape(QFrame::Box);
        panel->setGeometry(10, 10, 150, 32);
        next = new QLineEdit(this);
        next->setObjectName(QStringLiteral("NextEdit"));
        next->setGeometry(10, 50, 150, 28);
        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("OKBtn"));
        // As the default button it would accept the dialog on Enter, which lets a test show that
        // the editor swallows that key.
        ok->setDefault(true);
        ok->setGeometry(170, 50, 80, 28);
        editor = new TCoordEditor(panel);
        // Enter and Tab in the editor are expected to lead to the next edit box, which depends on
        // this order.
        setTabOrder(panel, next);
        setTabOrder(next, ok);
    }
    QFrame* panel;
    QLineEdit* next;
    QPushButton* ok;
    TCoordEditor* editor;
};

// Looks a child up by object name. A missing one is recorded as a failure but still returned as
// null, so a caller has to check before using the result.
template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Delivers text the way an input method commits it. Sending the event straight to the widget works
// although the edit box has its input method switched off, and characters without a key on the
// test keyboard can be entered. The event may live on the stack because sendEvent returns only
// after it was handled.
void commitText(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

class CoordEditorWidget : public ::testing::Test {
protected:
    void SetUp() override {
        dlg.show();
        dlg.activateWindow();
        // Until the window is active, setFocus does not make hasFocus true, and the tests below
        // would fail for the wrong reason.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        edit = child<QLineEdit>(&dlg, "Edit");
        ASSERT_NE(edit, nullptr);
        dlg.editor->OnChange = [this](TCoordEditor& e) {
            EXPECT_EQ(&e, dlg.editor);
            ++changes;
        };
    }
    // Empties the box by keyboard, as a user would, instead of setting the text from code. A
    // failed ASSERT leaves only this helper, not the calling test.
    void focusEditAndClear() {
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    }

    // Declared before the dialog, so it is constructed first and destroyed last and is in place
    // for as long as the dialog exists.
    TScriptedPrompt prompt;
    TEditorDialog dlg;
    QLineEdit* edit = nullptr;
    int changes = 0;
};

}  // namespace

TEST_F(CoordEditorWidget, ControlsAreNamedAndPlacedInThePanel) {
    auto* spin = child<QWidget>(&dlg, "Spin");
    auto* label = child<QLabel>(&dlg, "UnitLabel");
    ASSERT_TRUE(spin && label);
    EXPECT_NE(spin->findChild<QToolButton*>(QStringLiteral("SpinUp")), nullptr);
    EXPECT_NE(spin->findChild<QToolButton*>(QStringLiteral("SpinDown")), nullptr);
    for (QWidget* w : {static_cast<QWidget*>(edit), spin, static_cast<QWidget*>(label)})
        EXPECT_EQ(w->parentWidget(), dlg.panel);
    // The dialog had given the panel a box frame.
    EXPECT_EQ(dlg.panel->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(edit->testAttribute(Qt::WA_InputMethodEnabled)) << "no input method for lengths";
    EXPECT_EQ(edit->maxLength(), 10);

    // Edit at the left, vertically centred; the spin button as high as the edit and half as
    // wide; the label at the right edge; 2 pixels between them.
    EXPECT_EQ(edit->x(), 0);
    EXPECT_EQ(edit->y(), (dlg.panel->height() - edit->height()) / 2);
    EXPECT_EQ(spin->height(), edit->height());
    EXPECT_EQ(spin->width(), edit->height() / 2);
    EXPECT_EQ(spin->y(), edit->y());
    // QRect::right() is x + width - 1, hence the added 1.
    EXPECT_EQ(label->geometry().right() + 1, dlg.panel->width());
    // The layout is worked out from the right: the label ends at the panel's edge, the spin button
    // ends 2 pixels before the label, and the edit box takes what is left up to 2 pixels before
    // the spin button.
    EXPECT_EQ(spin->x(), label->x() - spin->width() - 2);
    EXPECT_EQ(edit->width(), spin->x() - 2);

    dlg.panel->resize(220, 32);
    EXPECT_EQ(label->geometry().right() + 1, 220) << "the controls follow the panel's size";
    EXPECT_EQ(edit->width(), spin->x() - 2);

    // Unbound: empty, disabled, no label.
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(spin->isEnabled());
    // isHidden asks for the label's own state, whether or not its parents are on screen.
    EXPECT_TRUE(label->isHidden());
    TCoordValue v(1500);
    dlg.editor->SetValue(&v);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), QStringLiteral("mm"));
    dlg.editor->SetEnabled(false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(spin->isEnabled());
}

TEST_F(CoordEditorWidget, TypingAndEnterStoresAndMovesToTheNextControl) {
    TCoordValue v(1500);
    dlg.editor->SetOffset(1000);
    dlg.editor->SetValue(&v);
    EXPECT_EQ(edit->text(), QStringLiteral("5.00"));
    bool accepted = false;
    QObject::connect(&dlg, &QDialog::accepted, [&] { accepted = true; });

    focusEditAndClear();
    QTest::keyClicks(edit, QStringLiteral("7"));
    QTest::keyClick(edit, Qt::Key_Return);
    // 7 mm is 700, and the offset of 1000 is added for storing; the text shows the length without
    // it.
    EXPECT_EQ(v.Value, 1700);
    EXPECT_EQ(edit->text(), QStringLiteral("7.00"));
    EXPECT_TRUE(dlg.next->hasFocus());
    EXPECT_FALSE(accepted) << "Enter is swallowed, the default button does not fire";
    EXPECT_EQ(changes, 1);

    // Tabbing out validates as well; the panel hands its focus to the edit box.
    dlg.panel->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(edit->hasFocus());
    // Selecting everything makes the typed text replace the old 7.00 instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1in"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(v.Value, 2540 + 1000);
    EXPECT_EQ(edit->text(), QStringLiteral("25.40"));
    EXPECT_TRUE(prompt.Messages().isEmpty());
}

TEST_F(CoordEditorWidget, JapaneseTextIsRefusedWithTheMessageAndTheValueRestored) {
    TCoordValue v(1234);
    dlg.editor->SetValue(&v);
    // The edit box lets all of these characters in; they are refused only when the text is
    // validated on leaving. Full-width digits do not count as a number, while the other two rows
    // begin with a readable 10 followed by something that is not a known unit.
    struct Case {
        const char16_t* typed;
        const char16_t* message;
    } cases[] = {
        {u"１０", u"書式が違います"},
        {u"10ミリ", u"単位が違っています"},
        {u"10 mm", u"単位が違っています"},
    };
    for (const auto& c : cases) {
        // The prompt is shared by all rows, so it is emptied to leave exactly one message for
        // each.
        prompt.Clear();
        focusEditAndClear();
        commitText(edit, QString::fromUtf16(c.typed));
        // Makes sure the commit arrived. An empty box would also give the format message, and the
        // first row could then pass without testing anything.
        ASSERT_EQ(edit->text(), QString::fromUtf16(c.typed));
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(prompt.Messages(), QStringList{QString::fromUtf16(c.message)});
        EXPECT_EQ(edit->text(), QStringLiteral("12.34"));
        EXPECT_EQ(v.Value, 1234);
        EXPECT_TRUE(edit->hasFocus()) << "the focus is back in the edit box";
    }
    EXPECT_EQ(changes, 0);
}

TEST_F(CoordEditorWidget, SpinButtonsStepAndFocusTheEdit) {
    TCoordValue v(250);
    dlg.editor->SetValue(&v);
    // The focus starts in another control, so finding it in the edit box later proves that the
    // click moved it.
    dlg.next->setFocus(Qt::TabFocusReason);
    auto* up = child<QToolButton>(&dlg, "SpinUp");
    auto* down = child<QToolButton>(&dlg, "SpinDown");
    ASSERT_TRUE(up && down);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(v.Value, 300);
    EXPECT_EQ(edit->text(), QStringLiteral("3.00"));
    EXPECT_TRUE(edit->hasFocus());
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    // From 300 the two clicks go to 200 and then 100; with the step up that makes three changes.
    EXPECT_EQ(v.Value, 100);
    EXPECT_EQ(changes, 3);

    // Typed but not yet accepted text is taken before the step.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("7.5"));
    QTest::mouseClick(up, Qt::LeftButton);
    // 7.5 is accepted as 750, and the next whole millimetre above it is 800.
    EXPECT_EQ(v.Value, 800);
    EXPECT_EQ(edit->text(), QStringLiteral("8.00"));

    // For looking at the editor: MB_GRAB_DIR=/tmp/grabs foundation_tests --gtest_filter='*Spin*'
    if (const QByteArray dir = qgetenv("MB_GRAB_DIR"); !dir.isEmpty()) {
        // Enlarges the picture three times without smoothing, so that single pixels can be judged
        // by eye.
        const auto save = [&](const char* name) {
            const QImage img = dlg.grab().toImage();
            img.scaled(img.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
        };
        save("coord_editor.png");
        dlg.editor->SetEnabled(false);
        save("coord_editor_disabled.png");
    }
}

TEST_F(CoordEditorWidget, KeyDownIsForwardedAndCanSwallowTheKey) {
    TCoordValue v(100);
    dlg.editor->SetValue(&v);
    QList<int> keys;
    // The handler receives the key by reference before the edit box acts on it; setting it to 0
    // drops the key, so the x never reaches the text.
    dlg.editor->OnKeyDown = [&](TCoordEditor&, int& key, Qt::KeyboardModifiers) {
        keys << key;
        if (key == Qt::Key_X) key = 0;
    };
    focusEditAndClear();
    QTest::keyClicks(edit, QStringLiteral("2x"));
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    // Only membership is checked, because the Delete key pressed while clearing the box may be in
    // the list too.
    EXPECT_TRUE(keys.contains(Qt::Key_2));
    EXPECT_TRUE(keys.contains(Qt::Key_X));
}

TEST_F(CoordEditorWidget, DestroyingThePanelDestroysTheEditor) {
    // A QPointer becomes null when its object is destroyed, so it can still be asked after the
    // panel is gone.
    QPointer<TCoordEditor> editor = dlg.editor;
    TCoordValue v(100);
    editor->SetValue(&v);
    edit->setFocus(Qt::TabFocusReason);
    // The edit box has the focus and a value is bound at this moment, so destruction is tested in
    // the middle of use. Qt takes the panel out of the dialog's children, so it is not deleted
    // twice, but the fixture's pointers to the panel, the editor and the edit box must not be used
    // any more.
    delete dlg.panel;
    EXPECT_TRUE(editor.isNull());
}
