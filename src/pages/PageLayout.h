#pragma once
// The layout pieces every property page is built from, so that the pages of all kinds line up.

#include <QString>

class QGridLayout;
class QGroupBox;
class QWidget;

// A titled group box with an objectName.
QGroupBox* MakePanelGroup(QWidget* parent, const QString& title, const char* name);
// The grid inside a group: captions in column 0 (of one minimum width for all groups), the
// given column takes the spare width.
QGridLayout* MakePanelGrid(QWidget* widget, int stretchColumn = 2);
// A row of a grid: a caption whose mnemonic goes to the control, and the control.
void AddPanelRow(QGridLayout* grid, int row, const QString& caption, QWidget* control);
// A page of the form, with the editors' widgets above each other.
QWidget* MakePanelPage(QWidget& form, const char* name);
