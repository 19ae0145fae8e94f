#pragma once
// Mouse operators: each owns the mouse from a press to its release and performs one gesture on
// the card editor (moving the selection as a drag of copies, the rubber band, an outside drag
// entering, resizing through grab handles). Modifiers are the operators attached to selected
// objects: they own the object's grab handles.
//
// Qt mapping: operators never draw on the window directly. Feedback (the dotted move outlines, the
// rubber band, the handles and the resize ghost) is state that the editor paints as an overlay
// in its paintEvent (DrawFeedback / DrawHandles); a change asks the editor to repaint. Handles are
// plain state objects hit-tested by the editor, not child widgets, so nothing needs saving and
// restoring under them.

#include "editor/OperatorRules.h"

#include "document/objects/DrawObjList.h"
#include "document/operations/DrawRectShapeCreator.h"
#include "document/properties/StEdProperty.h"
#include "foundation/Coordinate.h"
#include "foundation/Geometry.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDrag;
class QPainter;
class QWidget;
class TCardObject;
class TDrawObject;
class TDrawObjectClass;

// What the operators need of the card editor; the card editor implements it.
class ICardEditorHost {
public:
    virtual ~ICardEditorHost() = default;
    virtual QWidget* Widget() = 0;
    virtual TCardObject* Card() = 0;
    virtual const TCoordSystem& CoordSystem() const = 0;
    virtual QSize ClientSize() const = 0;
    // The device point, snapped to the grid or guides when snap is on, and its logical point.
    virtual void SnapPoint(QPoint device, bool snap, QPoint& snappedDevice, QPoint& logical) = 0;
    // Grid or guide snapping is on for the sheet; SnapRect gives the logical delta of a moved box.
    virtual bool SnapsRects() const = 0;
    virtual QPoint SnapRect(const TCoordRect& logicalBox, const TRect& shiftedDeviceBox) = 0;
    virtual void ShowRulerMarker(QPoint logical) = 0;
    // The selection, newest first.
    virtual const TDrawObjList& Selection() const = 0;
    virtual void AddSelection(TDrawObject* object) = 0;
    virtual void RemoveSelection(TDrawObject* object) = 0;
    virtual void ClearSelection() = 0;
    // In-place editing of a text object: the program's popup editor over the object on Widget().
    virtual void StartTextEdit(TDrawObject& object);
    // The editor's Clear: deletes the selection from the card (undoable).
    virtual void DeleteSelection() = 0;
    // Ends the operation in progress (the controller forgets the active operator).
    virtual void EndOperation() = 0;
    // The overlay must be painted again.
    virtual void FeedbackChanged() = 0;
    // Runs the drag loop (QDrag::exec with copy and move) and says whether the drop landed in
    // this editor; tests replace it.
    virtual Qt::DropAction RunDrag(QDrag& drag, bool& droppedOnSelf);
};

struct TOperatorPoint {
    QPoint Device;
    QPoint Logical;
};

class TMouseOperator {
public:
    virtual ~TMouseOperator() = default;
    virtual void SetEditor(ICardEditorHost* editor) { Editor = editor; }
    ICardEditorHost* Editor = nullptr;
    bool Snap = true;
    bool NoMarker = false;
    TOperatorPoint StartPoint, CurrentPoint;

    // Each answers whether the operator keeps the mouse.
    virtual bool MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual bool MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    virtual bool MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void Cancel() {}
    virtual void DrawFeedback(QPainter& painter) = 0;
    // Where the feedback is painted (editor pixels; empty when none shows), or none when the
    // operator cannot say (the whole editor is repainted then).
    virtual std::optional<QRect> FeedbackRect() const { return std::nullopt; }

protected:
    // Clamps into the client area and snaps (when Snap).
    void SetCurrentPoint(int x, int y);
};

// Moves the selection: press selects (Ctrl toggles, Shift adds), the first move starts a drag of
// copies that moves them within the card or out of the program.
class TMouseMoveOperator : public TMouseOperator {
public:
    TMouseMoveOperator() { Snap = false; }
    bool DraggingOut = false;
    bool Ignore = false;
    TCoordRect LogicalBox;
    TRect DeviceBox;
    QPoint Delta;
    TDrawObject* ClickedObject = nullptr;
    bool FeedbackShown = false;

    bool MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void Cancel() override;
    void DrawFeedback(QPainter& painter) override;
    std::optional<QRect> FeedbackRect() const override;

private:
    void startDrag();
    std::vector<TDrawObject*> unlockedSelection() const;
};

// The rubber band.
class TMouseSelectionOperator : public TMouseOperator {
public:
    TMouseSelectionOperator() { Snap = false; }
    bool BandShown = false;
    bool MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void Cancel() override;
    void DrawFeedback(QPainter& painter) override;
};

// Stands for a drag entering the editor from outside: keeps the mouse, draws nothing.
class TMouseTargetOperator : public TMouseOperator {
public:
    bool MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) override { return true; }
    bool MouseMove(Qt::KeyboardModifiers, int, int) override { return true; }
    bool MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) override { return true; }
    void DrawFeedback(QPainter&) override {}
};

class TDrawObjModifier;

// One 7 × 7 grab handle.
struct TGrabHandle {
    TDrawObjModifier* Modifier = nullptr;
    int Index = 0;
    THandleState State = THandleState::Inactive;
    Qt::CursorShape ActiveCursor = Qt::ArrowCursor;
    bool Dragging = false;
    bool Shown = false;
    QPoint Center;

    void SetCenter(QPoint c) { Center = c; }
    QRect Rect() const { return QRect(Center.x() - 3, Center.y() - 3, 7, 7); }
    Qt::CursorShape Cursor() const { return State == THandleState::Active ? ActiveCursor : Qt::ArrowCursor; }
    void Draw(QPainter& painter) const;
};

class TDrawObjModifier : public TMouseOperator {
public:
    explicit TDrawObjModifier(TDrawObject& object) : Object(&object) {}
    TDrawObject* Object;
    bool Multiple = false;
    bool HandlesShown = false;
    int CurrentHandle = -1;
    std::vector<TGrabHandle> Handles;

    void SetHandleCount(int n);
    void ShowHandles(bool show);
    void SetMultiple(bool value);
    // The mouse entered the handle (not while dragging).
    virtual void HandleEntered() {}
    // Sets the handles' states: locked for a locked object, else inactive when Multiple, else
    // active. Subclasses also place them.
    virtual void UpdateHandles();
    // The handle under a device point, the last drawn first, or -1.
    int HandleAt(QPoint p) const;
    // A left press on a handle: only an active one starts a drag (the editor then makes this
    // modifier the active operator with the press).
    bool PressHandle(int index);
    void MouseEnteredHandle(int index);
    // Draws the shown handles, the first first (the last on top).
    void DrawHandles(QPainter& painter) const;
    void DrawFeedback(QPainter&) override {}
};

// A modifier for each kind's class name ("TRectShapeModifier"…), or none for a kind without one.
std::unique_ptr<TDrawObjModifier> CreateModifier(TDrawObject& object);

// Eight handles around a rectangle-shaped object; dragging one resizes it (Shift keeps a square
// or the image's proportions). Release applies the rectangle as one undoable change.
class TRectShapeModifier : public TDrawObjModifier {
public:
    explicit TRectShapeModifier(TDrawObject& object);
    TCoordRect Working;
    bool Resizing = false;
    void UpdateHandles() override;
    bool MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void Cancel() override;
    void DrawFeedback(QPainter& painter) override;

protected:
    virtual TCoordRect DragRect(const TCoordRect& start, int handle, QPoint mouse, bool shift) const;
    TCoordRect m_start;
};

class TImageModifier : public TRectShapeModifier {
public:
    using TRectShapeModifier::TRectShapeModifier;

protected:
    TCoordRect DragRect(const TCoordRect& start, int handle, QPoint mouse, bool shift) const override;
};

// Two handles on the end points of a line.
class TLineModifier : public TDrawObjModifier {
public:
    explicit TLineModifier(TDrawObject& object);
    TStEdProperty Working;
    bool Dragging = false;
    void UpdateHandles() override;
    bool MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void Cancel() override;
    void DrawFeedback(QPainter& painter) override;

private:
    TStEdProperty m_start;
};

// Makes a rectangle-shaped object of a kind from a drag (Shift: a square); a drag of 9 pixels or
// less in either direction is refused with a message. The new object is added as one step and
// becomes the selection.
class TDrawRectShapeCreator : public TMouseOperator {
public:
    explicit TDrawRectShapeCreator(const TDrawObjectClass& kind) : Kind(kind) {}
    const TDrawObjectClass& Kind;
    // Makes and adds the object for a kind with its own creation (a picture chooser, a dialog);
    // answers the object added, or none. Without it a plain object of Kind is added.
    std::function<TDrawObject*(TCardObject&, const RectShapeCreation::TDragPoint&,
                               const RectShapeCreation::TDragPoint&)>
        Make;
    bool GhostShown = false;
    QPoint EndDevice;
    bool MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void Cancel() override;
    void DrawFeedback(QPainter& painter) override;

private:
    void follow(Qt::KeyboardModifiers shift);
};

// Makes a line from a drag (Shift: 0°, 45° or 90°); the new line is added as one step and
// becomes the selection. A drag that ends where it started makes nothing.
class TDrawLineCreator : public TMouseOperator {
public:
    bool GhostShown = false;
    QPoint EndLogical;
    bool MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void Cancel() override;
    void DrawFeedback(QPainter& painter) override;
};

// Four handles at the corners of a group; never resizes.
class TGroupModifier : public TDrawObjModifier {
public:
    explicit TGroupModifier(TDrawObject& object);
    void UpdateHandles() override;
};

// The modifiers of the selection, parallel to it (owned).
class TDrawObjModifierList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TDrawObjModifier* Items(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    void Add(std::unique_ptr<TDrawObjModifier> m) { m_items.push_back(std::move(m)); }
    void Insert(int index, std::unique_ptr<TDrawObjModifier> m) { m_items.insert(m_items.begin() + index, std::move(m)); }
    void Delete(int index) { m_items.erase(m_items.begin() + index); }
    void Clear() { m_items.clear(); }
    void ShowHandles(bool show);
    // The last first, so the newest selection is drawn on top.
    void DrawHandles(QPainter& painter) const;

private:
    std::vector<std::unique_ptr<TDrawObjModifier>> m_items;
};
