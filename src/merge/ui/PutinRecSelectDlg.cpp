/*
 * Lets the user mark which positions of the merge selection are to be printed. The dialog owns the
 * marks, while the table model only refers to them and fetches cell text from the merge
 * information when the view asks for it. A left press on the grid reaches the marks through the
 * event filter, and the two mark buttons change them directly. After a change refresh() has to
 * run, because it recolours the cells, rewrites the count and sets the state of OK. The print
 * selection is not touched until accept() builds it from the marks.
 */
#include "merge/ui/PutinRecSelectDlg.h"

#include "merge/PutinInfo.h"

#include "merge/ui/DialogParts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QTableView>

#include <climits>

namespace {
// Runs in the constructor's initializer list, so information that is not open or has no selection
// throws before any widget is built. accept() calls it again to get the selection as it stands
// then.
const TPutinRecordSelection& selectionOf(TPutinInfo& info) {
    if (!info.IsOpen() || !info.Selection()) throw EPutinInfoException(QStringLiteral("Program Error"));
    return *info.Selection();
}
}  // namespace

// The field names are copied once, so the columns stay fixed for the model's life. The information
// and the marks are held by reference and must outlive their use here.
TRecordMarksModel::TRecordMarksModel(TPutinInfo& info, TRecordMarks& marks, QObject* parent)
    : QAbstractTableModel(parent), m_info(info), m_marks(marks) {
    const TFieldList& fields = info.sql->GetFieldList();
    for (int i = 0; i < fields.Count(); ++i) m_fields << fields.Name(i);
}

// A view shows at most INT_MAX rows; the marks count every position.
int TRecordMarksModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::min<int64_t>(m_marks.RowCount(), INT_MAX));
}
int TRecordMarksModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_fields.size()); }

// GetFieldText takes a field name but no row, so the data index is set to the row first. Painting
// therefore moves the information's data index, which stays at the last row read.
QVariant TRecordMarksModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const bool marked = m_marks.IsMarked(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // The row count comes from the marks, not from the records, so a position past the last
        // record shows an empty cell instead of being read.
        if (index.row() >= m_info.RecordCount()) return {};
        m_info.SetDataIndex(index.row());
        QStringList lines;
        m_info.GetFieldText(m_fields[index.column()], lines);
        return lines.join(QLatin1Char(' '));
    }
    // The highlight follows the marks; the grid's own selection is switched off and plays no part.
    case Qt::BackgroundRole:
        return marked ? QApplication::palette().brush(QPalette::Highlight) : QApplication::palette().brush(QPalette::Base);
    case Qt::ForegroundRole:
        return marked ? QApplication::palette().brush(QPalette::HighlightedText) : QApplication::palette().brush(QPalette::Text);
    default:
        return {};
    }
}

QVariant TRecordMarksModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return m_fields.value(section);
}

// Names only the two colour roles, since marking never alters the text. The test keeps an empty
// table from producing invalid corner indexes such as row -1.
void TRecordMarksModel::MarksChanged() {
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

TPutinRecSelectDlg::TPutinRecSelectDlg(TPutinInfo& info, QWidget* parent)
    : QDialog(parent), m_info(info), m_marks(selectionOf(info).Count()) {
    setObjectName(QStringLiteral("PutinRecSelectDlg"));
    setWindowTitle(QStringLiteral(u"差込データ選択"));
    m_model = new TRecordMarksModel(info, m_marks, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // A scroll area's mouse events arrive at its viewport, so a filter on the grid itself would
    // not see the presses.
    m_grid->viewport()->installEventFilter(this);

    const auto button = [this](const char* name, const QString& text) { return NamedButton(this, name, text); };
    QPushButton* all = button("MarkAllBtn", QStringLiteral(u"全マーク設定"));
    QPushButton* none = button("ClearAllBtn", QStringLiteral(u"全マーク解除"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("CountLabel"));
    m_ok = OkButton(this);
    QPushButton* cancel = CancelButton(this);
    auto* row = new QHBoxLayout;
    row->addWidget(all);
    row->addWidget(none);
    row->addSpacing(12);
    row->addWidget(m_count);
    row->addStretch();
    row->addWidget(m_ok);
    row->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(row);
    connect(all, &QPushButton::clicked, this, [this] {
        m_marks.MarkAll();
        refresh();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        m_marks.ClearAll();
        refresh();
    });
    connect(m_ok, &QPushButton::clicked, this, &TPutinRecSelectDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    SizeColumnsToFirstRecords(*m_grid);
    resize(680, 440);
    refresh();
}

bool TPutinRecSelectDlg::eventFilter(QObject* watched, QEvent* event) {
    // The second press of a double click arrives as a different event type, so it does not count
    // as another click on the marks.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const int row = m_grid->rowAt(mouse->position().toPoint().y());
        // A press below the last row is swallowed and leaves the marks alone.
        if (row < 0) return true;
        const Qt::KeyboardModifiers mods = mouse->modifiers();
        // Shift is tested first, so it wins when Ctrl is held as well.
        m_marks.Click(row, mods & Qt::ShiftModifier     ? TRecordMarks::ckShift
                           : mods & Qt::ControlModifier ? TRecordMarks::ckCtrl
                                                        : TRecordMarks::ckPlain);
        refresh();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPutinRecSelectDlg::refresh() {
    m_model->MarksChanged();
    m_count->setText(m_marks.CountText());
    // With nothing marked there is nothing to print, so OK stays disabled until a row is marked.
    m_ok->setEnabled(m_marks.MarkedCount() > 0);
}

void TPutinRecSelectDlg::accept() {
    m_info.SetPrintSelection(m_marks.BuildSelection(selectionOf(m_info)));
    QDialog::accept();
}

bool ExecuteRecordSelection(TPutinInfo& info, QWidget* parent) {
    TPutinRecSelectDlg dlg(info, parent);
    return dlg.exec() == QDialog::Accepted;
}
