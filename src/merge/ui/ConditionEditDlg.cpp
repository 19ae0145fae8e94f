/*
 * Lets the user build the extraction conditions of a query in a dialog. The entry row follows the
 * chosen field: fieldChanged fills the operators and swaps the value edits for a yes/no list, then
 * operatorChanged decides on the second value. The buttons change only m_logic, and refresh
 * rebuilds the visible list from its texts after each change. The query receives the result
 * through Apply in accept, so cancelling skips that step.
 */
#include "merge/ui/ConditionEditDlg.h"

#include "foundation/Exceptions.h"
#include "foundation/UserPrompt.h"
#include "merge/ui/DialogParts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TConditionEditDlg::TConditionEditDlg(TEasySQL& sql, IUserPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_logic(sql), m_prompt(prompt) {
    setObjectName(QStringLiteral("ConditionEditDlg"));
    setWindowTitle(QStringLiteral(u"抽出条件設定"));
    const auto button = [this](const char* name, const QString& text) { return NamedButton(this, name, text); };
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("FieldCombo"));
    m_field->addItems(m_logic.Fields());
    m_field->setMinimumWidth(160);
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("OperatorCombo"));
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("ValueEdit"));
    m_value->setMinimumWidth(140);
    m_tilde = new QLabel(QStringLiteral(u"～"), this);
    m_value2 = new QLineEdit(this);
    m_value2->setObjectName(QStringLiteral("Value2Edit"));
    m_value2->setMinimumWidth(140);
    m_boolean = new QComboBox(this);
    m_boolean->setObjectName(QStringLiteral("BooleanCombo"));
    // The order matters: add() takes index 0 as true.
    m_boolean->addItems({QStringLiteral(u"はい"), QStringLiteral(u"いいえ")});
    QPushButton* addBtn = button("AddBtn", QStringLiteral(u"追加"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ConditionList"));
    m_list->setMinimumSize(360, 160);
    QPushButton* removeBtn = button("RemoveBtn", QStringLiteral(u"削除"));
    QPushButton* clearBtn = button("ClearBtn", QStringLiteral(u"すべて削除"));
    QPushButton* ok = OkButton(this);
    QPushButton* cancel = CancelButton(this);

    auto* entry = new QGridLayout;
    entry->addWidget(new QLabel(QStringLiteral(u"項目"), this), 0, 0);
    m_operatorLabel = new QLabel(QStringLiteral(u"条件"), this);
    entry->addWidget(m_operatorLabel, 0, 1);
    entry->addWidget(new QLabel(QStringLiteral(u"値"), this), 0, 2);
    entry->addWidget(m_field, 1, 0);
    entry->addWidget(m_operator, 1, 1);
    auto* values = new QHBoxLayout;
    values->addWidget(m_value, 1);
    values->addWidget(m_tilde);
    values->addWidget(m_value2, 1);
    values->addWidget(m_boolean, 1);
    entry->addLayout(values, 1, 2);
    entry->addWidget(addBtn, 1, 3);
    entry->setColumnStretch(2, 1);
    auto* listSide = new QVBoxLayout;
    listSide->addWidget(removeBtn);
    listSide->addWidget(clearBtn);
    listSide->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_list, 1);
    listRow->addLayout(listSide);
    auto* note = new QLabel(QStringLiteral(u"同じ項目の条件は「または」で、異なる項目の条件は「かつ」で結ばれます"), this);
    note->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addWidget(new QLabel(QStringLiteral(u"抽出条件"), this));
    layout->addLayout(listRow, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);

    // Connected only after the field list was filled, so selecting its first entry above triggered
    // nothing; the explicit fieldChanged() at the end of the constructor sets the first state.
    connect(m_field, &QComboBox::currentIndexChanged, this, &TConditionEditDlg::fieldChanged);
    connect(m_operator, &QComboBox::currentIndexChanged, this, &TConditionEditDlg::operatorChanged);
    connect(addBtn, &QPushButton::clicked, this, &TConditionEditDlg::add);
    connect(removeBtn, &QPushButton::clicked, this, [this] {
        // The list rows stand in the order of m_logic.Texts(), so the row number serves as the
        // condition's index. With no current row, Remove is given -1.
        m_logic.Remove(m_list->currentRow());
        refresh();
    });
    connect(clearBtn, &QPushButton::clicked, this, [this] {
        m_logic.Clear();
        refresh();
    });
    connect(ok, &QPushButton::clicked, this, &TConditionEditDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A query without fields leaves nothing to build a condition on; add() tests for that as well.
    addBtn->setEnabled(m_field->count() > 0);
    fieldChanged();
    refresh();
}

// Runs on each change of field and once from the constructor. An index of -1 (no field) counts as
// not boolean and leaves the operator list empty.
void TConditionEditDlg::fieldChanged() {
    const int field = m_field->currentIndex();
    const bool isBoolean = field >= 0 && m_logic.IsBoolean(field);
    {
        // clear() and the first addItem() both change the current index. Without the block
        // operatorChanged would run in between, while the visibility still belongs to the previous
        // field; it is called once at the end instead.
        const QSignalBlocker block(m_operator);
        m_operator->clear();
        // The operator code travels as item data, so operatorChanged and add() read the code and
        // do not depend on the caption or its position.
        if (field >= 0)
            for (uint16_t op : m_logic.Operators(field)) m_operator->addItem(TConditionEditLogic::OperatorCaption(op), op);
    }
    m_operatorLabel->setVisible(!isBoolean);
    m_operator->setVisible(!isBoolean);
    m_value->setVisible(!isBoolean);
    m_boolean->setVisible(isBoolean);
    operatorChanged();
}

void TConditionEditDlg::operatorChanged() {
    // isVisibleTo(this) also gives the right answer before the dialog is shown, when isVisible()
    // would still be false. A boolean field hides the operator list, so range is false and the
    // second edit disappears, whatever operator is current.
    const bool range = m_operator->isVisibleTo(this) && m_operator->currentData().toInt() == coBetween;
    m_tilde->setVisible(range);
    m_value2->setVisible(range);
}

void TConditionEditDlg::add() {
    const int field = m_field->currentIndex();
    if (field < 0) return;
    try {
        if (m_logic.IsBoolean(field)) {
            m_logic.SetBoolean(field, m_boolean->currentIndex() == 0);
        } else {
            // The second text is passed for each operator, even while its edit is hidden. The
            // edits are cleared only after the call has succeeded, so a rejected value stays there
            // to be corrected.
            m_logic.AddAlternative(field, static_cast<uint16_t>(m_operator->currentData().toInt()), m_value->text(), m_value2->text());
            m_value->clear();
            m_value2->clear();
        }
    } catch (const Exception& e) {
        m_prompt.Error(e.Message());
        // Leaves the shown list as it was, with the dialog still open.
        return;
    }
    refresh();
}

void TConditionEditDlg::refresh() {
    m_list->clear();
    m_list->addItems(m_logic.Texts());
}

void TConditionEditDlg::accept() {
    // Apply comes before closing, so a caller that sees Accepted finds the conditions already
    // written.
    m_logic.Apply();
    QDialog::accept();
}

bool ExecuteConditionEdit(TEasySQL& sql, QWidget* parent) {
    TConditionEditDlg dlg(sql, UserPrompt(), parent);
    return dlg.exec() == QDialog::Accepted;
}
