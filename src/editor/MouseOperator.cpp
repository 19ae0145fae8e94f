/*
 * Turns presses, moves and releases on the card editor into selecting, moving, resizing and
 * creating objects. A press is recorded in StartPoint, later positions go to CurrentPoint, and
 * each gesture keeps its own working state that DrawFeedback paints whenever FeedbackChanged asks
 * for it. Moves, resizes and new objects are applied to the card in MouseUp, which first calls
 * Cancel; Cancel only ends the feedback, so the gathered state can still be read afterwards. For
 * modifiers, PressHandle picks the handle before MouseDown begins the drag. Editor must be set
 * before any mouse event arrives, since the handlers use it without a check.
 */
#include "editor/MouseOperator.h"

#include "document/objects/DrawGroup.h"
#include "document/objects/DrawImage.h"
#include "document/objects/DrawLine.h"
#include "document/objects/DrawObject.h"
#include "document/objects/DrawRectShape.h"
#include "document/objects/DrawCharacter.h"
#include "document/operations/DrawRectShapeCreator.h"
#include "document/operations/ImageModifier.h"
#include "document/operations/LineModifier.h"
#include "document/operations/RectShapeModifier.h"
#include "document/properties/RectProperty.h"
#include "document/sheet/CardObject.h"
#include "editor/PopupRichEdit.h"
#include "foundation/UserPrompt.h"
#include "graphics/Canvas.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>

// Blocks until the drag ends. Copy is the default action, so a move has to be asked for by the
// user or by the target.
Qt::DropAction ICardEditorHost::RunDrag(QDrag& drag, bool& droppedOnSelf) {
    const Qt::DropAction result = drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    QObject* target = drag.target();
    QWidget* widget = Widget();
    // The target is null when the drop lands outside the program. A drop on a child widget of the
    // editor also counts as its own, and isWidgetType is tested first because the cast to QWidget
    // is unchecked.
    droppedOnSelf = target && widget && target->isWidgetType() &&
                    (target == widget || widget->isAncestorOf(static_cast<QWidget*>(target)));
    return result;
}

// Does nothing unless the object is a TDrawCharacter and the host has both a widget and a card, so
// callers need not check the kind first.
void ICardEditorHost::StartTextEdit(TDrawObject& object) {
    auto* text = dynamic_cast<TDrawCharacter*>(&object);
    if (!text || !Widget() || !Card()) return;
    EditTextInPlace(TPopupRichEdit::Instance(), *Widget(), CoordSystem(), *Card(), *text);
}

namespace {

bool isLocked(const TDrawObject& o) {
    return o.FlagProperty().Locked;
}

// A dotted 1-pixel pen in NOT mode with no brush: drawing twice would remove it.
void invertingPen(QPainter& painter, QColor color) {
    // This mode inverts the pixels already there, so the band stays visible on light and dark
    // artwork alike. The pen's colour does not affect the result, only its width and dots do.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(color, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
}

TRect deviceRectOf(const TCoordSystem& system, const TCoordRect& r) {
    const QPoint a = system.LogicalToDevice(QPoint(r.Left().Value, r.Top().Value));
    const QPoint b = system.LogicalToDevice(QPoint(r.Right().Value, r.Bottom().Value));
    return BandRect(a, b);
}

}  // namespace

// Base ------------------------------------------------------------------------------------------

void TMouseOperator::SetCurrentPoint(int x, int y) {
    const QSize client = Editor->ClientSize();
    // Positions outside the client area occur while a button is held. In an 800 by 600 area, x =
    // -5 becomes 0 and x = 900 becomes 800. The inner max keeps the upper limit from falling below
    // 0, which std::clamp does not allow.
    const QPoint p(std::clamp(x, 0, std::max(0, client.width())), std::clamp(y, 0, std::max(0, client.height())));
    Editor->SnapPoint(p, Snap, CurrentPoint.Device, CurrentPoint.Logical);
}

bool TMouseOperator::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    SetCurrentPoint(x, y);
    // Copied after clamping and snapping, so both ends of a gesture are measured in the same way.
    StartPoint = CurrentPoint;
    return true;
}

bool TMouseOperator::MouseMove(Qt::KeyboardModifiers, int x, int y) {
    SetCurrentPoint(x, y);
    if (!NoMarker) Editor->ShowRulerMarker(CurrentPoint.Logical);
    return true;
}

// Answers false to let go of the mouse, but still records the release position, which the
// subclasses read right after calling this.
bool TMouseOperator::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    SetCurrentPoint(x, y);
    return false;
}

// Moving ----------------------------------------------------------------------------------------

std::vector<TDrawObject*> TMouseMoveOperator::unlockedSelection() const {
    // Locked objects can be selected but do not take part in the outline or its box. The list is
    // built anew on each call, so it follows changes to the selection.
    std::vector<TDrawObject*> objects;
    for (TDrawObject* o : Editor->Card()->Objects())  // card order
        if (Editor->Selection().Contains(o) && !isLocked(*o)) objects.push_back(o);
    return objects;
}

// Settles the selection first and only then measures what will move, because the boxes must cover
// the selection as this press leaves it.
bool TMouseMoveOperator::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TMouseOperator::MouseDown(button, shift, x, y);
    Ignore = false;
    ClickedObject = nullptr;
    TCardObject* card = Editor->Card();
    if (!card) return false;
    const TCoordSystem& system = Editor->CoordSystem();
    TDrawObject* hit = nullptr;
    // The first object in card order that is hit wins, and those after it are not tested.
    for (TDrawObject* o : card->Objects())
        if (o->HitTest(system, StartPoint.Device)) {
            hit = o;
            break;
        }
    if (!hit) return false;  // the controller starts the rubber band
    const bool selected = Editor->Selection().Contains(hit);
    if (shift & Qt::ControlModifier) {
        if (selected) {
            Editor->RemoveSelection(hit);
            // The press has just deselected the object, so the moves and the release that follow
            // must not drag or edit anything. Answering true still keeps the mouse until the
            // release.
            Ignore = true;
            return true;
        }
        Editor->AddSelection(hit);
    } else if (shift & Qt::ShiftModifier) {
        // Shift on an object that is already selected changes nothing here and goes on to drag the
        // whole selection.
        if (!selected) Editor->AddSelection(hit);
    } else if (!selected) {
        Editor->ClearSelection();
        Editor->AddSelection(hit);
    } else if (Editor->Selection().Count() == 1 && hit->IsTextEditable()) {
        // Remembered only for a plain press on the sole selected object. The first click on a text
        // therefore selects it, and a second click without movement opens it for editing in
        // MouseUp.
        ClickedObject = hit;
    }
    const std::vector<TDrawObject*> moving = unlockedSelection();
    // With only locked objects selected there is nothing to move, so the gesture is swallowed up
    // to the release.
    if (moving.empty()) {
        Ignore = true;
        return true;
    }
    for (size_t i = 0; i < moving.size(); ++i) {
        TCoordRect box;
        moving[i]->GetCoordBox(box);
        TRect device;
        moving[i]->GetBoundingBox(system, device);
        // The first object sets both boxes instead of being merged into them. A box left from an
        // earlier press, or an empty one at the origin, would otherwise stretch the union. Objects
        // spanning x 10 to 50 and 30 to 90 give 10 to 90.
        if (i == 0) {
            LogicalBox = box;
            DeviceBox = device;
        } else {
            LogicalBox = UnionCoordRect(LogicalBox, box);
            DeviceBox = TRect{std::min(DeviceBox.Left, device.Left), std::min(DeviceBox.Top, device.Top),
                              std::max(DeviceBox.Right, device.Right), std::max(DeviceBox.Bottom, device.Bottom)};
        }
    }
    Delta = QPoint(0, 0);
    FeedbackShown = true;
    Editor->FeedbackChanged();
    return true;
}

bool TMouseMoveOperator::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    TMouseOperator::MouseMove(shift, x, y);
    if (Ignore) return true;
    // The shift is always taken from the press position and the original DeviceBox, not from the
    // previous move, so rounding does not build up during a long drag.
    const QPoint d = ClampMoveShift(DeviceBox, QPoint(x - StartPoint.Device.x(), y - StartPoint.Device.y()), Editor->ClientSize());
    const TRect shifted{DeviceBox.Left + d.x(), DeviceBox.Top + d.y(), DeviceBox.Right + d.x(), DeviceBox.Bottom + d.y()};
    const QPoint logical = Editor->CoordSystem().DeviceToLogical(QPoint(shifted.Left, shifted.Top));
    // Measured from the unshifted device box's own logical corner, so that a press without a move
    // (or a shift clamped to nothing) never moves the objects by the pixel rounding of the box.
    const QPoint startLogical = Editor->CoordSystem().DeviceToLogical(QPoint(DeviceBox.Left, DeviceBox.Top));
    Delta = logical - startLogical;
    // With grid or guide snapping on, the snapped shift replaces the one just computed. The
    // operator's own Snap is off, so it is the box that snaps and not the mouse point.
    if (Editor->SnapsRects()) Delta = Editor->SnapRect(LogicalBox, shifted);
    FeedbackShown = true;
    Editor->FeedbackChanged();
    // RunDrag does not return until the drag is over. DraggingOut stays set meanwhile, so further
    // moves that reach this operator update Delta and the outline without starting a second drag.
    if (!DraggingOut) startDrag();
    return true;
}

// Packs the selected objects in card order as mime data and runs the drag loop. When the drop
// lands in this editor, Delta and the feedback are left as they are and the operation is not ended
// here.
void TMouseMoveOperator::startDrag() {
    DraggingOut = true;
    QWidget* widget = Editor->Widget();
    auto* drag = new QDrag(widget);
    TDrawObjList copies;
    for (TDrawObject* o : Editor->Card()->Objects())
        if (Editor->Selection().Contains(o)) copies.Add(o);
    drag->setMimeData(MakeObjectsMimeData(copies, Editor->CoordSystem()));
    bool own = false;
    const Qt::DropAction result = Editor->RunDrag(*drag, own);
    if (!own) {
        // Dropped elsewhere or abandoned: the operation ends here; a move taken by the other
        // side removes the objects from the card.
        Cancel();
        Editor->EndOperation();
        if (DragOutDeletesSelection(result, own)) Editor->DeleteSelection();
    }
    // Deletion waits for the event loop, so the drag object is still valid for whatever is
    // finishing the drop.
    drag->deleteLater();
    DraggingOut = false;
}

// Moves the selection by Delta if there is one, otherwise opens the clicked text. An ignored press
// returns before that, because its Delta and boxes may belong to an earlier gesture.
bool TMouseMoveOperator::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TMouseOperator::MouseUp(button, shift, x, y);
    if (Ignore) return false;
    Cancel();
    if (Delta != QPoint(0, 0)) {
        TDrawObjList objects;
        for (TDrawObject* o : Editor->Card()->Objects())
            if (Editor->Selection().Contains(o)) objects.Add(o);
        Editor->Card()->MoveObjects(objects, Delta.x(), Delta.y(), false);
    } else if (ClickedObject) {
        Editor->StartTextEdit(*ClickedObject);
    }
    return false;
}

// May be called repeatedly, as a second call finds nothing shown. Delta is left alone because
// MouseUp reads it after this call.
void TMouseMoveOperator::Cancel() {
    if (!FeedbackShown) return;
    FeedbackShown = false;
    Editor->FeedbackChanged();
}

std::optional<QRect> TMouseMoveOperator::FeedbackRect() const {
    // An empty rectangle means there is nothing to repaint, whereas an empty optional would cost a
    // repaint of the whole editor.
    if (!FeedbackShown) return QRect();
    // Taken from the logical box plus Delta and not from the mouse, so it includes snapping. If
    // this corner lands at x = 130 and DeviceBox.Left is 100, the rectangle moves by 30 and then
    // grows by 4 on each side.
    const QPoint corner =
        Editor->CoordSystem().LogicalToDevice(QPoint(LogicalBox.Left().Value + Delta.x(), LogicalBox.Top().Value + Delta.y()));
    // The ghosts lie within the moved device box; a few pixels more for pens and rounding.
    return DeviceBox.ToQRect().translated(corner - QPoint(DeviceBox.Left, DeviceBox.Top)).adjusted(-4, -4, 4, 4);
}

void TMouseMoveOperator::DrawFeedback(QPainter& painter) {
    if (!FeedbackShown) return;
    const TCoordSystem& system = Editor->CoordSystem();
    const QPoint corner = system.LogicalToDevice(QPoint(LogicalBox.Left().Value + Delta.x(), LogicalBox.Top().Value + Delta.y()));
    // One device offset serves all the objects, so the outlines keep their distances from each
    // other while moving. FeedbackRect works out the same offset, and the two must stay in step or
    // parts of the outline would not be repainted.
    const QPoint offset = corner - QPoint(DeviceBox.Left, DeviceBox.Top);
    painter.save();
    TCanvas canvas(painter, false);
    canvas.Pen = TCanvasPen{0x0000FF, 1, TPenStyle::Dot, TPenMode::Not};
    canvas.Brush.Style = TBrushStyle::Clear;
    for (TDrawObject* o : unlockedSelection()) o->DrawGhost(system, canvas, offset);
    painter.restore();
}

// Rubber band -----------------------------------------------------------------------------------

bool TMouseSelectionOperator::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TMouseOperator::MouseDown(button, shift, x, y);
    // StartPoint and CurrentPoint are equal at this stage, so the band begins without extent.
    BandShown = true;
    Editor->FeedbackChanged();
    return true;
}

bool TMouseSelectionOperator::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    TMouseOperator::MouseMove(shift, x, y);
    Editor->FeedbackChanged();
    return true;
}

bool TMouseSelectionOperator::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TMouseOperator::MouseUp(button, shift, x, y);
    Cancel();
    const TRect band = BandRect(StartPoint.Device, CurrentPoint.Device);
    // Without Shift the band replaces the selection, so a plain click on an empty spot deselects
    // everything. With Shift the objects found are added to it.
    if (!(shift & Qt::ShiftModifier)) Editor->ClearSelection();
    if (TCardObject* card = Editor->Card()) {
        std::vector<TDrawObject*> order;
        for (TDrawObject* o : card->Objects()) order.push_back(o);
        // The Contains test matters with Shift, where an object in the band may be selected
        // already and must not be added twice.
        for (TDrawObject* o : ObjectsInBand(order, Editor->CoordSystem(), band))
            if (!Editor->Selection().Contains(o)) Editor->AddSelection(o);
    }
    return false;
}

void TMouseSelectionOperator::Cancel() {
    if (!BandShown) return;
    BandShown = false;
    Editor->FeedbackChanged();
}

void TMouseSelectionOperator::DrawFeedback(QPainter& painter) {
    if (!BandShown) return;
    painter.save();
    invertingPen(painter, Qt::black);
    const TRect band = BandRect(StartPoint.Device, CurrentPoint.Device);
    // Drawing a rectangle with a 1-pixel pen covers one pixel more in width and height. A 20 by 10
    // band is therefore drawn as 19 by 9, which covers exactly 20 by 10.
    painter.drawRect(band.ToQRect().adjusted(0, 0, -1, -1));
    painter.restore();
}

// Handles and modifiers -------------------------------------------------------------------------

void TGrabHandle::Draw(QPainter& painter) const {
    // The painter may still be in another mode, and a handle has to cover what lies below it
    // instead of inverting it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(HandleFill(State));
    painter.drawRect(Rect().adjusted(0, 0, -1, -1));
}

// Rebuilds all the handles, so states, positions and visibility are lost. A negative count gives
// none. Each handle points back to this modifier, which therefore has to stay at the same address.
void TDrawObjModifier::SetHandleCount(int n) {
    Handles.assign(static_cast<size_t>(std::max(0, n)), TGrabHandle{});
    for (int i = 0; i < n; ++i) {
        Handles[static_cast<size_t>(i)].Modifier = this;
        Handles[static_cast<size_t>(i)].Index = i;
    }
}

void TDrawObjModifier::ShowHandles(bool show) {
    HandlesShown = show;
    for (TGrabHandle& h : Handles) h.Shown = show;
    if (Editor) Editor->FeedbackChanged();
}

// UpdateHandles is virtual, so a subclass sets its own states and also places its handles again.
void TDrawObjModifier::SetMultiple(bool value) {
    if (value == Multiple) return;
    Multiple = value;
    UpdateHandles();
    if (Editor) Editor->FeedbackChanged();
}

void TDrawObjModifier::UpdateHandles() {
    const THandleState s = HandleStateFor(isLocked(*Object), Multiple);
    for (TGrabHandle& h : Handles) h.State = s;
}

int TDrawObjModifier::HandleAt(QPoint p) const {
    // Runs backwards because later handles are drawn on top. With eight handles the index goes
    // from 7 down to 0, and where two overlap on a small object the upper one is found.
    for (int i = static_cast<int>(Handles.size()); i-- > 0;)
        if (Handles[static_cast<size_t>(i)].Shown && Handles[static_cast<size_t>(i)].Rect().contains(p)) return i;
    return -1;
}

bool TDrawObjModifier::PressHandle(int index) {
    if (index < 0 || index >= static_cast<int>(Handles.size())) return false;
    TGrabHandle& h = Handles[static_cast<size_t>(index)];
    if (h.State != THandleState::Active) return false;
    // Set here for the MouseDown that follows, which refuses to start while CurrentHandle is
    // negative.
    CurrentHandle = index;
    h.Dragging = true;
    return true;
}

void TDrawObjModifier::MouseEnteredHandle(int index) {
    // While a handle is held, passing over another one must not change CurrentHandle, or the
    // resize would jump to a different corner or edge.
    for (const TGrabHandle& h : Handles)
        if (h.Dragging) return;
    CurrentHandle = index;
    HandleEntered();
}

void TDrawObjModifier::DrawHandles(QPainter& painter) const {
    painter.save();
    for (const TGrabHandle& h : Handles)
        if (h.Shown) h.Draw(painter);
    painter.restore();
}

void TDrawObjModifierList::ShowHandles(bool show) {
    for (auto& m : m_items) m->ShowHandles(show);
}

void TDrawObjModifierList::DrawHandles(QPainter& painter) const {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) (*it)->DrawHandles(painter);
}

// Rectangle shapes and images -------------------------------------------------------------------

TRectShapeModifier::TRectShapeModifier(TDrawObject& object) : TDrawObjModifier(object) {
    // Only the count and the cursors can be set now. Editor is still null during construction, so
    // the handles get their places from a later UpdateHandles.
    SetHandleCount(RectShapeResizing::kHandleCount);
    for (TGrabHandle& h : Handles) h.ActiveCursor = RectShapeResizing::HandleCursor(h.Index);
}

void TRectShapeModifier::UpdateHandles() {
    TDrawObjModifier::UpdateHandles();
    // Without an editor there is no coordinate system to place the handles with, so only their
    // states are updated.
    if (!Editor) return;
    TRect box;
    Object->GetBoundingBox(Editor->CoordSystem(), box);
    for (TGrabHandle& h : Handles) h.SetCenter(RectShapeResizing::HandleCenter(box, h.Index));
}

// The point where subclasses change how a drag shapes the rectangle. MouseMove and MouseUp both go
// through it, so the ghost and the final result follow the same rule.
TCoordRect TRectShapeModifier::DragRect(const TCoordRect& start, int handle, QPoint mouse, bool shift) const {
    return RectShapeResizing::DragRect(start, handle, mouse, shift);
}

bool TRectShapeModifier::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TDrawObjModifier::MouseDown(button, shift, x, y);
    if (CurrentHandle < 0) return false;
    // Each later rectangle is computed from this snapshot and not from the previous Working, so
    // moving the mouse back restores the original size exactly.
    Object->GetCoordBox(m_start);
    Working = m_start;
    Resizing = true;
    Editor->FeedbackChanged();
    return true;
}

bool TRectShapeModifier::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    TDrawObjModifier::MouseMove(shift, x, y);
    if (!Resizing) return true;
    Working = DragRect(m_start, CurrentHandle, CurrentPoint.Logical, shift & Qt::ShiftModifier);
    Editor->FeedbackChanged();
    return true;
}

bool TRectShapeModifier::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TDrawObjModifier::MouseUp(button, shift, x, y);
    if (!Resizing) return false;
    // Computed again because the position or the Shift key may differ from the last move.
    Working = DragRect(m_start, CurrentHandle, CurrentPoint.Logical, shift & Qt::ShiftModifier);
    Cancel();
    // A release that leaves the rectangle as it was makes no change, so a mere click on a handle
    // adds no undo step.
    if (!(RectShapeResizing::Normalized(Working) == m_start))
        Editor->Card()->ChangeProperties(*Object, *RectShapeResizing::ResultProperty(Working));
    // The handles are moved to the object's new box, as nothing in the drag itself repositions
    // them.
    UpdateHandles();
    return false;
}

void TRectShapeModifier::Cancel() {
    // Cleared even when no resize is running, because PressHandle sets the flag before MouseDown.
    // A flag left behind would make MouseEnteredHandle ignore all the handles from then on.
    for (TGrabHandle& h : Handles) h.Dragging = false;
    if (!Resizing) return;
    Resizing = false;
    Editor->FeedbackChanged();
}

void TRectShapeModifier::DrawFeedback(QPainter& painter) {
    if (!Resizing) return;
    painter.save();
    invertingPen(painter, Qt::black);
    painter.drawRect(deviceRectOf(Editor->CoordSystem(), RectShapeResizing::Normalized(Working)).ToQRect().adjusted(0, 0, -1, -1));
    painter.restore();
}

TCoordRect TImageModifier::DragRect(const TCoordRect& start, int handle, QPoint mouse, bool shift) const {
    // An object that is not a TDrawImage falls back to the plain rectangle rule.
    if (const auto* image = dynamic_cast<const TDrawImage*>(Object)) return ImageResizing::DragRect(*image, start, handle, mouse, shift);
    return TRectShapeModifier::DragRect(start, handle, mouse, shift);
}

// Lines -----------------------------------------------------------------------------------------

TLineModifier::TLineModifier(TDrawObject& object) : TDrawObjModifier(object) {
    SetHandleCount(LineEditing::kHandleCount);
    for (TGrabHandle& h : Handles) h.ActiveCursor = Qt::CrossCursor;
}

void TLineModifier::UpdateHandles() {
    TDrawObjModifier::UpdateHandles();
    const auto* line = dynamic_cast<const TDrawLine*>(Object);
    // For an object that is not a line the states are still set, but the handles keep their old
    // centres.
    if (!Editor || !line) return;
    for (TGrabHandle& h : Handles) h.SetCenter(LineEditing::HandleCenter(*line, Editor->CoordSystem(), h.Index));
}

bool TLineModifier::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TDrawObjModifier::MouseDown(button, shift, x, y);
    const auto* line = dynamic_cast<const TDrawLine*>(Object);
    // When this refuses, Dragging stays false, so the following moves and the release have no
    // effect on the object.
    if (CurrentHandle < 0 || !line) return false;
    m_start.Start = line->StEdProperty().Start;
    m_start.End = line->StEdProperty().End;
    Working.Start = m_start.Start;
    Working.End = m_start.End;
    Dragging = true;
    Editor->FeedbackChanged();
    return true;
}

bool TLineModifier::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    TDrawObjModifier::MouseMove(shift, x, y);
    if (!Dragging) return true;
    // Both end points are derived from the ones stored at the press, so an earlier move leaves no
    // trace in the result.
    const TStEdProperty p = LineEditing::DragPoints(m_start, CurrentHandle, CurrentPoint.Logical, shift & Qt::ShiftModifier);
    Working.Start = p.Start;
    Working.End = p.End;
    Editor->FeedbackChanged();
    return true;
}

bool TLineModifier::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TDrawObjModifier::MouseUp(button, shift, x, y);
    if (!Dragging) return false;
    const TStEdProperty p = LineEditing::DragPoints(m_start, CurrentHandle, CurrentPoint.Logical, shift & Qt::ShiftModifier);
    Cancel();
    // Comparing both ends avoids an undo step when the line is released where it was.
    if (!(p.Start == m_start.Start && p.End == m_start.End)) Editor->Card()->ChangeProperties(*Object, *LineEditing::ResultProperty(p));
    UpdateHandles();
    return false;
}

void TLineModifier::Cancel() {
    for (TGrabHandle& h : Handles) h.Dragging = false;
    if (!Dragging) return;
    Dragging = false;
    Editor->FeedbackChanged();
}

void TLineModifier::DrawFeedback(QPainter& painter) {
    if (!Dragging) return;
    painter.save();
    invertingPen(painter, Qt::black);
    const TCoordSystem& s = Editor->CoordSystem();
    // Working holds logical points that are converted on each paint, so the ghost stays right if
    // the view's coordinate system changes during the drag.
    painter.drawLine(s.LogicalToDevice(QPoint(Working.Start.X.Value, Working.Start.Y.Value)),
                     s.LogicalToDevice(QPoint(Working.End.X.Value, Working.End.Y.Value)));
    painter.restore();
}

// Creators ---------------------------------------------------------------------------------------

bool TDrawRectShapeCreator::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TMouseOperator::MouseDown(button, shift, x, y);
    // Starts the ghost without extent; otherwise the first paint would show the end of an earlier
    // drag.
    EndDevice = StartPoint.Device;
    GhostShown = true;
    Editor->FeedbackChanged();
    return true;
}

// Sets the end that both the ghost and the created object use. The square is formed in device
// pixels, so it looks square on the screen.
void TDrawRectShapeCreator::follow(Qt::KeyboardModifiers shift) {
    EndDevice = (shift & Qt::ShiftModifier) ? RectShapeCreation::SquareEnd(StartPoint.Device, CurrentPoint.Device)
                                            : CurrentPoint.Device;
}

bool TDrawRectShapeCreator::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    TMouseOperator::MouseMove(shift, x, y);
    follow(shift);
    Editor->FeedbackChanged();
    return true;
}

bool TDrawRectShapeCreator::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TMouseOperator::MouseUp(button, shift, x, y);
    follow(shift);
    // The ghost goes before the object is made, because Make may open a dialog over the editor.
    Cancel();
    const RectShapeCreation::TDragPoint start{StartPoint.Device, StartPoint.Logical};
    // The logical end is worked out from EndDevice, since with Shift it can differ from the mouse
    // position held in CurrentPoint.
    const RectShapeCreation::TDragPoint end{EndDevice, Editor->CoordSystem().DeviceToLogical(EndDevice)};
    TDrawObject* raw = nullptr;
    if (Make) {
        // Make adds the object to the card itself, so unlike the branch below nothing is added
        // here.
        raw = Make(*Editor->Card(), start, end);
    } else if (std::unique_ptr<TDrawRectShape> object = RectShapeCreation::CreateObject(Kind, start, end, UserPrompt())) {
        // The pointer is taken before the move, which empties the unique_ptr and hands the object
        // to the card.
        raw = object.get();
        Editor->Card()->AddObject(std::move(object));
    }
    // If nothing was made, by refusal or by a cancelled choice, the earlier selection stays as it
    // was.
    if (raw) {
        Editor->ClearSelection();
        Editor->AddSelection(raw);
    }
    return false;
}

void TDrawRectShapeCreator::Cancel() {
    if (!GhostShown) return;
    GhostShown = false;
    Editor->FeedbackChanged();
}

void TDrawRectShapeCreator::DrawFeedback(QPainter& painter) {
    if (!GhostShown) return;
    painter.save();
    invertingPen(painter, Qt::black);
    painter.drawRect(BandRect(StartPoint.Device, EndDevice).ToQRect().adjusted(0, 0, -1, -1));
    painter.restore();
}

bool TDrawLineCreator::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TMouseOperator::MouseDown(button, shift, x, y);
    // Lines are followed in logical coordinates, unlike the rectangle creator, which keeps its end
    // in device pixels.
    EndLogical = StartPoint.Logical;
    GhostShown = true;
    Editor->FeedbackChanged();
    return true;
}

bool TDrawLineCreator::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    TMouseOperator::MouseMove(shift, x, y);
    EndLogical = LineCreation::EndPoint(StartPoint.Logical, CurrentPoint.Logical, shift & Qt::ShiftModifier);
    Editor->FeedbackChanged();
    return true;
}

bool TDrawLineCreator::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TMouseOperator::MouseUp(button, shift, x, y);
    EndLogical = LineCreation::EndPoint(StartPoint.Logical, CurrentPoint.Logical, shift & Qt::ShiftModifier);
    Cancel();
    // Leaves before the selection is touched, so a plain click with the line tool keeps the
    // current selection.
    if (EndLogical == StartPoint.Logical) return false;
    std::unique_ptr<TDrawLine> line = LineCreation::CreateObject(StartPoint.Logical, EndLogical);
    TDrawObject* raw = line.get();
    Editor->Card()->AddObject(std::move(line));
    Editor->ClearSelection();
    Editor->AddSelection(raw);
    return false;
}

void TDrawLineCreator::Cancel() {
    if (!GhostShown) return;
    GhostShown = false;
    Editor->FeedbackChanged();
}

void TDrawLineCreator::DrawFeedback(QPainter& painter) {
    if (!GhostShown) return;
    painter.save();
    invertingPen(painter, Qt::black);
    const TCoordSystem& s = Editor->CoordSystem();
    painter.drawLine(s.LogicalToDevice(StartPoint.Logical), s.LogicalToDevice(EndLogical));
    painter.restore();
}

// Groups ----------------------------------------------------------------------------------------

TGroupModifier::TGroupModifier(TDrawObject& object) : TDrawObjModifier(object) {
    SetHandleCount(4);
    // A group's handles are visible from the start, without waiting for ShowHandles.
    for (TGrabHandle& h : Handles) h.Shown = true;
    HandlesShown = true;
}

void TGroupModifier::UpdateHandles() {
    TDrawObjModifier::UpdateHandles();
    if (Editor) {
        TRect box;
        Object->GetBoundingBox(Editor->CoordSystem(), box);
        for (TGrabHandle& h : Handles) h.SetCenter(GroupHandleCenter(box, h.Index));
    }
    // Replaces the states just set by the base class, because groups follow their own rule. This
    // runs even without an editor, when the handles cannot be placed yet.
    for (TGrabHandle& h : Handles) h.State = GroupHandleStateFor(isLocked(*Object), Multiple);
}

// Matches the class name as text, and ellipses share the rectangle modifier. The result is null
// for a missing or unknown name, so callers must check it. It has no editor yet and keeps a plain
// pointer to the object, which has to outlive it.
std::unique_ptr<TDrawObjModifier> CreateModifier(TDrawObject& object) {
    const char* name = object.GetModifierClass();
    if (!name) return nullptr;
    if (std::strcmp(name, "TRectShapeModifier") == 0 || std::strcmp(name, "TEllipseModifier") == 0)
        return std::make_unique<TRectShapeModifier>(object);
    if (std::strcmp(name, "TImageModifier") == 0) return std::make_unique<TImageModifier>(object);
    if (std::strcmp(name, "TLineModifier") == 0) return std::make_unique<TLineModifier>(object);
    if (std::strcmp(name, "TGroupModifier") == 0) return std::make_unique<TGroupModifier>(object);
    return nullptr;
}
