#pragma once
// The read-only data preview ("プレビュー"): a grid of the records with a navigator (first,
// previous, next, last) and "閉じる". Nothing can be edited, inserted or deleted.

#include <QDialog>

#include <memory>

class IDataSet;
class QLabel;
class QTableView;
class TDataSetModel;

class TDBEditDlg : public QDialog {
    Q_OBJECT
public:
    // Takes the dataset.
    explicit TDBEditDlg(std::unique_ptr<IDataSet> dataset, QWidget* parent = nullptr);
    TDataSetModel& Model() const { return *m_model; }
    QTableView& Grid() const { return *m_grid; }
    void GoTo(int row);

private:
    TDataSetModel* m_model;
    QTableView* m_grid;
    QLabel* m_position;
};

// Shows the records modally.
void ExecuteDataPreview(std::unique_ptr<IDataSet> dataset, QWidget* parent);
