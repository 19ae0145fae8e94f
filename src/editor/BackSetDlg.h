#pragma once
// The background dialog "ラベル柄設定" and its picker "画像一覧". The rules are in
// BackgroundLogic. The picker's library tab (the supplied backgrounds' thumbnails) and its
// scanner button are filled by the illustration library and the scanner import through the two
// hooks below; without them the tab shows no thumbnails and the button is disabled.

#include "editor/BackgroundLogic.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTreeView;
class TIllust;
class TPaintablePanel;

// The thumbnails of the supplied backgrounds (the "BackImage" data folder) on the picker's
// first tab.
class IBackImageLibrary {
public:
    virtual ~IBackImageLibrary() = default;
    // The tab's page; selectionChanged(true) when a thumbnail is chosen, (false) when none is.
    virtual QWidget* CreatePage(QWidget* parent, std::function<void(bool)> selectionChanged) = 0;
    // The chosen picture; none when nothing is chosen or it cannot be loaded (reported by the
    // library).
    virtual std::shared_ptr<TIllust> SelectedImage(QWidget* page) = 0;
};

// "ｽｷｬﾅ読込": a scanned picture, or none.
class IBackImageScanner {
public:
    virtual ~IBackImageScanner() = default;
    virtual std::shared_ptr<TIllust> ScanImage(QWidget* parent) = 0;
};

// Installs the hooks (not owned); nullptr removes them.
void SetBackImageLibrary(IBackImageLibrary* library);
void SetBackImageScanner(IBackImageScanner* scanner);

// The background dialog for the card: OK applies a changed background as one undoable step.
// Answers whether the card changed.
bool EditLabelBackground(TCardObject& card, IBackImagePicker& picker, QWidget* parent = nullptr);
// The same with the program's picker.
bool EditLabelBackground(TCardObject& card, QWidget* parent = nullptr);

class TBackSetDlg : public QDialog {
    Q_OBJECT
public:
    // The word for a label in captions; the program may set another at start.
    static QString LabelWord;

    TBackSetDlg(TCardObject& card, IBackImagePicker& picker, QWidget* parent = nullptr);
    TBackSetLogic& Logic() { return m_logic; }

private:
    void updateControls();
    void saveImage();

    TBackSetLogic m_logic;
    IBackImagePicker& m_picker;
    QLabel* m_imagePanel;
    TPaintablePanel* m_preview;
    QPushButton* m_delete;
    QPushButton* m_save;
    QCheckBox* m_noPrint;
};

// "画像一覧".
class TLabelBackDlg : public QDialog, public IBackImagePicker {
    Q_OBJECT
public:
    enum : int { kLibraryTab = 0, kColorTab = 1, kOtherTab = 2 };

    explicit TLabelBackDlg(QWidget* parent = nullptr);
    ~TLabelBackDlg() override;

    std::unique_ptr<TCardBackImage> Execute() override;

    // For the program and its tests: the controls' state without running the dialog.
    void ShowTab(int tab);
    int Tab() const;
    QColor SelectedColor() const { return m_selectedColor; }
    void SetSelectedColor(const QColor& color);
    QString OtherFolder() const { return m_folder; }
    void SetOtherFolder(const QString& folder);
    // Closes with OK after checking the choice (an image that cannot be loaded keeps it open).
    void Paste();
    // The answer after the dialog closed with OK.
    std::unique_ptr<TCardBackImage> TakeResult() { return std::move(m_result); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    QWidget* makeColorPage();
    QWidget* makeOtherPage();
    void refreshFiles();
    // Opens the folder tree at m_folder and selects it.
    void revealFolder();
    void updateOk();

    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QWidget* m_libraryPage = nullptr;
    bool m_librarySelected = false;
    QPushButton* m_ok;
    QPushButton* m_scan;
    QFrame* m_selectedSample;
    QColor m_selectedColor = Qt::white;
    QTreeView* m_folderView;
    QFileSystemModel* m_folderModel;
    QComboBox* m_filter;
    QListWidget* m_files;
    QString m_folder;
    std::unique_ptr<TCardBackImage> m_result;
};
