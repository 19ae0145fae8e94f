#pragma once
// A read-only table model over an open dataset: one row per record, one column per field,
// each cell the field's display text. Rows are read when the view asks for them (the cursor is
// moved there), so a large table costs nothing until it is scrolled.

#include "merge/DBEngine.h"

#include <QAbstractTableModel>

#include <memory>

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Takes the dataset.
    explicit TDataSetModel(std::unique_ptr<IDataSet> dataset, QObject* parent = nullptr);
    ~TDataSetModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    IDataSet& DataSet() const { return *m_dataset; }

private:
    bool moveTo(int row) const;
    std::unique_ptr<IDataSet> m_dataset;
};
