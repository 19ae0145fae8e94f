#pragma once
// The sheet view: the whole sheet of the paper in the drawing frame, every label a small window
// (TSheetPlane) showing its card. A click makes a card current, a double click opens it in the
// card editor, the middle button grab-scrolls, and in per-label design a label dragged onto
// another copies its design there (one undoable step on the target card).
//
// Painting and drag and drop are replaceable modules (the main window installs merge-aware
// ones). The drop mark is a state of the target plane painted in its paintEvent.

#include "editor/DrawingEditor.h"
#include "editor/EditingUnit.h"

#include "document/sheet/CardObject.h"
#include "document/sheet/SheetObject.h"
#include "foundation/Geometry.h"

#include <QMimeData>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QDrag;
class TSheetEditor;
class TSheetObject;
class TSheetPlane;

// The private format of a label dragged within the sheet view.
inline constexpr char kSheetPlaneMime[] = "application/x-moribantera-sheet-plane";

class TSendDataObject;

// Carries the dragged plane (only a drag started in this process has one) and, when the card has
// objects and the transfer manager is set up, a send-data object over copies of them, so that a
// label dropped on another program gives its picture and our private formats.
class TSheetPlaneMimeData : public QMimeData {
    Q_OBJECT
public:
    explicit TSheetPlaneMimeData(TSheetPlane* plane);
    ~TSheetPlaneMimeData() override;
    TSheetPlane* Plane() const { return m_plane; }
    const TSendDataObject* SendData() const { return m_sendData.get(); }
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QPointer<TSheetPlane> m_plane;
    std::unique_ptr<TSendDataObject> m_sendData;
};

class TSheetPlane : public QWidget {
    Q_OBJECT
public:
    TSheetPlane(TSheetEditor& editor, TCardObject* card, int labelIndex);
    ~TSheetPlane() override;

    TSheetEditor& Editor() const { return m_editor; }
    TCardObject* Card() const { return m_card; }
    int LabelIndex() const { return m_labelIndex; }
    TCoordSystem CoordSystem;
    TRect Origin;
    // The drop mark is shown (painted over the card).
    bool DropMarked() const { return m_dropMarked; }
    void ToggleDropMark();
    // The update rectangle of the paint in progress.
    QRect UpdateRect() const { return m_updateRect; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class TCardListener;
    TSheetEditor& m_editor;
    TCardObject* m_card;
    int m_labelIndex;
    std::unique_ptr<TCardListener> m_listener;
    bool m_dropMarked = false;
    QRect m_updateRect;
    QPoint m_dragStart;
    bool m_dragArmed = false;
};

class TSheetEdModule {
public:
    virtual ~TSheetEdModule() = default;
    TSheetEditor* Editor = nullptr;
};

class TSheetEdPainter : public TSheetEdModule {
public:
    virtual void SelectCard(TSheetPlane& plane);
    virtual void PaintPlane(TSheetPlane& plane, QPainter& painter, const QRect& updateRect, const TDrawingContext& context);
};

enum class TDragState { Enter, Leave, Move };

class TSheetEdDragDropper : public TSheetEdModule {
public:
    // Only in per-label design.
    virtual bool CanDrag(TSheetPlane& plane);
    // Accepts another plane of the same view; the mark follows the drag in and out.
    virtual void DragOver(TSheetPlane& target, TSheetPlane* source, bool& accept, TDragState state);
    // Copies the source's design into the target as one undoable step, then selects it.
    virtual void DragDrop(TSheetPlane& target, TSheetPlane* source);
    virtual void ToggleDropMark(TSheetPlane& plane);
};

class TSheetEditor : public TDrawingEditor {
    Q_OBJECT
public:
    explicit TSheetEditor(QWidget* parent);
    ~TSheetEditor() override;

    TSheetObject* Sheet() const { return m_sheet; }
    TCardObject* CurrentCard() const { return m_currentCard; }
    void SetCurrentCard(TCardObject* card) { m_currentCard = card; }
    const std::vector<TSheetPlane*>& Planes() const { return m_planes; }
    // The planes showing the card.
    std::vector<TSheetPlane*> PlanesOf(const TCardObject* card) const;

    void SetSheet(TSheetObject* sheet);
    // Shows the back cards (mirrored) instead of the front ones, when the sheet has a back side.
    void SetShowBack(bool back);
    bool ShowsBack() const { return m_showBack && m_sheet && m_sheet->BackSide; }
    // The card list shown.
    TCardObjList* ShownCards() const;
    void SelectCard(TCardObject* card);
    // The part of the current card the view shows, in the card's hundredths of a millimetre
    // (centre and size): the visible part of its first plane, or the whole card when none of it
    // is visible. False without a current card.
    bool CurrentCardVisibleArea(QPoint& centre, QSize& size) const;
    // Paste and paste special onto the current card, centred in its visible area (one undoable
    // step); the placed objects, none without a current card or clipboard data.
    TDrawObjList Paste();
    TDrawObjList PasteSpecial();
    // Each frees the previous module and tells the new one its editor.
    void SetPainter(std::unique_ptr<TSheetEdPainter> painter);
    void SetDragDropper(std::unique_ptr<TSheetEdDragDropper> dropper);
    TSheetEdPainter& Painter() const { return *m_painter; }
    TSheetEdDragDropper& DragDropper() const { return *m_dragDropper; }

    TEditingUnit* EditingUnit() const { return m_editingUnit; }
    // The unit's drawing context (the merge record shown), or the view's own without a unit.
    const TDrawingContext& GetDrawingContext() const;
    TGrabScroller* GrabScroller() const { return m_grabScroller.get(); }
    // Runs a drag of a plane; QDrag::exec unless replaced (tests drive the drop themselves).
    std::function<Qt::DropAction(QDrag&)> DragRunner;

    void FrameResize() override;
    void GetDrawingExtent(int32_t& x, int32_t& y) const override;
    void GetRulerOrigin(int32_t& x, int32_t& y) const override;
    void Refresh() override;
    void ScrollLinesUnlessGrabbing(int n);

    // The mouse of a plane or of the sheet background (position in the control's pixels).
    bool GrabMouse(QWidget& control, QMouseEvent& event);
    void PlaneDoubleClicked(TSheetPlane& plane);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    TEditingUnit* m_editingUnit = nullptr;

private:
    void freePlanes();

    void buildPlanes();

    TSheetObject* m_sheet = nullptr;
    bool m_showBack = false;
    TCardObject* m_currentCard = nullptr;
    std::vector<TSheetPlane*> m_planes;
    std::unique_ptr<TSheetEdPainter> m_painter;
    std::unique_ptr<TSheetEdDragDropper> m_dragDropper;
    std::unique_ptr<TGrabScroller> m_grabScroller;
    TDrawingContext m_ownContext;
};

// The sheet view as the main control and the editing unit see it.
class TInterfacedSheetEditor : public TSheetEditor, public I_DrawingView {
    Q_OBJECT
public:
    explicit TInterfacedSheetEditor(QWidget* parent);
    ~TInterfacedSheetEditor() override;

    bool GetVisible() const override;
    void SetVisible(bool visible) override;
    void Invalidate() override;
    void ScrollLines(int n) override { ScrollLinesUnlessGrabbing(n); }
    int GetMagnification() const override { return Magnification(); }
    void SetMagnification(int value) override { TDrawingEditor::SetMagnification(value); }
    void SetFocus() override { setFocus(); }
    TEditingUnit* GetEditingUnit() const override { return m_editingUnit; }
    void SetEditingUnit(TEditingUnit* unit) override;

private:
    class TListener;
    std::shared_ptr<TListener> m_listener;
};
