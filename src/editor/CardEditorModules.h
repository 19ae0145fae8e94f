#pragma once
// The card editor's replaceable modules. TCardEditor is a façade: painting, the enabling tests,
// the selection, the popup menu, the mouse, snapping, the guides and the creation tools are each
// a module object the editor owns and can exchange at run time (SetPainter, SetOperator, …). A
// module is told its editor when installed and that it has none before it is freed.

#include "editor/CardEditorRules.h"
#include "editor/DrawingEditor.h"
#include "editor/MouseController.h"
#include "editor/MouseOperator.h"

#include "foundation/Coordinate.h"

#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEvent;
class QMenu;
class QPainter;
class QTimer;
class QWidget;
class TCardEditor;
class TCardObject;
class TDrawingContext;
class TGuideLineList;
class TSheetObject;

class TCardEdModule {
public:
    virtual ~TCardEdModule() = default;
    virtual void SetEditor(TCardEditor* editor) { m_editor = editor; }
    TCardEditor* Editor() const { return m_editor; }

protected:
    TCardEditor* m_editor = nullptr;
};

// One creation tool: its button hint, menu caption and the operator that makes its object.
struct TDrawModeDef {
    QString Hint;
    QString Caption;
    std::function<std::unique_ptr<TMouseOperator>(TCardEditor&)> MakeCreator;
};
// The tools in tool-bar order: 文字, 線, 四角, 楕円, 画像, ナンバリング, バーコード, 差込, 差込画像.
const std::vector<TDrawModeDef>& DefaultDrawModes();

// The creation tools: Current −1 is the selection mode, otherwise an index into Modes().
class TCardEdDrawModes : public TCardEdModule {
public:
    virtual const std::vector<TDrawModeDef>& Modes() const { return DefaultDrawModes(); }
    int Current() const { return m_current; }
    // The operator of the current tool, or none in selection mode.
    TMouseOperator* Creator() const { return m_creator.get(); }
    // An index outside Modes() is the selection mode.
    virtual void SetMode(int mode);
    std::function<void(int)> OnModeChanged;

private:
    int m_current = -1;
    std::unique_ptr<TMouseOperator> m_creator;
};

// Background, guides, objects; the plane's border on the inner panel.
class TCardEdPainter : public TCardEdModule {
public:
    virtual void Paint(QPainter& painter, const QRect& update, const TDrawingContext& context);
    virtual void DrawGuides(QPainter& painter);
    virtual void DrawPlaneBorder(QPainter& painter);
};

// The enabling tests of the editing commands and the label background command.
class TCardEdOperator : public TCardEdModule {
public:
    virtual TEditEnabling Enabling(const TSelectionFacts& facts) const { return EditEnabling(facts); }
    // "ラベル柄": the label background dialog for the card.
    virtual void SetBack(TCardObject& card);
};

// The selection (newest first) and the modifiers, kept parallel.
class TCardEdSelector : public TCardEdModule {
public:
    TDrawObjList Selection;
    TDrawObjModifierList Modifiers;
    virtual void AddSelection(TDrawObject* object);
    virtual void RemoveSelection(TDrawObject* object);
    virtual void ClearSelection();
    // 0 nothing selected, 3 none locked, 2 all locked, 1 some locked.
    virtual int GetLockState() const;
};

// The popup menu from the three item tables.
class TCardEdPopupMenu : public TCardEdModule {
public:
    // A new menu (the caller owns it) enabled for the current selection.
    virtual QMenu* BuildMenu(QWidget* parent);
    virtual bool IsItemEnabled(int tag) const;
    virtual void ExecuteItem(int tag);
};

// Grid and guide snapping for the mouse operators.
class TCardEdGuideSnapper : public TCardEdModule {
public:
    // One axis of the sheet's snapping rules for the edited card.
    virtual TSnapAxis Axis(bool horizontal) const;
    virtual void SnapPoint(QPoint device, bool snap, QPoint& snappedDevice, QPoint& logical);
    virtual bool SnapsRects() const;
    virtual QPoint SnapRect(const TCoordRect& before, const TRect& moved);
};

// The mouse of the plane: operators, the rubber band, auto-scrolling while an operator drags
// past the edge of the scroll box, and the middle-button grab.
class TCardEdMouseController : public TCardEdModule, public TMouseController {
public:
    TCardEdMouseController();
    ~TCardEdMouseController() override;

    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void DoubleClick(int x, int y) override;

    // Auto-scrolling for a point in the plane's pixels (also used during drags over the plane).
    void UpdateAutoScroll(QPoint planePoint);
    void StopAutoScroll();
    // One timer tick: scrolls while an operator is active and speeds up every five ticks.
    void AutoScrollTick();
    bool AutoScrolling() const;
    int AutoScrollInterval() const;
    QPoint ScrollDir() const { return m_scrollDir; }
    int TickCount() const { return m_tickCount; }

    TGrabScroller* GrabScroller() const { return m_grab.get(); }
    TMouseSelectionOperator& SelectionOperator() { return m_band; }

private:
    std::unique_ptr<QTimer> m_timer;
    int m_tickCount = 0;
    QPoint m_scrollDir;
    QPoint m_lastPoint;
    Qt::KeyboardModifiers m_lastShift;
    std::unique_ptr<TGrabScroller> m_grab;
    TMouseSelectionOperator m_band;
};

class TCardEdGuideManager;

// The drag of one guide out of a ruler (or off its handle): a red line across the plane, the
// ruler marker while it is inside the label, a new guide on release inside.
class TGuideEditor : public TMouseOperator {
public:
    explicit TGuideEditor(TCardEdGuideManager& manager) : Manager(manager) {}
    TCardEdGuideManager& Manager;
    bool Vertical = false;
    int32_t Value = 0;
    bool Inside = false;
    int Pixel = 0;
    bool Shown = false;

    bool MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    bool MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void Cancel() override;
    void DrawFeedback(QPainter& painter) override;

private:
    void track(int x, int y);
};

// One guide's handle in the ruler band: painted with the rulers, hit-tested by the manager.
struct TGuideHandle {
    bool Vertical = false;
    int32_t Value = 0;
};

// Guides dragged out of the rulers and their handles: dragging a handle moves the guide (off the
// label deletes it), a right click or double click on a handle opens the guide-line dialog.
class TCardEdGuideManager : public TCardEdModule {
public:
    TCardEdGuideManager();
    ~TCardEdGuideManager() override;
    void SetEditor(TCardEditor* editor) override;

    // The handles from the sheet's guide lists.
    void RebuildHandles();
    void ClearHandles();
    const std::vector<TGuideHandle>& Handles() const { return m_handles; }
    // A guide of the sheet: appended to its list, a handle made, the sheet marked modified.
    void AddGuide(bool vertical, int32_t value);
    // Removes the guide of that handle (the sheet marked modified).
    void RemoveGuide(const TGuideHandle& handle);
    // The handle whose triangle contains the outer panel's point, or -1.
    int HandleAt(QPoint outerPoint) const;
    // Paints the handles on the outer panel (after the rulers).
    virtual void DrawHandles(QPainter& painter);
    // The outer panel's mouse; answers whether the event was taken.
    virtual bool OuterPanelEvent(QEvent* event);
    // Opens the guide-line dialog for a handle (replaceable: tests answer for the user).
    std::function<int(QPoint screenPoint, TCoordValue& value, int32_t extent, int32_t origin)> EditGuideLine;

    TGuideEditor& GuideEditor() { return m_guideEditor; }
    // The outer panel's pixel of a guide (x of a vertical one, y of a horizontal one).
    int OuterPosition(bool vertical, int32_t value) const;

private:
    class TFilter;
    TGuideLineList* listOf(bool vertical) const;
    bool shownAt(const TGuideHandle& handle, int at) const;
    void startDrag(bool vertical, QPoint outerPoint);
    void openDialog(int handle, QPoint screenPoint);
    void hover(int handle);

    TGuideEditor m_guideEditor;
    std::vector<TGuideHandle> m_handles;
    std::unique_ptr<TFilter> m_filter;
    QPointer<QWidget> m_filtered;
    int m_hovered = -1;
    bool m_dragging = false;
    // The guide picked up from its handle and whether the sheet was modified before: put back
    // where it was, it changes nothing.
    std::optional<TGuideHandle> m_pickedUp;
    bool m_modifiedBefore = false;
};
