#pragma once
// The settings dialog "環境設定": the six data folders and the input-method switch.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TEnviron;

class TEnvironDlg : public QDialog {
    Q_OBJECT
public:
    // Asks for a folder: parent, the path's name, the folder to start in; empty when cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& title, const QString& start)>;

    explicit TEnvironDlg(TEnviron& environ, QWidget* parent = nullptr);

    // Replaces the folder selection dialog (tests).
    void SetFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }
    // The folder selection dialog: a QFileDialog "ディレクトリ選択" for folders only.
    static QString ChooseFolder(QWidget* parent, const QString& title, const QString& start);

    // The names of the six paths as the folder selection shows them.
    static QString PathTitle(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void PathBtnClick(int index);
    void OKBtnClick();

    TEnviron& m_environ;
    QLineEdit* m_edits[6] = {};
    QPushButton* m_buttons[6] = {};
    QCheckBox* FepControlCheck = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    FolderChooser m_chooser;
    bool m_filled = false;
};

// Shows the settings dialog modally.
void ShowSettingsDialog(TEnviron& environ, QWidget* parent = nullptr);
