/*
 * Connects one card to the screen: widget events go to exchangeable modules for selection, mouse,
 * painting, guides, snapping and the popup menu, while commands from keys and menu change the card
 * through its own methods. A listener on the card answers its changes by updating handles and
 * repainting, and drops the selection before the object list changes. m_active points at the
 * operator now running, which may live inside a module, so it has to be cleared before that module
 * goes. SetCard switches cards and resets what refers to the old one. Drag and drop either
 * continues the editor's own move or places foreign data and selects it.
 */
#include "editor/CardEditor.h"

#include "editor/BackSetDlg.h"
#include "editor/ClipboardTransfer.h"
#include "editor/GuideGridDlg.h"
#include "editor/PopupRichEdit.h"
#include "editor/PropEditDlg.h"

#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawEllipse.h"
#include "document/objects/DrawGroup.h"
#include "document/objects/DrawIllust.h"
#include "document/objects/DrawIllustPlugins.h"
#include "document/objects/DrawNumbering.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"
#include "document/objects/DrawBarCode.h"
#include "document/operations/DrawIllustCreator.h"
#include "document/operations/IllustInsertion.h"
#include "graphics/HyperGraphic.h"
#include "graphics/Illust.h"
#include "document/operations/NumberingCreator.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetObject.h"
#include "document/transfer/OleTransferManager.h"
#include "merge/objects/DrawPutin.h"
#include "merge/objects/PutinCreator.h"
#include "foundation/UserPrompt.h"
#include "graphics/Canvas.h"
#include "paper/PaperDef.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

std::unique_ptr<TMouseOperator> rectCreator(const TDrawObjectClass& kind) {
    return std::make_unique<TDrawRectShapeCreator>(kind);
}

using TPutinCreation = TDrawRectShape* (*)(TCardObject&, const RectShapeCreation::TDragPoint&,
                                           const RectShapeCreation::TDragPoint&, IUserPrompt&);
// Makes the usual rectangle-dragging tool but replaces its Make step with the given function, so
// both merge field kinds share the dragging and differ only in what is created at the end.
std::unique_ptr<TMouseOperator> putinCreator(const TDrawObjectClass& kind, TPutinCreation create) {
    auto creator = std::make_unique<TDrawRectShapeCreator>(kind);
    creator->Make = [create](TCardObject& card, const RectShapeCreation::TDragPoint& s,
                             const RectShapeCreation::TDragPoint& e) -> TDrawObject* { return create(card, s, e, UserPrompt()); };
    return creator;
}

}  // namespace

// The table is built once and shared by all editors. That is why each entry is a factory that
// receives the editor and returns a fresh operator, instead of holding either of them.
const std::vector<TDrawModeDef>& DefaultDrawModes() {
    using RectShapeCreation::TDragPoint;
    static const std::vector<TDrawModeDef> modes{
        {QStringLiteral("文字"), QStringLiteral("文字(&T)"),
         [](TCardEditor& editor) {
             // The new text is typed in place; it joins the card only with some text.
             auto creator = std::make_unique<TDrawRectShapeCreator>(TDrawCharacter::Class());
             creator->Make = [&editor](TCardObject& card, const TDragPoint& s, const TDragPoint& e) -> TDrawObject* {
                 std::unique_ptr<TDrawRectShape> shape =
                     RectShapeCreation::CreateObject(TDrawCharacter::Class(), s, e, UserPrompt());
                 // Ownership passes from shape to text in two steps. If the cast gives null, shape
                 // still owns the object and frees it; only after a successful cast is it
                 // released, so that it is never owned twice when the function leaves.
                 std::unique_ptr<TDrawCharacter> text(dynamic_cast<TDrawCharacter*>(shape.get()));
                 if (!text) return nullptr;
                 shape.release();
                 TDrawCharacter* raw = text.get();
                 CreateTextInPlace(TPopupRichEdit::Instance(), editor, editor.CoordSystem(), card, std::move(text),
                                   [&editor, &card, raw](TTextEditOutcome) {
                                       // By now the text may have been discarded, so raw is only
                                       // compared with the card's list and used as an object once
                                       // it is found there.
                                       if (card.Objects().IndexOf(raw) >= 0) {
                                           editor.ClearSelection();
                                           editor.AddSelection(raw);
                                       }
                                       editor.setFocus();
                                   });
                 // The text is not on the card yet, so there is no object to report; the callback
                 // above selects it when the typing ends.
                 return nullptr;
             };
             return std::unique_ptr<TMouseOperator>(std::move(creator));
         }},
        {QStringLiteral("線"), QStringLiteral("線(&L)"), [](TCardEditor&) { return std::make_unique<TDrawLineCreator>(); }},
        {QStringLiteral("四角"), QStringLiteral("四角(&R)"), [](TCardEditor&) { return rectCreator(TDrawRectangle::Class()); }},
        {QStringLiteral("楕円"), QStringLiteral("楕円(&C)"), [](TCardEditor&) { return rectCreator(TDrawEllipse::Class()); }},
        {QStringLiteral("画像"), QStringLiteral("画像(&I)"),
         [](TCardEditor&) {
             auto creator = std::make_unique<TDrawRectShapeCreator>(TDrawIllust::Class());
             // The illustration is created first and added afterwards, so when the selector gives
             // nothing the card is not touched. raw is taken before the move because o is empty
             // after it.
             creator->Make = [](TCardObject& card, const TDragPoint& s, const TDragPoint& e) -> TDrawObject* {
                 std::unique_ptr<TDrawIllust> o =
                     IllustCreation::CreateObject(s, e, UserPrompt(), TDrawIllustPlugins::Instance().Selector());
                 if (!o) return nullptr;
                 TDrawObject* raw = o.get();
                 card.AddObject(std::move(o));
                 return raw;
             };
             return std::unique_ptr<TMouseOperator>(std::move(creator));
         }},
        {QStringLiteral("ﾅﾝﾊﾞﾘﾝｸﾞ"), QStringLiteral("ナンバリング(&N)"),
         [](TCardEditor& editor) {
             auto creator = std::make_unique<TDrawRectShapeCreator>(TDrawNumbering::Class());
             creator->Make = [&editor](TCardObject& card, const TDragPoint& s, const TDragPoint& e) -> TDrawObject* {
                 // The editor's own hook comes first, then the dialog shared by all editors. With
                 // neither set the answer is true, which accepts the numbering properties as they
                 // are.
                 auto edit = [&editor](TNumberingProperty& p) {
                     if (editor.EditNumbering) return editor.EditNumbering(p);
                     if (const auto& dialog = TCardEditor::NumberingDialog()) return dialog(p, &editor);
                     return true;
                 };
                 // CreateNumbering tells only whether it worked, so the objects are noted
                 // beforehand and the first one missing from that list is returned as the new one.
                 TDrawObjList before;
                 before.AssignList(card.Objects());
                 if (!RectShapeCreation::CreateNumbering(card, s, e, UserPrompt(), edit)) return nullptr;
                 for (TDrawObject* o : card.Objects())
                     if (!before.Contains(o)) return o;
                 return nullptr;
             };
             return std::unique_ptr<TMouseOperator>(std::move(creator));
         }},
        {QStringLiteral("バーコード"), QStringLiteral("バーコード(&B)"),
         [](TCardEditor&) {
             auto creator = std::make_unique<TDrawRectShapeCreator>(TDrawPlainBarCode::Class());
             creator->Make = [](TCardObject& card, const TDragPoint& s, const TDragPoint& e) -> TDrawObject* {
                 return RectShapeCreation::CreatePlainBarCode(card, s, e, UserPrompt());
             };
             return std::unique_ptr<TMouseOperator>(std::move(creator));
         }},
        // Merge fields: the merge item dialog says what the new object shows.
        {QStringLiteral("差込"), QStringLiteral("差込(&P)"), [](TCardEditor&) { return putinCreator(TDrawPutin::Class(), &RectShapeCreation::CreatePutinObject); }},
        {QStringLiteral("差込画像"), QStringLiteral("差込画像(&M)"),
         [](TCardEditor&) { return putinCreator(TDrawPutinIllust::Class(), &RectShapeCreation::CreatePutinIllust); }},
    };
    return modes;
}

// Turns the card's notifications into editor work. A change of content recalculates the handles
// and repaints, a change of geometry goes through FrameResize because the coordinate system
// depends on it, and an announced list change clears the selection while its objects still exist.
class TCardEditor::TCardListener : public TCardAdapter {
public:
    explicit TCardListener(TCardEditor& e) : m_e(e) {}
    void CardChanged() override { changed(); }
    void ObjectChanged(TDrawObject&) override { changed(); }
    void ObjectListChanging() override {
        // Objects may go (undo of an add, delete): forget the selection first.
        m_e.m_selector->Modifiers.Clear();
        m_e.m_selector->Selection.Clear();
    }
    void ObjectInserted(TDrawObject&) override { changed(); }
    void GeometryChanged() override { m_e.FrameResize(); }
    void ContentChanged() override { changed(); }

private:
    void changed() {
        m_e.UpdateModifiers();
        m_e.update();
    }
    TCardEditor& m_e;
};

TCardEditor::TCardEditor(QWidget* parent) : TDrawingEditor(parent, QColor(255, 255, 220)) {
    setObjectName(QStringLiteral("CardEditor"));
    setFocusPolicy(Qt::StrongFocus);
    // With tracking on, moves arrive without a pressed button too; otherwise the controller would
    // hear of the mouse only during drags.
    setMouseTracking(true);
    setAcceptDrops(true);
    // The editor takes keys, not composed text: the input method belongs to the text editor.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_listener = std::make_unique<TCardListener>(*this);
    m_move.SetEditor(this);
    m_target.SetEditor(this);
    // The selector is installed first because UpdateModifiers, which FrameResize calls, uses
    // m_selector without a null check.
    SetSelector(std::make_unique<TCardEdSelector>());
    SetDrawModes(std::make_unique<TCardEdDrawModes>());
    SetPainter(std::make_unique<TCardEdPainter>());
    SetOperator(std::make_unique<TCardEdOperator>());
    SetPopupMenu(std::make_unique<TCardEdPopupMenu>());
    SetMouseController(std::make_unique<TCardEdMouseController>());
    SetGuideSnapper(std::make_unique<TCardEdGuideSnapper>());
    SetGuideManager(std::make_unique<TCardEdGuideManager>());
    // This is only the default way to edit properties. The member can be replaced, and EditObject
    // checks that it is set before calling it.
    EditProperties = [this](TDrawObject& object) {
        if (!m_card) return;
        TPropEditDlg dialog(Context, PropPanelRegistry(), this);
        dialog.Edit(*m_card, m_system, object);
    };
}

// The frame may already be going (the outer panel deletes the editor): only let go of the card.
TCardEditor::~TCardEditor() {
    // The card can outlive the editor, while the listener goes with it; a card still holding the
    // pointer would notify a destroyed object.
    if (m_card) m_card->RemoveObserver(m_listener.get());
    m_card = nullptr;
    m_active = nullptr;
    // Modules hear that they have no editor before they go, the selection's modifiers last.
    for (TCardEdModule* m : std::initializer_list<TCardEdModule*>{m_guides.get(), m_snapper.get(), m_mouse.get(), m_popup.get(),
                                                                   m_operator.get(), m_painter.get(), m_drawModes.get()})
        if (m) m->SetEditor(nullptr);
    m_guides.reset();
    m_mouse.reset();
    m_drawModes.reset();
    m_selector->Modifiers.Clear();
    m_selector->SetEditor(nullptr);
}

namespace {
// Frees the previous module after telling it it has no editor; the new one learns its editor.
template <class M>
void installModule(std::unique_ptr<M>& slot, std::unique_ptr<M> module, TCardEditor* editor) {
    if (slot) slot->SetEditor(nullptr);
    slot = std::move(module);
    if (slot) slot->SetEditor(editor);
}
}  // namespace

void TCardEditor::SetDrawModes(std::unique_ptr<TCardEdDrawModes> module) {
    // The running operator may be the creator owned by the old module. Forgetting it here keeps
    // m_active from pointing at freed memory after the replacement; SetMouseController and
    // SetGuideManager do the same for their operators.
    if (m_drawModes && m_active && m_active == m_drawModes->Creator()) m_active = nullptr;
    installModule(m_drawModes, std::move(module), this);
}
void TCardEditor::SetPainter(std::unique_ptr<TCardEdPainter> module) {
    installModule(m_painter, std::move(module), this);
    update();
}
void TCardEditor::SetOperator(std::unique_ptr<TCardEdOperator> module) { installModule(m_operator, std::move(module), this); }
void TCardEditor::SetSelector(std::unique_ptr<TCardEdSelector> module) {
    // The old selector must clear the selection while it is still installed, since the new one
    // starts without knowing those objects.
    if (m_selector) m_selector->ClearSelection();
    installModule(m_selector, std::move(module), this);
}
void TCardEditor::SetPopupMenu(std::unique_ptr<TCardEdPopupMenu> module) { installModule(m_popup, std::move(module), this); }
void TCardEditor::SetMouseController(std::unique_ptr<TCardEdMouseController> module) {
    if (m_mouse && m_active == &m_mouse->SelectionOperator()) m_active = nullptr;
    installModule(m_mouse, std::move(module), this);
}
void TCardEditor::SetGuideSnapper(std::unique_ptr<TCardEdGuideSnapper> module) { installModule(m_snapper, std::move(module), this); }
void TCardEditor::SetGuideManager(std::unique_ptr<TCardEdGuideManager> module) {
    if (m_guides && m_active == &m_guides->GuideEditor()) m_active = nullptr;
    installModule(m_guides, std::move(module), this);
    // A new manager has no handles yet for the guides of the current card, so they are built at
    // once.
    if (m_guides) m_guides->RebuildHandles();
}

// Switches to another card, or to none with null. The editor observes the card but does not own
// it. A running operation is cancelled first, while its card is still set; then everything that
// refers to the old card is dropped, and only then is the pointer changed and the new card
// observed.
void TCardEditor::SetCard(TCardObject* card) {
    if (m_active) m_active->Cancel();
    m_active = nullptr;
    if (m_card) m_card->RemoveObserver(m_listener.get());
    m_selector->Modifiers.Clear();
    m_selector->Selection.Clear();
    m_guides->ClearHandles();
    m_card = card;
    if (m_card) m_card->AddObserver(m_listener.get());
    m_guides->RebuildHandles();
    // The new card can have another size, so the frame and the coordinate system are recalculated
    // before the repaint.
    FrameResize();
    update();
    InvalidateFrame();
}

// The plane is as large as the label in the card's geometry. Without a card both values are zero,
// which callers such as FrameResize and VisibleCentre take as they come.
void TCardEditor::GetDrawingExtent(int32_t& x, int32_t& y) const {
    x = y = 0;
    if (!m_card) return;
    TLabelGeometry g;
    m_card->GetGeometry(g);
    x = g.Width, y = g.Height;
}

// The rulers count from the inner corner of the label, not from the corner of the plane; without a
// card the origin is zero.
void TCardEditor::GetRulerOrigin(int32_t& x, int32_t& y) const {
    x = y = 0;
    if (!m_card) return;
    TLabelGeometry g;
    m_card->GetGeometry(g);
    x = g.InnerX, y = g.InnerY;
}

// Rebuilds the mapping between card units and pixels: the logical side comes from the card, the
// device side from the widget. The base class runs first, so that width() and height() are read
// after it has done its part, and the handles come last because they are placed with the finished
// mapping.
void TCardEditor::FrameResize() {
    TDrawingEditor::FrameResize();
    int32_t w = 0, h = 0;
    GetDrawingExtent(w, h);
    m_system.LogicalWidth = w, m_system.LogicalHeight = h;
    m_system.DeviceWidth = width(), m_system.DeviceHeight = height();
    UpdateModifiers();
}

// Needed after each change that moves or resizes an object or alters the mapping; without it the
// handles would stay where the object was.
void TCardEditor::UpdateModifiers() {
    TDrawObjModifierList& modifiers = m_selector->Modifiers;
    for (int i = modifiers.Count() - 1; i >= 0; --i) modifiers.Items(i)->UpdateHandles();
}

void TCardEditor::DrawRulers(QPainter& painter) {
    TDrawingEditor::DrawRulers(painter);
    // The destructor and SetGuideManager can leave the editor without a guide manager, hence the
    // check.
    if (m_guides) m_guides->DrawHandles(painter);
}

void TCardEditor::DrawPlaneBorder(QPainter& painter) {
    if (m_painter) m_painter->DrawPlaneBorder(painter);
}

void TCardEditor::paintEvent(QPaintEvent* event) {
    // While grab scrolling nothing is painted; the areas are painted once at the end.
    if (TGrabScroller* grab = m_mouse ? m_mouse->GrabScroller() : nullptr; grab && grab->Defer(this, event->rect())) return;
    QPainter painter(this);
    // The layers go from bottom to top: the card, then the selection handles, then the feedback of
    // the running operator, then the drop frame. Another order would let the card cover the
    // handles.
    m_painter->Paint(painter, event->rect(), DrawingContext());
    if (m_card) {
        m_selector->Modifiers.ShowHandles(true);
        m_selector->Modifiers.DrawHandles(painter);
    }
    if (m_active) m_active->DrawFeedback(painter);
    if (m_dropInside) {
        // Drop feedback: a dotted frame inside the visible part of the plane.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(QPen(Qt::black, 2, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        const QRect shown = visibleRegion().boundingRect() & rect();
        // The pen is 2 pixels wide and centred on its path, so the rectangle is drawn in from the
        // edge or half the line would be clipped. A visible part of 100 by 50 at (0, 0) gives 97
        // by 47 at (1, 1).
        painter.drawRect(shown.adjusted(1, 1, -2, -2));
    }
}

// Snapping ------------------------------------------------------------------------------------

void TCardEditor::SnapPoint(QPoint device, bool snap, QPoint& snappedDevice, QPoint& logical) {
    m_snapper->SnapPoint(device, snap, snappedDevice, logical);
}

bool TCardEditor::SnapsRects() const { return m_snapper->SnapsRects(); }

QPoint TCardEditor::SnapRect(const TCoordRect& before, const TRect& moved) { return m_snapper->SnapRect(before, moved); }

void TCardEditor::ShowRulerMarker(QPoint logical) { SetRulerMarker(logical, 3); }

// Selection -----------------------------------------------------------------------------------

void TCardEditor::AddSelection(TDrawObject* object) { m_selector->AddSelection(object); }
void TCardEditor::RemoveSelection(TDrawObject* object) { m_selector->RemoveSelection(object); }
void TCardEditor::ClearSelection() { m_selector->ClearSelection(); }

// Starts from an empty selection and adds the objects one by one through the selector, in the
// order of the card's list. Without a card the selection just ends up empty.
void TCardEditor::SelectAll() {
    ClearSelection();
    if (!m_card) return;
    const TOwnedDrawObjList& objects = m_card->Objects();
    for (int i = 0; i < objects.Count(); ++i) AddSelection(objects.Items(i));
}

// Sums up the selection for deciding which commands apply. Two locked objects out of three
// selected give Count 3 and Locked 2.
TSelectionFacts TCardEditor::Facts() const {
    TSelectionFacts f;
    f.Count = m_selector->Selection.Count();
    for (TDrawObject* o : m_selector->Selection) f.Locked += o->FlagProperty().Locked ? 1 : 0;
    // The count is tested first so that Items(0) is not asked of an empty selection.
    f.SingleIsGroup = f.Count == 1 && dynamic_cast<TDrawGroup*>(m_selector->Selection.Items(0));
    f.ClipboardHasData = TOleTransferManager::Available() && CanPaste();
    return f;
}

// Mouse ---------------------------------------------------------------------------------------

void TCardEditor::EndOperation() {
    m_active = nullptr;
    m_lastFeedback.reset();
    if (m_mouse) m_mouse->StopAutoScroll();
    // Every creation tool makes one object, then the editor is back in selection mode.
    if (m_drawModes && m_drawModes->Current() >= 0) SetDrawMode(-1);
    update();
}

// Text typed in place takes precedence: an object that is text editable never gets the property
// dialog from here, even if it also has properties.
void TCardEditor::EditObject(TDrawObject& object) {
    if (object.IsTextEditable()) {
        StartTextEdit(object);
        return;
    }
    if (object.CanEditProperties() && EditProperties) EditProperties(object);
}

void TCardEditor::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    m_mouse->HandleMouseDown(e->button(), e->modifiers(), p.x(), p.y());
}

// The controller tells a double click from the second press itself.
void TCardEditor::mouseDoubleClickEvent(QMouseEvent*) {}

void TCardEditor::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    m_mouse->HandleMouseMove(e->modifiers(), p.x(), p.y());
}

void TCardEditor::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    m_mouse->HandleMouseUp(e->button(), e->modifiers(), p.x(), p.y());
}

// Commands ------------------------------------------------------------------------------------

void TCardEditor::requireSelection(int atLeast, const char* message) const {
    if (m_selector->Selection.Count() < atLeast) throw ECardEditorException(message);
}

bool TCardEditor::CanUndo() const { return m_card && m_card->History().CanUndo(); }
bool TCardEditor::CanRedo() const { return m_card && m_card->History().CanRedo(); }

void TCardEditor::Undo() {
    if (!m_card) return;
    // The step may remove selected objects or bring back others, so the selection is given up
    // before the history runs.
    ClearSelection();
    m_card->History().Undo();
    update();
}

void TCardEditor::Redo() {
    if (!m_card) return;
    ClearSelection();
    m_card->History().Redo();
    update();
}

void TCardEditor::Copy() {
    requireSelection(1, "TCardEditor.SendToClipBoard");
    CopySelection(*m_card, m_selector->Selection, m_system);
}

void TCardEditor::Cut() {
    requireSelection(1, "TCardEditor.SendToClipBoard");
    // The list is copied because ClearSelection empties the selector's own. The selection is
    // cleared before the objects leave the card, so no handles refer to them.
    const TDrawObjList selection = m_selector->Selection;
    ClearSelection();
    CutSelection(*m_card, selection, m_system);
}

// The part of the plane the scroll box shows, in the editor's pixels; empty while hidden.
QRect TCardEditor::visibleDeviceRect() const {
    // Callers pass the result on to DeviceToLogical, so a coordinate system that has no device
    // size yet counts as hidden too.
    if (!isVisible() || width() <= 0 || height() <= 0 || m_system.DeviceWidth <= 0 || m_system.DeviceHeight <= 0)
        return {};
    return visibleRegion().boundingRect() & rect();
}

// The point where pasted objects go, in card units. While nothing is visible it is the middle of
// the card: 900 by 500 gives (450, 250), and no card gives (0, 0).
QPoint TCardEditor::VisibleCentre() const {
    const QRect visible = visibleDeviceRect();
    if (visible.isEmpty()) {
        int32_t w = 0, h = 0;
        GetDrawingExtent(w, h);
        return QPoint(w / 2, h / 2);
    }
    return m_system.DeviceToLogical(visible.center());
}

QSize TCardEditor::VisibleLogicalSize() const {
    const QRect visible = visibleDeviceRect();
    if (visible.isEmpty()) {
        int32_t w = 0, h = 0;
        GetDrawingExtent(w, h);
        return QSize(w, h);
    }
    // The size is converted as if it were a point measured from the origin of the plane, which
    // gives the extent in card units.
    const QPoint size = m_system.DeviceToLogical(QPoint(visible.width(), visible.height()));
    return QSize(size.x(), size.y());
}

void TCardEditor::Paste() {
    if (!m_card) return;
    const TDrawObjList placed = PasteOnCard(*m_card, VisibleCentre(), VisibleLogicalSize(), UserPrompt());
    // The old selection goes even when nothing could be pasted. PasteSpecial differs: it returns
    // early and keeps the selection when nothing was placed.
    ClearSelection();
    for (TDrawObject* o : placed) AddSelection(o);
}

void TCardEditor::PasteSpecial() {
    if (!m_card) return;
    const TDrawObjList placed =
        PasteSpecialOnCard(*m_card, VisibleCentre(), VisibleLogicalSize(), this, UserPrompt());
    if (placed.IsEmpty()) return;
    ClearSelection();
    for (TDrawObject* o : placed) AddSelection(o);
}

void TCardEditor::SetColor(TColor color, int which) {
    if (!m_card || !CanSetColor(Facts())) return;
    // The card is told only 0 or 1: zero stays zero and every other value counts as 1, so which =
    // 5 has the same effect as which = 1.
    m_card->ChangeColor(m_selector->Selection, color, which == 0 ? 0 : 1);
    UpdateModifiers();
    update();
}

void TCardEditor::SetDefault() {
    if (m_selector->Selection.Count() != 1) return;
    const TDrawObject& source = *m_selector->Selection.Items(0);
    const TDrawObjManager& registry = DrawObjManager();
    // New objects copy the template; the property dialog's "default" button reads the default.
    for (TDrawObject* target : {registry.DefaultObject(source.GetClass()), registry.TemplateObject(source.GetClass())})
        if (target && target != &source) target->Assign(source, true);
}

void TCardEditor::SetBack() {
    if (!m_card) return;
    m_operator->SetBack(*m_card);
    update();
}

void TCardEditor::GridDialog() {
    TSheetObject* sheet = m_card ? m_card->Sheet() : nullptr;
    // The grid belongs to the sheet, so a card without one has nothing to edit. A false answer
    // from the dialog skips the repaint.
    if (!sheet || !EditGrid(*sheet, this)) return;
    update();
    Refresh();
}

void TCardEditor::GuideDialog() {
    TSheetObject* sheet = m_card ? m_card->Sheet() : nullptr;
    if (!sheet) return;
    TLabelGeometry g;
    m_card->GetGeometry(g);
    // The dialog gets the size of the label and the inner origin, the same point the rulers count
    // from, so that positions entered there can agree with what the rulers show.
    if (!EditGuides(*sheet, TCoordPoint(g.Width, g.Height), TCoordPoint(g.InnerX, g.InnerY), this)) return;
    GuidesChanged();
}

namespace {
// One dialog function serves all editors. As a local static it is constructed on first use, so it
// can be set early without depending on the order of global initialisation; until then it is
// empty, which callers test.
TCardEditor::TNumberingDialog& numberingDialog() {
    static TCardEditor::TNumberingDialog dialog;
    return dialog;
}
}  // namespace

void TCardEditor::SetNumberingDialog(TNumberingDialog dialog) { numberingDialog() = std::move(dialog); }
const TCardEditor::TNumberingDialog& TCardEditor::NumberingDialog() { return numberingDialog(); }

void TCardEditor::Clear() {
    requireSelection(1, "TCardEditor.Clear");
    // As in Cut, the copy outlives ClearSelection and still names the objects to delete.
    const TDrawObjList selection = m_selector->Selection;
    ClearSelection();
    m_card->DeleteObjects(selection);
}

void TCardEditor::UpObject() {
    requireSelection(1, "TCardEditor.UpObject");
    m_card->BringToFront(m_selector->Selection);
}

void TCardEditor::DownObject() {
    requireSelection(1, "TCardEditor.DownObject");
    m_card->SendToBack(m_selector->Selection);
}

void TCardEditor::Grouping() {
    requireSelection(2, "TCardEditor.Grouping");
    const TDrawObjList selection = m_selector->Selection;
    ClearSelection();
    // GroupObjects gives no group to select, so the list before and after is compared. The
    // snapshot must be taken directly before the call: with objects A, B and C, grouping A and B
    // leaves the group as the one object not in it.
    TDrawObjList before;
    before.AssignList(m_card->Objects());
    m_card->GroupObjects(selection);
    // The new group is the object that was not there before.
    for (TDrawObject* o : m_card->Objects())
        if (!before.Contains(o)) AddSelection(o);
}

void TCardEditor::UnGrouping() {
    // Anything but exactly one selected object is an error of the caller, while a single object
    // that is no group is quietly left as it is.
    if (m_selector->Selection.Count() != 1) throw ECardEditorException("TCardEditor.UnGrouping");
    auto* group = dynamic_cast<TDrawGroup*>(m_selector->Selection.Items(0));
    if (!group) return;
    // The group pointer was fetched above because Items(0) has nothing to give once the selection
    // is cleared.
    ClearSelection();
    m_card->UngroupObject(*group);
}

void TCardEditor::Lock() {
    requireSelection(1, "TCardEditor.Lock");
    m_card->LockObjects(m_selector->Selection);
    UpdateModifiers();
    update();
}

void TCardEditor::Unlock() {
    requireSelection(1, "TCardEditor.Unlock");
    m_card->UnlockObjects(m_selector->Selection);
    UpdateModifiers();
    update();
}

void TCardEditor::Arrange(int kind) {
    requireSelection(1, "TCardEditor.Arrange");
    m_card->ArrangeObjects(m_selector->Selection, kind);
}

// The box around the whole selection as plain numbers. Centering and Nudge both calculate from it,
// so several objects move as one block and keep their distances.
TEdges TCardEditor::selectionEdges() const {
    TCoordRect box;
    m_selector->Selection.GetCoordBox(box);
    return {box.Left().Value, box.Top().Value, box.Right().Value, box.Bottom().Value};
}

void TCardEditor::Centering(int flags) {
    requireSelection(1, "TCardEditor.Centering");
    int32_t w = 0, h = 0;
    GetDrawingExtent(w, h);
    const QPoint d = CenteringShift(selectionEdges(), w, h, flags);
    // A zero shift is not sent to the card, so centring what is already centred makes no move. The
    // last argument is false here, so this move is not merged as the presses in Nudge are.
    if (!d.isNull()) m_card->MoveObjects(m_selector->Selection, d.x(), d.y(), false);
}

void TCardEditor::Nudge(TNudgeKey key, bool shift) {
    // An empty selection is normal for an arrow key, so it is ignored here and does not throw as
    // in the menu commands.
    if (m_selector->Selection.IsEmpty()) return;
    int32_t w = 0, h = 0;
    GetDrawingExtent(w, h);
    // The step depends on Shift, and the edges and card size go into the calculation as well. A
    // zero result ends the call before an undo step is made.
    const QPoint d = NudgeDelta(key, selectionEdges(), w, h, NudgeStep(shift));
    if (d.isNull()) return;
    // Merging: a run of presses on the same objects is one undo step.
    m_card->MoveObjects(m_selector->Selection, d.x(), d.y(), true);
    UpdateModifiers();
    update();
}

// The in-place editor's window becomes active only when the window manager gets to it: until
// then keys typed into it still arrive here, and go on to it.
bool TCardEditor::forwardToTextEditor(QKeyEvent* e) {
    TPopupRichEdit& popup = TPopupRichEdit::Instance();
    // The popup is one instance for all editors, so it must also be checked that it is open for
    // this one.
    if (!popup.IsOpen() || popup.Host() != this) return false;
    QCoreApplication::sendEvent(&popup.RichEdit(), e);
    e->accept();
    return true;
}

bool TCardEditor::event(QEvent* e) {
    // Keys on their way to an open in-place editor are its own: no shortcut of the window takes them.
    if (e->type() == QEvent::ShortcutOverride) {
        TPopupRichEdit& popup = TPopupRichEdit::Instance();
        if (popup.IsOpen() && popup.Host() == this) {
            // Accepting this event tells Qt to deliver the key as an ordinary press instead of
            // firing a shortcut. The press then reaches keyPressEvent, which passes it on to the
            // text editor.
            e->accept();
            return true;
        }
    }
    return TDrawingEditor::event(e);
}

// The order of the checks matters: an open text editor gets the key before anything else, then the
// window's combinations are let go, then come the editor's commands, and only a key left over can
// start typing. Moving the commands first would let Delete remove the object whose text is being
// edited.
void TCardEditor::keyPressEvent(QKeyEvent* e) {
    if (forwardToTextEditor(e)) return;
    // Alt and Meta combinations are the window's (menu mnemonics and the like), never the editor's.
    if (e->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
        e->ignore();
        return;
    }
    if (!m_card) return TDrawingEditor::keyPressEvent(e);
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Left: return Nudge(TNudgeKey::Left, shift);
    case Qt::Key_Right: return Nudge(TNudgeKey::Right, shift);
    case Qt::Key_Up: return Nudge(TNudgeKey::Up, shift);
    case Qt::Key_Down: return Nudge(TNudgeKey::Down, shift);
    case Qt::Key_Delete:
        // Clear throws on an empty selection, so the key tests for one first; the Ctrl shortcuts
        // below do the same for their commands.
        if (!m_selector->Selection.IsEmpty()) Clear();
        return;
    case Qt::Key_Escape:
        // Cancel lets the operator undo what it was doing; EndOperation then clears m_active and
        // leaves a creation tool for selection mode. Without a running operation Escape has no
        // effect.
        if (m_active) {
            m_active->Cancel();
            EndOperation();
        }
        return;
    default: break;
    }
    if (ctrl) {
        switch (e->key()) {
        case Qt::Key_Z: return Undo();
        case Qt::Key_Y: return Redo();
        case Qt::Key_C:
            if (!m_selector->Selection.IsEmpty()) Copy();
            return;
        case Qt::Key_X:
            if (!m_selector->Selection.IsEmpty()) Cut();
            return;
        case Qt::Key_V: return Paste();
        case Qt::Key_A: return SelectAll();
        case Qt::Key_F:
            if (!m_selector->Selection.IsEmpty()) UpObject();
            return;
        case Qt::Key_B:
            if (!m_selector->Selection.IsEmpty()) DownObject();
            return;
        default: break;
        }
    }
    // Typing with one text object selected starts editing it in place.
    if (!ctrl && !e->text().isEmpty() && e->text().at(0).isPrint() && m_selector->Selection.Count() == 1 &&
        m_selector->Selection.Items(0)->IsTextEditable()) {
        // The key that starts editing is the first one typed.
        StartTextEdit(*m_selector->Selection.Items(0));
        // If the in-place editor did not open, the key was not used and goes to the base class.
        if (!forwardToTextEditor(e)) TDrawingEditor::keyPressEvent(e);
        return;
    }
    TDrawingEditor::keyPressEvent(e);
}

// Popup menu ----------------------------------------------------------------------------------

void TCardEditor::ExecutePopupItem(int tag) {
    switch (tag) {
    case 0:
        if (m_selector->Selection.Count() == 1) EditObject(*m_selector->Selection.Items(0));
        return;
    case 1: return SetDefault();
    case 2: return Cut();
    case 3: return Copy();
    case 4: return Paste();
    case 5: return Grouping();
    case 6: return UnGrouping();
    case 7: return Lock();
    case 8: return Unlock();
    case 9: return UpObject();
    case 10: return DownObject();
    default: break;
    }
    if (tag >= 13 && tag <= 20) return Arrange(tag - 13);
    if (tag >= 21 && tag <= 23) return Centering(tag - 20);
}

QMenu* TCardEditor::BuildPopupMenu(QWidget* parent) { return m_popup->BuildMenu(parent); }

void TCardEditor::contextMenuEvent(QContextMenuEvent* e) {
    // No menu opens in the middle of an operation, since its commands could change objects that
    // the operator is working on.
    if (m_active || !m_card) return;
    QMenu* menu = BuildPopupMenu(this);
    // popup() returns at once, so the menu cannot be deleted here and has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

// Drops ---------------------------------------------------------------------------------------

bool TCardEditor::acceptsDrag(const QMimeData* data) const {
    // Availability is tested before the transfer manager is asked for, so the check must stay to
    // the left.
    return m_card && TOleTransferManager::Available() && OleTransferManager().CanAccept(data);
}

// The user is dragging objects of this editor out and back: the move operator follows.
bool TCardEditor::ownMoveDrag() const { return m_active == &m_move && m_move.DraggingOut; }

// Qt sends moves only after the enter event was accepted, so entering gets the same decision as
// moving.
void TCardEditor::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void TCardEditor::dragMoveEvent(QDragMoveEvent* e) {
    const QPoint p = e->position().toPoint();
    // The editor's own drag comes first: it goes to the move operator as an ordinary mouse move
    // and needs no check of the data, and the drop frame is not shown for it.
    if (ownMoveDrag()) {
        m_mouse->UpdateAutoScroll(p);
        m_move.MouseMove(e->modifiers(), p.x(), p.y());
        e->setDropAction(Qt::MoveAction);
        e->accept();
        return;
    }
    const bool accepted = acceptsDrag(e->mimeData());
    // A foreign drag takes over only when nothing else is running, so it never pushes out an
    // operation in progress.
    if (accepted && !m_active) {
        // The target operator stands for the drag while it is over the editor (auto-scrolling).
        m_active = &m_target;
        m_target.MouseDown(Qt::LeftButton, e->modifiers(), p.x(), p.y());
    }
    // The plane can be larger than the part the scroll box shows, so the point must also lie in
    // the visible region for a drop to count.
    const bool inside = accepted && rect().contains(p) && visibleRegion().contains(p);
    // Moves come in quick succession; repainting only when the state flips keeps them cheap.
    if (inside != m_dropInside) {
        m_dropInside = inside;
        update();
    }
    if (accepted) m_mouse->UpdateAutoScroll(p);
    if (m_dropInside) {
        e->setDropAction(e->modifiers() & Qt::ShiftModifier ? Qt::MoveAction : Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void TCardEditor::dragLeaveEvent(QDragLeaveEvent*) {
    m_mouse->StopAutoScroll();
    if (m_active == &m_target) m_active = nullptr;
    if (m_dropInside) {
        m_dropInside = false;
        update();
    }
}

// A dropped PNG (or another picture file Qt reads that the picture kinds do not know) becomes an
// illustration of the bitmap; the size is checked before anything is decoded.
TDrawObject* TCardEditor::dropPictureFile(const QMimeData& data) {
    if (!data.hasUrls()) return nullptr;
    // Only the first address counts, and it must be a local file; nothing is fetched from
    // elsewhere.
    const QList<QUrl> urls = data.urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return nullptr;
    QImageReader reader(urls.first().toLocalFile());
    const QByteArray format = reader.format().toLower();
    // The format is what the reader finds, in lower case. Other formats return null, and dropEvent
    // then tries the transfer manager.
    if (format != "png" && format != "webp") return nullptr;
    const QSize size = reader.size();
    // An unknown size is refused as well. The product is taken in 64 bits: 100000 by 100000 is
    // 10000000000, which would not fit into 32 bits and could slip under the limit.
    if (!size.isValid() || int64_t(size.width()) * size.height() > ImagePixelLimit()) return nullptr;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return nullptr;
    return IllustInsertion::InsertIllust(*m_card, std::make_shared<TIllust>(CreateGraphicFrom(image)), 96);
}

void TCardEditor::dropEvent(QDropEvent* e) {
    // Qt sends no leave event after a drop, so the scrolling, the drop frame and the target
    // operator are put away here, whatever the drop brings.
    m_mouse->StopAutoScroll();
    m_dropInside = false;
    if (m_active == &m_target) m_active = nullptr;
    update();
    if (ownMoveDrag()) {
        // Our own objects dropped back: the move operator's release moves them (one step).
        const QPoint p = e->position().toPoint();
        // A false answer means that the operator has finished, so the operation is ended;
        // otherwise it stays active.
        if (!m_move.MouseUp(Qt::LeftButton, e->modifiers(), p.x(), p.y())) EndOperation();
        e->setDropAction(Qt::MoveAction);
        e->accept();
        return;
    }
    // Unless objects are made, the answer is "no action": a source that moves its data keeps it.
    e->setDropAction(Qt::IgnoreAction);
    e->ignore();
    if (!m_card || !TOleTransferManager::Available()) return;
    // Picture files are tried before the general transfer; a null answer here just means that the
    // data takes the other way.
    if (TDrawObject* picture = dropPictureFile(*e->mimeData())) {
        ClearSelection();
        AddSelection(picture);
        e->setDropAction(e->modifiers() & Qt::ShiftModifier ? Qt::MoveAction : Qt::CopyAction);
        e->accept();
        return;
    }
    TTransferResult result = OleTransferManager().GetDropObject(*e->mimeData(), UserPrompt());
    if (result.IsEmpty()) return;
    // The drop point is converted to card units, so the objects are placed where the mouse was
    // released and not in the centre as with Paste.
    const QPoint at = m_system.DeviceToLogical(e->position().toPoint());
    const TDrawObjList placed = PlacePasted(*m_card, std::move(result), at, VisibleLogicalSize());
    ClearSelection();
    for (TDrawObject* o : placed) AddSelection(o);
    e->setDropAction(e->modifiers() & Qt::ShiftModifier ? Qt::MoveAction : Qt::CopyAction);
    e->accept();
    window()->raise();
}

void TCardEditor::GuidesChanged() {
    // The handles are rebuilt before the repaint, since the rulers draw them.
    m_guides->RebuildHandles();
    update();
    Refresh();
}

// Runs the drag loop, through DragRunner if one is set and otherwise through the host's own
// version. droppedOnSelf is reset before DragRunner is called, so a runner that does not touch it
// reports false.
Qt::DropAction TCardEditor::RunDrag(QDrag& drag, bool& droppedOnSelf) {
    Qt::DropAction result;
    if (DragRunner) {
        droppedOnSelf = false;
        result = DragRunner(drag, droppedOnSelf);
    } else {
        result = ICardEditorHost::RunDrag(drag, droppedOnSelf);
    }
    // The drag loop took the release: the click state starts afresh.
    TMouseController::ResetPress();
    return result;
}

void TCardEditor::leaveEvent(QEvent* event) {
    // Leaving the editor with the mouse hides the ruler marker.
    if (!m_active) HideRulerMarker();
    TDrawingEditor::leaveEvent(event);
}

void TCardEditor::FocusKeepingScroll() {
    // Taking the focus can make a scroll box move to show the focused widget, so the position is
    // saved before and put back after; a click would otherwise shift the plane under the mouse.
    const QPoint position = ScrollBox()->ScrollPosition();
    setFocus(Qt::MouseFocusReason);
    ScrollBox()->SetScrollPosition(position);
}

// Repaints for the moving feedback. The old rectangle must be included to erase it: (10, 10) and
// (15, 10), both 20 by 20, give an area 25 by 20 at (10, 10). If either is missing, as on the
// first call, the whole editor is repainted.
void TCardEditor::FeedbackChanged() {
    const std::optional<QRect> now = m_active == &m_move ? m_move.FeedbackRect() : std::nullopt;
    if (now && m_lastFeedback)
        update(*m_lastFeedback | *now);
    else
        update();
    m_lastFeedback = now;
}
