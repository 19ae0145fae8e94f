#pragma once
// "差込データベース選択": the kind of the merge data and its file or folder (rules in
// TPutinDBChoice). OK opens the database; a failure is shown and the dialog stays open.

#include "merge/wizard/PutinDBChoice.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TPutinDBDlg : public QDialog {
    Q_OBJECT
public:
    TPutinDBDlg(IUserPrompt& prompt, QWidget* parent = nullptr, TPutinDBChoice::TOpener opener = {});
    TPutinDBChoice& Logic() { return m_logic; }
    // Starts with this kind (when offered) and location.
    void SetStart(uint8_t kind, const QString& location);
    void accept() override;

    // "参照": the file or folder chooser; tests replace it (answers the path, empty: cancelled).
    static std::function<QString(TPutinDBDlg& dialog)> BrowseHook;
    QString Browse();

private:
    void refresh();

    TPutinDBChoice m_logic;
    QComboBox* m_kind;
    QLabel* m_pathLabel;
    QLineEdit* m_path;
    QPushButton* m_ok;
};

// The database chosen and opened, or none when cancelled.
std::unique_ptr<TPutinDatabase> ExecuteDatabaseChoice(QWidget* parent, uint8_t kind = 0, const QString& location = {});
