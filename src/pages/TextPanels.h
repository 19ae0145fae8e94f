#pragma once
// The property pages of the text kind, also used by the numbering and merge text kinds:
// "   文字設定    " (the character settings), " 文字余白／丸み" (margins and rounded corners) and
// "  文字再編集   " (the lines). One hidden form, TCharacterPropPanels, holds the three pages.

#include "pages/RectPanels.h"

#include <QObject>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;
class TCharProperty;
class TColorBox;
class TCoordEditor;
class TFontNameSelector;
class TFontSizeSelector;
class TMarginProperty;
class TPropPanelRegistry;
class TRichEdit;
class TStrListProperty;

// "文字設定": font, vertical writing, size (by points, or by width and height, or fitted to the
// frame), colour, alignment, bold/italic/underline, spacing, rotation, wrapping and the fit
// mode's proportion. After every change the controls are enabled for the frame mode, and a
// point size is shown as the width and height it stands for.
class TCharPropEditor : public TShapePropEditor {
public:
    explicit TCharPropEditor(QWidget* parent);
    ~TCharPropEditor() override;
    void Refresh() override;

    TCharProperty& Char() const;
    TFontNameSelector* FontNameSelector() const { return m_fontName; }
    TFontSizeSelector* FontSizeSelector() const { return m_fontSize; }
    TCoordEditor* WidthEditor() const { return m_width; }
    TCoordEditor* HeightEditor() const { return m_height; }

    // The message shown when a font without a vertical variant is chosen for vertical text.
    static QString NoVerticalFontMessage(const QString& fontName);

private:
    void FontChosen();
    void SizeChosen();
    void SizeEdited(bool height);
    // Enables the controls for the frame mode; a point size is converted into the width and
    // height it stands for (see StoredCharHeightOfPoints).
    void UpdateState();
    void ShowButtons();

    TFontNameSelector* m_fontName;
    QCheckBox* m_vertical;
    QRadioButton* m_charSize;
    QRadioButton* m_frameSize;
    TFontSizeSelector* m_fontSize;
    TCoordEditor* m_width;
    TCoordEditor* m_height;
    // The height shown: the stored height's magnitude (a negative stored height is the
    // character height without internal leading; the sign is kept when it is edited).
    TCoordValue m_heightShown;
    TColorBox* m_color;
    QButtonGroup* m_shift;
    QAbstractButton* m_bold;
    QAbstractButton* m_italic;
    QAbstractButton* m_underline;
    TCoordEditor* m_charInterval;
    TCoordEditor* m_lineInterval;
    QButtonGroup* m_rotation;
    QCheckBox* m_wrap;
    QCheckBox* m_forceRatio;
};

// "文字再編集": the lines in an edit box ("RichEdit"), vertical when the same dialog's character
// page says so, with the input method available; every change goes into the property.
class TStrListPropEditor : public TShapePropEditor {
public:
    explicit TStrListPropEditor(QWidget* parent);
    void Refresh() override;
    // Takes the vertical style and the font from the character page of the same dialog.
    void Show() override;

    TStrListProperty& StrList() const;
    TRichEdit* Edit() const { return m_edit; }

private:
    TRichEdit* m_edit;
};

// "文字余白": "左(&L)", "上(&T)", "右(&R)", "下(&B)".
class TMarginPropEditor : public TShapePropEditor {
public:
    explicit TMarginPropEditor(QWidget* parent);
    void Refresh() override;

    TMarginProperty& Margin() const;

private:
    TCoordEditor *m_left, *m_top, *m_right, *m_bottom;
};

// The hidden form of the text kind.
class TCharacterPropPanels : public TPropPanelForm {
public:
    TCharacterPropPanels();

    TCharPropEditor* CharEditor;
    TMarginPropEditor* MarginEditor;
    TRoundPropEditor* RoundEditor;
    TStrListPropEditor* StrListEditor;
};

// Registers the text kind's form with the registry; called once at start, before the dialog is
// made.
void RegisterTextPanelForms(TPropPanelRegistry& registry);
void RegisterTextPanelForms();
