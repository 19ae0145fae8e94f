#pragma once
// The property pages of the barcode that holds its own data: "  バーコード   " with the barcode
// settings (TBarCodePropEditor, whose enabling rules follow the symbology) and the data
// (TBarCodeDataPropEditor, checked as it is typed); " QRコード／枠  " with QR Code's settings and
// the outline.

#include "pages/RectPanels.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TBarCodeDataProperty;
class TBarCodeProperty;
class TColorBox;
class TPropPanelRegistry;

inline constexpr char16_t kPanelPlainBarCode[] = u"  バーコード   ";
inline constexpr char16_t kPanelBarCodeDetail[] = u" QRコード／枠  ";

// Edits a TBarCodeProperty through the controls the page has. After every change: "OCR文字" off
// for the customer barcode and QR Code; the check character for ITF, NW7 and Code39; the start
// list "A"–"D" for NW7 and "A"–"C" for Code128 (the stored character, else the first item, is
// selected and stored back), off otherwise; the stop list "A"–"D" for NW7 only; "線太さ" for ITF
// and Code39 only (no selection otherwise); the QR level, quiet zone and text mode for QR Code.
class TBarCodePropEditor : public TShapePropEditor {
public:
    explicit TBarCodePropEditor(QWidget* parent);
    void Refresh() override;
    TBarCodeProperty& BarCode() const;

    QComboBox* Symbology() const { return m_symbology; }
    QCheckBox* ShowText() const { return m_showText; }
    QComboBox* Rotation() const { return m_rotation; }
    TColorBox* BackColor() const { return m_backColor; }
    QCheckBox* CheckDigit() const { return m_checkDigit; }
    QComboBox* StartChar() const { return m_start; }
    QComboBox* StopChar() const { return m_stop; }
    QComboBox* WideClass() const { return m_wide; }
    QComboBox* QrLevel() const { return m_qrLevel; }
    QSpinBox* QrQuietZone() const { return m_qrQuiet; }
    QComboBox* QrMode() const { return m_qrMode; }
    // QR Code's settings, shown on a page of their own.
    QWidget* QrGroup() const { return m_qrGroup; }

private:
    // Enables the controls for the symbology and fills the start and stop lists.
    void UpdateState();

    QComboBox* m_symbology;
    QCheckBox* m_showText;
    QComboBox* m_rotation;
    TColorBox* m_backColor;
    QCheckBox* m_checkDigit;
    QComboBox* m_start;
    QComboBox* m_stop;
    QComboBox* m_wide;
    QComboBox* m_qrLevel;
    QSpinBox* m_qrQuiet;
    QComboBox* m_qrMode;
    QWidget* m_qrGroup;
};

// The data, checked against the symbology of the same dialog as it is typed: a message under
// the box says what the red cross will mean.
class TBarCodeDataPropEditor : public TShapePropEditor {
public:
    explicit TBarCodeDataPropEditor(QWidget* parent);
    void Refresh() override;
    void Show() override { UpdateCheck(); }
    TBarCodeDataProperty& Data() const;

    QLineEdit* DataEdit() const { return m_edit; }
    QLabel* CheckLabel() const { return m_check; }
    // The message for data of that request: empty when it encodes cleanly.
    static QString CheckMessage(int symbology, const QString& data, bool checkDigit, QChar start, QChar stop);
    // Shows the message for the current data (called by the settings editor after a change).
    void UpdateCheck();

private:
    QLineEdit* m_edit;
    QLabel* m_check;
};

class TBarcodePropPanels : public TPropPanelForm {
public:
    TBarcodePropPanels();
    TBarCodePropEditor* BarCodeEditor;
    TBarCodeDataPropEditor* DataEditor;
    TLinePropEditor* OutlineEditor;
};

// Registers the form and the plain barcode's tabs ("  バーコード   ", " 位置／サイズ  ").
void RegisterBarcodePanelForms(TPropPanelRegistry& registry);
void RegisterBarcodePanelForms();
