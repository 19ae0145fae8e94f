#pragma once
// "差込データベース設定": the merge table settings of a sheet (rules in TPutinInfoSettings): the
// kind and location, the table list, 再指定, 抽出条件, 並べ替え, プレビュー, 差込解除, OK and Cancel.

#include "merge/wizard/PutinInfoSettings.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TSheetObject;

class TPutinInfoDlg : public QDialog {
    Q_OBJECT
public:
    TPutinInfoDlg(TPutinInfoSettings& logic, IUserPrompt& prompt, QWidget* parent = nullptr);
    TPutinInfoSettings::TResult Result() const { return m_result; }
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    TPutinInfoSettings& m_logic;
    IUserPrompt& m_prompt;
    TPutinInfoSettings::TResult m_result = TPutinInfoSettings::rsCancel;
    bool m_shown = false;
    QLabel* m_kind;
    QLabel* m_location;
    QListWidget* m_tables;
    QPushButton* m_sort;
    QPushButton* m_conditions;
    QPushButton* m_preview;
    QPushButton* m_remove;
    QPushButton* m_ok;
};

// The merge table settings of the sheet. OK: the sheet gets the new merge information (an
// extension is added when it had none) and is marked modified. Remove: the sheet's merge
// information is dropped. redraw is called whenever the sheet's cards must be drawn again.
// database: the database choice (ExecuteDatabaseChoice when none).
TPutinInfoSettings::TResult ExecuteMergeSettings(TSheetObject& sheet, QWidget* parent, std::function<void()> redraw = {},
                                                TPutinInfoSettings::TChooser database = {});

// The main window's hooks: 差込データベース (the settings of the sheet, as ExecuteMergeSettings),
// and the merge tool on a sheet without merge data (the settings run for it; answers the new,
// open merge information without putting it on the sheet, or none when cancelled).
void ExecuteMergeDatabase(TSheetObject& sheet, QWidget* parent);
std::unique_ptr<TPutinInfo> ExecuteNewMergeSettings(TSheetObject& sheet, QWidget* parent);
