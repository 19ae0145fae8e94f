/*
 * Builds the buttons and sizes the grid columns for the merge dialogs, so that these behave alike
 * with the Enter key and with wide texts.
 */
#include "merge/ui/DialogParts.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QPushButton* OkButton(QWidget* parent) {
    QPushButton* b = NamedButton(parent, "OKBtn", QStringLiteral("OK"));
    b->setDefault(true);
    return b;
}

QPushButton* CancelButton(QWidget* parent) { return NamedButton(parent, "CancelBtn", QStringLiteral(u"キャンセル")); }

void SizeColumnsToFirstRecords(QTableView& grid) {
    constexpr int kSizedRows = 50;
    constexpr int kMaxColumnWidth = 320;
    // Has to be set before resizing, as it limits how many rows are measured. Afterwards a column
    // measured at 500 px is cut to 320, while one of 80 keeps its width.
    grid.horizontalHeader()->setResizeContentsPrecision(kSizedRows);
    grid.resizeColumnsToContents();
    for (int c = 0; c < grid.horizontalHeader()->count(); ++c)
        grid.setColumnWidth(c, std::min(grid.columnWidth(c), kMaxColumnWidth));
}
