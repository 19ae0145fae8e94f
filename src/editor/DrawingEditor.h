#pragma once
// The frame both views share: a white drawing plane (the editor widget itself) inside a coloured,
// scrollable surround, with millimetre rulers along the top and left edges, a magnification in
// percent or one of three fitting modes, and a position marker on the rulers.
//
// Widgets: OuterPanel (placed by the main window; paints the rulers and the marker) holds the
// ScrollBox (a QAbstractScrollArea at 30, 30) whose viewport is our own InnerPanel (frame colour,
// the plane's black border); the plane is a child of the inner panel moved by the scroll
// position. The outer panel owns everything: delete the outer panel (deleting the editor also
// deletes its outer panel). Every rule of the layout is in FrameLayout.

#include "editor/FrameLayout.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class TDrawingEditor;

class TDrawScrollBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    TDrawScrollBox(QWidget* parent, TDrawingEditor& editor);
    // The scroll range follows the inner panel's size and the shown scroll bars.
    void UpdateRanges();
    QPoint ScrollPosition() const;
    void SetScrollPosition(QPoint p);
    // Called after the contents moved (scrolling or a new layout).
    std::function<void()> OnRealign;

protected:
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    TDrawingEditor& m_editor;
};

class TGrabScroller {
public:
    TGrabScroller(TDrawScrollBox& scrollBox, QWidget& control) : m_scrollBox(scrollBox), m_control(control) {}
    // Screen coordinates.
    void Start(QPoint global);
    void Move(QPoint global);
    // Remembers the area instead of painting it; answers true when it was taken.
    bool Defer(QWidget* window, const QRect& rect);
    // Repaints every remembered area once and forgets them.
    void Finish();

    QWidget& Control() const { return m_control; }
    int DeferredCount() const { return static_cast<int>(m_deferred.size()); }

private:
    struct TDeferred {
        QPointer<QWidget> window;
        QRect rect;
    };
    TDrawScrollBox& m_scrollBox;
    QWidget& m_control;
    QPoint m_startPoint, m_startPosition;
    std::vector<TDeferred> m_deferred;
};

class TDrawingEditor : public QWidget {
    Q_OBJECT
public:
    // Builds the frame; frameColor is the surround's colour.
    TDrawingEditor(QWidget* parent, QColor frameColor);
    ~TDrawingEditor() override;

    QWidget* OuterPanel() const { return m_outer; }
    TDrawScrollBox* ScrollBox() const { return m_scrollBox; }
    QWidget* InnerPanel() const;
    int Margin = 10;

    int Magnification() const { return m_magnification; }
    // When it differs: FrameResize, then Refresh. A negative value other than the fitting modes
    // raises EDrawingEditorException "TDrawingEditor.FrameResize" and changes nothing.
    void SetMagnification(int value);
    // The same, keeping the point under cursor (viewport pixels) in place when it can.
    void SetMagnificationAt(int value, QPoint cursor);
    void ScrollLines(int n);

    uint8_t MarkerFlags() const { return m_markerFlags; }
    QPoint MarkerPos() const { return m_markerPos; }
    void SetRulerMarker(QPoint position, uint8_t flags);
    void HideRulerMarker();
    QPoint GetRulerMarkerPosition() const;
    std::function<void()> OnMarkerMove;

    virtual void Refresh() = 0;
    // Lays the plane out in its surround for the magnification (EDrawingEditorException for an
    // invalid one).
    virtual void FrameResize();
    virtual void GetDrawingExtent(int32_t& x, int32_t& y) const = 0;
    virtual void GetRulerOrigin(int32_t& x, int32_t& y) const = 0;
    void InvalidateFrame();
    const TFrameLayout& Layout() const { return m_layout; }
    // Paints the rulers and the marker on the outer panel.
    virtual void DrawRulers(QPainter& painter);
    // The plane's border on the inner panel.
    virtual void DrawPlaneBorder(QPainter& painter);
    // Places the plane by the layout and the scroll position.
    void PlacePlane();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TOuterPanel;
    void drawMarker(QPainter& painter);

    QWidget* m_outer;
    TDrawScrollBox* m_scrollBox;
    TFrameLayout m_layout;
    int m_magnification = 100;
    uint8_t m_markerFlags = 0;
    QPoint m_markerPos;
    bool m_outerGoing = false;
};
