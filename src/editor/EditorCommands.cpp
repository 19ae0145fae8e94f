/*
 * Holds the editing commands as one static table and runs them against whichever view is shown.
 * RunEditorCommand finds the entry by id, takes a snapshot of the views with EditorCommandState,
 * asks the entry's test and, if it passes, calls its slot. The tests read only the snapshot, while
 * the slots reach the card editor or the sheet view through the target. The slots do not test for
 * a missing card or view, so a caller that takes Execute straight from the table must have asked
 * Enabled first.
 */
#include "editor/EditorCommands.h"

#include "editor/CardEditor.h"
#include "editor/SheetEditor.h"

#include "document/sheet/CardObject.h"
#include "document/transfer/OleTransferManager.h"

#include <stdexcept>

namespace {

using S = TEditorCommandState;
using T = TEditorCommandTarget;

// Null both when there is no sheet view and when the view has no current card, so one test covers
// the two cases.
TCardObject* sheetCard(const T& t) { return t.SheetView ? t.SheetView->CurrentCard() : nullptr; }

// The card editor's commands need the card editor shown with a card.
bool inEditor(const S& s) { return s.CardEditorShown && s.HasCard; }
// Worked out afresh from the selection facts at each call; nothing is cached between tests.
TEditEnabling editing(const S& s) { return EditEnabling(s.Facts); }

// Undo, redo and paste ask for HasCard rather than inEditor, because they also work on the sheet
// view's current card.
bool canUndo(const S& s) { return s.HasCard && s.CanUndo; }
bool canRedo(const S& s) { return s.HasCard && s.CanRedo; }
bool canCut(const S& s) { return inEditor(s) && editing(s).Cut; }
bool canCopy(const S& s) { return inEditor(s) && editing(s).Copy; }
bool canPaste(const S& s) { return s.HasCard && s.Facts.ClipboardHasData; }
bool canClear(const S& s) { return inEditor(s) && editing(s).Clear; }
bool canUp(const S& s) { return inEditor(s) && editing(s).UpObject; }
bool canDown(const S& s) { return inEditor(s) && editing(s).DownObject; }
bool canSelectAll(const S& s) { return inEditor(s); }
bool canGroup(const S& s) { return inEditor(s) && editing(s).Grouping; }
bool canUngroup(const S& s) { return inEditor(s) && editing(s).UnGrouping; }
bool canArrange(const S& s) { return inEditor(s) && editing(s).Arrange; }
bool canCentre(const S& s) { return inEditor(s) && editing(s).Centering; }
bool canLock(const S& s) { return inEditor(s) && editing(s).Lock; }
bool canUnlock(const S& s) { return inEditor(s) && editing(s).Unlock; }
// Takes its answer from the popup menu's rule, not from EditEnabling as the neighbouring tests do.
bool canSetDefault(const S& s) { return inEditor(s) && IsPopupItemEnabled(1, s.Facts); }

// With the card editor shown, the editor does the undo itself. Otherwise the step is taken on the
// card's own history, and the sheet view has to be refreshed by hand. The card is used without a
// null test because canUndo requires HasCard, which in the sheet view means that sheetCard found
// one.
void undo(const T& t) {
    if (t.CardEditorShown) return t.CardEditor->Undo();
    sheetCard(t)->History().Undo();
    t.SheetView->Refresh();
}
void redo(const T& t) {
    if (t.CardEditorShown) return t.CardEditor->Redo();
    sheetCard(t)->History().Redo();
    t.SheetView->Refresh();
}
// Paste in the sheet view goes onto its current card, never through the hidden card editor.
void paste(const T& t) {
    if (t.CardEditorShown) return t.CardEditor->Paste();
    t.SheetView->Paste();
}
void pasteSpecial(const T& t) {
    if (t.CardEditorShown) return t.CardEditor->PasteSpecial();
    t.SheetView->PasteSpecial();
}

// The kind is a template argument so that each instance is a plain function without captured data,
// which is what the Execute pointer can hold. arrange<0> is the slot that calls Arrange(0).
template <int Kind>
void arrange(const T& t) {
    t.CardEditor->Arrange(Kind);
}
// The values used in the table are 1 for vertical, 2 for horizontal and 3 for both, so 3 is the
// two flags combined (1 | 2).
template <int Flags>
void centre(const T& t) {
    t.CardEditor->Centering(Flags);
}

}  // namespace

const std::vector<TEditorCommand>& EditorCommands() {
    using Id = TEditorCommandId;
    using M = TEditorMenu;
    // Built on the first call and constant from then on, so references and pointers to entries
    // stay valid for the rest of the run. The initialisers are positional: id, menu, object name,
    // caption, short cut, test, slot. An empty {} in the fifth place means no short cut. A menu
    // built by walking the table shows its items in this order, so moving a line moves the item.
    static const std::vector<TEditorCommand> commands{
        {Id::Undo, M::Edit, QStringLiteral("UndoItem"), QStringLiteral("元に戻す(&U)...   "), QStringLiteral("Ctrl+Z"), canUndo, undo},
        {Id::Redo, M::Edit, QStringLiteral("RedoItem"), QStringLiteral("やり直し(&R)"), QStringLiteral("Ctrl+R"), canRedo, redo},
        {Id::Cut, M::Edit, QStringLiteral("CutItem"), QStringLiteral("切り取り(&T)..."), QStringLiteral("Ctrl+X"), canCut,
         [](const T& t) { t.CardEditor->Cut(); }},
        {Id::Copy, M::Edit, QStringLiteral("CopyItem"), QStringLiteral("コピー(&C)..."), QStringLiteral("Ctrl+C"), canCopy,
         [](const T& t) { t.CardEditor->Copy(); }},
        {Id::Paste, M::Edit, QStringLiteral("PasteItem"), QStringLiteral("貼り付け(&P)..."), QStringLiteral("Ctrl+V"), canPaste, paste},
        {Id::PasteSpecial, M::Edit, QStringLiteral("PasteSpecialItem"), QStringLiteral("形式を選択して貼り付け(&S)..."), {},
         canPaste, pasteSpecial},
        {Id::Clear, M::Edit, QStringLiteral("ClearItem"), QStringLiteral("クリア(&D)"), QStringLiteral("Del"), canClear,
         [](const T& t) { t.CardEditor->Clear(); }},
        {Id::UpObject, M::Edit, QStringLiteral("UpItem"), QStringLiteral("上層へ移動(&B)"), QStringLiteral("Ctrl+F"), canUp,
         [](const T& t) { t.CardEditor->UpObject(); }},
        {Id::DownObject, M::Edit, QStringLiteral("DownItem"), QStringLiteral("下層へ移動(&S)"), QStringLiteral("Ctrl+B"), canDown,
         [](const T& t) { t.CardEditor->DownObject(); }},
        {Id::SelectAll, M::Edit, QStringLiteral("SelectAllItem"), QStringLiteral("すべてを選択(&A)"), QStringLiteral("Ctrl+A"),
         canSelectAll, [](const T& t) { t.CardEditor->SelectAll(); }},

        {Id::SetBack, M::Object, QStringLiteral("SetBackItem"), QStringLiteral("ラベル柄"), {}, inEditor,
         [](const T& t) { t.CardEditor->SetBack(); }},
        {Id::Grouping, M::Object, QStringLiteral("GroupItem"), QStringLiteral("グループ化(&G)"), {}, canGroup,
         [](const T& t) { t.CardEditor->Grouping(); }},
        {Id::UnGrouping, M::Object, QStringLiteral("UnGroupItem"), QStringLiteral("グループ解除(&K)"), {}, canUngroup,
         [](const T& t) { t.CardEditor->UnGrouping(); }},

        {Id::ArrangeLeft, M::Arrange, QStringLiteral("ShiftLeftItem"), QStringLiteral("左揃え(&L)"), {}, canArrange, arrange<0>},
        {Id::ArrangeRight, M::Arrange, QStringLiteral("ShiftRightItem"), QStringLiteral("右揃え(&R)"), {}, canArrange, arrange<1>},
        {Id::ArrangeTop, M::Arrange, QStringLiteral("ShiftTopItem"), QStringLiteral("上揃え(&U)"), {}, canArrange, arrange<2>},
        {Id::ArrangeBottom, M::Arrange, QStringLiteral("ShiftBottomItem"), QStringLiteral("下揃え(&B)"), {}, canArrange, arrange<3>},
        {Id::ArrangeHorizontal, M::Arrange, QStringLiteral("HorizontalItem"), QStringLiteral("水平等間隔(&H)"), {}, canArrange,
         arrange<4>},
        {Id::ArrangeVertical, M::Arrange, QStringLiteral("VerticalItem"), QStringLiteral("垂直等間隔(&V)"), {}, canArrange,
         arrange<5>},
        {Id::ArrangeVerCentre, M::Arrange, QStringLiteral("VerArrangeItem"), QStringLiteral("上下中央(&J)"), {}, canArrange,
         arrange<6>},
        {Id::ArrangeHorCentre, M::Arrange, QStringLiteral("HorArrangeItem"), QStringLiteral("左右中央(&S)"), {}, canArrange,
         arrange<7>},

        {Id::CentreVertical, M::Centering, QStringLiteral("VerCenterItem"), QStringLiteral("上下中央(&T)"), {}, canCentre, centre<1>},
        {Id::CentreHorizontal, M::Centering, QStringLiteral("HorCenterItem"), QStringLiteral("左右中央(&L)"), {}, canCentre,
         centre<2>},
        {Id::CentreBoth, M::Centering, QStringLiteral("verHorCenterItem"), QStringLiteral("上下左右(&C)"), {}, canCentre, centre<3>},

        {Id::Lock, M::Popup, QStringLiteral("LockItem"), QStringLiteral("ロック"), {}, canLock,
         [](const T& t) { t.CardEditor->Lock(); }},
        {Id::Unlock, M::Popup, QStringLiteral("UnlockItem"), QStringLiteral("ロック解除"), {}, canUnlock,
         [](const T& t) { t.CardEditor->Unlock(); }},
        {Id::SetDefault, M::Popup, QStringLiteral("SetDefaultItem"), QStringLiteral("既定値に設定"), {}, canSetDefault,
         [](const T& t) { t.CardEditor->SetDefault(); }},

        {Id::GridDialog, M::Display, QStringLiteral("GridItem"), QStringLiteral("グリッド(&G)"), {}, inEditor,
         [](const T& t) { t.CardEditor->GridDialog(); }},
        {Id::GuideDialog, M::Display, QStringLiteral("GuideItem"), QStringLiteral("ガイドバー(&B)"), {}, inEditor,
         [](const T& t) { t.CardEditor->GuideDialog(); }},
    };
    return commands;
}

// A linear search over the table. An id added to the enum without a table entry ends in the
// logic_error below, at the first lookup and not at compile time.
const TEditorCommand& EditorCommand(TEditorCommandId id) {
    for (const TEditorCommand& c : EditorCommands())
        if (c.Id == id) return c;
    throw std::logic_error("EditorCommand");
}

TEditorCommandState EditorCommandState(const TEditorCommandTarget& target) {
    TEditorCommandState s;
    // The flag alone is not enough: without a card editor object the snapshot falls through to the
    // sheet view.
    s.CardEditorShown = target.CardEditorShown && target.CardEditor;
    if (s.CardEditorShown) {
        s.HasCard = target.CardEditor->Card() != nullptr;
        s.Facts = target.CardEditor->Facts();
        s.CanUndo = target.CardEditor->CanUndo();
        s.CanRedo = target.CardEditor->CanRedo();
        return s;
    }
    const TCardObject* card = sheetCard(target);
    s.HasCard = card != nullptr;
    // Only the clipboard fact is filled in here. The selection facts keep their defaults, and the
    // commands that depend on them are disabled anyway because inEditor is false. CanPaste is not
    // called unless the transfer manager is available.
    s.Facts.ClipboardHasData = TOleTransferManager::Available() && CanPaste();
    // Without a card both flags become false, and the history is not touched.
    s.CanUndo = card && card->History().CanUndo();
    s.CanRedo = card && card->History().CanRedo();
    return s;
}

// The state is taken anew for each run, so a menu item whose enabled look is out of date cannot
// start a command that is no longer allowed. For Id::Cut with the sheet view shown,
// CardEditorShown is false, canCut fails, and the answer is false with nothing executed. True
// means that the slot was called and returned; it does not say that the slot changed anything.
bool RunEditorCommand(TEditorCommandId id, const TEditorCommandTarget& target) {
    const TEditorCommand& command = EditorCommand(id);
    if (!command.Enabled(EditorCommandState(target))) return false;
    command.Execute(target);
    return true;
}
