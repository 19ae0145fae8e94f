/*
 * Shows the front or back cards of a sheet as child widgets, the planes, inside a scrolling
 * drawing editor. A plane hands its painting and card selection to a TSheetEdPainter, its drags to
 * a TSheetEdDragDropper and middle-button scrolling to the editor's GrabMouse. SetSheet and
 * SetShowBack rebuild the planes, drop a current card that is no longer shown and call
 * FrameResize, which gives the planes their bounds, origin and coordinate system.
 * TInterfacedSheetEditor follows an editing unit through a listener, so sheet and card changes
 * made there reach the view.
 */
#include "editor/SheetEditor.h"

#include "editor/ClipboardTransfer.h"

#include "document/sheet/SheetObject.h"
#include "document/transfer/OleTransferManager.h"
#include "foundation/UserPrompt.h"
#include "graphics/Canvas.h"
#include "paper/PaperDef.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

// Mime data ------------------------------------------------------------------------------------

TSheetPlaneMimeData::TSheetPlaneMimeData(TSheetPlane* plane) : m_plane(plane) {
    // The plane's own format is set in any case, so dragging between labels does not depend on the
    // object formats below. The number is -1 without a plane; a drop in this editor takes the
    // plane pointer from the mime object instead.
    setData(QString::fromLatin1(kSheetPlaneMime), QByteArray::number(plane ? plane->LabelIndex() : -1));
    TCardObject* card = plane ? plane->Card() : nullptr;
    if (!card || !TOleTransferManager::Available()) return;
    const TDrawObjList objects = card->Objects().View();
    // A card without objects, or with more than the transfer limit, offers no object formats to
    // other programs.
    if (objects.IsEmpty() || objects.Count() > kMaxTransferObjects) return;
    m_sendData = OleTransferManager().NewSendData(objects, plane->CoordSystem);
}

TSheetPlaneMimeData::~TSheetPlaneMimeData() = default;

QStringList TSheetPlaneMimeData::formats() const {
    // Joins the stored formats with those of the send data, so a drop target sees both kinds in
    // one list.
    QStringList list = QMimeData::formats();
    if (m_sendData) list += m_sendData->formats();
    return list;
}

QVariant TSheetPlaneMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    // The plane's format comes from the stored data; any other format is rendered when a target
    // asks for it, which saves the work for formats nobody requests.
    if (mimeType == QLatin1String(kSheetPlaneMime) || !m_sendData) return QMimeData::retrieveData(mimeType, type);
    const QByteArray bytes = m_sendData->RenderFormat(mimeType);
    // An empty rendering is returned as an invalid QVariant, which tells Qt that the format has no
    // data.
    if (bytes.isEmpty()) return {};
    return bytes;
}

// Planes ---------------------------------------------------------------------------------------

// Repaints what changed on the card: the object's area, or the whole plane.
class TSheetPlane::TCardListener : public TCardAdapter {
public:
    explicit TCardListener(TSheetPlane& plane) : m_plane(plane) {}
    void CardChanged() override { m_plane.update(); }
    void ObjectChanged(TDrawObject& object) override {
        TRect box;
        object.GetPaintBox(m_plane.CoordSystem, box);
        // The paint box is relative to the drawing area, so the plane's Origin is added: a left
        // edge of 10 with an Origin of 5 lies at 15. The extra pixel on each side catches outlines
        // that spill over through rounding.
        const QRect r = box.ToQRect().translated(m_plane.Origin.Left, m_plane.Origin.Top).adjusted(-1, -1, 1, 1);
        m_plane.update(r);
    }
    void ObjectInserted(TDrawObject&) override { m_plane.update(); }
    void GeometryChanged() override { m_plane.update(); }
    void ContentChanged() override { m_plane.update(); }

private:
    TSheetPlane& m_plane;
};

// The card is watched through a raw listener pointer, so the plane has to take it off again before
// m_listener goes. A plane may have no card; it then registers nothing and is painted white.
TSheetPlane::TSheetPlane(TSheetEditor& editor, TCardObject* card, int labelIndex)
    : QWidget(&editor), m_editor(editor), m_card(card), m_labelIndex(labelIndex) {
    setObjectName(QStringLiteral("SheetPlane%1").arg(labelIndex));
    // Qt does not clear an opaque widget before painting, so PaintPlane has to cover the whole
    // update area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    if (m_card) {
        m_listener = std::make_unique<TCardListener>(*this);
        m_card->AddObserver(m_listener.get());
    }
}

TSheetPlane::~TSheetPlane() {
    // Reaches into the card, so cards must still exist when their planes are destroyed. SetSheet,
    // too, frees the old planes only after it was given the new sheet.
    if (m_card && m_listener) m_card->RemoveObserver(m_listener.get());
}

void TSheetPlane::ToggleDropMark() {
    m_dropMarked = !m_dropMarked;
    update();
}

void TSheetPlane::paintEvent(QPaintEvent* event) {
    // Holds the area being painted for the time of this call and is emptied again at the end.
    m_updateRect = event->rect();
    QPainter painter(this);
    m_editor.Painter().PaintPlane(*this, painter, m_updateRect, m_editor.GetDrawingContext());
    if (m_dropMarked) {
        // Inverting a cross hatch: painting the same mark again would restore the card.
        painter.setClipRect(m_updateRect);
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(Qt::black, Qt::DiagCrossPattern));
        painter.drawRect(rect());
    }
    m_updateRect = QRect();
}

void TSheetPlane::mousePressEvent(QMouseEvent* event) {
    // The grab scroller gets the event first; if it takes it, no card is selected and no drag is
    // armed.
    if (m_editor.GrabMouse(*this, *event)) return;
    if (event->button() != Qt::LeftButton) return;
    m_editor.Painter().SelectCard(*this);
    // A press merely arms the drag. mouseMoveEvent starts it once the mouse has gone far enough,
    // so a plain click just selects the card.
    m_dragArmed = m_editor.DragDropper().CanDrag(*this);
    m_dragStart = event->position().toPoint();
}

void TSheetPlane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Opening the card must not be followed by a drag if the mouse moves before the button is
        // released.
        m_dragArmed = false;
        m_editor.PlaneDoubleClicked(*this);
    } else {
        // Qt reports a quick second press as a double click, so other buttons are treated as an
        // ordinary press. That lets a fast second middle click start grab scrolling.
        mousePressEvent(event);
    }
}

void TSheetPlane::mouseMoveEvent(QMouseEvent* event) {
    if (m_editor.GrabMouse(*this, *event)) return;
    if (!m_dragArmed || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - m_dragStart).manhattanLength() < QApplication::startDragDistance()) return;
    // Disarmed before the drag runs, because exec has its own event loop and the button release
    // may not come back to this plane.
    m_dragArmed = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(new TSheetPlaneMimeData(this));
    // A DragRunner set on the editor takes the place of the blocking exec.
    if (m_editor.DragRunner)
        m_editor.DragRunner(*drag);
    else
        drag->exec(Qt::CopyAction);
    drag->deleteLater();
}

void TSheetPlane::mouseReleaseEvent(QMouseEvent* event) {
    m_dragArmed = false;
    m_editor.GrabMouse(*this, *event);
}

namespace {
// The cast succeeds for mime data made by TSheetPlaneMimeData in this process. Data dragged in
// from another program gives null, which DragOver refuses.
TSheetPlane* sourcePlane(const QMimeData* data) {
    const auto* planeData = qobject_cast<const TSheetPlaneMimeData*>(data);
    return planeData ? planeData->Plane() : nullptr;
}
}  // namespace

void TSheetPlane::dragEnterEvent(QDragEnterEvent* event) {
    bool accept = false;
    m_editor.DragDropper().DragOver(*this, sourcePlane(event->mimeData()), accept, TDragState::Enter);
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSheetPlane::dragMoveEvent(QDragMoveEvent* event) {
    bool accept = false;
    m_editor.DragDropper().DragOver(*this, sourcePlane(event->mimeData()), accept, TDragState::Move);
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSheetPlane::dragLeaveEvent(QDragLeaveEvent*) {
    bool accept = false;
    // There is no source to judge on leaving, so accept is not read; the call serves to take the
    // drop mark off.
    m_editor.DragDropper().DragOver(*this, nullptr, accept, TDragState::Leave);
}

void TSheetPlane::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the mark has to be removed here.
    if (m_dropMarked) m_editor.DragDropper().ToggleDropMark(*this);
    TSheetPlane* source = sourcePlane(event->mimeData());
    bool accept = false;
    // Asks again with the Move state, which decides on acceptance without touching the drop mark.
    m_editor.DragDropper().DragOver(*this, source, accept, TDragState::Move);
    if (!accept) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_editor.DragDropper().DragDrop(*this, source);
}

// Painter --------------------------------------------------------------------------------------

void TSheetEdPainter::SelectCard(TSheetPlane& plane) {
    TSheetEditor& editor = *Editor;
    if (plane.Card() == editor.CurrentCard()) return;
    // The old card's planes are repainted before the change and the new card's after it, since
    // both the disappearing and the appearing frame have to be drawn.
    for (TSheetPlane* p : editor.PlanesOf(editor.CurrentCard())) p->update();
    editor.SetCurrentCard(plane.Card());
    // The editor has its new card before the unit is told, so a notification coming back from the
    // unit finds nothing left to change.
    if (TEditingUnit* unit = editor.EditingUnit()) unit->SetCard(plane.Card());
    for (TSheetPlane* p : editor.PlanesOf(plane.Card())) p->update();
    editor.Refresh();
}

void TSheetEdPainter::PaintPlane(TSheetPlane& plane, QPainter& painter, const QRect& updateRect,
                                 const TDrawingContext& context) {
    TSheetEditor& editor = *Editor;
    const QRect client = plane.rect();
    if (TGrabScroller* grab = editor.GrabScroller(); grab && grab->Defer(&plane, updateRect)) {
        // While grab scrolling the card is drawn once at the end; the area is only cleared.
        painter.fillRect(updateRect, Qt::white);
    } else if (TCardObject* card = plane.Card()) {
        // The canvas may change the painter's state, so it is saved around the drawing. The inner
        // block ends the canvas before the state is restored.
        painter.save();
        {
            TCanvas canvas(painter, false);
            card->DrawBackground(plane.CoordSystem, canvas, false, plane.Origin, TRect::FromQRect(client));
            // The update area is passed on as the clip, so drawing can be limited to the objects
            // that touch it.
            const TRect clip = TRect::FromQRect(updateRect);
            card->DrawObjects(plane.CoordSystem, canvas, context, &clip, plane.Origin);
        }
        painter.restore();
    } else {
        painter.fillRect(updateRect, Qt::white);
    }
    painter.setClipRect(updateRect);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    // A 1-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size. For a
    // plane of 100 by 50 the rectangle is cut to 99 by 49, so the line stays inside.
    painter.drawRect(client.adjusted(0, 0, -1, -1));
    // The current card is marked only when labels have their own designs; otherwise all planes
    // show the same card and all would be marked. Two nested rectangles make a frame 2 pixels
    // thick inside the black one.
    if (plane.Card() && plane.Card() == editor.CurrentCard() && editor.Sheet() && editor.Sheet()->SeparateFaces) {
        painter.setPen(QPen(QColor(255, 255, 0), 1));
        painter.drawRect(client.adjusted(1, 1, -2, -2));
        painter.drawRect(client.adjusted(2, 2, -3, -3));
    }
}

// Drag and drop --------------------------------------------------------------------------------

bool TSheetEdDragDropper::CanDrag(TSheetPlane&) {
    // With a shared design there is nothing to copy from one label to another, so no drag starts.
    return Editor->Sheet() && Editor->Sheet()->SeparateFaces;
}

void TSheetEdDragDropper::DragOver(TSheetPlane& target, TSheetPlane* source, bool& accept, TDragState state) {
    // Accepts another plane of the same editor. Data from outside, the plane itself and planes of
    // a second editor are refused.
    accept = source && source != &target && &source->Editor() == &target.Editor();
    // The mark can only be toggled, so its present state is checked first: entering sets it if it
    // is off, leaving clears it if it is on, and moving changes nothing.
    if ((state == TDragState::Enter && accept && !target.DropMarked()) || (state == TDragState::Leave && target.DropMarked()))
        ToggleDropMark(target);
}

void TSheetEdDragDropper::DragDrop(TSheetPlane& target, TSheetPlane* source) {
    // A label never takes its own design (in shared design every label shows one card).
    if (!source || source == &target || !source->Card() || !target.Card() || source->Card() == target.Card()) return;
    TLabelGeometry g;
    source->Card()->GetGeometry(g);
    target.Card()->CopyFacesFrom(*source->Card(), &g);
    // The label that received the design becomes the current one.
    Editor->Painter().SelectCard(target);
}

void TSheetEdDragDropper::ToggleDropMark(TSheetPlane& plane) {
    plane.ToggleDropMark();
}

// The view -------------------------------------------------------------------------------------

TSheetEditor::TSheetEditor(QWidget* parent) : TDrawingEditor(parent, QColor(0x00, 0x80, 0x00)) {
    setObjectName(QStringLiteral("SheetEditor"));
    SetPainter(std::make_unique<TSheetEdPainter>());
    SetDragDropper(std::make_unique<TSheetEdDragDropper>());
}

TSheetEditor::~TSheetEditor() {
    // QWidget would delete its children later by itself; doing it here takes the planes off their
    // cards while the editor is still complete.
    freePlanes();
}

void TSheetEditor::freePlanes() {
    for (TSheetPlane* p : m_planes) delete p;
    m_planes.clear();
}

std::vector<TSheetPlane*> TSheetEditor::PlanesOf(const TCardObject* card) const {
    std::vector<TSheetPlane*> planes;
    // Without this test a null card would match planes that have no card.
    if (!card) return planes;
    for (TSheetPlane* p : m_planes)
        if (p->Card() == card) planes.push_back(p);
    return planes;
}

void TSheetEditor::SetPainter(std::unique_ptr<TSheetEdPainter> painter) {
    m_painter = std::move(painter);
    // The painter reaches the view through this pointer, so it has to be set before a plane is
    // painted. The painter passed in must not be null; the same holds for the drag dropper.
    m_painter->Editor = this;
    for (TSheetPlane* p : m_planes) p->update();
}

void TSheetEditor::SetDragDropper(std::unique_ptr<TSheetEdDragDropper> dropper) {
    m_dragDropper = std::move(dropper);
    m_dragDropper->Editor = this;
}

const TDrawingContext& TSheetEditor::GetDrawingContext() const {
    return m_editingUnit ? m_editingUnit->DrawingContext() : m_ownContext;
}

void TSheetEditor::SetSheet(TSheetObject* sheet) {
    if (sheet == m_sheet) return;
    m_sheet = sheet;
    buildPlanes();
    // The current card is checked against the new sheet's list. The old pointer is just compared
    // there, not followed, so it does not matter which sheet it came from.
    if (!sheet)
        SelectCard(nullptr);
    else if (m_currentCard && ShownCards()->IndexOf(m_currentCard) < 0)
        m_currentCard = nullptr;  // a card of the sheet shown before
    FrameResize();
}

void TSheetEditor::SetShowBack(bool back) {
    if (back == m_showBack) return;
    m_showBack = back;
    buildPlanes();
    // A front card is not in the list of back cards and the other way round, so turning the sheet
    // over usually leaves no card current.
    if (m_currentCard && (!ShownCards() || ShownCards()->IndexOf(m_currentCard) < 0)) m_currentCard = nullptr;
    FrameResize();
}

TCardObjList* TSheetEditor::ShownCards() const {
    if (!m_sheet) return nullptr;
    return ShowsBack() ? &m_sheet->BackCards() : &m_sheet->FrontCards();
}

void TSheetEditor::buildPlanes() {
    freePlanes();
    TCardObjList* list = ShownCards();
    if (!list || list->IsEmpty()) return;
    const TCardObjList& cards = *list;
    // The cast gives null when the paper is not of the fixed kind; a shared design then gets a
    // single plane.
    const auto* fixed = dynamic_cast<const TFixedPaperType*>(m_sheet->PaperType());
    if (m_sheet->SeparateFaces) {
        // Each card has its own plane here, and the label index equals the card's index.
        for (int i = 0; i < cards.Count(); ++i) m_planes.push_back(new TSheetPlane(*this, &cards.Items(i), i));
    } else if (fixed) {
        // Every label shows card 0 in its own plane: 2 rows by 5 columns give 10 planes on one
        // card. RotatedIndex sets the label number that belongs to position i when the paper lies
        // in landscape.
        const int n = fixed->Rows * fixed->Columns;
        for (int i = 0; i < n; ++i)
            m_planes.push_back(new TSheetPlane(*this, &cards.Items(0), fixed->RotatedIndex(i, m_sheet->Landscape)));
    } else {
        m_planes.push_back(new TSheetPlane(*this, &cards.Items(0), 0));
    }
    // Children added to a widget that is already visible stay hidden until shown. They have no
    // proper place yet; callers run FrameResize next.
    for (TSheetPlane* p : m_planes) p->show();
}

void TSheetEditor::SelectCard(TCardObject* card) {
    if (card == m_currentCard) return;
    for (TSheetPlane* p : PlanesOf(m_currentCard)) p->update();
    // A card that is not among the shown ones counts as none. Unlike the painter's SelectCard,
    // this does not tell the editing unit.
    m_currentCard = (card && ShownCards() && ShownCards()->IndexOf(card) >= 0) ? card : nullptr;
    for (TSheetPlane* p : PlanesOf(m_currentCard)) p->update();
}

void TSheetEditor::FrameResize() {
    // The base class has to run first, because Layout() is read right below.
    TDrawingEditor::FrameResize();
    if (!m_sheet || !Layout().Visible) return;
    int32_t w = 0, h = 0;
    GetDrawingExtent(w, h);
    const std::vector<TPlaneLayout> layout =
        LayoutSheetPlanes(*m_sheet->PaperType(), m_sheet->Orientation(), m_sheet->Bleed(), Layout().Plane.size(), w, h, ShowsBack());
    // Planes and layouts are matched by index, so buildPlanes must create the planes in the order
    // in which LayoutSheetPlanes places them. If the counts differ, the surplus is left alone.
    for (size_t i = 0; i < m_planes.size() && i < layout.size(); ++i) {
        TSheetPlane* p = m_planes[i];
        p->setGeometry(layout[i].Bounds);
        p->Origin = layout[i].Origin;
        p->CoordSystem = layout[i].System;
        // Needed even if the bounds stay the same, since a new origin or coordinate system alone
        // changes what is drawn.
        p->update();
    }
}

void TSheetEditor::GetDrawingExtent(int32_t& x, int32_t& y) const {
    x = y = 0;
    if (!m_sheet || !m_sheet->PaperType()) return;
    x = m_sheet->PaperType()->Size.X.Value;
    y = m_sheet->PaperType()->Size.Y.Value;
    // Turned paper swaps its sides: a size of 100 by 150 is shown as 150 by 100.
    if (m_sheet->Orientation() == kPaperTurned) std::swap(x, y);
}

void TSheetEditor::GetRulerOrigin(int32_t& x, int32_t& y) const {
    x = y = 0;
}

void TSheetEditor::Refresh() {
    // With a unit attached the change is announced through it instead of repainting the planes
    // here.
    if (m_editingUnit)
        m_editingUnit->Changed();
    else
        for (TSheetPlane* p : m_planes) p->update();
}

void TSheetEditor::ScrollLinesUnlessGrabbing(int n) {
    if (!m_grabScroller) TDrawingEditor::ScrollLines(n);
}

// Returns true when the event belongs to grab scrolling, and the callers then do nothing more with
// it. The middle button starts and ends a grab; while one runs, moves are taken from whichever
// widget reports them.
bool TSheetEditor::GrabMouse(QWidget& control, QMouseEvent& event) {
    // Global coordinates are used because the widget under the mouse moves while the view scrolls.
    const QPoint global = event.globalPosition().toPoint();
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (event.button() != Qt::MiddleButton || m_grabScroller) return false;
        m_grabScroller = std::make_unique<TGrabScroller>(*ScrollBox(), control);
        m_grabScroller->Start(global);
        return true;
    case QEvent::MouseMove:
        if (!m_grabScroller) return false;
        m_grabScroller->Move(global);
        return true;
    case QEvent::MouseButtonRelease:
        if (event.button() != Qt::MiddleButton || !m_grabScroller) return false;
        {
            // The member is emptied before Finish runs. A plane painted from then on finds no
            // scroller in PaintPlane and draws its card instead of putting it off.
            auto grab = std::move(m_grabScroller);
            grab->Finish();
        }
        return true;
    default:
        return false;
    }
}

void TSheetEditor::PlaneDoubleClicked(TSheetPlane& plane) {
    SelectCard(plane.Card());
    if (m_editingUnit) {
        // The unit is given the card before it is asked to open it, so the opened card is also the
        // unit's current one.
        m_editingUnit->SetCard(plane.Card());
        m_editingUnit->OpenCard(plane.Card());
    }
}

void TSheetEditor::mousePressEvent(QMouseEvent* event) {
    GrabMouse(*this, *event);
}

void TSheetEditor::mouseMoveEvent(QMouseEvent* event) {
    GrabMouse(*this, *event);
}

void TSheetEditor::mouseReleaseEvent(QMouseEvent* event) {
    GrabMouse(*this, *event);
}

// The interfaced view --------------------------------------------------------------------------

class TInterfacedSheetEditor::TListener : public TEditingUnitAdapter<TInterfacedSheetEditor> {
public:
    using TEditingUnitAdapter::TEditingUnitAdapter;
    // Just forgets the pointer; the sheet stays shown, and the destructor then has no unit to sign
    // off from.
    void UnitDetached() override { m_editor->m_editingUnit = nullptr; }
    void SheetChanged(TSheetObject* sheet) override { m_editor->SetSheet(sheet); }
    void CardChanged(TCardObject* card) override {
        if (card != m_editor->CurrentCard()) m_editor->SelectCard(card);
    }
    void RecordChanged() override { m_editor->Invalidate(); }
};

TInterfacedSheetEditor::TInterfacedSheetEditor(QWidget* parent)
    : TSheetEditor(parent), m_listener(std::make_shared<TListener>(this)) {}

TInterfacedSheetEditor::~TInterfacedSheetEditor() {
    if (m_editingUnit) {
        // The unit may point to a different view by now, so the link is cleared only if it still
        // leads here.
        if (m_editingUnit->SheetView == this) m_editingUnit->SheetView = nullptr;
        m_editingUnit->RemoveListener(m_listener.get());
    }
}

bool TInterfacedSheetEditor::GetVisible() const {
    return OuterPanel()->isVisible();
}

void TInterfacedSheetEditor::SetVisible(bool visible) {
    OuterPanel()->setVisible(visible);
}

void TInterfacedSheetEditor::Invalidate() {
    update();
    for (TSheetPlane* p : Planes()) p->update();
}

void TInterfacedSheetEditor::SetEditingUnit(TEditingUnit* unit) {
    if (unit == m_editingUnit) return;
    // The old unit loses the listener before the pointer changes, or its notifications would go on
    // steering this view.
    if (m_editingUnit) m_editingUnit->RemoveListener(m_listener.get());
    m_editingUnit = unit;
    if (unit) {
        unit->AddListener(m_listener);
        // The sheet has to come before the card, because SelectCard drops a card that is not in
        // the shown list. Passing null skips both and leaves the last sheet on view.
        SetSheet(unit->Sheet());
        SelectCard(unit->Card());
    }
}

// Paste onto the current card ------------------------------------------------------------------

bool TSheetEditor::CurrentCardVisibleArea(QPoint& centre, QSize& size) const {
    // Fails only without a current card. The whole card is filled in first as the answer, and the
    // early returns below leave it so when no plane shows a usable part.
    if (!m_currentCard) return false;
    int32_t w = 0, h = 0;
    m_currentCard->GetDrawingSize(w, h);
    centre = QPoint(w / 2, h / 2);
    size = QSize(w, h);
    const std::vector<TSheetPlane*> planes = PlanesOf(m_currentCard);
    if (planes.empty()) return true;
    // In a shared design several planes show the card, and the first one stands for all of them.
    const TSheetPlane& plane = *planes.front();
    if (!plane.isVisible() || plane.CoordSystem.DeviceWidth <= 0 || plane.CoordSystem.DeviceHeight <= 0) return true;
    // The plane's pixels the scroll box shows, then the drawing area's device pixels (its corner
    // lies at Origin's top-left in the plane).
    const QRect shown = plane.visibleRegion().boundingRect() & plane.rect();
    if (shown.isEmpty()) return true;
    const QPoint corner(plane.Origin.Left, plane.Origin.Top);
    const QPoint a = plane.CoordSystem.DeviceToLogical(shown.topLeft() - corner);
    // This is the corner just past the visible pixels, so it is moved back by one for QRect, whose
    // corners are inclusive. Corners (10,10) and (60,40) give 50 by 30 with the centre at (35,25).
    const QPoint b = plane.CoordSystem.DeviceToLogical(shown.topLeft() + QPoint(shown.width(), shown.height()) - corner);
    const QRect logical = QRect(a, b - QPoint(1, 1)) & QRect(0, 0, w, h);
    // The visible part may lie wholly in the margin around the drawing area; the whole card is
    // used then.
    if (logical.isEmpty()) return true;
    centre = QPoint(logical.left() + logical.width() / 2, logical.top() + logical.height() / 2);
    size = logical.size();
    return true;
}

TDrawObjList TSheetEditor::Paste() {
    QPoint centre;
    QSize size;
    // Without a current card nothing is pasted and the returned list is empty. The centre and size
    // passed on let the pasted objects be placed within the part in view.
    if (!CurrentCardVisibleArea(centre, size)) return {};
    return PasteOnCard(*m_currentCard, centre, size, UserPrompt());
}

TDrawObjList TSheetEditor::PasteSpecial() {
    QPoint centre;
    QSize size;
    if (!CurrentCardVisibleArea(centre, size)) return {};
    return PasteSpecialOnCard(*m_currentCard, centre, size, this, UserPrompt());
}
