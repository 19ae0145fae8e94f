/*
 * Presents a dataset as a table by moving its single cursor to whichever row the view asks for.
 * data() goes through moveTo before it reads a field, so even const calls change the cursor
 * position, and other users of DataSet() cannot rely on it staying put.
 */
#include "merge/ui/DataSetModel.h"

TDataSetModel::TDataSetModel(std::unique_ptr<IDataSet> dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(std::move(dataset)) {}

TDataSetModel::~TDataSetModel() = default;

// A valid parent means a cell, and cells of a flat table have no children.
int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() || !m_dataset ? 0 : m_dataset->RecordCount(); }
int TDataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() || !m_dataset ? 0 : m_dataset->FieldCount(); }

bool TDataSetModel::moveTo(int row) const {
    const int at = m_dataset->RecNo();
    if (at < 0) return false;
    if (row == at) return true;
    // MoveBy works relative to the cursor: from row 4 to row 9 it is asked for 5 steps, and any
    // other answer means the row was not reached, which data() shows as an empty cell.
    return m_dataset->MoveBy(row - at) == row - at;
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (!m_dataset || !index.isValid() || role != Qt::DisplayRole) return {};
    if (!moveTo(index.row())) return {};
    // A memo shows its lines on one row.
    if (FieldCategory(m_dataset->Field(index.column()).Type) == fcMemo) return m_dataset->MemoLines(index.column()).join(QLatin1Char(' '));
    return m_dataset->DisplayText(index.column());
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return m_dataset && section < m_dataset->FieldCount() ? m_dataset->Field(section).Name : QString();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
