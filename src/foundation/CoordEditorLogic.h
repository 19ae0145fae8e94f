#pragma once
// The behaviour of the length input (an edit box, a spin button and a unit label) without its
// widgets: binding a TCoordValue, showing it relative to an offset, accepting typed lengths in
// millimetres, inches or points, and stepping by whole millimetres. The widget side
// (TCoordEditor) implements the view; tests drive the logic through a fake view.

#include "foundation/Coordinate.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// What the logic needs of the three controls.
class ICoordEditorView {
public:
    virtual ~ICoordEditorView() = default;
    virtual QString EditText() const = 0;
    virtual void SetEditText(const QString& text) = 0;
    // The edit box and the spin button.
    virtual void SetControlsEnabled(bool enabled) = 0;
    virtual void SetUnitLabel(const QString& caption, bool visible) = 0;
    virtual void FocusEdit() = 0;
};

class TCoordEditorLogic {
public:
    // Options: the stored value may become negative (the print-position adjustments).
    static constexpr uint32_t AllowNegative = 0x1;

    TCoordEditorLogic(ICoordEditorView& view, uint32_t options);
    TCoordEditorLogic(const TCoordEditorLogic&) = delete;
    TCoordEditorLogic& operator=(const TCoordEditorLogic&) = delete;

    uint32_t Options() const { return m_options; }

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    // Binds a value (not owned) and shows it; nullptr empties and disables the controls and
    // hides the label. Binding a value again restores the controls (as far as Enabled allows).
    void SetValue(TCoordValue* value);
    TCoordValue* Value() const { return m_value; }

    // The edit box shows Value − Offset; what the user enters is stored as entered + Offset.
    void SetOffset(int32_t offset);
    int32_t Offset() const { return m_offset; }

    // Accepts the text in the edit box. On an error ("書式が違います", "単位が違っています",
    // "数値が大きすぎます") the message goes to UserPrompt().Error, the edit box shows the
    // bound value again and gets the focus, the value is unchanged and the answer is false.
    // Never throws. True without a bound value.
    bool Validate();

    // The next whole millimetre above / below the shown value (Value − Offset). Text typed
    // but not yet accepted is validated first; an error there stops the step. Both fire
    // OnChange even when the value did not move.
    void StepUp();
    void StepDown();

    // Fired after the bound value changed.
    std::function<void()> OnChange;

    // The hundredths shown for a typed text (before Offset), or the error message.
    struct TParsed {
        std::optional<int32_t> Hundredths;
        QString Error;
    };
    static TParsed ParseText(const QString& text);
    // "%.2f" of hundredths ÷ 100, exact: 150 → "1.50", −5 → "-0.05".
    static QString FormatHundredths(int64_t hundredths);

private:
    void show(int64_t relative);
    void showValue();
    void updateControls();
    void changed();

    ICoordEditorView& m_view;
    uint32_t m_options;
    bool m_enabled = true;
    TCoordValue* m_value = nullptr;
    int32_t m_offset = 0;
    QString m_shown;          // the text last shown by the logic
    bool m_inError = false;   // reporting an error: a focus change it causes validates nothing
};
