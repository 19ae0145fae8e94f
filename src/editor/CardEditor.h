#pragma once
// The card editor: one card enlarged in the drawing frame, with selection and grab handles, the
// creation tools, snapping, arrow nudging, undo, the clipboard, the popup menu and drops.

#include "editor/CardEditorModules.h"
#include "editor/CardEditorRules.h"
#include "editor/ClipboardTransfer.h"
#include "editor/DrawingEditor.h"
#include "editor/MouseController.h"
#include "editor/MouseOperator.h"

#include "document/objects/DrawingContext.h"
#include "foundation/Coordinate.h"
#include "graphics/Color.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QMenu;
class QMimeData;
class TCardObject;
class TCardEditor;


class TCardEditor : public TDrawingEditor, public ICardEditorHost {
    Q_OBJECT
public:
    explicit TCardEditor(QWidget* parent = nullptr);
    ~TCardEditor() override;

    void SetCard(TCardObject* card);
    TDrawingContext* Context = nullptr;  // not owned; a default one without it

    // ICardEditorHost
    QWidget* Widget() override { return this; }
    TCardObject* Card() override { return m_card; }
    const TCoordSystem& CoordSystem() const override { return m_system; }
    QSize ClientSize() const override { return size(); }
    void SnapPoint(QPoint device, bool snap, QPoint& snappedDevice, QPoint& logical) override;
    bool SnapsRects() const override;
    QPoint SnapRect(const TCoordRect& logicalBox, const TRect& shiftedDeviceBox) override;
    void ShowRulerMarker(QPoint logical) override;
    const TDrawObjList& Selection() const override { return m_selector->Selection; }
    void AddSelection(TDrawObject* object) override;
    void RemoveSelection(TDrawObject* object) override;
    void ClearSelection() override;
    void DeleteSelection() override { Clear(); }
    void EndOperation() override;
    // Repaints what the move operator's ghosts covered and now cover; anything else in full.
    void FeedbackChanged() override;

    // Draw modes: -1 selection, otherwise the index into the draw modes' table.
    int DrawMode() const { return m_drawModes->Current(); }
    void SetDrawMode(int mode) { m_drawModes->SetMode(mode); }
    std::function<void(int)> OnDrawModeChanged;

    // The modules; each setter frees the previous module and tells the new one its editor.
    void SetDrawModes(std::unique_ptr<TCardEdDrawModes> module);
    void SetPainter(std::unique_ptr<TCardEdPainter> module);
    void SetOperator(std::unique_ptr<TCardEdOperator> module);
    void SetSelector(std::unique_ptr<TCardEdSelector> module);
    void SetPopupMenu(std::unique_ptr<TCardEdPopupMenu> module);
    void SetMouseController(std::unique_ptr<TCardEdMouseController> module);
    void SetGuideSnapper(std::unique_ptr<TCardEdGuideSnapper> module);
    void SetGuideManager(std::unique_ptr<TCardEdGuideManager> module);
    TCardEdDrawModes& DrawModes() const { return *m_drawModes; }
    TCardEdPainter& Painter() const { return *m_painter; }
    TCardEdOperator& Operator() const { return *m_operator; }
    TCardEdSelector& Selector() const { return *m_selector; }
    TCardEdPopupMenu& PopupMenu() const { return *m_popup; }
    TCardEdMouseController& MouseController() const { return *m_mouse; }
    TCardEdGuideSnapper& GuideSnapper() const { return *m_snapper; }
    TCardEdGuideManager& GuideManager() const { return *m_guides; }

    // The operator that owns the mouse, or none; the move operator (also the drag-out source).
    void SetActiveOperator(TMouseOperator* op) { m_active = op; }
    TMouseMoveOperator& MoveOperator() { return m_move; }
    // The drawing context in use.
    const TDrawingContext& DrawingContext() const { return Context ? *Context : m_ownContext; }
    void UpdateModifiers();
    // Takes the keyboard focus and keeps both scroll positions (focusing may scroll).
    void FocusKeepingScroll();
    // Edits an object as the popup's "編集" does (text in place, others through the dialog).
    void EditObject(TDrawObject& object);
    // Runs drags of the editor's objects; QDrag::exec unless replaced (tests, benchmarks), which
    // then say whether the drop landed in this editor.
    std::function<Qt::DropAction(QDrag&, bool& droppedOnSelf)> DragRunner;
    // A drag from outside is over the plane and would be accepted (the plane shows it).
    bool DropFeedbackShown() const { return m_dropInside; }
    Qt::DropAction RunDrag(QDrag& drag, bool& droppedOnSelf) override;

    // Commands.
    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    // The paste-special dialog over the clipboard's formats; the chosen one is placed as Paste does.
    void PasteSpecial();
    void Clear();
    void UpObject();
    void DownObject();
    void SelectAll();
    void Grouping();
    void UnGrouping();
    void Lock();
    void Unlock();
    void Arrange(int kind);
    void Centering(int flags);
    void Nudge(TNudgeKey key, bool shift);
    // The colour grid: which 0 (foreground) sets colour part 0, 1 (background) part 1 of the
    // unlocked selected objects, one undoable step. Nothing when every selected object is locked.
    void SetColor(TColor color, int which);
    // The registry's default object of the single selected object's class takes over its style
    // properties, so that new objects of that kind look like it.
    void SetDefault();
    // "ラベル柄": the operator's background command for the card.
    void SetBack();
    // The grid and guide bar dialogs; on OK the editor (and the guide handles) follow.
    void GridDialog();
    void GuideDialog();
    // The sheet's guide lists changed: the handles are rebuilt and the editor repainted.
    void GuidesChanged();
    bool CanUndo() const;
    bool CanRedo() const;
    TSelectionFacts Facts() const;
    // 0 nothing selected, 3 none locked, 2 all locked, 1 some locked.
    int GetLockState() const { return m_selector->GetLockState(); }
    // The popup's item: enabled by IsPopupItemEnabled, executed by tag.
    void ExecutePopupItem(int tag);
    // Builds the popup from the tables, enabled for the current selection (owned by the caller).
    QMenu* BuildPopupMenu(QWidget* parent);
    // Opens the property dialog ("オブジェクト設定") for one object; replaceable (tests).
    std::function<void(TDrawObject&)> EditProperties;
    // Edits a numbering's property before it is added; without it the program's numbering dialog
    // (SetNumberingDialog) is asked, and without that the defaults are taken.
    std::function<bool(class TNumberingProperty&)> EditNumbering;
    // The numbering settings dialog the program installs once at start (the dialog lives above
    // this library); parent is the editor.
    using TNumberingDialog = std::function<bool(class TNumberingProperty&, QWidget* parent)>;
    static void SetNumberingDialog(TNumberingDialog dialog);
    static const TNumberingDialog& NumberingDialog();

    // The centre of the visible area and the visible size, logical; the whole card while the
    // editor shows nothing of it (hidden, or not laid out yet).
    QPoint VisibleCentre() const;
    QSize VisibleLogicalSize() const;
    TMouseOperator* ActiveOperator() const { return m_active; }

    void Refresh() override { update(); }
    void FrameResize() override;
    void DrawRulers(QPainter& painter) override;
    void DrawPlaneBorder(QPainter& painter) override;
    void GetDrawingExtent(int32_t& x, int32_t& y) const override;
    void GetRulerOrigin(int32_t& x, int32_t& y) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class TCardListener;
    TDrawObject* dropPictureFile(const QMimeData& data);
    bool acceptsDrag(const QMimeData* data) const;
    bool ownMoveDrag() const;
    bool forwardToTextEditor(QKeyEvent* event);
    TEdges selectionEdges() const;
    void requireSelection(int atLeast, const char* message) const;
    QRect visibleDeviceRect() const;

    TCardObject* m_card = nullptr;
    TCoordSystem m_system;
    TDrawingContext m_ownContext;
    TMouseMoveOperator m_move;
    TMouseTargetOperator m_target;
    TMouseOperator* m_active = nullptr;
    std::unique_ptr<TCardEdDrawModes> m_drawModes;
    std::unique_ptr<TCardEdPainter> m_painter;
    std::unique_ptr<TCardEdOperator> m_operator;
    std::unique_ptr<TCardEdSelector> m_selector;
    std::unique_ptr<TCardEdPopupMenu> m_popup;
    std::unique_ptr<TCardEdMouseController> m_mouse;
    std::unique_ptr<TCardEdGuideSnapper> m_snapper;
    std::unique_ptr<TCardEdGuideManager> m_guides;
    std::unique_ptr<TCardListener> m_listener;
    bool m_dropInside = false;
    std::optional<QRect> m_lastFeedback;
};
