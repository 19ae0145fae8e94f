#pragma once
// "並べ替え設定": the sort keys of a form-built query (rules in TSortEditLogic).

#include "merge/wizard/SortEdit.h"

#include <QDialog>

class QListWidget;

class TSortEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSortEditDlg(TEasySQL& sql, QWidget* parent = nullptr);
    TSortEditLogic& Logic() { return m_logic; }
    void accept() override;

private:
    void refresh();
    static QList<int> selectedRows(const QListWidget* list);

    TSortEditLogic m_logic;
    QListWidget* m_unused;
    QListWidget* m_keys;
};

// True when confirmed (the query's sort fields are then rewritten).
bool ExecuteSortEdit(TEasySQL& sql, QWidget* parent);
