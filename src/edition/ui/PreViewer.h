#pragma once
// The print preview ("プレビュー"): the pages of a print document at 1 to 2000 dpi, front and
// back side by side when both sides are printed, with page navigation and "このﾍﾟｰｼﾞを印刷".
// TPaperPreviewBox shows one side: left click zooms in, right click out, around the point under
// the cursor; the middle button drags the page.

#include "printing/OnePageDoc.h"
#include "printing/PreviewLogic.h"

#include <QDialog>
#include <QScrollArea>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;
class QTabBar;
class QToolButton;

class TPaperPreviewBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TPaperPreviewBox(QWidget* parent = nullptr);

    void SetPaperSize(QSizeF mm);
    void SetPage(std::shared_ptr<IGraphicsPlayback> page);
    // Where the page's origin lies on the paper (mm): the print settings' adjustments, so the
    // preview shows the page where the printer puts it.
    void SetOrigin(TFloatPoint mm);
    IGraphicsPlayback* Page() const { return m_page.get(); }
    int Dpi() const { return m_dpi; }
    void SetDpi(int dpi);
    // Zooms in or out keeping the panel point (pixels) where it is on the screen.
    void ZoomAt(QPoint panelPoint, bool in);
    // The page as painted on the panel.
    QImage Render() const;
    QWidget* Panel() const { return m_panel; }

    // After a zoom by the mouse.
    std::function<void(int dpi)> OnZoom;

private:
    friend class TPreviewPanel;
    void paintPanel(QPainter& painter, const QRect& rect);
    bool panelMouse(QEvent* event);

    QWidget* m_panel;
    std::shared_ptr<IGraphicsPlayback> m_page;
    QSizeF m_paper{210, 297};
    TFloatPoint m_origin{0, 0};
    int m_dpi = 96;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_scrollStart;
};

class TPreViewer : public QDialog {
    Q_OBJECT
public:
    TPreViewer(IPrintDocument& document, IPrintRunner* runner, QWidget* parent = nullptr);
    ~TPreViewer() override;

    TPreviewLogic& Logic() { return m_logic; }
    TPaperPreviewBox* FrontBox() const { return m_front; }
    TPaperPreviewBox* BackBox() const { return m_back; }
    void SetDpi(int dpi);
    void ShowPage(int page);
    // The paper check before "このﾍﾟｰｼﾞを印刷" (none: no check).
    std::function<bool()> CheckPaper;
    // "このﾍﾟｰｼﾞを印刷": the page shown, one copy.
    int PrintThisPage();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sideTabChanged(int tab);
    void updateNavigator();

    TPreviewLogic m_logic;
    IPrintRunner* m_runner;
    TPaperPreviewBox* m_front;
    TPaperPreviewBox* m_back;
    QSpinBox* m_dpiSpin;
    QSpinBox* m_pageSpin;
    QLabel* m_countLabel;
    QToolButton* m_firstBtn;
    QToolButton* m_priorBtn;
    QToolButton* m_nextBtn;
    QToolButton* m_lastBtn;
    QTabBar* m_sides;
    QPushButton* m_printPage;
};

// Opens the preview modally.
void Preview(IPrintDocument& document, IPrintRunner* runner, QWidget* parent, std::function<bool()> checkPaper = {});
