#pragma once
// Small pieces the merge dialogs share: a named push button, the OK / キャンセル pair, and the
// column sizing of the record grids.

#include <QString>

class QPushButton;
class QTableView;
class QWidget;

// A button with its objectName that Enter does not press.
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text);
// "OK" (OKBtn, the default button) and "キャンセル" (CancelBtn).
QPushButton* OkButton(QWidget* parent);
QPushButton* CancelButton(QWidget* parent);
// Columns as wide as the texts of the first records (not every record: the grids read their
// cursor lazily), but none wider than 320 px.
void SizeColumnsToFirstRecords(QTableView& grid);
