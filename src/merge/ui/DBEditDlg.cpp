/*
 * Shows a dataset in a grid with navigation buttons. The model owns the dataset and the dialog
 * owns the model, so both live as long as the dialog. Each button works out a target row and hands
 * it to GoTo, which clamps it and sets the grid's current cell; the position label follows the
 * grid's selection, so clicks in the grid update it too.
 */
#include "merge/ui/DBEditDlg.h"

#include "merge/ui/DataSetModel.h"
#include "merge/ui/DialogParts.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

TDBEditDlg::TDBEditDlg(std::unique_ptr<IDataSet> dataset, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DBEditDlg"));
    setWindowTitle(QStringLiteral(u"プレビュー"));
    m_model = new TDataSetModel(std::move(dataset), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    auto* nav = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& text, auto go) {
        QPushButton* b = NamedButton(this, name, text);
        b->setToolTip(text);
        connect(b, &QPushButton::clicked, this, go);
        nav->addWidget(b);
    };
    button("FirstBtn", QStringLiteral(u"|◀"), [this] { GoTo(0); });
    // The target may lie outside the table, because GoTo clamps it: on row 0 this asks for -1 and
    // stays on row 0.
    button("PriorBtn", QStringLiteral(u"◀"), [this] { GoTo(m_grid->currentIndex().row() - 1); });
    button("NextBtn", QStringLiteral(u"▶"), [this] { GoTo(m_grid->currentIndex().row() + 1); });
    button("LastBtn", QStringLiteral(u"▶|"), [this] { GoTo(m_model->rowCount() - 1); });
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("PositionLabel"));
    nav->addWidget(m_position);
    nav->addStretch();
    auto* close = new QPushButton(QStringLiteral(u"閉じる"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    nav->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(nav);
    // The grid gets its selection model from setModel, so this connection has to come after it.
    // The shown number is one-based: row 0 of 25 records reads "1 / 25".
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        m_position->setText(QStringLiteral("%1 / %2").arg(i.row() + 1).arg(m_model->rowCount()));
    });
    SizeColumnsToFirstRecords(*m_grid);
    resize(640, 420);
    // Comes after the connection above, so that selecting the first record also fills the label.
    GoTo(0);
}

void TDBEditDlg::GoTo(int row) {
    const int rows = m_model->rowCount();
    if (rows <= 0) {
        // Without records no row can become current and the signal that fills the label never
        // comes, so the text is set here.
        m_position->setText(QStringLiteral("0 / 0"));
        return;
    }
    row = std::clamp(row, 0, rows - 1);
    // Keeps the user's column while moving between rows; with no current cell the column is -1 and
    // becomes 0.
    const QModelIndex index = m_model->index(row, std::max(m_grid->currentIndex().column(), 0));
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
}

void ExecuteDataPreview(std::unique_ptr<IDataSet> dataset, QWidget* parent) {
    TDBEditDlg dlg(std::move(dataset), parent);
    dlg.exec();
}
