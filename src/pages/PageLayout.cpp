/*
 * Small builders for the groups, grids, caption rows and pages of the property panels; they create
 * plain Qt objects under the widget they are given, which then owns them.
 */
#include "pages/PageLayout.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

QGroupBox* MakePanelGroup(QWidget* parent, const QString& title, const char* name) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QGridLayout* MakePanelGrid(QWidget* widget, int stretchColumn) {
    auto* grid = new QGridLayout(widget);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(stretchColumn, 1);
    grid->setColumnMinimumWidth(0, 64);  // the controls of all groups line up
    return grid;
}

void AddPanelRow(QGridLayout* grid, int row, const QString& caption, QWidget* control) {
    // The grid must already belong to a widget, which becomes the caption's parent.
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(control);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1, Qt::AlignLeft);
}

QWidget* MakePanelPage(QWidget& form, const char* name) {
    auto* page = new QWidget(&form);
    page->setObjectName(QString::fromLatin1(name));
    // Callers cast this layout to QVBoxLayout to add stretches, so its type must stay.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return page;
}
