/*
 * Modules that TCardEditor delegates to: the draw modes, painting, selection, popup menu,
 * snapping, mouse input and guides. Mouse events on the plane go to the mouse controller, which
 * picks one operator, makes it the editor's active one and feeds it moves and releases until it
 * returns false. Guides run on a second path: the manager filters the outer panel's events,
 * converts them to plane coordinates and drives its own guide editor. The modules share state
 * through the editor, chiefly the active operator pointer, the card with its sheet, and the
 * selection. That pointer owns nothing, so it has to be cleared before the operator behind it is
 * destroyed.
 */
#include "editor/CardEditorModules.h"

#include "editor/BackSetDlg.h"
#include "editor/CardEditor.h"
#include "editor/GuideGridDlg.h"

#include "document/objects/DrawGroup.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetObject.h"
#include "graphics/Canvas.h"
#include "paper/PaperDef.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QTimer>

// Draw modes ----------------------------------------------------------------------------------

void TCardEdDrawModes::SetMode(int mode) {
    TCardEditor* editor = Editor();
    // The editor keeps a plain pointer to the active operator, so it must let go of the old
    // creator before the reset below destroys it.
    if (editor && m_creator && editor->ActiveOperator() == m_creator.get()) editor->SetActiveOperator(nullptr);
    m_creator.reset();
    // An index outside the table falls back to -1, selection. With 5 modes, 4 is accepted while 5
    // and -3 both become -1.
    m_current = mode >= 0 && mode < static_cast<int>(Modes().size()) ? mode : -1;
    if (m_current >= 0 && editor) {
        m_creator = Modes()[static_cast<size_t>(m_current)].MakeCreator(*editor);
        m_creator->SetEditor(editor);
    }
    if (!editor) return;
    editor->setCursor(m_current >= 0 ? Qt::CrossCursor : Qt::ArrowCursor);
    // Both callbacks run last, when the new creator and cursor are already in place, so a handler
    // can query the finished state. They also fire when the mode did not change.
    if (OnModeChanged) OnModeChanged(m_current);
    if (editor->OnDrawModeChanged) editor->OnDrawModeChanged(m_current);
}

// Painter -------------------------------------------------------------------------------------

void TCardEdPainter::Paint(QPainter& painter, const QRect& update, const TDrawingContext& context) {
    TCardEditor& editor = *Editor();
    // The order of the layers matters: white, the card's background, the guides, then the objects,
    // so guides lie over the background and under the objects. Without a card the plane stays
    // white.
    painter.fillRect(update, Qt::white);
    TCardObject* card = editor.Card();
    if (!card) return;
    const TCoordSystem& system = editor.CoordSystem();
    painter.save();
    {
        // The canvas lives in its own block so that it is gone before the painter's state is
        // restored. The background gets the whole plane as its area; the objects further down are
        // clipped to the update rectangle.
        TCanvas canvas(painter, false);
        card->DrawBackground(system, canvas, false, TRect(), TRect::FromQRect(editor.rect()));
    }
    painter.restore();
    DrawGuides(painter);
    painter.save();
    {
        TCanvas canvas(painter, false);
        const TRect clip = TRect::FromQRect(update);
        card->DrawObjects(system, canvas, context, &clip, TRect());
    }
    painter.restore();
}

void TCardEdPainter::DrawGuides(QPainter& painter) {
    TCardEditor& editor = *Editor();
    const TSheetObject* sheet = editor.Card() ? editor.Card()->Sheet() : nullptr;
    if (!sheet) return;
    const TCoordSystem& system = editor.CoordSystem();
    // Red, one pixel, copy mode, across the plane.
    painter.save();
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(Qt::NoBrush);
    // HorizontalGuides holds positions along the horizontal axis, so its entries are X values and
    // are drawn as vertical lines. VerticalGuides holds Y values, drawn as horizontal lines.
    for (int i = 0; i < sheet->HorizontalGuides.Count(); ++i) {
        const int x = system.LogicalToDevice(QPoint(sheet->HorizontalGuides.Items(i).Value, 0)).x();
        painter.drawLine(x, 0, x, editor.height());
    }
    for (int i = 0; i < sheet->VerticalGuides.Count(); ++i) {
        const int y = system.LogicalToDevice(QPoint(0, sheet->VerticalGuides.Items(i).Value)).y();
        painter.drawLine(0, y, editor.width(), y);
    }
    painter.restore();
}

// The qualified name calls the base class's drawing without virtual dispatch; an unqualified call
// would land in TCardEditor's own override.
void TCardEdPainter::DrawPlaneBorder(QPainter& painter) { Editor()->TDrawingEditor::DrawPlaneBorder(painter); }

// Operator ------------------------------------------------------------------------------------

void TCardEdOperator::SetBack(TCardObject& card) { EditLabelBackground(card, Editor()); }

// Selector ------------------------------------------------------------------------------------

void TCardEdSelector::AddSelection(TDrawObject* object) {
    // Null and already selected objects are ignored. Selection and Modifiers run in parallel:
    // index i in one belongs to index i in the other, so both insert at 0 and the newest selection
    // comes first. The modifier is created before either list changes, so the exception leaves
    // them as they were.
    if (!object || Selection.Contains(object)) return;
    std::unique_ptr<TDrawObjModifier> modifier = CreateModifier(*object);
    if (!modifier) throw ECardEditorException("TCardEditor.AddSelection");
    modifier->SetEditor(Editor());
    Selection.Insert(0, object);
    // Selection already holds the new object here but Modifiers does not yet. At a count of 2,
    // Modifiers.Items(0) is therefore the first object's modifier, which has to learn that it is
    // no longer alone. From the third object on, the earlier ones already know.
    if (Selection.Count() == 2) Modifiers.Items(0)->SetMultiple(true);
    if (Selection.Count() > 1) modifier->SetMultiple(true);
    modifier->UpdateHandles();
    Modifiers.Insert(0, std::move(modifier));
    if (Editor()) Editor()->Refresh();
}

void TCardEdSelector::RemoveSelection(TDrawObject* object) {
    const int i = Selection.IndexOf(object);
    if (i < 0) return;
    // The same index is deleted from both lists to keep them parallel. When one object is left,
    // its modifier goes back to single selection.
    Selection.Delete(i);
    Modifiers.Delete(i);
    if (Selection.Count() == 1) Modifiers.Items(0)->SetMultiple(false);
    if (Editor()) Editor()->Refresh();
}

void TCardEdSelector::ClearSelection() {
    Modifiers.Clear();
    Selection.Clear();
    if (Editor()) Editor()->Refresh();
}

int TCardEdSelector::GetLockState() const {
    // Only the two counts decide the state: three selected objects with one locked give
    // LockState(3, 1), which is "some locked".
    int locked = 0;
    for (TDrawObject* o : Selection) locked += o->FlagProperty().Locked ? 1 : 0;
    return LockState(Selection.Count(), locked);
}

// Popup menu ----------------------------------------------------------------------------------

QMenu* TCardEdPopupMenu::BuildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("CardEditorPopup"));
    auto add = [&](QMenu* into, const TMenuDef& def) {
        QAction* a = into->addAction(def.Caption);
        a->setData(def.Tag);
        if (!def.ShortCut.isEmpty()) a->setShortcut(QKeySequence(def.ShortCut));
        a->setEnabled(IsItemEnabled(def.Tag));
        // The menu is the connection's context object, so the connection ends with the menu. The
        // tag is captured by value because def is a reference that is gone by the time the item is
        // clicked; this module is captured by pointer and must outlive the menu.
        QObject::connect(a, &QAction::triggered, menu, [this, tag = def.Tag] { ExecuteItem(tag); });
        return a;
    };
    for (const TMenuDef& def : PopupMainItems()) {
        // Tags 11 and 12 are the two entries that open submenus, arranging and centring. They get
        // no triggered handler of their own; their items do.
        if (def.Tag == 11 || def.Tag == 12) {
            QMenu* sub = menu->addMenu(def.Caption);
            sub->menuAction()->setData(def.Tag);
            sub->setEnabled(IsItemEnabled(def.Tag));
            for (const TMenuDef& item : def.Tag == 11 ? PopupArrangeItems() : PopupCenteringItems()) add(sub, item);
        } else {
            add(menu, def);
        }
    }
    return menu;
}

// The facts are read at the moment of the call, so a built menu shows the state of the selection
// it was built for and does not follow later changes.
bool TCardEdPopupMenu::IsItemEnabled(int tag) const { return IsPopupItemEnabled(tag, Editor()->Facts()); }

void TCardEdPopupMenu::ExecuteItem(int tag) { Editor()->ExecutePopupItem(tag); }

// Snapper -------------------------------------------------------------------------------------

TSnapAxis TCardEdGuideSnapper::Axis(bool horizontal) const {
    // Gathers what the snapping functions need for one axis, fresh on each call, so changes to the
    // sheet's grid or guides take effect at once. Without a card or sheet, the pitch, grid and
    // guide fields keep their defaults.
    const TCardEditor& editor = *Editor();
    TSnapAxis a;
    int32_t w = 0, h = 0, ox = 0, oy = 0;
    editor.GetDrawingExtent(w, h);
    editor.GetRulerOrigin(ox, oy);
    a.DeviceSize = horizontal ? editor.width() : editor.height();
    a.Extent = horizontal ? w : h;
    a.Origin = horizontal ? ox : oy;
    // Card() is not a const method, hence the cast; the card is only read here.
    TCardObject* card = const_cast<TCardEditor&>(editor).Card();
    if (const TSheetObject* sheet = card ? card->Sheet() : nullptr) {
        a.Pitch = sheet->GridPitch.Value;
        a.Grid = sheet->SnapToGrid;
        a.Guides = sheet->SnapToGuides;
        // A vertical guide bar is an X value of HorizontalGuides.
        const TGuideLineList& list = horizontal ? sheet->HorizontalGuides : sheet->VerticalGuides;
        for (int i = 0; i < list.Count(); ++i) a.GuideValues.push_back(list.Items(i).Value);
    }
    return a;
}

void TCardEdGuideSnapper::SnapPoint(QPoint device, bool snap, QPoint& snappedDevice, QPoint& logical) {
    // Without snapping the device point passes through unchanged and the logical one comes
    // straight from the coordinate system. With it, each axis is snapped on its own, so X may
    // catch a guide while Y catches the grid.
    if (!snap) {
        snappedDevice = device;
        logical = Editor()->CoordSystem().DeviceToLogical(device);
        return;
    }
    const TAxisSnapResult x = SnapAxis(device.x(), Axis(true));
    const TAxisSnapResult y = SnapAxis(device.y(), Axis(false));
    snappedDevice = QPoint(x.Device, y.Device);
    logical = QPoint(x.Logical, y.Logical);
}

bool TCardEdGuideSnapper::SnapsRects() const {
    TCardObject* card = Editor()->Card();
    const TSheetObject* sheet = card ? card->Sheet() : nullptr;
    return sheet && (sheet->SnapToGrid || sheet->SnapToGuides);
}

QPoint TCardEdGuideSnapper::SnapRect(const TCoordRect& before, const TRect& moved) {
    // Each axis is worked out separately from the box's logical edges before the move and its
    // device edges after it; left and right give the X part, top and bottom the Y part.
    return QPoint(SnapShiftAxis(before.Left().Value, before.Right().Value, moved.Left, moved.Right, Axis(true)),
                  SnapShiftAxis(before.Top().Value, before.Bottom().Value, moved.Top, moved.Bottom, Axis(false)));
}

// Mouse controller ----------------------------------------------------------------------------

TCardEdMouseController::TCardEdMouseController() : m_timer(std::make_unique<QTimer>()) {
    // The lambda captures this without a context object. That holds because the controller owns
    // the timer, so no tick can arrive after the controller is gone.
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { AutoScrollTick(); });
}

TCardEdMouseController::~TCardEdMouseController() = default;

void TCardEdMouseController::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TCardEditor* e = Editor();
    // The order of the checks sets the priority: a running grab, the middle button, an operator
    // already at work, a selection handle, the creator, the move operator and last m_band. While a
    // grab runs, further presses are ignored.
    if (!e || m_grab) return;
    if (button == Qt::MiddleButton) {
        // Grab scrolling uses screen coordinates because the plane itself moves under the mouse,
        // which would shift plane coordinates. It works without a card too, and the mouse stays
        // grabbed until the middle button is released.
        m_grab = std::make_unique<TGrabScroller>(*e->ScrollBox(), *e);
        m_grab->Start(e->mapToGlobal(QPoint(x, y)));
        e->grabMouse();
        return;
    }
    if (!e->Card()) return;
    e->FocusKeepingScroll();
    m_tickCount = 0;
    // An operator can stay active between clicks, so a new press goes to it first, whichever
    // button was used. Returning false means it has finished.
    if (TMouseOperator* active = e->ActiveOperator()) {
        if (!active->MouseDown(button, shift, x, y)) e->EndOperation();
        return;
    }
    if (button != Qt::LeftButton) return;
    // A press on an active grab handle resizes that object.
    TDrawObjModifierList& modifiers = e->Selector().Modifiers;
    // Modifiers are tried from index 0, so where handles overlap the most recently selected object
    // wins. If PressHandle refuses, the search goes on with the next modifier.
    for (int i = 0; i < modifiers.Count(); ++i) {
        TDrawObjModifier* m = modifiers.Items(i);
        const int handle = m->HandleAt(QPoint(x, y));
        if (handle >= 0 && m->PressHandle(handle)) {
            e->SetActiveOperator(m);
            if (!m->MouseDown(button, shift, x, y)) e->EndOperation();
            return;
        }
    }
    if (TMouseOperator* creator = e->DrawModes().Creator()) {
        e->SetActiveOperator(creator);
    } else {
        // The move operator is made active before it is asked. If it declines the press, m_band
        // replaces it and receives the same press at the end of the method.
        e->SetActiveOperator(&e->MoveOperator());
        if (e->MoveOperator().MouseDown(button, shift, x, y)) return;
        m_band.SetEditor(e);
        e->SetActiveOperator(&m_band);
    }
    if (!e->ActiveOperator()->MouseDown(button, shift, x, y)) e->EndOperation();
}

void TCardEdMouseController::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    TCardEditor* e = Editor();
    if (!e) return;
    if (m_grab) {
        m_grab->Move(e->mapToGlobal(QPoint(x, y)));
        return;
    }
    // Kept for AutoScrollTick, which has no mouse event of its own to take the modifiers from.
    m_lastShift = shift;
    if (TMouseOperator* active = e->ActiveOperator()) {
        UpdateAutoScroll(QPoint(x, y));
        if (!active->MouseMove(shift, x, y)) e->EndOperation();
        return;
    }
    QPoint device, logical;
    // With no operator at work only the ruler marker follows the mouse. It snaps when a creation
    // tool is chosen, so it shows where the new object would start.
    e->SnapPoint(QPoint(x, y), e->DrawModes().Creator() != nullptr, device, logical);
    e->ShowRulerMarker(logical);
}

void TCardEdMouseController::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TCardEditor* e = Editor();
    if (!e) return;
    if (m_grab) {
        // Releasing another button during a grab is swallowed; the middle button alone ends it.
        if (button != Qt::MiddleButton) return;
        m_grab->Finish();
        m_grab.reset();
        e->releaseMouse();
        return;
    }
    // Scrolling stops before the operator hears the release, so no further tick is due. An
    // operator that returns true stays active for more clicks; otherwise, or with none active, the
    // operation is ended.
    StopAutoScroll();
    TMouseOperator* active = e->ActiveOperator();
    if (!active || !active->MouseUp(button, shift, x, y)) e->EndOperation();
}

void TCardEdMouseController::DoubleClick(int x, int y) {
    TCardEditor* e = Editor();
    TCardObject* card = e ? e->Card() : nullptr;
    if (!card) return;
    for (TDrawObject* o : card->Objects()) {
        // The first object hit in the order of Objects() is edited and the rest are not looked at.
        // An existing selection is kept if it already contains that object, and replaced by it
        // otherwise.
        if (!o->HitTest(e->CoordSystem(), QPoint(x, y))) continue;
        if (!e->Selection().Contains(o)) {
            e->ClearSelection();
            e->AddSelection(o);
        }
        e->EditObject(*o);
        return;
    }
}

void TCardEdMouseController::UpdateAutoScroll(QPoint planePoint) {
    TCardEditor* e = Editor();
    if (!e) return;
    m_lastPoint = planePoint;
    QWidget* viewport = e->ScrollBox()->viewport();
    // The direction depends on where the mouse is in the visible viewport, not on the plane, which
    // may be far larger.
    const QPoint p = e->mapTo(viewport, planePoint);
    m_scrollDir = AutoScrollDirection(p, viewport->size());
    if (m_scrollDir.isNull()) {
        StopAutoScroll();
    } else if (!m_timer->isActive()) {
        // A running timer is left alone; restarting it on each mouse move would keep pushing the
        // next tick away and bring back the longer first wait.
        m_timer->start(kAutoScrollFirstInterval);
    }
}

void TCardEdMouseController::StopAutoScroll() {
    m_timer->stop();
    m_tickCount = 0;
    m_scrollDir = QPoint();
}

void TCardEdMouseController::AutoScrollTick() {
    // The first tick comes after kAutoScrollFirstInterval; from here on the timer runs at the
    // repeat interval.
    m_timer->setInterval(kAutoScrollInterval);
    TCardEditor* e = Editor();
    if (!e || !e->ActiveOperator()) return;
    const QPoint step = AutoScrollStep(m_scrollDir, m_tickCount);
    TDrawScrollBox& box = *e->ScrollBox();
    // The plane's screen position is compared before and after, since at the end of the range the
    // box may scroll less than the step, or not at all. In that case the operator gets no extra
    // move.
    const QPoint before = e->mapToGlobal(QPoint(0, 0));
    box.SetScrollPosition(box.ScrollPosition() + step);
    ++m_tickCount;
    // The plane moved under the mouse: the operator hears the same screen point again.
    const QPoint moved = e->mapToGlobal(QPoint(0, 0)) - before;
    if (!moved.isNull() && !e->MoveOperator().DraggingOut) {
        // Scrolling right by 10 moves the plane's origin by -10 on the screen, so a last point at
        // x 300 becomes 310, which is the plane point now under the resting mouse.
        m_lastPoint -= moved;
        if (!e->ActiveOperator()->MouseMove(m_lastShift, m_lastPoint.x(), m_lastPoint.y())) e->EndOperation();
    }
}

bool TCardEdMouseController::AutoScrolling() const { return m_timer->isActive(); }
int TCardEdMouseController::AutoScrollInterval() const { return m_timer->interval(); }

// Guides --------------------------------------------------------------------------------------

bool TGuideEditor::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    track(x, y);
    return true;
}

bool TGuideEditor::MouseMove(Qt::KeyboardModifiers, int x, int y) {
    track(x, y);
    return true;
}

bool TGuideEditor::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    // The last position is tracked first so that Value and Inside match the release point. Cancel
    // hides the line but leaves both, so they can still be used here and by the manager
    // afterwards. A release outside the label adds nothing.
    track(x, y);
    Cancel();
    if (Inside) Manager.AddGuide(Vertical, Value);
    return false;
}

void TGuideEditor::Cancel() {
    if (!Manager.Editor()) return;
    Shown = false;
    Manager.Editor()->HideRulerMarker();
    Manager.Editor()->update();
}

void TGuideEditor::track(int x, int y) {
    TCardEditor& editor = *Manager.Editor();
    const TCoordSystem& system = editor.CoordSystem();
    int32_t ox = 0, oy = 0, w = 0, h = 0;
    editor.GetRulerOrigin(ox, oy);
    editor.GetDrawingExtent(w, h);
    // A vertical guide is governed by x alone, a horizontal one by y. Pixel is recorded even off
    // the label, so the line keeps following the mouse there, while the ruler marker shows only
    // inside it.
    Pixel = Vertical ? x : y;
    Value = Vertical ? GuideValueAt(Pixel, system.LogicalWidth, system.DeviceWidth)
                     : GuideValueAt(Pixel, system.LogicalHeight, system.DeviceHeight);
    Inside = Vertical ? GuideInside(Value, ox, w) : GuideInside(Value, oy, h);
    Shown = true;
    if (Inside)
        editor.SetRulerMarker(Vertical ? QPoint(Value, 0) : QPoint(0, Value), Vertical ? 1 : 2);
    else
        editor.HideRulerMarker();
    editor.update();
}

void TGuideEditor::DrawFeedback(QPainter& painter) {
    if (!Shown) return;
    TCardEditor& editor = *Manager.Editor();
    painter.save();
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(Qt::NoBrush);
    if (Vertical)
        painter.drawLine(Pixel, 0, Pixel, editor.height());
    else
        painter.drawLine(0, Pixel, editor.width(), Pixel);
    painter.restore();
}

// The outer panel's events reach the manager.
class TCardEdGuideManager::TFilter : public QObject {
public:
    explicit TFilter(TCardEdGuideManager& manager) : m_manager(manager) {}
    // The manager's answer decides the event's fate: true stops it here, false lets the outer
    // panel handle it as usual.
    bool eventFilter(QObject*, QEvent* event) override { return m_manager.OuterPanelEvent(event); }

private:
    TCardEdGuideManager& m_manager;
};

TCardEdGuideManager::TCardEdGuideManager() : m_guideEditor(*this), m_filter(std::make_unique<TFilter>(*this)) {
    EditGuideLine = [this](QPoint screen, TCoordValue& value, int32_t extent, int32_t origin) {
        // The leading :: reaches the free function; without it the name would mean this very
        // member and call itself without end. Editor() is read when the dialog opens, as there is
        // none yet during construction.
        return ::EditGuideLine(screen, value, extent, origin, Editor());
    };
}

TCardEdGuideManager::~TCardEdGuideManager() {
    if (m_filtered) m_filtered->removeEventFilter(m_filter.get());
}

void TCardEdGuideManager::SetEditor(TCardEditor* editor) {
    // The filter leaves the old panel before the editor changes, otherwise that panel would keep
    // sending its events here. The handles are dropped as well, and RebuildHandles fills them for
    // the new card.
    if (m_filtered) m_filtered->removeEventFilter(m_filter.get());
    m_filtered = nullptr;
    TCardEdModule::SetEditor(editor);
    m_guideEditor.SetEditor(editor);
    m_handles.clear();
    if (!editor) return;
    m_filtered = editor->OuterPanel();
    m_filtered->installEventFilter(m_filter.get());
    // Without tracking, Qt sends moves only while a button is held, and hovering over a handle
    // would go unnoticed.
    m_filtered->setMouseTracking(true);
}

TGuideLineList* TCardEdGuideManager::listOf(bool vertical) const {
    TCardObject* card = Editor() ? Editor()->Card() : nullptr;
    TSheetObject* sheet = card ? card->Sheet() : nullptr;
    // Null without an editor, card or sheet; the callers test for it before touching the sheet.
    if (!sheet) return nullptr;
    // A vertical guide bar is an X value: the sheet's HorizontalGuides.
    return vertical ? &sheet->HorizontalGuides : &sheet->VerticalGuides;
}

void TCardEdGuideManager::ClearHandles() {
    m_handles.clear();
    // m_hovered is an index into m_handles, so it loses its meaning whenever the handles are
    // cleared or one is erased.
    m_hovered = -1;
    if (Editor()) Editor()->InvalidateFrame();
}

void TCardEdGuideManager::RebuildHandles() {
    ClearHandles();
    for (bool vertical : {true, false})
        if (const TGuideLineList* list = listOf(vertical))
            for (int i = 0; i < list->Count(); ++i) m_handles.push_back({vertical, list->Items(i).Value});
}

void TCardEdGuideManager::AddGuide(bool vertical, int32_t value) {
    TGuideLineList* list = listOf(vertical);
    if (!list) return;
    // The sheet's list and m_handles are changed together. They are matched by direction and value
    // rather than by index, so the two may be in different orders.
    list->Add(value);
    Editor()->Card()->Sheet()->Modified = true;
    m_handles.push_back({vertical, value});
    Editor()->update();
    Editor()->InvalidateFrame();
}

void TCardEdGuideManager::RemoveGuide(const TGuideHandle& handle) {
    TGuideLineList* list = listOf(handle.Vertical);
    if (!list) return;
    // Just the first match is deleted, here and among the handles below, so of two guides at the
    // same value one remains in both.
    for (int i = 0; i < list->Count(); ++i)
        if (list->Items(i).Value == handle.Value) {
            list->Delete(i);
            break;
        }
    // Removing a guide changes the sheet just as adding one does.
    Editor()->Card()->Sheet()->Modified = true;
    for (size_t i = 0; i < m_handles.size(); ++i)
        if (m_handles[i].Vertical == handle.Vertical && m_handles[i].Value == handle.Value) {
            m_handles.erase(m_handles.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    m_hovered = -1;
    Editor()->update();
    Editor()->InvalidateFrame();
}

int TCardEdGuideManager::OuterPosition(bool vertical, int32_t value) const {
    const TCardEditor& editor = *Editor();
    // Goes through two conversions: logical to plane pixels, then plane to outer panel, which
    // takes in the current scroll position. The result therefore holds only until the next scroll.
    const QPoint device = editor.CoordSystem().LogicalToDevice(vertical ? QPoint(value, 0) : QPoint(0, value));
    const QPoint outer = editor.mapTo(editor.OuterPanel(), device);
    return vertical ? outer.x() : outer.y();
}

// Only where the ruler shows the plane: a handle scrolled out of view is neither shown nor hit.
bool TCardEdGuideManager::shownAt(const TGuideHandle& h, int at) const {
    // The viewport's geometry is relative to the scroll box; adding the box's position brings it
    // into the coordinates that OuterPosition returns.
    const QRect box = Editor()->ScrollBox()->viewport()->geometry().translated(Editor()->ScrollBox()->pos());
    return h.Vertical ? at >= box.left() && at < box.right() : at >= box.top() && at < box.bottom();
}

int TCardEdGuideManager::HandleAt(QPoint outerPoint) const {
    if (!Editor()) return -1;
    // The newest on top.
    for (int i = static_cast<int>(m_handles.size()) - 1; i >= 0; --i) {
        const TGuideHandle& h = m_handles[static_cast<size_t>(i)];
        const int at = OuterPosition(h.Vertical, h.Value);
        if (shownAt(h, at) && GuideHandleRect(h.Vertical, at).contains(outerPoint)) return i;
    }
    return -1;
}

void TCardEdGuideManager::DrawHandles(QPainter& painter) {
    if (!Editor() || !Editor()->isVisible()) return;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    for (const TGuideHandle& h : m_handles) {
        const int at = OuterPosition(h.Vertical, h.Value);
        if (!shownAt(h, at)) continue;
        const QRect r = GuideHandleRect(h.Vertical, at);
        const QPoint o = r.topLeft();
        // A small marker pointing at the plane: down for a vertical guide, right for a horizontal
        // one. With o at (10, 4) the vertical one has its corners at (10, 4), (16, 4) and (13,
        // 10). Drawing goes from oldest to newest, the reverse of the search in HandleAt, so the
        // handle seen on top is the one hit.
        const QPolygon triangle = h.Vertical ? QPolygon({o, o + QPoint(6, 0), o + QPoint(3, 6)})
                                             : QPolygon({o, o + QPoint(0, 6), o + QPoint(6, 3)});
        painter.drawPolygon(triangle);
    }
    painter.restore();
}

void TCardEdGuideManager::hover(int handle) {
    // Acts only when the hovered handle changes, so moves within one handle do not set cursor and
    // marker again.
    if (handle == m_hovered) return;
    m_hovered = handle;
    TCardEditor& editor = *Editor();
    QWidget* outer = editor.OuterPanel();
    if (handle < 0) {
        outer->unsetCursor();
        editor.HideRulerMarker();
        return;
    }
    const TGuideHandle& h = m_handles[static_cast<size_t>(handle)];
    outer->setCursor(h.Vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    editor.SetRulerMarker(h.Vertical ? QPoint(h.Value, 0) : QPoint(0, h.Value), h.Vertical ? 1 : 2);
}

void TCardEdGuideManager::startDrag(bool vertical, QPoint outerPoint) {
    TCardEditor& editor = *Editor();
    // From here OuterPanelEvent sends moves and the release to the guide editor. Making it the
    // active operator also keeps another press on the panel from starting a second drag.
    m_dragging = true;
    m_guideEditor.Vertical = vertical;
    editor.SetActiveOperator(&m_guideEditor);
    const QPoint p = editor.mapFrom(editor.OuterPanel(), outerPoint);
    m_guideEditor.MouseDown(Qt::LeftButton, {}, p.x(), p.y());
}

void TCardEdGuideManager::openDialog(int handle, QPoint screenPoint) {
    // A copy, because GuidesChanged rebuilds m_handles and would leave a reference dangling.
    const TGuideHandle h = m_handles[static_cast<size_t>(handle)];
    int32_t ox = 0, oy = 0, w = 0, height = 0;
    Editor()->GetRulerOrigin(ox, oy);
    Editor()->GetDrawingExtent(w, height);
    TCoordValue value(h.Value);
    const int result = EditGuideLine(screenPoint, value, h.Vertical ? w : height, h.Vertical ? ox : oy);
    // The list is looked up after the dialog closes, and the guide is found again by its old
    // value; the index stays -1 if it is no longer there.
    TGuideLineList* list = listOf(h.Vertical);
    if (!list) return;
    int index = -1;
    for (int i = 0; i < list->Count(); ++i)
        if (list->Items(i).Value == h.Value) index = i;
    if (ApplyGuideLineResult(*Editor()->Card()->Sheet(), *list, index, result, value.Value)) Editor()->GuidesChanged();
}

bool TCardEdGuideManager::OuterPanelEvent(QEvent* event) {
    TCardEditor* editor = Editor();
    if (!editor || !editor->Card()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt reports the second press of a double click as its own event type, so both share this
    // branch. On a handle, the right button or a left double click opens the dialog, while a
    // single left press picks the guide up.
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        const int handle = HandleAt(p);
        if (handle >= 0 && (e->button() == Qt::RightButton ||
                            (e->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonDblClick))) {
            openDialog(handle, e->globalPosition().toPoint());
            return true;
        }
        if (e->button() != Qt::LeftButton || editor->ActiveOperator()) return false;
        if (handle >= 0) {
            // The guide leaves its place; releasing off the label deletes it.
            const TGuideHandle h = m_handles[static_cast<size_t>(handle)];
            // Place and Modified flag are noted before RemoveGuide, which marks the sheet as
            // changed; the release needs both.
            m_pickedUp = h;
            m_modifiedBefore = editor->Card()->Sheet()->Modified;
            RemoveGuide(h);
            startDrag(h.Vertical, p);
            return true;
        }
        const QPoint logical = editor->CoordSystem().DeviceToLogical(editor->mapFrom(editor->OuterPanel(), p));
        int32_t ox = 0, oy = 0, w = 0, h = 0;
        editor->GetRulerOrigin(ox, oy);
        editor->GetDrawingExtent(w, h);
        // A press beside the handles may start a new guide. It is judged by its place on the panel
        // and by the logical point below it, and a result of None leaves the event to the panel.
        const TRulerPress press = ClassifyRulerPress(p, logical, QPoint(ox, oy), QPoint(w, h));
        if (press == TRulerPress::None) return false;
        startDrag(press == TRulerPress::VerticalGuide, p);
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        if (m_dragging) {
            const QPoint q = editor->mapFrom(editor->OuterPanel(), p);
            m_guideEditor.MouseMove(e->modifiers(), q.x(), q.y());
            return true;
        }
        hover(HandleAt(p));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragging) return false;
        auto* e = static_cast<QMouseEvent*>(event);
        // Other buttons are swallowed while dragging, and the drag goes on until the left one is
        // released.
        if (e->button() != Qt::LeftButton) return true;
        m_dragging = false;
        const QPoint q = editor->mapFrom(editor->OuterPanel(), e->position().toPoint());
        m_guideEditor.MouseUp(Qt::LeftButton, e->modifiers(), q.x(), q.y());
        // A guide dropped at exactly its old value has not changed the sheet, so the flag goes
        // back to what it was. A plain click on a handle can thus leave an unmodified sheet
        // unmodified.
        if (m_pickedUp && m_guideEditor.Inside && m_guideEditor.Vertical == m_pickedUp->Vertical &&
            m_guideEditor.Value == m_pickedUp->Value)
            editor->Card()->Sheet()->Modified = m_modifiedBefore;
        m_pickedUp.reset();
        // The result of MouseUp is not used on this path, so the guide editor is taken off as
        // active operator here.
        if (editor->ActiveOperator() == &m_guideEditor) editor->SetActiveOperator(nullptr);
        editor->update();
        return true;
    }
    case QEvent::Leave:
        // During a drag the mouse may leave the panel freely; the marker then belongs to the guide
        // editor and must not be hidden.
        if (!m_dragging) hover(-1);
        return false;
    default: return false;
    }
}
