/*
 * Tests the editor for lengths without any widget: a fake view holds the edit text and records
 * what the logic shows, and a scripted prompt collects the error messages. A value is stored in
 * hundredths of a millimetre, and the text shows the value minus the offset; typed text goes the
 * other way, converted to hundredths and then added to the offset. Validate stores a readable text
 * or restores the old one with a message and the focus. The step methods validate first and then
 * move the shown length to a whole millimetre.
 */
#include "foundation/CoordEditorLogic.h"

#include "common/ScriptedPrompt.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the widget. The text is both input and output: a test writes to it as a user would
// type, and the logic reads it back or overwrites it.
struct TFakeView : ICoordEditorView {
    QString text;
    bool controlsEnabled = false;
    QString caption;
    bool labelVisible = false;
    int focusCount = 0;

    QString EditText() const override { return text; }
    void SetEditText(const QString& t) override { text = t; }
    void SetControlsEnabled(bool e) override { controlsEnabled = e; }
    void SetUnitLabel(const QString& c, bool v) override {
        caption = c;
        labelVisible = v;
    }
    void FocusEdit() override { ++focusCount; }
};

// An editor bound to a value, counting OnChange.
struct TBound {
    // The offset is set before the value is bound, so the first text shown already has it
    // subtracted. OnChange is attached last, so that binding is not counted as a change.
    explicit TBound(int32_t value, uint32_t options = 0, int32_t offset = 0) : v(value), logic(view, options) {
        logic.SetOffset(offset);
        logic.SetValue(&v);
        // The lambda keeps the address of this object, so a TBound has to stay where it was
        // constructed.
        logic.OnChange = [this] { ++changes; };
    }
    // The view is declared before the logic because members are constructed in this order and the
    // logic's constructor receives the view.
    TFakeView view;
    TCoordValue v;
    TCoordEditorLogic logic;
    int changes = 0;
};

}  // namespace

TEST(CoordEditorLogic, ValidateTable) {
    constexpr uint32_t neg = TCoordEditorLogic::AllowNegative;
    // Each row types a text over a stored 1500. 10Point is 10/72 inch, about 3.528 mm, and so 353.
    // With offset 1000, "7" stores 700 + 1000 = 1700; "-15" gives -1500 + 1000 = -500, which
    // becomes 0 and is shown as 0 - 1000, or -10.00. A number followed by anything but a known
    // unit gets the unit message, a text without a readable number the format message. The largest
    // length is 2000000000 hundredths; one hundredth more is refused.
    struct Case {
        const char16_t* typed;
        uint32_t options;
        int32_t offset;
        int32_t stored;          // the value afterwards (starts at 1500)
        const char16_t* shown;   // the edit text afterwards
        const char16_t* error;   // nullptr: accepted
    } cases[] = {
        {u"1in", 0, 0, 2540, u"25.40", nullptr},  // 25.3999 mm
        {u"72pt", 0, 0, 2540, u"25.40", nullptr},
        {u"2INCH", 0, 0, 5080, u"50.80", nullptr},
        {u"10Point", 0, 0, 353, u"3.53", nullptr},
        {u"1i", 0, 0, 2540, u"25.40", nullptr},
        {u"0.125", 0, 0, 12, u"0.12", nullptr},  // 12.5 exactly: ties to even
        {u"0.375", 0, 0, 38, u"0.38", nullptr},
        {u"2.5", 0, 0, 250, u"2.50", nullptr},
        {u".5", 0, 0, 50, u"0.50", nullptr},
        {u"15", 0, 0, 1500, u"15.00", nullptr},  // same value: no OnChange
        {u"20000000", 0, 0, 2000000000, u"20000000.00", nullptr},
        {u"-5", 0, 0, 0, u"0.00", nullptr},
        {u"-5", neg, 0, -500, u"-5.00", nullptr},
        {u"7", 0, 1000, 1700, u"7.00", nullptr},
        {u"-5", 0, 1000, 500, u"-5.00", nullptr},   // the sum is not negative
        {u"-15", 0, 1000, 0, u"-10.00", nullptr},   // the sum is, and becomes 0
        {u"10mm", 0, 0, 1500, u"15.00", u"単位が違っています"},
        {u"10 mm", 0, 0, 1500, u"15.00", u"単位が違っています"},
        {u"1 in", 0, 0, 1500, u"15.00", u"単位が違っています"},
        {u"1e3", 0, 0, 1500, u"15.00", u"単位が違っています"},
        {u"10ミリ", 0, 0, 1500, u"15.00", u"単位が違っています"},
        {u"", 0, 0, 1500, u"15.00", u"書式が違います"},
        {u"-", 0, 0, 1500, u"15.00", u"書式が違います"},
        {u".", 0, 0, 1500, u"15.00", u"書式が違います"},
        {u"1.2.3", 0, 0, 1500, u"15.00", u"書式が違います"},
        {u"5-", 0, 0, 1500, u"15.00", u"書式が違います"},
        {u"mm", 0, 0, 1500, u"15.00", u"書式が違います"},
        {u" 5", 0, 0, 1500, u"15.00", u"書式が違います"},
        {u"１０", 0, 0, 1500, u"15.00", u"書式が違います"},
        {u"99999999", 0, 0, 1500, u"15.00", u"数値が大きすぎます"},
        {u"-99999999", neg, 0, 1500, u"15.00", u"数値が大きすぎます"},
        {u"20000000.01", 0, 0, 1500, u"15.00", u"数値が大きすぎます"},
        {u"999999in", 0, 0, 1500, u"15.00", u"数値が大きすぎます"},
        {u"19000000", 0, 1000000000, 1500, u"-9999985.00", u"数値が大きすぎます"},  // the sum passes 32 bits
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        // A new prompt for each row keeps the messages of earlier rows out of the comparison.
        TScriptedPrompt prompt;
        TBound e(1500, c.options, c.offset);
        e.view.text = typed;
        // Taken after binding, so that only the focus request made by Validate is counted.
        const int focusBefore = e.view.focusCount;
        const bool ok = e.logic.Validate();
        EXPECT_EQ(e.v.Value, c.stored) << typed.toStdString();
        EXPECT_EQ(e.view.text, QString::fromUtf16(c.shown)) << typed.toStdString();
        if (c.error) {
            EXPECT_FALSE(ok) << typed.toStdString();
            EXPECT_EQ(prompt.Messages(), QStringList{QString::fromUtf16(c.error)}) << typed.toStdString();
            // Has to stop the test when the log is empty, because front() needs an entry.
            ASSERT_EQ(prompt.Log().size(), 1u);
            EXPECT_EQ(prompt.Log().front().Kind, QStringLiteral("error"));
            EXPECT_EQ(e.view.focusCount, focusBefore + 1) << "the focus goes back to the edit box";
            EXPECT_EQ(e.changes, 0);
        } else {
            EXPECT_TRUE(ok) << typed.toStdString();
            EXPECT_TRUE(prompt.Messages().isEmpty()) << typed.toStdString();
            // "15" parses to the 1500 already stored, so it is accepted without a notification.
            EXPECT_EQ(e.changes, c.stored != 1500 ? 1 : 0) << typed.toStdString();
        }
    }
}

TEST(CoordEditorLogic, OffsetIsSubtractedForShowing) {
    TBound e(1500, 0, 1000);
    EXPECT_EQ(e.view.text, QStringLiteral("5.00"));
    // Changing the offset rewrites the text but not the value: 1500 + 250 = 1750, shown as 17.50.
    e.logic.SetOffset(-250);
    EXPECT_EQ(e.view.text, QStringLiteral("17.50"));
    e.v.Value = -5;
    // The logic cannot notice the direct write to the value; setting the offset makes it read the
    // value again. The result -0.05 also checks that the sign survives when the whole part is
    // zero.
    e.logic.SetOffset(0);
    EXPECT_EQ(e.view.text, QStringLiteral("-0.05"));
}

TEST(CoordEditorLogic, StepsGoToTheNextWholeMillimetre) {
    constexpr uint32_t neg = TCoordEditorLogic::AllowNegative;
    // Steps act on the shown length, not on the stored one. A length between two millimetres goes
    // to the neighbour in that direction, 2.50 to 3.00 or 2.00, and a whole one moves by a full
    // millimetre. With value 1250 and offset 1000 the shown 250 becomes 300, so 1300 is stored.
    // With value 0 and offset 1000 a step down would store -100; it is held at 0, and the text
    // stays at -10.00.
    struct Case {
        int32_t value;
        uint32_t options;
        int32_t offset;
        const char* up;
        const char* down;
    } cases[] = {
        {250, 0, 0, "3.00", "2.00"},
        {300, 0, 0, "4.00", "2.00"},
        {200, 0, 0, "3.00", "1.00"},
        {50, 0, 0, "1.00", "0.00"},
        {0, 0, 0, "1.00", "0.00"},  // stays at 0 without negative values
        {0, neg, 0, "1.00", "-1.00"},
        {-250, neg, 0, "-2.00", "-3.00"},
        {-300, neg, 0, "-2.00", "-4.00"},
        {-50, neg, 0, "0.00", "-1.00"},
        {-1, neg, 0, "0.00", "-1.00"},
        {1250, 0, 1000, "3.00", "2.00"},   // shown 2.50
        {0, 0, 1000, "-9.00", "-10.00"},   // shown -10.00; the value itself may not go below 0
        {300, 0, 1000, "-6.00", "-8.00"},  // shown -7.00; 200 is the stored value after the step down
    };
    for (const auto& c : cases) {
        for (bool up : {true, false}) {
            // Each direction gets its own editor, so the step up does not change the start of the
            // step down.
            TBound e(c.value, c.options, c.offset);
            const int focus = e.view.focusCount;
            up ? e.logic.StepUp() : e.logic.StepDown();
            const QString expected = QString::fromLatin1(up ? c.up : c.down);
            EXPECT_EQ(e.view.text, expected) << c.value << (up ? " up" : " down");
            // Widened to 64 bits before subtracting, so that the difference cannot overflow.
            EXPECT_EQ(TCoordEditorLogic::FormatHundredths(int64_t(e.v.Value) - c.offset), expected)
                << "the shown text is the stored value: " << c.value << (up ? " up" : " down");
            EXPECT_EQ(e.changes, 1) << "OnChange fires even when the value did not move";
            EXPECT_EQ(e.view.focusCount, focus + 1);
        }
    }
}

TEST(CoordEditorLogic, StepAcceptsTypedTextFirst) {
    TScriptedPrompt prompt;
    TBound e(500);
    e.view.text = QStringLiteral("7");
    // The typed 7 is first accepted as 700, and the step then starts from there and reaches 800; a
    // step from the old 500 would have given 600.
    e.logic.StepUp();
    EXPECT_EQ(e.v.Value, 800);
    EXPECT_EQ(e.view.text, QStringLiteral("8.00"));

    e.view.text = QStringLiteral("x");
    e.logic.StepDown();
    EXPECT_EQ(e.v.Value, 800) << "a text in error stops the step";
    EXPECT_EQ(e.view.text, QStringLiteral("8.00"));
    EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral(u"書式が違います")});
}

TEST(CoordEditorLogic, StepsStopAtTheLargestLength) {
    TBound e(2000000000, TCoordEditorLogic::AllowNegative);
    // The next millimetre, 2000000100, would still fit in 32 bits, so it is the editor's own limit
    // that holds the value here, the same one Validate applies to typed text.
    e.logic.StepUp();
    EXPECT_EQ(e.v.Value, 2000000000);
    EXPECT_EQ(e.changes, 1);
    TBound n(-2000000000, TCoordEditorLogic::AllowNegative);
    n.logic.StepDown();
    EXPECT_EQ(n.v.Value, -2000000000);
}

TEST(CoordEditorLogic, BindingAndEnabled) {
    TScriptedPrompt prompt;
    TFakeView view;
    TCoordEditorLogic logic(view, 0);
    EXPECT_TRUE(logic.Enabled());
    // Unbinding disables the controls without forgetting the enabled state: they are usable only
    // while a value is bound and the editor is enabled. The steps below change one of the two
    // conditions at a time.
    logic.SetValue(nullptr);
    EXPECT_FALSE(view.controlsEnabled);
    EXPECT_FALSE(view.labelVisible);
    EXPECT_TRUE(view.caption.isEmpty());
    view.text = QStringLiteral("garbage");
    EXPECT_TRUE(logic.Validate()) << "nothing to validate without a value";
    EXPECT_TRUE(prompt.Messages().isEmpty());
    logic.StepUp();  // no value: nothing happens

    TCoordValue v(1234);
    logic.SetValue(&v);
    EXPECT_EQ(view.text, QStringLiteral("12.34"));
    EXPECT_TRUE(view.controlsEnabled) << "binding again restores the controls";
    EXPECT_TRUE(view.labelVisible);
    EXPECT_EQ(view.caption, QStringLiteral("mm"));

    logic.SetEnabled(false);
    EXPECT_FALSE(view.controlsEnabled);
    logic.SetValue(nullptr);
    EXPECT_EQ(view.text, QString());
    logic.SetValue(&v);
    EXPECT_FALSE(view.controlsEnabled) << "a disabled editor stays disabled when a value is bound";
    EXPECT_FALSE(logic.Enabled());
    logic.SetEnabled(true);
    EXPECT_TRUE(view.controlsEnabled);
}

TEST(CoordEditorLogic, ValidateKeepsANegativeValueOnlyWithAllowNegative) {
    // A value read from a file may be negative; accepting it unchanged without AllowNegative
    // makes it 0.
    TBound e(-300);
    EXPECT_EQ(e.view.text, QStringLiteral("-3.00"));
    // The shown text is read back as -300, which is below 0 and not allowed, so 0 is stored; as
    // that differs from the old value, OnChange fires.
    EXPECT_TRUE(e.logic.Validate());
    EXPECT_EQ(e.v.Value, 0);
    EXPECT_EQ(e.changes, 1);
}
