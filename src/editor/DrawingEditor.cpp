/*
 * Builds and runs the scrollable frame around a drawing plane, with rulers, zoom and a position
 * marker. Resizing the outer panel or changing the magnification leads to FrameResize, which
 * computes one layout and applies it to the plane, the scroll bars and their ranges. Scrolling
 * does not compute a new layout; it moves the plane by the scroll position and repaints the border
 * and the rulers. The widgets refer to each other and share the editor's layout, so the order in
 * which they are built and destroyed matters.
 */
#include "editor/DrawingEditor.h"

#include "graphics/FontAlias.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

// The top-level control of the frame: ruler bands, and the scroll box beside them.
class TOuterPanel : public QWidget {
public:
    // Runs while the editor is still being constructed, so it only keeps the reference;
    // m_scrollBox is not set yet.
    TOuterPanel(QWidget* parent, TDrawingEditor& editor) : QWidget(parent), m_editor(editor) {
        setObjectName(QStringLiteral("OuterPanel"));
        setAutoFillBackground(true);
    }
    // The base destructor deletes the child widgets, the editor among them. The flag tells the
    // editor's destructor that the outer panel is already going and must not be deleted again.
    ~TOuterPanel() override { m_editor.m_outerGoing = true; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // A window smaller than the ruler band gives size 0 instead of a negative one. The
        // geometry is set before FrameResize, which reads the scroll box's size.
        m_editor.m_scrollBox->setGeometry(kRulerBand, kRulerBand, std::max(0, width() - kRulerBand),
                                          std::max(0, height() - kRulerBand));
        m_editor.FrameResize();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_editor.DrawRulers(painter);
    }

private:
    TDrawingEditor& m_editor;
};

namespace {

// The scroll box's viewport: the frame colour and the plane's border.
class TInnerPanel : public QWidget {
public:
    TInnerPanel(QColor color, TDrawingEditor& editor) : m_editor(editor) {
        setObjectName(QStringLiteral("InnerPanel"));
        QPalette p = palette();
        p.setColor(QPalette::Window, color);
        setPalette(p);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_editor.DrawPlaneBorder(painter);
    }

private:
    TDrawingEditor& m_editor;
};

}  // namespace

// Scroll box -----------------------------------------------------------------------------------

TDrawScrollBox::TDrawScrollBox(QWidget* parent, TDrawingEditor& editor) : QAbstractScrollArea(parent), m_editor(editor) {
    setObjectName(QStringLiteral("ScrollBox"));
    setFrameShape(QFrame::NoFrame);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setSingleStep(64);
        bar->setTracking(true);
    }
    // The layout decides whether a bar is shown, not Qt's own as-needed rule. FrameResize switches
    // the policies.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TDrawScrollBox::UpdateRanges() {
    const TFrameLayout& l = m_editor.Layout();
    const QSize v = viewport()->size();
    // An inner width of 1200 in a viewport of 800 gives the range 0 to 400. A hidden bar gets the
    // range 0 to 0, which also brings its position back to 0.
    horizontalScrollBar()->setRange(0, l.HorizontalBar ? std::max(0, l.Inner.width() - v.width()) : 0);
    verticalScrollBar()->setRange(0, l.VerticalBar ? std::max(0, l.Inner.height() - v.height()) : 0);
    horizontalScrollBar()->setPageStep(v.width());
    verticalScrollBar()->setPageStep(v.height());
    // Qt reports scrolling only when a bar's value changes, so a new layout with the same scroll
    // position has to place the plane explicitly.
    m_editor.PlacePlane();
    if (OnRealign) OnRealign();
}

QPoint TDrawScrollBox::ScrollPosition() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TDrawScrollBox::SetScrollPosition(QPoint p) {
    horizontalScrollBar()->setValue(p.x());
    verticalScrollBar()->setValue(p.y());
}

void TDrawScrollBox::scrollContentsBy(int, int) {
    // The deltas are not needed, because the plane is placed from the absolute scroll position.
    m_editor.PlacePlane();
    viewport()->update();
    if (OnRealign) OnRealign();
}

bool TDrawScrollBox::viewportEvent(QEvent* event) {
    // The viewport also changes size when a scroll bar appears or goes, so the ranges are renewed
    // here as well as in FrameResize.
    if (event->type() == QEvent::Resize) UpdateRanges();
    // The inner panel paints itself (the frame colour and the plane's border); the scroll area
    // would otherwise take its paint events.
    if (event->type() == QEvent::Paint) return false;
    return QAbstractScrollArea::viewportEvent(event);
}

void TDrawScrollBox::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return;
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl + wheel zooms about the cursor by a quarter per step.
        int m = m_editor.Magnification() > 0 ? m_editor.Magnification() : 100;
        // Integer steps: from 100, upwards gives 125, then 156; downwards gives 80, then 64. A
        // fitting mode has no percentage of its own and starts from 100.
        for (int i = 0; i < std::abs(steps); ++i) m = steps > 0 ? m * 5 / 4 : m * 4 / 5;
        m_editor.SetMagnificationAt(std::clamp(m, 25, 800), viewport()->mapFrom(this, event->position().toPoint()));
    } else {
        // Turning the wheel up gives positive steps but must lower the scroll value, hence the
        // sign. One step is one line of 64 pixels.
        m_editor.ScrollLines(-steps);
    }
    event->accept();
}

// Grab scrolling -------------------------------------------------------------------------------

void TGrabScroller::Start(QPoint global) {
    m_startPoint = global;
    m_startPosition = m_scrollBox.ScrollPosition();
}

void TGrabScroller::Move(QPoint global) {
    // Computed from the start of the drag rather than from the last move, so stopping at the end
    // of a range causes no drift. From position (100, 100), moving the cursor 20 pixels left gives
    // (120, 100).
    m_scrollBox.SetScrollPosition(m_startPosition + m_startPoint - global);
}

bool TGrabScroller::Defer(QWidget* window, const QRect& rect) {
    m_deferred.push_back(TDeferred{window, rect});
    return true;
}

void TGrabScroller::Finish() {
    std::vector<TDeferred> deferred;
    // The member is emptied before the loop, so areas deferred from now on belong to the next
    // round. A window destroyed in the meantime has a null pointer and is skipped.
    deferred.swap(m_deferred);
    for (const TDeferred& d : deferred)
        if (d.window) d.window->update(d.rect);
}

// The frame ------------------------------------------------------------------------------------

TDrawingEditor::TDrawingEditor(QWidget* parent, QColor frameColor) : QWidget(nullptr) {
    // The frame is built from the outside in. The editor starts without a parent because the
    // viewport it will live in does not exist yet.
    m_outer = new TOuterPanel(parent, *this);
    m_scrollBox = new TDrawScrollBox(m_outer, *this);
    // setViewport makes the panel a child of the scroll box, which deletes it later.
    m_scrollBox->setViewport(new TInnerPanel(frameColor, *this));
    m_scrollBox->OnRealign = [this] { InvalidateFrame(); };
    // setParent leaves the plane hidden; FrameResize shows it when the layout says so.
    setParent(m_scrollBox->viewport());
    setObjectName(QStringLiteral("Plane"));
    // paintEvent fills the whole exposed area, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_outer->hide();
}

TDrawingEditor::~TDrawingEditor() {
    if (!m_outerGoing) {
        // Detached first, since deleting the outer panel would otherwise reach this object again
        // as a child. The outer panel's destructor still writes m_outerGoing, which is valid until
        // this body ends.
        setParent(nullptr);
        delete m_outer;
    }
}

QWidget* TDrawingEditor::InnerPanel() const {
    return m_scrollBox->viewport();
}

void TDrawingEditor::SetMagnification(int value) {
    if (value == m_magnification) return;
    // Refused before it is stored, so that no later resize of the window meets it.
    if (value < kFitHeight) throw EDrawingEditorException(QStringLiteral("TDrawingEditor.FrameResize"));
    // Stored first, because FrameResize reads the member.
    m_magnification = value;
    FrameResize();
    Refresh();
}

void TDrawingEditor::SetMagnificationAt(int value, QPoint cursor) {
    // The old plane and scroll position are taken before SetMagnification replaces the layout. The
    // new position is set afterwards, because only then do the bars have the ranges for the new
    // size.
    const QRect oldPlane = m_layout.Plane;
    const QPoint oldScroll = m_scrollBox->ScrollPosition();
    SetMagnification(value);
    m_scrollBox->SetScrollPosition(ScrollKeepingPoint(oldPlane, oldScroll, m_layout.Plane, cursor));
}

void TDrawingEditor::ScrollLines(int n) {
    QScrollBar* bar = m_scrollBox->verticalScrollBar();
    bar->setValue(bar->value() + n * bar->singleStep());
}

void TDrawingEditor::FrameResize() {
    int32_t w = 0, h = 0;
    GetDrawingExtent(w, h);
    TFrameInput in;
    // The scroll box's full size is used, not the viewport's: the viewport depends on which bars
    // are shown, and that is what the layout is about to decide.
    in.ClientWidth = m_scrollBox->width();
    in.ClientHeight = m_scrollBox->height();
    in.ExtentWidth = w;
    in.ExtentHeight = h;
    in.Margin = Margin;
    in.Magnification = m_magnification;
    in.ScrollBarExtent = m_scrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollBox);
    m_layout = ComputeFrameLayout(in);
    setVisible(m_layout.Visible);
    // The policies come before UpdateRanges, since a shown bar narrows the viewport that it
    // measures.
    m_scrollBox->setHorizontalScrollBarPolicy(m_layout.HorizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_scrollBox->setVerticalScrollBarPolicy(m_layout.VerticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_scrollBox->UpdateRanges();
    InnerPanel()->update();
}

void TDrawingEditor::PlacePlane() {
    // A plane laid out at (10, 10) and scrolled down by 64 is placed at (10, -54).
    setGeometry(m_layout.Plane.translated(-m_scrollBox->ScrollPosition()));
}

void TDrawingEditor::InvalidateFrame() {
    m_outer->update();
}

void TDrawingEditor::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
}

void TDrawingEditor::DrawPlaneBorder(QPainter& painter) {
    if (!m_layout.Visible) return;
    // The geometry is relative to the inner panel, as is the painter, and already includes
    // scrolling. A plane covering x from 10 to 109 gets border lines at 9 and 110, just outside
    // the area that the plane widget hides.
    const QRect g = geometry();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // From (Left − 1, Top − 1) to (Left + Width + 1, Top + Height + 1), right and bottom excluded.
    painter.drawRect(QRect(g.left() - 1, g.top() - 1, g.width() + 2, g.height() + 2).adjusted(0, 0, -1, -1));
}

void TDrawingEditor::DrawRulers(QPainter& painter) {
    int32_t w = 0, h = 0, ox = 0, oy = 0;
    GetDrawingExtent(w, h);
    GetRulerOrigin(ox, oy);
    if (m_layout.Visible && w > 0 && h > 0) {
        const QPoint p = mapTo(m_outer, QPoint(0, 0));
        // The scale comes from the width alone and serves both rulers, so their divisions agree.
        const int k = RulerScale(width(), w);
        QFont font(ResolveFontFamily(QStringLiteral(u"ＭＳ ゴシック")));
        // Each ruler runs along the part of the scroll box that shows the plane (not beside a
        // scroll bar).
        const QSize shown = m_scrollBox->viewport()->size();
        painter.save();
        // Starting the clip at the band keeps ticks and numbers out of the corner where the rulers
        // meet.
        painter.setClipRect(QRect(kRulerBand, 0, shown.width(), kRulerBand));
        for (const TRulerTick& t : RulerTicks(w, ox, width(), p.x(), k)) {
            painter.setPen(QPen(Qt::black, t.PenWidth, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(t.Position, kRulerBand, t.Position, kRulerBand - t.Length);
            if (!t.Numbered) continue;
            font.setPointSize(t.FontSize);
            painter.setFont(font);
            const QString text = QString::number(t.Millimetres);
            const QFontMetrics fm(font);
            const int tw = fm.horizontalAdvance(text);
            // Centred on the tick, with the baseline raised by the descent so that the digits
            // clear its end. A band of 30, a tick of 10 and a descent of 3 put the baseline at 17.
            painter.drawText(t.Position - tw / 2, kRulerBand - t.Length - fm.descent(), text);
        }
        // Replaces the first clip rather than intersecting with it.
        painter.setClipRect(QRect(0, kRulerBand, kRulerBand, shown.height()));
        for (const TRulerTick& t : RulerTicks(h, oy, height(), p.y(), k)) {
            painter.setPen(QPen(Qt::black, t.PenWidth, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(kRulerBand, t.Position, kRulerBand - t.Length, t.Position);
            if (!t.Numbered) continue;
            font.setPointSize(t.FontSize);
            painter.setFont(font);
            const QString text = QString::number(t.Millimetres);
            const QFontMetrics fm(font);
            const int tw = fm.horizontalAdvance(text);
            // Ends at the tick's tip and is centred in height: ascent 10 and descent 2 put the
            // baseline 4 pixels below the tick.
            painter.drawText(kRulerBand - t.Length - tw, t.Position + (fm.ascent() - fm.descent()) / 2, text);
        }
        painter.restore();
    }
    // Drawn last because it inverts what is already painted, and after restore so that the ruler
    // clip no longer applies.
    drawMarker(painter);
}

void TDrawingEditor::drawMarker(QPainter& painter) {
    if (m_markerFlags == 0 || !m_layout.Visible) return;
    int32_t w = 0, h = 0;
    GetDrawingExtent(w, h);
    const QPoint p = mapTo(m_outer, QPoint(0, 0));
    const QRect box = m_scrollBox->geometry();
    painter.save();
    // Drawn in NOT mode over the rulers, as an overlay painted from the stored state.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::black, 1));
    // Bit 1 marks the horizontal position with a vertical line, bit 2 the vertical position with a
    // horizontal one. The lines cross the whole outer panel, but the scroll box lies on top, so
    // they show only outside it. A negative pixel means no line.
    if (m_markerFlags & 1) {
        const int x = MarkerPixel(p.x(), width(), w, m_markerPos.x(), box.left(), box.left() + m_scrollBox->viewport()->width());
        if (x >= 0) painter.drawLine(x, 0, x, m_outer->height());
    }
    if (m_markerFlags & 2) {
        const int y = MarkerPixel(p.y(), height(), h, m_markerPos.y(), box.top(), box.top() + m_scrollBox->viewport()->height());
        if (y >= 0) painter.drawLine(0, y, m_outer->width(), y);
    }
    painter.restore();
}

void TDrawingEditor::SetRulerMarker(QPoint position, uint8_t flags) {
    m_markerPos = position;
    m_markerFlags = flags;
    InvalidateFrame();
    // Called after the new state is stored, so a handler that asks for the position gets the new
    // one.
    if (OnMarkerMove) OnMarkerMove();
}

void TDrawingEditor::HideRulerMarker() {
    // Only the flags are cleared; the last position remains readable.
    m_markerFlags = 0;
    InvalidateFrame();
    if (OnMarkerMove) OnMarkerMove();
}

QPoint TDrawingEditor::GetRulerMarkerPosition() const {
    int32_t ox = 0, oy = 0;
    GetRulerOrigin(ox, oy);
    // Measured from the ruler's origin: a marker at (1500, 2000) with the origin at (500, 500)
    // reads (1000, 1500).
    return m_markerPos - QPoint(ox, oy);
}
