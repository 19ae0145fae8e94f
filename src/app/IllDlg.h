#pragma once
// The picture chooser "画像一覧": tabs over the supplied collections (illustrations, marks,
// eye-catches), any other folder chosen in a folder tree, and the user's registered pictures;
// pages of thumbnail buttons; paste, register, delete and scan. The browsing logic is
// TIllustDlgControl; this file holds the widgets and the image selector the program installs.

#include "app/IllustDlgCtrl.h"
#include "document/objects/DrawIllustPlugins.h"

#include <QDialog>
#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QPushButton;
class QScrollBar;
class QStackedWidget;
class QTabBar;
class QTreeView;

// A thumbnail button: a push-button frame, the thumbnail and the file name in one or two lines.
class TMyImageButton : public QWidget {
    Q_OBJECT
public:
    TMyImageButton(int group, QWidget* parent = nullptr);
    void SetSlot(const TThumbSlot& slot);
    const TThumbSlot& Slot() const { return m_slot; }
    bool ShowFileName = true;
    int Group() const { return m_group; }
    // The bitmap size for a picture of w × h pixels on this button.
    QSize ThumbnailSizeFor(int w, int h) const;

signals:
    void Pressed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    int textHeight() const;
    TThumbSlot m_slot;
    int m_group;
};

class TIllustDlg : public QDialog, private IIllustDlgView {
    Q_OBJECT
public:
    explicit TIllustDlg(QWidget* parent = nullptr);
    ~TIllustDlg() override;

    void SetSaveAspectVisible(bool visible);
    // The picture chosen ("貼り付け" or a scan); none otherwise.
    std::shared_ptr<TIllust> Result() const { return m_result; }
    TIllustDlgControl& Control() { return *m_control; }
    // Switches to a tab (0 … 4) as a click on it does.
    void SelectTab(int index);
    // The folder the other-folder page shows.
    void SetOtherFolder(const QString& folder);
    const std::vector<TMyImageButton*>& CurrentButtons() const { return *m_buttons; }

    // The folder a tab shows: the data folders "Illust", "Mark", "Eye", the other folder, "MyIllust".
    QString TabFolder(int index) const;
    static int TabFlags(int index);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void SlotChanged(int index) override;
    void PageChanged() override;
    void ButtonsChanged() override;
    std::optional<QString> InputName(const QString& caption, const QString& prompt, const QString& value) override;

    void configureTab(int index);
    void configureOther(const QString& folder);
    QScrollBar* currentScrollBar() const;

    std::unique_ptr<TIllustDlgControl> m_control;
    std::shared_ptr<TIllust> m_result;
    QTabBar* m_tabs;
    QStackedWidget* m_notebook;
    std::vector<TMyImageButton*> m_otherButtons, m_libraryButtons;
    const std::vector<TMyImageButton*>* m_buttons = &m_libraryButtons;
    QScrollBar* m_illustScroll;
    QScrollBar* m_otherScroll;
    QTreeView* m_folderView;
    QFileSystemModel* m_folderModel;
    QComboBox* m_filter;
    QPushButton *m_ok, *m_cancel, *m_scan, *m_delete, *m_user;
    QCheckBox* m_saveAspect;
    QString m_otherFolder;
    bool m_shown = false;
};

// Runs the chooser; none when cancelled or when the chosen file could not be read (the user
// was told). KeepAspect is the program's keep-proportions setting, which the check box changes.
std::optional<TIllustSelection> SelectIllust(bool hideSaveAspect, QWidget* parent = nullptr);

// The image selector of the illustration object (and of the card background): the chooser.
class TLBLIllustSelection : public IIllustSelector {
public:
    explicit TLBLIllustSelection(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<TIllustSelection> SelectIllust() override;

private:
    QWidget* m_parent;
};

// Installs the chooser as the illustration object's image selector.
void InstallIllustLibrarySelector(QWidget* parent);
