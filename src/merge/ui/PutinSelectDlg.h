#pragma once
// "差込項目選択": what a merge object shows — a field of the record ("差込"), or the macro one of
// the wizards builds ("差込オプション指定"); when changing the options of an existing merge object
// only the option page with the first four wizards. Rules in TPutinItemSelection.

#include "merge/objects/DrawPutinPlugins.h"
#include "merge/wizard/PutinItemChoice.h"

#include <QDialog>

#include <optional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;
class TMacroWizardPanel;

class TPutinSelectDlg : public QDialog {
    Q_OBJECT
public:
    TPutinSelectDlg(TPutinInfo* info, IUserPrompt& prompt, bool editOptions, QWidget* parent = nullptr);
    TPutinItemSelection& Logic() { return m_logic; }
    TMacroWizardPanel* Panel(int i) const { return m_panels.value(i); }
    void accept() override;

private:
    void chooseOption(int index);
    void showMacro();

    TPutinItemSelection m_logic;
    QRadioButton* m_fieldMode = nullptr;
    QRadioButton* m_optionMode = nullptr;
    QStackedWidget* m_pages;
    QListWidget* m_fields;
    QListWidget* m_options;
    QLabel* m_description;
    QStackedWidget* m_panelStack;
    QList<TMacroWizardPanel*> m_panels;
    QPlainTextEdit* m_macro;
    QLabel* m_result;
};

// Creating a merge object: what the user chose, or none when cancelled.
std::optional<TPutinItemChoice> ExecuteMergeItemChoice(TPutinInfo* info, QWidget* parent);
// The same, made into the object through the factory (a merge barcode when the customer
// barcode wizard was chosen, else a merge text); none when cancelled.
std::unique_ptr<TDrawRectShape> ExecuteMergeItemSelection(TPutinInfo* info, QWidget* parent);
// Changing the options of a merge object: true when confirmed; macro then holds the wizard's
// lines.
bool ExecuteMergeOptions(TPutinInfo* info, QStringList& macro, QWidget* parent);

// The merge item dialog as the merge objects' easy-click service (TDrawPutinPlugins): a new
// merge object from the dialog, and the options of an existing object's merge property (macro
// mode with the wizard's lines after OK).
class TPutinSelectEasyClick : public IFilterEasyClick {
public:
    std::unique_ptr<TDrawRectShape> NewPutinObject(TPutinInfo* info) override;
    bool EditPutinOptions(TPutinProperty& property, TPutinInfo* info) override;
};

// Registers the merge item dialog with TDrawPutinPlugins (the program calls it once at start).
void InstallMergeDialogs();
