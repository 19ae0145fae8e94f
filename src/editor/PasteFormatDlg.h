#pragma once
// The paste-special dialog "形式を選択して貼り付け": the formats of the clipboard this program
// can paste (their display names, in the clipboard's order), the result of the chosen one, and
// paste as the only option. It places itself at the horizontal centre and a third down the
// screen when shown.

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TDataFlavor;

class TPasteSpecialDlg : public QDialog {
    Q_OBJECT
public:
    TPasteSpecialDlg(const std::vector<const TDataFlavor*>& candidates, QWidget* parent = nullptr);

    // The chosen flavour (the first one until another is chosen), or none when the list is empty.
    const TDataFlavor* Selected() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SelectionChanged();

    std::vector<const TDataFlavor*> m_candidates;
    QListWidget* m_formatList;
    QLabel* m_resultText;
    QRadioButton* m_pasteBtn;
    QPushButton* m_okBtn;
    QPushButton* m_cancelBtn;
};
