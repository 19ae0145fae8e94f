/*
 * Asks whether to make a new document or open an existing one, and runs the chosen flow of the
 * main control while the dialog is still up. The control's slots, not the dialog's result code,
 * decide both when OK closes the dialog and what the caller is told.
 */
#include "app/Start.h"

#include "app/MainControl.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TStartDlg::TStartDlg(TMainControl& control, QWidget* parent) : QDialog(parent), m_control(control) {
    setObjectName(QStringLiteral("StartDlg"));
    setWindowTitle(QStringLiteral(u"モリバンテラ２"));
    auto* layout = new QVBoxLayout(this);
    m_new = new QRadioButton(QStringLiteral(u"新規に作成する(&N)"), this);
    m_new->setObjectName(QStringLiteral("NewButton"));
    m_new->setChecked(true);
    m_open = new QRadioButton(QStringLiteral(u"既存ファイルを開く(&O)"), this);
    m_open->setObjectName(QStringLiteral("OpenButton"));
    layout->addWidget(m_new);
    layout->addWidget(m_open);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* end = new QPushButton(QStringLiteral(u"終了(&X)"), this);
    end->setObjectName(QStringLiteral("EndBtn"));
    end->setToolTip(QStringLiteral(u"システムを終了します。"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(end);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TStartDlg::OKBtnClick);
    connect(end, &QPushButton::clicked, this, &QDialog::reject);
    // Holds the window at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TStartDlg::OKBtnClick() {
    if (m_new->isChecked())
        m_control.NewDocument();
    else
        m_control.OpenDocumentAdd();
    // A flow that leaves no slot keeps the dialog up for another choice.
    if (!m_control.Slots().empty()) accept();
}

bool RunStartDialog(TMainControl& control, QWidget* parent) {
    TStartDlg dialog(control, parent);
    dialog.exec();
    return !control.Slots().empty();
}
