#pragma once
// "差込データ選択": the records to print. One row per position of the merge information's
// selection (a record used three times has three rows), one column per field; marked rows in
// the highlight colours. Rules in TRecordMarks. OK sets the information's print selection
// (none when every row is marked).

#include "merge/wizard/RecordMarks.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class TPutinInfo;

class TRecordMarksModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TRecordMarksModel(TPutinInfo& info, TRecordMarks& marks, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void MarksChanged();

private:
    TPutinInfo& m_info;
    TRecordMarks& m_marks;
    QStringList m_fields;
};

class TPutinRecSelectDlg : public QDialog {
    Q_OBJECT
public:
    // The information must be open ("Program Error" otherwise).
    TPutinRecSelectDlg(TPutinInfo& info, QWidget* parent = nullptr);
    TRecordMarks& Marks() { return m_marks; }
    QTableView& Grid() const { return *m_grid; }
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    TPutinInfo& m_info;
    TRecordMarks m_marks;
    TRecordMarksModel* m_model;
    QTableView* m_grid;
    QLabel* m_count;
    QPushButton* m_ok;
};

// True when confirmed (the print selection is then set).
bool ExecuteRecordSelection(TPutinInfo& info, QWidget* parent);
