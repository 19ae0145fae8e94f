#pragma once
// The card editor: one card enlarged in the drawing frame, with selection and grab handles, the
// creation tools, snapping, arrow nudging, undo, the clipboard, the popup menu and drops.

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


// One creation tool: its button hint, menu caption and the operator that makes its object.
struct TDrawModeDef {
    QString Hint;
    QString Caption;
    std::function<std::unique_ptr<TMouseOperator>(TCardEditor&)> MakeCreator;
};
// The tools in tool-bar order: 文字, 線, 四角, 楕円, 画像, ナンバリング, バーコード.
const std::vector<TDrawModeDef>& DefaultDrawModes();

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
    const TDrawObjList& Selection() const override { return m_selection; }
    void AddSelection(TDrawObject* object) override;
    void RemoveSelection(TDrawObject* object) override;
    void ClearSelection() override;
    void DeleteSelection() override { Clear(); }
    void EndOperation() override;
    void FeedbackChanged() override { update(); }

    // Draw modes: -1 selection, otherwise the index into DefaultDrawModes().
    int DrawMode() const { return m_drawMode; }
    void SetDrawMode(int mode);
    std::function<void(int)> OnDrawModeChanged;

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
    // "ラベル柄": the label background dialog for the card (SetBackHook replaces it).
    void SetBack();
    std::function<void(TCardObject&)> SetBackHook;
    // The grid and guide bar dialogs; on OK the editor (and the guide handles) follow.
    void GridDialog();
    void GuideDialog();
    // The sheet's guide lists changed: the handles are rebuilt and the editor repainted.
    void GuidesChanged();
    bool CanUndo() const;
    bool CanRedo() const;
    TSelectionFacts Facts() const;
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
    void GetDrawingExtent(int32_t& x, int32_t& y) const override;
    void GetRulerOrigin(int32_t& x, int32_t& y) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class TController;
    class TCardListener;
    friend class TController;
    void controllerDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void controllerMove(Qt::KeyboardModifiers shift, int x, int y);
    void controllerUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void controllerDoubleClick(int x, int y);
    void editObject(TDrawObject& object);
    TDrawObject* dropPictureFile(const QMimeData& data);
    void updateModifiers();
    TSnapAxis snapAxis(bool horizontal) const;
    TEdges selectionEdges() const;
    void requireSelection(int atLeast, const char* message) const;
    QRect visibleDeviceRect() const;

    TCardObject* m_card = nullptr;
    TCoordSystem m_system;
    TDrawingContext m_ownContext;
    TDrawObjList m_selection;
    TDrawObjModifierList m_modifiers;
    TMouseMoveOperator m_move;
    TMouseSelectionOperator m_band;
    std::unique_ptr<TMouseOperator> m_creator;
    TMouseOperator* m_active = nullptr;
    int m_drawMode = -1;
    std::unique_ptr<TController> m_controller;
    std::unique_ptr<TCardListener> m_listener;
};
