#pragma once
// The two hooks of the background picker "画像一覧" (TLabelBackDlg): its first tab shows the
// thumbnails of the card backgrounds in the "BackImage" data folder through the chooser's
// browsing logic (TIllustDlgControl) and the chooser's thumbnail buttons; "ｽｷｬﾅ読込" runs the
// scanner dialog. The program installs both at start with a TBackImageHooks.

#include "app/IllustDlgCtrl.h"
#include "editor/BackSetDlg.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollBar;
class TMyImageButton;

// The library tab: two rows of four thumbnail buttons and the paging scroll bar over the
// folder's pictures. No registration, deletion or subfolders.
class TBackImageLibraryPage : public QWidget, private IIllustDlgView {
    Q_OBJECT
public:
    TBackImageLibraryPage(const QString& folder, std::function<void(bool)> selectionChanged,
                          QWidget* parent = nullptr);
    ~TBackImageLibraryPage() override;

    TIllustDlgControl& Control() { return *m_control; }
    const std::vector<TMyImageButton*>& Buttons() const { return m_buttons; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void SlotChanged(int index) override;
    void PageChanged() override;
    void ButtonsChanged() override;
    std::optional<QString> InputName(const QString&, const QString&, const QString&) override { return std::nullopt; }

    std::unique_ptr<TIllustDlgControl> m_control;
    QString m_folder;
    bool m_configured = false;
    std::function<void(bool)> m_selectionChanged;
    std::vector<TMyImageButton*> m_buttons;
    QScrollBar* m_scroll;
};

// The library hook: pages over the "BackImage" data folder of the program's settings.
class TBackImageLibrary : public IBackImageLibrary {
public:
    QWidget* CreatePage(QWidget* parent, std::function<void(bool)> selectionChanged) override;
    // The chosen file read as a picture; a file that cannot be read is reported through the
    // user prompt and answers none.
    std::shared_ptr<TIllust> SelectedImage(QWidget* page) override;
};

// The scanner hook: the scanner dialog "スキャナー読込"; its picture, or none when cancelled.
class TBackImageScanner : public IBackImageScanner {
public:
    std::shared_ptr<TIllust> ScanImage(QWidget* parent) override;
};

// Installs both hooks for its lifetime (the program keeps one while its window exists).
class TBackImageHooks {
public:
    TBackImageHooks();
    ~TBackImageHooks();
    TBackImageHooks(const TBackImageHooks&) = delete;
    TBackImageHooks& operator=(const TBackImageHooks&) = delete;

private:
    TBackImageLibrary m_library;
    TBackImageScanner m_scanner;
};
