#pragma once
// The start dialog, shown when the program starts without a document: make a new document or
// open one, or end the program.

#include <QDialog>

class QRadioButton;
class TMainControl;

class TStartDlg : public QDialog {
    Q_OBJECT
public:
    TStartDlg(TMainControl& control, QWidget* parent = nullptr);

private:
    // OK: the new-document flow or the open flow; the dialog stays until a document is open.
    void OKBtnClick();

    TMainControl& m_control;
    QRadioButton* m_new;
    QRadioButton* m_open;
};

// Shows the dialog; true when a document is open afterwards (終了 or closing: false).
bool RunStartDialog(TMainControl& control, QWidget* parent);
