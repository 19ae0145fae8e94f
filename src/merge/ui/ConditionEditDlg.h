#pragma once
// "抽出条件設定": the conditions of a form-built query (rules in TConditionEditLogic).

#include "merge/wizard/ConditionEdit.h"

#include <QDialog>

class IUserPrompt;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

class TConditionEditDlg : public QDialog {
    Q_OBJECT
public:
    TConditionEditDlg(TEasySQL& sql, IUserPrompt& prompt, QWidget* parent = nullptr);
    TConditionEditLogic& Logic() { return m_logic; }
    void accept() override;

private:
    void fieldChanged();
    void operatorChanged();
    void add();
    void refresh();

    TConditionEditLogic m_logic;
    IUserPrompt& m_prompt;
    QComboBox* m_field;
    QLabel* m_operatorLabel;
    QComboBox* m_operator;
    QLineEdit* m_value;
    QLabel* m_tilde;
    QLineEdit* m_value2;
    QComboBox* m_boolean;
    QListWidget* m_list;
};

// True when confirmed (the query's conditions are then rewritten).
bool ExecuteConditionEdit(TEasySQL& sql, QWidget* parent);
