#pragma once
// The panels of the five macro wizards: each shows its wizard's choices, writes every change
// back and has the wizard build and check its macro again.

#include "merge/wizard/MacroWizard.h"

#include <QGroupBox>

class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;

class TMacroWizardPanel : public QGroupBox {
    Q_OBJECT
public:
    TMacroWizardPanel(TMacroWizard& wizard, QWidget* parent);
    TMacroWizard& Wizard() const { return m_wizard; }
    // Shows the wizard's choices (after Start).
    virtual void Load() = 0;

signals:
    void Built();

protected:
    // After a change of a control: build, show again, tell the dialog.
    void changed();
    bool loading = false;

private:
    TMacroWizard& m_wizard;
};

// The two lists and three buttons of field joining (also the customer barcode's address).
class TFieldJoinControls : public QWidget {
    Q_OBJECT
public:
    TFieldJoinControls(TFieldJoinList& list, QWidget* parent);
    void Load();

signals:
    void Changed();

private:
    TFieldJoinList& m_list;
    QListWidget* m_available;
    QListWidget* m_joined;
};

class TConcatNamePanel : public TMacroWizardPanel {
    Q_OBJECT
public:
    TConcatNamePanel(TConcatNameMacroWizard& wizard, QWidget* parent);
    void Load() override;

private:
    TConcatNameMacroWizard& m_w;
    QComboBox* m_family;
    QComboBox* m_given;
    QComboBox* m_separator;
    QComboBox* m_honorific;
};

class TConcatAddrPanel : public TMacroWizardPanel {
    Q_OBJECT
public:
    TConcatAddrPanel(TConcatAddrMacroWizard& wizard, QWidget* parent);
    void Load() override;

private:
    TConcatAddrMacroWizard& m_w;
    TFieldJoinControls* m_join;
    QRadioButton* m_oneLine;
    QRadioButton* m_lineEach;
};

class TZip7Panel : public TMacroWizardPanel {
    Q_OBJECT
public:
    TZip7Panel(TZip7MacroWizard& wizard, QWidget* parent);
    void Load() override;

private:
    TZip7MacroWizard& m_w;
    QComboBox* m_zip;
    QList<QRadioButton*> m_formats;
    QRadioButton* m_markOff;
    QRadioButton* m_markOn;
};

class TPrecSuccPanel : public TMacroWizardPanel {
    Q_OBJECT
public:
    TPrecSuccPanel(TPrecSuccMacroWizard& wizard, QWidget* parent);
    void Load() override;

private:
    TPrecSuccMacroWizard& m_w;
    QComboBox* m_field;
    QComboBox* m_before;
    QComboBox* m_after;
};

class TCustomerPanel : public TMacroWizardPanel {
    Q_OBJECT
public:
    TCustomerPanel(TCustomerMacroWizard& wizard, QWidget* parent);
    void Load() override;

private:
    TCustomerMacroWizard& m_w;
    QComboBox* m_zip;
    TFieldJoinControls* m_address;
};

// The panel of the wizard at index i of the set (the dialog's order).
TMacroWizardPanel* MakeMacroWizardPanel(TMacroWizardSet& set, int i, QWidget* parent);
