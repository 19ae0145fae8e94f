/*
 * Shows the pages of a print document on screen as the printer would get them, lets the user zoom
 * and drag them, and can send the page shown to a print runner. Mouse events on a box's panel go
 * back to the box, which zooms or scrolls itself and reports a new dpi through OnZoom; the dialog
 * then brings the other box and the spin box to the same value. Page changes run through ShowPage,
 * which lets the page logic settle the page and then hands each box its playback. Dpi and window
 * placement are read from the environment on opening and written back on closing.
 */
#include "edition/ui/PreViewer.h"

#include "foundation/Environ.h"
#include "foundation/ui/WindowPlacement.h"
#include "graphics/Canvas.h"

#include <QBoxLayout>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>

// The panel only forwards: painting and mouse handling live in the box, which holds the page, the
// dpi and the drag state. A mouse event the box does not use goes on to QWidget, which ignores it
// so that it can reach the parent.
class TPreviewPanel : public QWidget {
public:
    TPreviewPanel(TPaperPreviewBox& box, QWidget* parent) : QWidget(parent), m_box(box) {
        setObjectName(QStringLiteral("DrawPanel"));
        // Qt erases nothing before an opaque paint event, so paintPanel has to fill the whole
        // rectangle it is given, even when there is no page.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        m_box.paintPanel(painter, event->rect());
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!m_box.panelMouse(e)) QWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!m_box.panelMouse(e)) QWidget::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!m_box.panelMouse(e)) QWidget::mouseReleaseEvent(e);
    }

private:
    TPaperPreviewBox& m_box;
};

TPaperPreviewBox::TPaperPreviewBox(QWidget* parent) : QScrollArea(parent) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));  // navy (0x800000 as 0x00BBGGRR)
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
    // With this off the panel keeps the size SetDpi gives it, and the box scrolls when that is
    // larger than the viewport.
    setWidgetResizable(false);
    m_panel = new TPreviewPanel(*this, this);
    setWidget(m_panel);
    SetDpi(m_dpi);
}

// Setting the unchanged dpi again recomputes the panel size for the new paper and scrolls back to
// the top left.
void TPaperPreviewBox::SetPaperSize(QSizeF mm) {
    m_paper = mm;
    SetDpi(m_dpi);
}

void TPaperPreviewBox::SetPage(std::shared_ptr<IGraphicsPlayback> page) {
    m_page = std::move(page);
    m_panel->update();
}

void TPaperPreviewBox::SetOrigin(TFloatPoint mm) {
    m_origin = mm;
    m_panel->update();
}

// Every call returns the scroll position to the top left, so a caller that wants another position
// must set it afterwards, as ZoomAt does.
void TPaperPreviewBox::SetDpi(int dpi) {
    m_dpi = ClampPreviewDpi(dpi);
    m_panel->resize(PreviewPanelSize(m_paper, m_dpi));
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    m_panel->update();
}

void TPaperPreviewBox::paintPanel(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, Qt::white);
    if (!m_page) return;
    // Drawn as on the printer, so that the preview shows what the printer gets.
    TCanvas canvas(painter, true);
    canvas.SetResolution(m_dpi, m_dpi);
    // QRect::right() is left + width - 1, so one is added to get the edge past the last pixel: a
    // rectangle 100 wide at 0 has right() 99 and gives a clip from 0 to 100.
    const TRect clip{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    m_page->playBack(canvas, TDeviceScale{float(m_dpi), float(m_dpi)}, &clip, m_origin);
}

// Paints the whole panel, not just the part scrolled into view. The cast is there because
// paintPanel is not const.
QImage TPaperPreviewBox::Render() const {
    QImage image(m_panel->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    const_cast<TPaperPreviewBox*>(this)->paintPanel(painter, image.rect());
    return image;
}

void TPaperPreviewBox::ZoomAt(QPoint panelPoint, bool in) {
    const int old = m_dpi;
    const int dpi = in ? PreviewZoomIn(old) : PreviewZoomOut(old);
    // At the end of the zoom range the dpi stays the same; leaving here keeps the scroll position
    // and the cursor where they are.
    if (dpi == old) return;
    const QPointF target = PreviewZoomPoint(panelPoint, old, dpi);
    SetDpi(dpi);
    // The point under the cursor goes to the middle of the box, and the cursor with it.
    horizontalScrollBar()->setValue(static_cast<int>(target.x() - viewport()->width() / 2.0));
    // A target at y 800 in a viewport 600 high scrolls to 800 - 300 = 500.
    verticalScrollBar()->setValue(static_cast<int>(target.y() - viewport()->height() / 2.0));
    // Scroll bars clamp their value, so near a page edge the point may miss the middle. Mapping it
    // after the scroll puts the cursor where the point really ended up.
    if (isVisible()) QCursor::setPos(m_panel->mapToGlobal(target.toPoint()));
    // Called last, when this box already has the new dpi: TPreViewer::SetDpi then skips it, and
    // the scroll position just set survives.
    if (OnZoom) OnZoom(m_dpi);
}

// Returns true when the event is used up. The cast holds because only the panel's three mouse
// handlers call this. By default Qt passes a double click on as another press, so quick clicks
// zoom once each.
bool TPaperPreviewBox::panelMouse(QEvent* event) {
    auto* e = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
                ZoomAt(e->position().toPoint(), e->button() == Qt::LeftButton);
                return true;
            }
            if (e->button() == Qt::MiddleButton) {
                m_dragging = true;
                // Global positions are needed because scrolling moves the panel under the cursor,
                // which would shift positions relative to the panel.
                m_dragStart = e->globalPosition().toPoint();
                m_scrollStart = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
                m_panel->setCursor(Qt::ClosedHandCursor);
                return true;
            }
            return false;
        case QEvent::MouseMove:
            if (!m_dragging) return false;
            {
                // The page follows the cursor: from scroll position 100, a drag of 30 pixels to
                // the right sets 70.
                const QPoint d = e->globalPosition().toPoint() - m_dragStart;
                horizontalScrollBar()->setValue(m_scrollStart.x() - d.x());
                verticalScrollBar()->setValue(m_scrollStart.y() - d.y());
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (e->button() != Qt::MiddleButton || !m_dragging) return false;
            m_dragging = false;
            m_panel->unsetCursor();
            return true;
        default: return false;
    }
}

namespace {
QToolButton* navButton(const QString& name, Qt::ArrowType arrow, const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    if (arrow != Qt::NoArrow) b->setArrowType(arrow);
    else b->setText(text);
    return b;
}
}  // namespace

// The document and the runner are not owned and must outlive the dialog. A null runner gives a
// preview that cannot print.
TPreViewer::TPreViewer(IPrintDocument& document, IPrintRunner* runner, QWidget* parent)
    : QDialog(parent), m_logic(document), m_runner(runner) {
    setObjectName(QStringLiteral("PreViewer"));
    setWindowTitle(QStringLiteral(u"プレビュー"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* top = new QHBoxLayout;
    m_firstBtn = navButton(QStringLiteral("FirstBtn"), Qt::NoArrow, QStringLiteral("|<"), this);
    m_priorBtn = navButton(QStringLiteral("PriorBtn"), Qt::LeftArrow, {}, this);
    m_nextBtn = navButton(QStringLiteral("NextBtn"), Qt::RightArrow, {}, this);
    m_lastBtn = navButton(QStringLiteral("LastBtn"), Qt::NoArrow, QStringLiteral(">|"), this);
    m_pageSpin = new QSpinBox(this);
    m_pageSpin->setObjectName(QStringLiteral("PageSelect"));
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("PageCountLabel"));
    m_dpiSpin = new QSpinBox(this);
    m_dpiSpin->setObjectName(QStringLiteral("DPI"));
    m_dpiSpin->setRange(kPreviewMinDpi, kPreviewMaxDpi);
    m_dpiSpin->setSuffix(QStringLiteral(" dpi"));
    m_printPage = new QPushButton(QStringLiteral(u"このﾍﾟｰｼﾞを印刷"), this);
    m_printPage->setObjectName(QStringLiteral("PrintPageBtn"));
    m_printPage->setEnabled(runner != nullptr);
    auto* close = new QPushButton(QStringLiteral(u"閉じる"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    top->addWidget(m_firstBtn);
    top->addWidget(m_priorBtn);
    top->addWidget(m_pageSpin);
    top->addWidget(m_countLabel);
    top->addWidget(m_nextBtn);
    top->addWidget(m_lastBtn);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral(u"解像度"), this));
    top->addWidget(m_dpiSpin);
    top->addStretch(1);
    top->addWidget(m_printPage);
    top->addWidget(close);

    m_front = new TPaperPreviewBox(this);
    m_front->setObjectName(QStringLiteral("FrontBox"));
    m_back = new TPaperPreviewBox(this);
    m_back->setObjectName(QStringLiteral("BackBox"));
    for (TPaperPreviewBox* box : {m_front, m_back}) {
        box->SetPaperSize(document.GetPaperSize());
        const TPrintingInfo& info = document.GetPrintingInfo();
        // The adjustments are hundredths of a millimetre, so a Value of 250 moves the page by 2.5
        // mm. They are read only here, when the dialog is built.
        box->SetOrigin(TFloatPoint{info.leftAdjust->Value / 100.f, info.topAdjust->Value / 100.f});
        box->OnZoom = [this](int dpi) { SetDpi(dpi); };
    }
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_front);
    boxes->addWidget(m_back);
    m_sides = new QTabBar(this);
    m_sides->setObjectName(QStringLiteral("SideTabset"));
    m_sides->setShape(QTabBar::RoundedSouth);
    m_sides->addTab(QStringLiteral(u"　両面　"));
    m_sides->addTab(QStringLiteral(u"　表面　"));
    m_sides->addTab(QStringLiteral(u"　裏面　"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(boxes, 1);
    layout->addWidget(m_sides);

    const bool both = m_logic.BothSides();
    m_sides->setVisible(both);
    m_back->setVisible(both);

    // The screen's dpi and the 900 x 700 size are defaults that the stored settings replace when
    // the environment has them.
    int dpi = TEnvPreviewerExt::ScreenDpi();
    resize(900, 700);
    if (TEnviron* env = Environ())
        if (auto* ext = env->FindExtension<TEnvPreviewerExt>()) {
            dpi = ext->Dpi;
            ApplyWindowSetting(*ext, *this);
        }
    // The spin box needs a valid range even for an empty document, so its end is at least 1, while
    // the label shows the real count, 0.
    m_pageSpin->setRange(1, std::max(m_logic.PageCount(), 1));
    m_countLabel->setText(QStringLiteral("/") + QString::number(m_logic.PageCount()));
    // The first dpi and page are set before the signals are connected, so no handler runs during
    // the setup.
    SetDpi(dpi);
    ShowPage(1);

    connect(m_dpiSpin, &QSpinBox::valueChanged, this, [this](int v) { SetDpi(v); });
    connect(m_pageSpin, &QSpinBox::valueChanged, this, [this](int v) { ShowPage(v); });
    connect(m_firstBtn, &QToolButton::clicked, this, [this] { ShowPage(1); });
    connect(m_priorBtn, &QToolButton::clicked, this, [this] { ShowPage(m_logic.Page() - 1); });
    connect(m_nextBtn, &QToolButton::clicked, this, [this] { ShowPage(m_logic.Page() + 1); });
    connect(m_lastBtn, &QToolButton::clicked, this, [this] { ShowPage(m_logic.PageCount()); });
    connect(m_sides, &QTabBar::currentChanged, this, &TPreViewer::sideTabChanged);
    connect(m_printPage, &QPushButton::clicked, this, &TPreViewer::PrintThisPage);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

TPreViewer::~TPreViewer() = default;

// Reached from the dpi spin box and from a mouse zoom in either box. Boxes already at this dpi are
// skipped so that they keep their scroll position, and the spin box is set with its signals
// blocked so that it does not call back.
void TPreViewer::SetDpi(int dpi) {
    dpi = ClampPreviewDpi(dpi);
    for (TPaperPreviewBox* box : {m_front, m_back})
        if (box->Dpi() != dpi) box->SetDpi(dpi);
    if (m_dpiSpin->value() != dpi) {
        const QSignalBlocker block(m_dpiSpin);
        m_dpiSpin->setValue(dpi);
    }
}

// The page has to be selected first, since the box sides asked for below depend on it. The spin
// box shows the page SetPage returned, which need not be the one requested.
void TPreViewer::ShowPage(int page) {
    page = m_logic.SetPage(page);
    if (m_pageSpin->value() != page) {
        const QSignalBlocker block(m_pageSpin);
        m_pageSpin->setValue(page);
    }
    IPrintDocument& doc = m_logic.Document();
    m_front->SetPage(doc.GetPage(m_logic.FrontBoxSide()));
    m_back->SetPage(m_logic.BothSides() ? doc.GetPage(m_logic.BackBoxSide()) : nullptr);
    updateNavigator();
}

void TPreViewer::updateNavigator() {
    m_firstBtn->setEnabled(m_logic.CanGoBack());
    m_priorBtn->setEnabled(m_logic.CanGoBack());
    m_nextBtn->setEnabled(m_logic.CanGoForward());
    m_lastBtn->setEnabled(m_logic.CanGoForward());
}

// Tab 0 shows both boxes, tab 1 hides the back and tab 2 hides the front. Both boxes keep their
// pages, so switching loads nothing.
void TPreViewer::sideTabChanged(int tab) {
    if (!m_logic.BothSides()) return;
    m_front->setVisible(tab != 2);
    m_back->setVisible(tab != 1);
}

// Returns 0 without printing when there is no runner or the paper check refuses, else the runner's
// result.
int TPreViewer::PrintThisPage() {
    if (!m_runner) return 0;
    if (CheckPaper && !CheckPaper()) return 0;
    TOnePageDoc one(m_logic.Document());
    const int result = m_runner->RunPrint(one);
    // The run may have selected other pages of the wrapped document: show this one again.
    ShowPage(m_logic.Page());
    return result;
}

// Accepting and rejecting both end here, so the settings are saved however the dialog is closed.
// The window placement is taken while the window is still open.
void TPreViewer::done(int result) {
    if (TEnviron* env = Environ())
        if (auto* ext = env->FindExtension<TEnvPreviewerExt>()) {
            // The front box speaks for both, as SetDpi keeps them equal.
            ext->Dpi = m_front->Dpi();
            TakeWindowSetting(*ext, *this);
            env->Save();
        }
    QDialog::done(result);
}

void TPreViewer::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageUp: focusPreviousChild(); return;
        case Qt::Key_PageDown: focusNextChild(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter in a spin box moves the focus on instead of pressing the dialog's default
            // button. The parent test covers the line edit inside the spin box.
            if (focusWidget() == m_pageSpin || focusWidget() == m_dpiSpin ||
                (focusWidget() && (focusWidget()->parent() == m_pageSpin || focusWidget()->parent() == m_dpiSpin))) {
                focusNextChild();
                return;
            }
            break;
        default: break;
    }
    QDialog::keyPressEvent(event);
}

// Returns only when the dialog is closed. CheckPaper can be set after construction because it is
// read only when a page is printed.
void Preview(IPrintDocument& document, IPrintRunner* runner, QWidget* parent, std::function<bool()> checkPaper) {
    TPreViewer viewer(document, runner, parent);
    viewer.CheckPaper = std::move(checkPaper);
    viewer.exec();
}
