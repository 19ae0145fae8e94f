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

}  // namespace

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
                 std::unique_ptr<TDrawCharacter> text(dynamic_cast<TDrawCharacter*>(shape.get()));
                 if (!text) return nullptr;
                 shape.release();
                 TDrawCharacter* raw = text.get();
                 CreateTextInPlace(TPopupRichEdit::Instance(), editor, editor.CoordSystem(), card, std::move(text),
                                   [&editor, &card, raw](TTextEditOutcome) {
                                       if (card.Objects().IndexOf(raw) >= 0) {
                                           editor.ClearSelection();
                                           editor.AddSelection(raw);
                                       }
                                       editor.setFocus();
                                   });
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
                 auto edit = [&editor](TNumberingProperty& p) {
                     if (editor.EditNumbering) return editor.EditNumbering(p);
                     if (const auto& dialog = TCardEditor::NumberingDialog()) return dialog(p, &editor);
                     return true;
                 };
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
    };
    return modes;
}

class TCardEditor::TController : public TMouseController {
public:
    explicit TController(TCardEditor& e) : m_e(e) {}
    void MouseDown(Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) override { m_e.controllerDown(b, s, x, y); }
    void MouseMove(Qt::KeyboardModifiers s, int x, int y) override { m_e.controllerMove(s, x, y); }
    void MouseUp(Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) override { m_e.controllerUp(b, s, x, y); }
    void DoubleClick(int x, int y) override { m_e.controllerDoubleClick(x, y); }

private:
    TCardEditor& m_e;
};

class TCardEditor::TCardListener : public TCardAdapter {
public:
    explicit TCardListener(TCardEditor& e) : m_e(e) {}
    void CardChanged() override { changed(); }
    void ObjectChanged(TDrawObject&) override { changed(); }
    void ObjectListChanging() override {
        // Objects may go (undo of an add, delete): forget the selection first.
        m_e.m_modifiers.Clear();
        m_e.m_selection.Clear();
    }
    void ObjectInserted(TDrawObject&) override { changed(); }
    void GeometryChanged() override { m_e.FrameResize(); }
    void ContentChanged() override { changed(); }

private:
    void changed() {
        m_e.updateModifiers();
        m_e.update();
    }
    TCardEditor& m_e;
};

TCardEditor::TCardEditor(QWidget* parent) : TDrawingEditor(parent, QColor(255, 255, 220)) {
    setObjectName(QStringLiteral("CardEditor"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // The editor takes keys, not composed text: the input method belongs to the text editor.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_controller = std::make_unique<TController>(*this);
    m_listener = std::make_unique<TCardListener>(*this);
    m_move.SetEditor(this);
    m_band.SetEditor(this);
    EditProperties = [this](TDrawObject& object) {
        if (!m_card) return;
        TPropEditDlg dialog(Context, PropPanelRegistry(), this);
        dialog.Edit(*m_card, m_system, object);
    };
}

// The frame may already be going (the outer panel deletes the editor): only let go of the card.
TCardEditor::~TCardEditor() {
    if (m_card) m_card->RemoveObserver(m_listener.get());
    m_card = nullptr;
}

void TCardEditor::SetCard(TCardObject* card) {
    if (m_active) m_active->Cancel();
    m_active = nullptr;
    if (m_card) m_card->RemoveObserver(m_listener.get());
    m_modifiers.Clear();
    m_selection.Clear();
    m_card = card;
    if (m_card) m_card->AddObserver(m_listener.get());
    FrameResize();
    update();
}

void TCardEditor::GetDrawingExtent(int32_t& x, int32_t& y) const {
    x = y = 0;
    if (!m_card) return;
    TLabelGeometry g;
    m_card->GetGeometry(g);
    x = g.Width, y = g.Height;
}

void TCardEditor::GetRulerOrigin(int32_t& x, int32_t& y) const {
    x = y = 0;
    if (!m_card) return;
    TLabelGeometry g;
    m_card->GetGeometry(g);
    x = g.InnerX, y = g.InnerY;
}

void TCardEditor::FrameResize() {
    TDrawingEditor::FrameResize();
    int32_t w = 0, h = 0;
    GetDrawingExtent(w, h);
    m_system.LogicalWidth = w, m_system.LogicalHeight = h;
    m_system.DeviceWidth = width(), m_system.DeviceHeight = height();
    updateModifiers();
}

void TCardEditor::updateModifiers() {
    for (int i = m_modifiers.Count() - 1; i >= 0; --i) m_modifiers.Items(i)->UpdateHandles();
}

void TCardEditor::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect update = event->rect();
    painter.fillRect(update, Qt::white);
    if (m_card) {
        painter.save();
        {
            TCanvas canvas(painter, false);
            m_card->DrawBackground(m_system, canvas, false, TRect(), TRect::FromQRect(rect()));
        }
        painter.restore();
        // Guides: red, one pixel, across the plane.
        if (const TSheetObject* sheet = m_card->Sheet()) {
            painter.save();
            painter.setPen(QPen(QColor(255, 0, 0), 1));
            painter.setBrush(Qt::NoBrush);
            for (int i = 0; i < sheet->HorizontalGuides.Count(); ++i) {
                const int x = m_system.LogicalToDevice(QPoint(sheet->HorizontalGuides.Items(i).Value, 0)).x();
                painter.drawLine(x, 0, x, height());
            }
            for (int i = 0; i < sheet->VerticalGuides.Count(); ++i) {
                const int y = m_system.LogicalToDevice(QPoint(0, sheet->VerticalGuides.Items(i).Value)).y();
                painter.drawLine(0, y, width(), y);
            }
            painter.restore();
        }
        painter.save();
        {
            TCanvas canvas(painter, false);
            const TRect clip = TRect::FromQRect(update);
            m_card->DrawObjects(m_system, canvas, Context ? *Context : m_ownContext, &clip, TRect());
        }
        painter.restore();
        m_modifiers.ShowHandles(true);
        m_modifiers.DrawHandles(painter);
    }
    if (m_active) m_active->DrawFeedback(painter);
}

// Snapping ------------------------------------------------------------------------------------

TSnapAxis TCardEditor::snapAxis(bool horizontal) const {
    TSnapAxis a;
    int32_t w = 0, h = 0, ox = 0, oy = 0;
    GetDrawingExtent(w, h);
    GetRulerOrigin(ox, oy);
    a.DeviceSize = horizontal ? width() : height();
    a.Extent = horizontal ? w : h;
    a.Origin = horizontal ? ox : oy;
    if (const TSheetObject* sheet = m_card ? m_card->Sheet() : nullptr) {
        a.Pitch = sheet->GridPitch.Value;
        a.Grid = sheet->SnapToGrid;
        a.Guides = sheet->SnapToGuides;
        // A vertical guide bar is an X value of HorizontalGuides.
        const TGuideLineList& list = horizontal ? sheet->HorizontalGuides : sheet->VerticalGuides;
        for (int i = 0; i < list.Count(); ++i) a.GuideValues.push_back(list.Items(i).Value);
    }
    return a;
}

void TCardEditor::SnapPoint(QPoint device, bool snap, QPoint& snappedDevice, QPoint& logical) {
    if (!snap) {
        snappedDevice = device;
        logical = m_system.DeviceToLogical(device);
        return;
    }
    const TAxisSnapResult x = SnapAxis(device.x(), snapAxis(true));
    const TAxisSnapResult y = SnapAxis(device.y(), snapAxis(false));
    snappedDevice = QPoint(x.Device, y.Device);
    logical = QPoint(x.Logical, y.Logical);
}

bool TCardEditor::SnapsRects() const {
    const TSheetObject* sheet = m_card ? m_card->Sheet() : nullptr;
    return sheet && (sheet->SnapToGrid || sheet->SnapToGuides);
}

QPoint TCardEditor::SnapRect(const TCoordRect& before, const TRect& moved) {
    return QPoint(SnapShiftAxis(before.Left().Value, before.Right().Value, moved.Left, moved.Right, snapAxis(true)),
                  SnapShiftAxis(before.Top().Value, before.Bottom().Value, moved.Top, moved.Bottom, snapAxis(false)));
}

void TCardEditor::ShowRulerMarker(QPoint logical) { SetRulerMarker(logical, 3); }

// Selection -----------------------------------------------------------------------------------

void TCardEditor::AddSelection(TDrawObject* object) {
    if (!object || m_selection.Contains(object)) return;
    std::unique_ptr<TDrawObjModifier> modifier = CreateModifier(*object);
    if (!modifier) throw ECardEditorException("TCardEditor.AddSelection");
    modifier->SetEditor(this);
    m_selection.Insert(0, object);
    if (m_selection.Count() == 2) m_modifiers.Items(0)->SetMultiple(true);
    if (m_selection.Count() > 1) modifier->SetMultiple(true);
    modifier->UpdateHandles();
    m_modifiers.Insert(0, std::move(modifier));
    update();
}

void TCardEditor::RemoveSelection(TDrawObject* object) {
    const int i = m_selection.IndexOf(object);
    if (i < 0) return;
    m_selection.Delete(i);
    m_modifiers.Delete(i);
    if (m_selection.Count() == 1) m_modifiers.Items(0)->SetMultiple(false);
    update();
}

void TCardEditor::ClearSelection() {
    m_modifiers.Clear();
    m_selection.Clear();
    update();
}

void TCardEditor::SelectAll() {
    ClearSelection();
    if (!m_card) return;
    const TOwnedDrawObjList& objects = m_card->Objects();
    for (int i = 0; i < objects.Count(); ++i) AddSelection(objects.Items(i));
}

TSelectionFacts TCardEditor::Facts() const {
    TSelectionFacts f;
    f.Count = m_selection.Count();
    for (TDrawObject* o : m_selection) f.Locked += o->FlagProperty().Locked ? 1 : 0;
    f.SingleIsGroup = f.Count == 1 && dynamic_cast<TDrawGroup*>(m_selection.Items(0));
    f.ClipboardHasData = TOleTransferManager::Available() && CanPaste();
    return f;
}

// Mouse ---------------------------------------------------------------------------------------

void TCardEditor::SetDrawMode(int mode) {
    if (m_active == m_creator.get() && m_creator) m_active = nullptr;
    m_creator.reset();
    m_drawMode = mode >= 0 && mode < static_cast<int>(DefaultDrawModes().size()) ? mode : -1;
    if (m_drawMode >= 0) {
        m_creator = DefaultDrawModes()[static_cast<size_t>(m_drawMode)].MakeCreator(*this);
        m_creator->SetEditor(this);
    }
    setCursor(m_drawMode >= 0 ? Qt::CrossCursor : Qt::ArrowCursor);
    if (OnDrawModeChanged) OnDrawModeChanged(m_drawMode);
}

void TCardEditor::EndOperation() {
    m_active = nullptr;
    // Every creation tool makes one object, then the editor is back in selection mode.
    if (m_drawMode >= 0) SetDrawMode(-1);
    update();
}

void TCardEditor::controllerDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (!m_card) return;
    setFocus(Qt::MouseFocusReason);
    if (m_active) {
        if (!m_active->MouseDown(button, shift, x, y)) EndOperation();
        return;
    }
    if (button != Qt::LeftButton) return;
    // A press on an active grab handle resizes that object.
    for (int i = 0; i < m_modifiers.Count(); ++i) {
        TDrawObjModifier* m = m_modifiers.Items(i);
        const int handle = m->HandleAt(QPoint(x, y));
        if (handle >= 0 && m->PressHandle(handle)) {
            m_active = m;
            if (!m->MouseDown(button, shift, x, y)) EndOperation();
            return;
        }
    }
    if (m_creator) {
        m_active = m_creator.get();
    } else {
        m_active = &m_move;
        if (m_move.MouseDown(button, shift, x, y)) return;
        m_active = &m_band;
    }
    if (!m_active->MouseDown(button, shift, x, y)) EndOperation();
}

void TCardEditor::controllerMove(Qt::KeyboardModifiers shift, int x, int y) {
    if (m_active) {
        if (!m_active->MouseMove(shift, x, y)) EndOperation();
        return;
    }
    QPoint device, logical;
    SnapPoint(QPoint(x, y), m_creator != nullptr, device, logical);
    ShowRulerMarker(logical);
}

void TCardEditor::controllerUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (!m_active || !m_active->MouseUp(button, shift, x, y)) EndOperation();
}

void TCardEditor::controllerDoubleClick(int x, int y) {
    if (!m_card) return;
    const TOwnedDrawObjList& objects = m_card->Objects();
    for (int i = 0; i < objects.Count(); ++i) {
        TDrawObject* o = objects.Items(i);
        if (!o->HitTest(m_system, QPoint(x, y))) continue;
        if (!m_selection.Contains(o)) {
            ClearSelection();
            AddSelection(o);
        }
        editObject(*o);
        return;
    }
}

void TCardEditor::editObject(TDrawObject& object) {
    if (object.IsTextEditable()) {
        StartTextEdit(object);
        return;
    }
    if (object.CanEditProperties() && EditProperties) EditProperties(object);
}

void TCardEditor::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    m_controller->HandleMouseDown(e->button(), e->modifiers(), p.x(), p.y());
}

// The controller tells a double click from the second press itself.
void TCardEditor::mouseDoubleClickEvent(QMouseEvent*) {}

void TCardEditor::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    m_controller->HandleMouseMove(e->modifiers(), p.x(), p.y());
}

void TCardEditor::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    m_controller->HandleMouseUp(e->button(), e->modifiers(), p.x(), p.y());
}

// Commands ------------------------------------------------------------------------------------

void TCardEditor::requireSelection(int atLeast, const char* message) const {
    if (m_selection.Count() < atLeast) throw ECardEditorException(message);
}

bool TCardEditor::CanUndo() const { return m_card && m_card->History().CanUndo(); }
bool TCardEditor::CanRedo() const { return m_card && m_card->History().CanRedo(); }

void TCardEditor::Undo() {
    if (!m_card) return;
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
    CopySelection(*m_card, m_selection, m_system);
}

void TCardEditor::Cut() {
    requireSelection(1, "TCardEditor.SendToClipBoard");
    const TDrawObjList selection = m_selection;
    ClearSelection();
    CutSelection(*m_card, selection, m_system);
}

// The part of the plane the scroll box shows, in the editor's pixels; empty while hidden.
QRect TCardEditor::visibleDeviceRect() const {
    if (!isVisible() || width() <= 0 || height() <= 0 || m_system.DeviceWidth <= 0 || m_system.DeviceHeight <= 0)
        return {};
    return visibleRegion().boundingRect() & rect();
}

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
    const QPoint size = m_system.DeviceToLogical(QPoint(visible.width(), visible.height()));
    return QSize(size.x(), size.y());
}

void TCardEditor::Paste() {
    if (!m_card) return;
    const TDrawObjList placed = PasteOnCard(*m_card, VisibleCentre(), VisibleLogicalSize(), UserPrompt());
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
    m_card->ChangeColor(m_selection, color, which == 0 ? 0 : 1);
    updateModifiers();
    update();
}

void TCardEditor::SetDefault() {
    if (m_selection.Count() != 1) return;
    const TDrawObject& source = *m_selection.Items(0);
    const TDrawObjManager& registry = DrawObjManager();
    // New objects copy the template; the property dialog's "default" button reads the default.
    for (TDrawObject* target : {registry.DefaultObject(source.GetClass()), registry.TemplateObject(source.GetClass())})
        if (target && target != &source) target->Assign(source, true);
}

void TCardEditor::SetBack() {
    if (!m_card) return;
    if (SetBackHook)
        SetBackHook(*m_card);
    else
        EditLabelBackground(*m_card, this);
    update();
}

void TCardEditor::GridDialog() {
    TSheetObject* sheet = m_card ? m_card->Sheet() : nullptr;
    if (!sheet || !EditGrid(*sheet, this)) return;
    update();
    Refresh();
}

void TCardEditor::GuideDialog() {
    TSheetObject* sheet = m_card ? m_card->Sheet() : nullptr;
    if (!sheet) return;
    TLabelGeometry g;
    m_card->GetGeometry(g);
    if (!EditGuides(*sheet, TCoordPoint(g.Width, g.Height), TCoordPoint(g.InnerX, g.InnerY), this)) return;
    GuidesChanged();
}

namespace {
TCardEditor::TNumberingDialog& numberingDialog() {
    static TCardEditor::TNumberingDialog dialog;
    return dialog;
}
}  // namespace

void TCardEditor::SetNumberingDialog(TNumberingDialog dialog) { numberingDialog() = std::move(dialog); }
const TCardEditor::TNumberingDialog& TCardEditor::NumberingDialog() { return numberingDialog(); }

void TCardEditor::Clear() {
    requireSelection(1, "TCardEditor.Clear");
    const TDrawObjList selection = m_selection;
    ClearSelection();
    m_card->DeleteObjects(selection);
}

void TCardEditor::UpObject() {
    requireSelection(1, "TCardEditor.UpObject");
    m_card->BringToFront(m_selection);
}

void TCardEditor::DownObject() {
    requireSelection(1, "TCardEditor.DownObject");
    m_card->SendToBack(m_selection);
}

void TCardEditor::Grouping() {
    requireSelection(2, "TCardEditor.Grouping");
    const TDrawObjList selection = m_selection;
    ClearSelection();
    TDrawObjList before;
    before.AssignList(m_card->Objects());
    m_card->GroupObjects(selection);
    // The new group is the object that was not there before.
    for (TDrawObject* o : m_card->Objects())
        if (!before.Contains(o)) AddSelection(o);
}

void TCardEditor::UnGrouping() {
    if (m_selection.Count() != 1) throw ECardEditorException("TCardEditor.UnGrouping");
    auto* group = dynamic_cast<TDrawGroup*>(m_selection.Items(0));
    if (!group) return;
    ClearSelection();
    m_card->UngroupObject(*group);
}

void TCardEditor::Lock() {
    requireSelection(1, "TCardEditor.Lock");
    m_card->LockObjects(m_selection);
    updateModifiers();
    update();
}

void TCardEditor::Unlock() {
    requireSelection(1, "TCardEditor.Unlock");
    m_card->UnlockObjects(m_selection);
    updateModifiers();
    update();
}

void TCardEditor::Arrange(int kind) {
    requireSelection(1, "TCardEditor.Arrange");
    m_card->ArrangeObjects(m_selection, kind);
}

TEdges TCardEditor::selectionEdges() const {
    TCoordRect box;
    m_selection.GetCoordBox(box);
    return {box.Left().Value, box.Top().Value, box.Right().Value, box.Bottom().Value};
}

void TCardEditor::Centering(int flags) {
    requireSelection(1, "TCardEditor.Centering");
    int32_t w = 0, h = 0;
    GetDrawingExtent(w, h);
    const QPoint d = CenteringShift(selectionEdges(), w, h, flags);
    if (!d.isNull()) m_card->MoveObjects(m_selection, d.x(), d.y(), false);
}

void TCardEditor::Nudge(TNudgeKey key, bool shift) {
    if (m_selection.IsEmpty()) return;
    int32_t w = 0, h = 0;
    GetDrawingExtent(w, h);
    const QPoint d = NudgeDelta(key, selectionEdges(), w, h, NudgeStep(shift));
    if (d.isNull()) return;
    // Merging: a run of presses on the same objects is one undo step.
    m_card->MoveObjects(m_selection, d.x(), d.y(), true);
    updateModifiers();
    update();
}

void TCardEditor::keyPressEvent(QKeyEvent* e) {
    if (!m_card) return TDrawingEditor::keyPressEvent(e);
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Left: return Nudge(TNudgeKey::Left, shift);
    case Qt::Key_Right: return Nudge(TNudgeKey::Right, shift);
    case Qt::Key_Up: return Nudge(TNudgeKey::Up, shift);
    case Qt::Key_Down: return Nudge(TNudgeKey::Down, shift);
    case Qt::Key_Delete:
        if (!m_selection.IsEmpty()) Clear();
        return;
    case Qt::Key_Escape:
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
            if (!m_selection.IsEmpty()) Copy();
            return;
        case Qt::Key_X:
            if (!m_selection.IsEmpty()) Cut();
            return;
        case Qt::Key_V: return Paste();
        case Qt::Key_A: return SelectAll();
        case Qt::Key_F:
            if (!m_selection.IsEmpty()) UpObject();
            return;
        case Qt::Key_B:
            if (!m_selection.IsEmpty()) DownObject();
            return;
        default: break;
        }
    }
    // Typing with one text object selected starts editing it in place.
    if (!ctrl && !e->text().isEmpty() && e->text().at(0).isPrint() && m_selection.Count() == 1 &&
        m_selection.Items(0)->IsTextEditable()) {
        StartTextEdit(*m_selection.Items(0));
        return;
    }
    TDrawingEditor::keyPressEvent(e);
}

// Popup menu ----------------------------------------------------------------------------------

void TCardEditor::ExecutePopupItem(int tag) {
    switch (tag) {
    case 0:
        if (m_selection.Count() == 1) editObject(*m_selection.Items(0));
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

QMenu* TCardEditor::BuildPopupMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("CardEditorPopup"));
    const TSelectionFacts facts = Facts();
    auto add = [&](QMenu* into, const TMenuDef& def) {
        QAction* a = into->addAction(def.Caption);
        a->setData(def.Tag);
        if (!def.ShortCut.isEmpty()) a->setShortcut(QKeySequence(def.ShortCut));
        a->setEnabled(IsPopupItemEnabled(def.Tag, facts));
        connect(a, &QAction::triggered, this, [this, tag = def.Tag] { ExecutePopupItem(tag); });
        return a;
    };
    for (const TMenuDef& def : PopupMainItems()) {
        if (def.Tag == 11 || def.Tag == 12) {
            QMenu* sub = menu->addMenu(def.Caption);
            sub->menuAction()->setData(def.Tag);
            sub->setEnabled(IsPopupItemEnabled(def.Tag, facts));
            for (const TMenuDef& item : def.Tag == 11 ? PopupArrangeItems() : PopupCenteringItems()) add(sub, item);
        } else {
            add(menu, def);
        }
    }
    return menu;
}

void TCardEditor::contextMenuEvent(QContextMenuEvent* e) {
    if (m_active || !m_card) return;
    QMenu* menu = BuildPopupMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

// Drops ---------------------------------------------------------------------------------------

void TCardEditor::dragEnterEvent(QDragEnterEvent* e) {
    if (m_card && TOleTransferManager::Available() && OleTransferManager().CanAccept(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TCardEditor::dragMoveEvent(QDragMoveEvent* e) {
    if (m_card && TOleTransferManager::Available() && OleTransferManager().CanAccept(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

// A dropped PNG (or another picture file Qt reads that the picture kinds do not know) becomes an
// illustration of the bitmap; the size is checked before anything is decoded.
TDrawObject* TCardEditor::dropPictureFile(const QMimeData& data) {
    if (!data.hasUrls()) return nullptr;
    const QList<QUrl> urls = data.urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return nullptr;
    QImageReader reader(urls.first().toLocalFile());
    const QByteArray format = reader.format().toLower();
    if (format != "png" && format != "webp") return nullptr;
    const QSize size = reader.size();
    if (!size.isValid() || int64_t(size.width()) * size.height() > ImagePixelLimit()) return nullptr;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return nullptr;
    return IllustInsertion::InsertIllust(*m_card, std::make_shared<TIllust>(CreateGraphicFrom(image)), 96);
}

void TCardEditor::dropEvent(QDropEvent* e) {
    // Unless objects are made, the answer is "no action": a source that moves its data keeps it.
    e->setDropAction(Qt::IgnoreAction);
    e->ignore();
    if (!m_card || !TOleTransferManager::Available()) return;
    if (TDrawObject* picture = dropPictureFile(*e->mimeData())) {
        ClearSelection();
        AddSelection(picture);
        e->setDropAction(e->modifiers() & Qt::ShiftModifier ? Qt::MoveAction : Qt::CopyAction);
        e->accept();
        return;
    }
    TTransferResult result = OleTransferManager().GetDropObject(*e->mimeData(), UserPrompt());
    if (result.IsEmpty()) return;
    const QPoint at = m_system.DeviceToLogical(e->position().toPoint());
    const TDrawObjList placed = PlacePasted(*m_card, std::move(result), at, VisibleLogicalSize());
    ClearSelection();
    for (TDrawObject* o : placed) AddSelection(o);
    e->setDropAction(e->modifiers() & Qt::ShiftModifier ? Qt::MoveAction : Qt::CopyAction);
    e->accept();
    window()->raise();
}

void TCardEditor::GuidesChanged() {
    update();
    Refresh();
}
