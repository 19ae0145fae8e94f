#pragma once
// The length input of the dialogs: an edit box ("Edit"), a spin button ("Spin", with the
// buttons "SpinUp" and "SpinDown") and a unit label ("UnitLabel"), placed in a host panel
// that the dialog provides. The rules live in TCoordEditorLogic.
//
//   auto* width = new TCoordEditor(ui->WidthPanel);   // owned by the panel
//   width->SetValue(&m_width);
//   width->OnChange = [this](TCoordEditor&) { updatePreview(); };
//   ...
//   if (!width->Validate()) return;                   // before a page switch or close

#include "foundation/CoordEditorLogic.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class TCoordEdit;
class TSpinButton;

class TCoordEditor : public QObject, private ICoordEditorView {
    Q_OBJECT
public:
    static constexpr uint32_t AllowNegative = TCoordEditorLogic::AllowNegative;
    static constexpr int kMaxLength = 10;

    // Creates the three controls inside panel; the editor is a child of the panel and is
    // destroyed with it.
    explicit TCoordEditor(QWidget* panel, uint32_t options = 0);
    ~TCoordEditor() override;

    bool Enabled() const { return m_logic.Enabled(); }
    void SetEnabled(bool enabled) { m_logic.SetEnabled(enabled); }
    void SetValue(TCoordValue* value) { m_logic.SetValue(value); }
    TCoordValue* Value() const { return m_logic.Value(); }
    void SetOffset(int32_t offset) { m_logic.SetOffset(offset); }
    int32_t Offset() const { return m_logic.Offset(); }
    uint32_t Options() const { return m_logic.Options(); }

    // Accepts the text of the edit box; see TCoordEditorLogic::Validate.
    bool Validate() { return m_logic.Validate(); }
    void StepUp() { m_logic.StepUp(); }
    void StepDown() { m_logic.StepDown(); }

    QWidget* Panel() const { return m_panel; }
    QLineEdit* Edit() const;
    QWidget* Spin() const;
    QLabel* UnitLabel() const;

    // Fired after the bound value changed.
    std::function<void(TCoordEditor&)> OnChange;
    // Forwarded from the edit box's key presses before it handles them; setting key to 0
    // swallows the key.
    std::function<void(TCoordEditor&, int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TCoordEdit;

    QString EditText() const override;
    void SetEditText(const QString& text) override;
    void SetControlsEnabled(bool enabled) override;
    void SetUnitLabel(const QString& caption, bool visible) override;
    void FocusEdit() override;

    void layoutControls();
    // Called by the edit box.
    bool keyDown(int& key, Qt::KeyboardModifiers modifiers);
    void focusLost();

    QWidget* m_panel;
    QPointer<TCoordEdit> m_edit;
    QPointer<TSpinButton> m_spin;
    QPointer<QLabel> m_label;
    int m_labelWidth = 0;
    TCoordEditorLogic m_logic;
};
