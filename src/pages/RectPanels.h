#pragma once
// The property pages of the rectangle kind, reused by every kind with a frame: position and
// size (" 位置／サイズ  "), filling and outline ("塗り込み／枠線 ") and corner rounding
// ("     丸み      "). One hidden form, TRectanglePropPanels, holds the three pages.
//
// Each editor builds its controls into a widget of its own (Widget()), so that another kind's
// page can hold one as well:
//   auto& round = panel.AddEditor(std::make_unique<TRoundPropEditor>(page));
//   layout->addWidget(round.Widget());
// The editors write every change of a control straight into the property they edit (the
// dialog's working copy) and report it with Changed().

#include "editor/PropEditor.h"
#include "graphics/Canvas.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TColorBox;
class TCoordEditor;
class TFillProperty;
class TLineProperty;
class TPaintablePanel;
class TRectProperty;
class TRoundProperty;

// What the editors of the shape pages share: Load fills the controls through Refresh while
// their signals are ignored; the handlers run only for the user's changes.
class TShapePropEditor : public TPropEditor {
public:
    using TPropEditor::TPropEditor;
    ~TShapePropEditor() override;

    void Load(TObjProperty& property, TCardObject* card, TPropEditControl* controller) override;
    // Shows the property's values in the controls.
    virtual void Refresh() = 0;
    // Accepts the text typed into the length editors (their messages go to the user).
    bool Validate() override;

    // The widget holding the editor's controls (owned by the parent given to the editor).
    QWidget* Widget() const { return m_widget; }

protected:
    // The widget is made by the derived class's constructor.
    void SetWidget(QWidget* widget) { m_widget = widget; }
    // The receiver of the controls' signals: connections end with the editor.
    QObject* Context() { return &m_context; }
    bool Loading() const { return m_loading; }
    // Runs a change of the user: does nothing while loading or without a property; otherwise
    // runs edit and reports the change.
    void UserEdit(const std::function<void()>& edit);

    // A length editor in a host panel of that object name, with a mnemonic label, added as a
    // row of grid; onChange runs for the user's changes.
    TCoordEditor* AddLength(QGridLayout* grid, int row, const QString& caption, const char* hostName,
                            std::function<void()> onChange);
    // Binds the length editors again, so that each shows its bound value.
    void ShowLengths();

    struct TScopedLoading {
        TShapePropEditor& e;
        bool old;
        explicit TScopedLoading(TShapePropEditor& e) : e(e), old(e.m_loading) { e.m_loading = true; }
        ~TScopedLoading() { e.m_loading = old; }
    };

private:
    QObject m_context;
    QPointer<QWidget> m_widget;
    bool m_loading = false;
    std::vector<QPointer<TCoordEditor>> m_lengths;
};

// Position and size: "左上位置" (left, top), "右下位置" (right, bottom), "サイズ" (width, height).
// The card's drawing area bounds the values: the width never carries the right edge past the
// card, and so on (see the handlers).
class TRectPropEditor : public TShapePropEditor {
public:
    explicit TRectPropEditor(QWidget* parent);
    void Refresh() override;

    TRectProperty& Rect() const;
    TCoordEditor* LeftEditor() const { return m_left; }
    TCoordEditor* TopEditor() const { return m_top; }
    TCoordEditor* RightEditor() const { return m_right; }
    TCoordEditor* BottomEditor() const { return m_bottom; }
    TCoordEditor* WidthEditor() const { return m_widthEd; }
    TCoordEditor* HeightEditor() const { return m_heightEd; }

private:
    enum class TEdited { Start, Size, End };
    void Horizontal(TEdited edited);
    void Vertical(TEdited edited);
    void Bind();

    TCoordValue m_width, m_height;
    TCoordEditor *m_left, *m_top, *m_right, *m_bottom, *m_widthEd, *m_heightEd;
};

// The filling: "塗り込み" (a colour with "なし" and a brush pattern) or "グラデーション" (start and
// end colours and one of six patterns), chosen with two buttons.
class TFillPropEditor : public TShapePropEditor {
public:
    explicit TFillPropEditor(QWidget* parent);
    ~TFillPropEditor() override;
    void Refresh() override;

    TFillProperty& Fill() const;

    // The brush styles in the order of the pattern list.
    static const TBrushStyle kBrushOrder[8];

private:
    void ShowPlain();
    void ShowGradient();
    void PlainClicked();
    void GradientClicked();
    void ColorChanged();
    void BrushChanged(int index);

    QToolButton* m_plainBtn;
    QToolButton* m_gradBtn;
    QStackedWidget* m_pages;
    TColorBox* m_color;
    QComboBox* m_brush;
    TColorBox* m_startColor;
    TColorBox* m_endColor;
    QButtonGroup* m_pattern;
    QPointer<TPaintablePanel> m_gradPreview;
};

// The outline ("枠") or a line's stroke: "太さ(&W)" (enabled for the solid style only),
// "線種(&P)" (styles 0 to 4, and "  なし" where the page offers no outline) and "色(&C)" (with
// "なし" exactly where the style list offers it). A page without "なし" still shows style 5 when
// the object has it (the colour buttons of the editor can set it), as long as it keeps it.
class TLinePropEditor : public TShapePropEditor {
public:
    TLinePropEditor(QWidget* parent, bool allowNone, const QString& title = QStringLiteral(u"枠"));
    void Refresh() override;

    TLineProperty& Line() const;
    bool AllowNone() const { return m_allowNone; }
    TCoordEditor* WidthEditor() const { return m_width; }

private:
    // Puts "  なし" at the end of the list or takes it away.
    void SetNoneItem(bool present);
    void StyleChanged(int index);
    void ColorChanged();
    void WidthChanged();
    void UpdateWidthEnabled();

    bool m_allowNone;
    TCoordEditor* m_width;
    QComboBox* m_style;
    TColorBox* m_color;
};

// Rounded corners ("丸み"): "横(&W)" and "縦(&H)", "縦・横を同じ値にする" and "０に戻す".
class TRoundPropEditor : public TShapePropEditor {
public:
    explicit TRoundPropEditor(QWidget* parent);
    void Refresh() override;

    TRoundProperty& Round() const;
    TCoordEditor* XEditor() const { return m_x; }
    TCoordEditor* YEditor() const { return m_y; }

private:
    TCoordEditor* m_x;
    TCoordEditor* m_y;
    QCheckBox* m_same;
    QPushButton* m_zero;
};

// Puts the properties that the panel's editors edit back to the style properties of the object
// registry's default object of the edited object's class, and shows them (a "restore default"
// button). Answers false when there is nothing to restore from.
bool RestoreDefaultStyles(TPropEditorPanel& panel);

// The hidden form of the rectangle kind: the position/size, filling/outline and rounding pages.
class TRectanglePropPanels : public TPropPanelForm {
public:
    TRectanglePropPanels();

    TRectPropEditor* RectEditor;
    TFillPropEditor* FillEditor;
    TLinePropEditor* LineEditor;
    TRoundPropEditor* RoundEditor;
};
