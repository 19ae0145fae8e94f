#pragma once
// TIllustDlgControl: the browsing logic of the picture chooser "画像一覧", kept apart from its
// widgets so that it runs (and is tested) without a window. It lists the picture files of a
// folder, deals them page by page to a row of thumbnail slots, makes the thumbnails one per
// event-loop turn, keeps the selection and registers or deletes pictures.
//
// The dialog draws the slots, the scroll bar and the action buttons from the state kept here
// and is told through IIllustDlgView what changed.

#include "foundation/Exceptions.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TIllust;

class EIllustDlgException : public Exception {
public:
    using Exception::Exception;
};

enum TIllustDlgFlag : int { idSubDir = 1, idUser = 2, idDelete = 4, idOther = 8 };

// One entry of the file-type filter: what the list shows and the mask it stands for.
struct TIllustFilter {
    QString Description;
    QString Mask;
};
// "画像ファイル", "JPEGﾌｧｲﾙ(*.JPG)", … "すべてのファイル(*.*)".
const std::vector<TIllustFilter>& IllustFilters();

// The files of a folder a page shows, as full paths sorted without regard to case: plain files
// only (no folders, no hidden files). filterMask empty: every file; "画像ファイル": the picture
// extensions the program reads (.JPG .JPEG .WMF .EMF .BMP .GIF .ICO .TIF, any case); else a
// wildcard mask matched without regard to case.
QStringList ListIllustFiles(const QString& folder, const QString& filterMask);

// The bitmap size of a thumbnail for a picture of w × h pixels on a slot of W × H pixels whose
// name line is textHeight high: the picture area's height A and widest width M leave room for
// the name (or a small border without it); the picture keeps its proportions inside A × M.
QSize ThumbnailSize(int w, int h, int W, int H, int textHeight, bool showName);
// Top of a thumbnail bitmap of the given height inside the picture area.
int ThumbnailTop(int bitmapHeight, int H, int textHeight, bool showName);

// A file name on a slot: one centred line when it is narrower than maxWidth, else the longest
// beginning that fits and the rest on a second line. A character (a surrogate pair counts as
// one) is never cut.
struct TNameLines {
    QString First, Second;
    bool TwoLines = false;
};
TNameLines SplitName(const QString& name, int maxWidth, const std::function<int(const QString&)>& width);

// The red cross (both diagonals on white) a picture that cannot be read shows instead of its
// thumbnail.
QImage BrokenThumbnail(QSize size);

// One thumbnail slot (a thumbnail button of the dialog).
struct TThumbSlot {
    QString File;        // full path, empty for none
    bool Visible = false;
    bool Enabled = false;
    bool Down = false;
    bool Done = false;   // thumbnail made (or found broken)
    bool Broken = false;
    QImage Thumbnail;
};

struct TIllustScroll {
    bool Visible = false;
    int Maximum = 0;  // the largest first index
    int Page = 1;
    int Position = 0;
};

class IIllustDlgView {
public:
    virtual ~IIllustDlgView() = default;
    virtual void SlotChanged(int /*index*/) {}
    virtual void PageChanged() {}     // every slot, the scroll bar and the buttons
    virtual void ButtonsChanged() {}  // paste, registration, delete
    // The name input box: caption, prompt and preset value; none when cancelled.
    virtual std::optional<QString> InputName(const QString& caption, const QString& prompt, const QString& value) = 0;
};

class TIllustDlgControl {
public:
    explicit TIllustDlgControl(IIllustDlgView& view);
    ~TIllustDlgControl();
    TIllustDlgControl(const TIllustDlgControl&) = delete;
    TIllustDlgControl& operator=(const TIllustDlgControl&) = delete;

    // Sets the slots' bitmap size rule (the dialog's fonts and button sizes).
    void SetThumbnailSizer(std::function<QSize(int w, int h)> sizer) { m_sizer = std::move(sizer); }
    // The filter entry used with idOther (an index into IllustFilters()).
    void SetFilterIndex(int index);
    int FilterIndex() const { return m_filter; }
    // The subfolder chosen with idSubDir (an index into SubFolders()).
    void SetSubFolderIndex(int index);
    const QStringList& SubFolders() const { return m_subFolders; }

    // Raises EIllustDlgException for conflicting flags or idUser without a user folder.
    void Configure(const QString& folder, int slotCount, const QString& userFolder, int flags);
    void Refresh();
    void ShowPage(int position);
    // Selects a slot's file (an enabled, visible slot that is not down yet); -1 clears.
    void PressSlot(int index);
    void SelectFile(const QString& path);

    // A new picture read from the selected file; a file that cannot be read is reported through
    // the user prompt and answers none.
    std::shared_ptr<TIllust> GetSelectedIllust() const;
    void RegisterSelected();
    void DeleteSelected();

    // Makes the next thumbnail still missing on the page; false when none is left. The control
    // calls it itself from a zero timer, one per event-loop turn, so the window stays responsive.
    bool LoadNextThumbnail();
    bool ThumbnailsPending() const;

    const QString& Folder() const { return m_folder; }
    int Flags() const { return m_flags; }
    const QStringList& Files() const { return m_files; }
    const std::vector<TThumbSlot>& Slots() const { return m_slots; }
    const TIllustScroll& Scroll() const { return m_scroll; }
    const QString& SelectedFile() const { return m_selected; }
    bool RegisterVisible() const { return m_flags & idUser; }
    bool DeleteVisible() const { return m_flags & idDelete; }
    bool ActionsEnabled() const { return !m_selected.isEmpty(); }

private:
    void stopThumbnails();
    QString listFolder() const;

    IIllustDlgView& m_view;
    std::function<QSize(int, int)> m_sizer;
    QString m_folder, m_userFolder, m_selected;
    int m_flags = 0;
    int m_filter = 0;
    int m_subFolder = 0;
    QStringList m_subFolders;
    QStringList m_files;
    std::vector<TThumbSlot> m_slots;
    TIllustScroll m_scroll;
    QTimer m_timer;
};
