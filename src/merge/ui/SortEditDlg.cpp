/*
 * Lets the user move a query's fields between a list of unused ones and a list of sort keys. The
 * lists are mere views: a button passes the selected row numbers to m_logic, and refresh() then
 * refills both lists from it. The query's sort fields are rewritten by Apply() when the dialog is
 * accepted, so cancelling drops the changes.
 */
#include "merge/ui/SortEditDlg.h"

#include "merge/ui/DialogParts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TSortEditDlg::TSortEditDlg(TEasySQL& sql, QWidget* parent) : QDialog(parent), m_logic(sql) {
    setObjectName(QStringLiteral("SortEditDlg"));
    setWindowTitle(QStringLiteral(u"並べ替え設定"));
    m_unused = new QListWidget(this);
    m_unused->setObjectName(QStringLiteral("UnusedList"));
    m_keys = new QListWidget(this);
    m_keys->setObjectName(QStringLiteral("KeyList"));
    for (QListWidget* l : {m_unused, m_keys}) {
        // Several fields can be selected and moved with one click.
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setMinimumSize(180, 220);
    }
    const auto button = [this](const char* name, const QString& text) { return NamedButton(this, name, text); };
    QPushButton* asc = button("AscBtn", QStringLiteral(u"昇順 >"));
    QPushButton* desc = button("DescBtn", QStringLiteral(u"降順 >"));
    QPushButton* back = button("RemoveBtn", QStringLiteral("<"));
    QPushButton* all = button("RemoveAllBtn", QStringLiteral("<<"));
    QPushButton* ok = OkButton(this);
    QPushButton* cancel = CancelButton(this);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral(u"ソートキーとしない項目"), this));
    left->addWidget(m_unused, 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {asc, desc, back, all}) middle->addWidget(b);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral(u"ソートキーとする項目"), this));
    right->addWidget(m_keys, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(middle);
    lists->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(asc, &QPushButton::clicked, this, [this] {
        // The flag is the sort direction: false adds ascending keys, true descending ones.
        m_logic.AddKeys(selectedRows(m_unused), false);
        refresh();
    });
    connect(desc, &QPushButton::clicked, this, [this] {
        m_logic.AddKeys(selectedRows(m_unused), true);
        refresh();
    });
    connect(back, &QPushButton::clicked, this, [this] {
        m_logic.RemoveKeys(selectedRows(m_keys));
        refresh();
    });
    connect(all, &QPushButton::clicked, this, [this] {
        m_logic.RemoveAll();
        refresh();
    });
    connect(ok, &QPushButton::clicked, this, &TSortEditDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

// Returns row numbers, not texts, so they are valid only while the list matches the logic. They
// come in the order selectedItems() reports and are not sorted here. With nothing selected the
// result is empty.
QList<int> TSortEditDlg::selectedRows(const QListWidget* list) {
    QList<int> rows;
    for (const QListWidgetItem* item : list->selectedItems()) rows << list->row(item);
    return rows;
}

// Both lists are rebuilt after a change, since a moved field shifts the rows in each. This also
// clears the selection, so old row numbers are not sent a second time.
void TSortEditDlg::refresh() {
    m_unused->clear();
    m_unused->addItems(m_logic.Unused());
    m_keys->clear();
    m_keys->addItems(m_logic.Keys());
}

// The keys are applied before the dialog closes, so a caller that sees Accepted finds the query
// already updated.
void TSortEditDlg::accept() {
    m_logic.Apply();
    QDialog::accept();
}

bool ExecuteSortEdit(TEasySQL& sql, QWidget* parent) {
    TSortEditDlg dlg(sql, parent);
    return dlg.exec() == QDialog::Accepted;
}
