#pragma once
// The rules of the print preview without its widgets: the resolution steps of the mouse zoom,
// the page navigation and which side each box shows; and TEnvPreviewerExt, the preview's
// window and resolution in the settings store.

#include "foundation/Environ.h"
#include "printing/PrintDocument.h"

#include <QPointF>

// Resolutions the preview shows, dots per inch.
inline constexpr int kPreviewMinDpi = 1;
inline constexpr int kPreviewMaxDpi = 2000;

int ClampPreviewDpi(int dpi);
// Left click: twice the resolution; anything above 1998 becomes 2000.
int PreviewZoomIn(int dpi);
// Right click: half the resolution, never below 1 dpi.
int PreviewZoomOut(int dpi);
// The panel's size in pixels for a paper in millimetres at dpi: Rnd(dpi × mm ÷ 25.4) each way,
// at least one pixel.
QSize PreviewPanelSize(QSizeF paperMm, int dpi);
// Where a point of the panel (pixels at oldDpi) lies at newDpi.
QPointF PreviewZoomPoint(QPointF point, int oldDpi, int newDpi);

class TPreviewLogic {
public:
    explicit TPreviewLogic(IPrintDocument& document);

    IPrintDocument& Document() const { return m_document; }
    int PageCount() const { return m_document.GetPageCount(); }
    // The page shown, from 1.
    int Page() const { return m_page; }
    // Clamps to 1 .. the page count and selects the page on the document; answers the page.
    int SetPage(int page);
    bool CanGoBack() const { return m_page > 1; }
    bool CanGoForward() const { return m_page < PageCount(); }

    // Both sides: the side tab set and the back box are shown.
    bool BothSides() const;
    // The side the front box shows (1 when only backs are printed), and the back box's.
    int FrontBoxSide() const;
    int BackBoxSide() const { return 1; }

private:
    IPrintDocument& m_document;
    int m_page = 1;
};

// The preview window's placement ("PreviewWin…", "PreviewMaximized") and its last resolution
// ("PreviewDPI"; the screen's when it cannot be read).
class TEnvPreviewerExt : public TExtensionImpl<TEnvPreviewerExt, TEnvWindowSetting> {
public:
    TEnvPreviewerExt();
    int Dpi = 96;
    void LoadSettings(QSettings& settings) override;
    void SaveSettings(QSettings& settings) override;
    // The screen's pixels per inch (96 without a screen).
    static int ScreenDpi();
};
