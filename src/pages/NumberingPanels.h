#pragma once
// Numbering: the numbering dialog "ナンバリング設定" (a number format built from digits, commas,
// zero fill and the text around it, or one of fifteen date and time stamps, with a sample of
// eleven values) and the "  ナンバリング " page of the object settings dialog.

#include "pages/RectPanels.h"

#include <QDialog>

#include <functional>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TNumberingProperty;
class TPropPanelRegistry;

// The fifteen date and time stamps of the dialog's second page: name and format.
struct TDateStamp {
    const char16_t* Name;
    const char16_t* Format;
};
const std::vector<TDateStamp>& DateStamps();

class TNumberDlg : public QDialog {
public:
    explicit TNumberDlg(QWidget* parent = nullptr);

    // Shows the property's initial and step values; the number page starts from its defaults.
    void Load(const TNumberingProperty& property);
    // The format of the current page, the initial and step values into the property. The
    // full-width choice is the property's own and is kept.
    void Store(TNumberingProperty& property) const;
    // The format the current page stands for.
    QString CurrentFormat() const;
    // The eleven sample lines: initial + i × step for i = 0 … 10.
    QStringList SampleLines() const;

    QTabWidget* Pages() const { return m_pages; }
    QSpinBox* Digits() const { return m_digits; }
    QRadioButton* CommaOn() const { return m_commaOn; }
    QRadioButton* ZeroOn() const { return m_zeroOn; }
    QLineEdit* Before() const { return m_before; }
    QLineEdit* After() const { return m_after; }
    QSpinBox* InitValue() const { return m_init; }
    QSpinBox* StepValue() const { return m_step; }
    QListWidget* Stamps() const { return m_stamps; }
    QLabel* Sample() const { return m_sample; }
    QLabel* Description() const { return m_description; }

private:
    void Refresh();

    QTabWidget* m_pages;
    QSpinBox* m_digits;
    QRadioButton *m_commaOn, *m_commaOff, *m_zeroOn, *m_zeroOff;
    QLineEdit *m_before, *m_after;
    QSpinBox *m_init, *m_step;
    QListWidget* m_stamps;
    QLabel* m_sample;
    QLabel* m_description;
};

// Opens the numbering dialog on the property; true after OK (the property then holds the
// choice).
bool EditNumbering(TNumberingProperty& property, QWidget* parent);

// "  ナンバリング ": the first eleven values in a sample box; "再指定" opens the numbering dialog
// on the edited property; the format, full-width choice ("全角" first: true), initial and step
// values can be edited directly.
class TNumberingPropEditor : public TShapePropEditor {
public:
    explicit TNumberingPropEditor(QWidget* parent);
    void Refresh() override;
    TNumberingProperty& Numbering() const;

    QLabel* Sample() const { return m_sample; }
    QLineEdit* FormatEdit() const { return m_format; }
    QRadioButton* FullWidthOn() const { return m_fullOn; }
    QSpinBox* InitValue() const { return m_init; }
    QSpinBox* StepValue() const { return m_step; }
    // The dialog "再指定" opens; tests replace it.
    std::function<bool(TNumberingProperty&, QWidget*)> OpenDialog = &EditNumbering;
    void Respecify();

private:
    QLabel* m_sample;
    QLabel* m_sampleMore;
    QLineEdit* m_format;
    QRadioButton *m_fullOn, *m_fullOff;
    QSpinBox *m_init, *m_step;
};

class TNumberingPropPanels : public TPropPanelForm {
public:
    TNumberingPropPanels();
    TNumberingPropEditor* NumberingEditor;
};

void RegisterNumberingPanelForms(TPropPanelRegistry& registry);
void RegisterNumberingPanelForms();
