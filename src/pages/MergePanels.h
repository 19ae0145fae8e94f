#pragma once
// The property pages of the merge objects.
//
// The program's own panels (TVemdorPropPanels, one hidden form): "     差込     " — where the
// value comes from: "差込" (a field of the sheet's merge data, page "ﾌｨｰﾙﾄﾞ差込") or
// "差込ｵﾌﾟｼｮﾝ指定" (a macro, page "マクロ指定" with the macro and the button "差込ｵﾌﾟｼｮﾝ指定" that opens
// the merge item dialog) — and "〒ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ" (background colour, rotation and the frame of a
// merge barcode). The merge image has its own form with "   差込画像   " (the field list
// "差込設定" and the image options "画像設定").
//
// The merge text shows the merge page with the text pages; the merge barcode the merge page and
// the barcode page; the merge image its own page; each with the position/size page.

#include "pages/RectPanels.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TBarCodeProperty;
class TColorBox;
class TIllustProperty;
class TPropPanelRegistry;
class TPutinInfo;
class TPutinProperty;

// Edits a TPutinProperty. The field list shows the fields of the sheet's merge information
// whose category the property allows (empty without merge information, which also disables
// the option button). Selecting a field sets fieldName; the macro memo sets the macro lines.
// Validate: macro mode evaluates the macro once (an error is shown and refused), field mode
// needs a field ("フィールドを選択してください").
class TPutinPropEditor : public TShapePropEditor {
public:
    // withMacro false: the field list only (the merge image).
    TPutinPropEditor(QWidget* parent, bool withMacro);
    void Refresh() override;
    bool Validate() override;
    TPutinProperty& Putin() const;
    // The merge information of the edited object's sheet, or none.
    TPutinInfo* Info() const;

    QRadioButton* FieldMode() const { return m_fieldMode; }
    QRadioButton* MacroMode() const { return m_macroMode; }
    QStackedWidget* Pages() const { return m_pages; }
    QListWidget* FieldList() const { return m_fields; }
    QPlainTextEdit* MacroMemo() const { return m_macro; }
    QPushButton* OptionButton() const { return m_option; }

    // "差込ｵﾌﾟｼｮﾝ指定": the merge item dialog in edit mode on the property; the editor shows the
    // property again after OK.
    void EditOptions();

private:
    void SetMacroMode(bool on);

    bool m_withMacro;
    QRadioButton* m_fieldMode = nullptr;
    QRadioButton* m_macroMode = nullptr;
    QButtonGroup* m_mode = nullptr;
    QStackedWidget* m_pages = nullptr;
    QListWidget* m_fields;
    QPlainTextEdit* m_macro = nullptr;
    QPushButton* m_option = nullptr;
};

// The customer-barcode settings of a merge barcode: background colour and rotation.
class TPutinBarCodePropEditor : public TShapePropEditor {
public:
    explicit TPutinBarCodePropEditor(QWidget* parent);
    void Refresh() override;
    TBarCodeProperty& BarCode() const;

    TColorBox* BackColor() const { return m_backColor; }
    QComboBox* Rotation() const { return m_rotation; }

private:
    TColorBox* m_backColor;
    QComboBox* m_rotation;
};

// The image options of a merge image: "背景色を透過にする(可能な場合)", "縦横比を保持する".
class TPutinIllustPropEditor : public TShapePropEditor {
public:
    explicit TPutinIllustPropEditor(QWidget* parent);
    void Refresh() override;
    TIllustProperty& Illust() const;

    QCheckBox* Transparent() const { return m_transparent; }
    QCheckBox* KeepAspect() const { return m_keepAspect; }

private:
    QCheckBox* m_transparent;
    QCheckBox* m_keepAspect;
};

// The program's own panels: the merge page and the merge barcode page.
class TVemdorPropPanels : public TPropPanelForm {
public:
    TVemdorPropPanels();
    TPutinPropEditor* PutinEditor;
    TPutinBarCodePropEditor* BarCodeEditor;
    TLinePropEditor* FrameEditor;
};

class TPutinIllustPropPanels : public TPropPanelForm {
public:
    TPutinIllustPropPanels();
    TPutinPropEditor* PutinEditor;
    TPutinIllustPropEditor* IllustEditor;
};

// Registers both forms and the tabs of the three merge kinds.
void RegisterMergePanelForms(TPropPanelRegistry& registry);
void RegisterMergePanelForms();
