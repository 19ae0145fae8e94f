/*
 * Computes the state of the main window's commands from a snapshot, touching no widget.
 * UpdateCommands first fills in what holds for every state, then takes one of three branches: no
 * document, sheet view or card editor. The helpers write into the same two maps by object name,
 * and a later write replaces an earlier one, so the branches can correct the common part and the
 * order of the calls matters.
 */
#include "app/CommandState.h"

#include <initializer_list>

const TModeCommand kSelectCommand{"EditBtn", "EditItem"};

// The key is the draw mode that modeCommands compares with the snapshot's, so a new tool needs its
// entry here to be enabled and checked.
const QHash<int, TModeCommand>& ModeCommands() {
    // The card editor's tools: 文字, 線, 四角, 楕円, 画像, ナンバリング, バーコード, 差込, 差込画像.
    static const QHash<int, TModeCommand> modes{
        {-1, kSelectCommand},
        {0, {"CharBtn", "CharItem"}},
        {1, {"LineBtn", "LineItem"}},
        {2, {"RectangleBtn", "RectangleItem"}},
        {3, {"EllipseBtn", "EllipseItem"}},
        {4, {"IllustBtn", "IllustItem"}},
        {5, {"NumberingBtn", "NumberingItem"}},
        {6, {"BarcodeBtn", "BarcodeItem"}},
        {7, {"PutinBtn", "PutinItem"}},
        {8, {"PutinIllustBtn", "PutinIllustItem"}},
    };
    return modes;
}

// Positive tags are percentages; 0, -1 and -2 are fitting modes. Marks are set by equality, so a
// zoom of 120 checks no item.
const std::vector<TZoomCommand>& ZoomCommands() {
    static const std::vector<TZoomCommand> items{
        {"Mag100Item", 100}, {"Mag150Item", 150}, {"Mag200Item", 200}, {"Mag250Item", 250},
        {"Mag300Item", 300}, {"Mag0Item", 0},     {"Mag1Item", -1},    {"Mag2Item", -2},
    };
    return items;
}

namespace {

const char* const kTextButtons[] = {"CharLeftBtn", "CharCenterBtn", "CharRightBtn", "CharIntervalBtn", "BoldBtn",
                                    "ItalicBtn",   "UnderlineBtn",  "VerticalBtn",   "FixedFrameBtn", "FreeFrameBtn"};
// These follow the document alone, but the sheet view switches ObjectMenu off again afterwards.
const char* const kDocumentCommands[] = {"EditMenu", "ObjectMenu", "DisplayMenu", "SaveItem", "NewSaveItem",
                                         "PaperSetItem", "PrintItem", "PreviewItem", "PutinDBItem"};
const char* const kSelectionCommands[] = {"CutItem", "CopyItem", "ClearItem", "UpItem", "DownItem"};
const char* const kArrangeItems[] = {"ArrangeItem", "ShiftLeftItem", "ShiftRightItem", "ShiftTopItem", "ShiftBottomItem",
                                     "HorizontalItem", "VerticalItem", "VerArrangeItem", "HorArrangeItem"};
const char* const kCenteringItems[] = {"CenteringItem", "VerCenterItem", "HorCenterItem", "verHorCenterItem"};
// The sheet view does not use this list, because SetBackItem stays enabled there while the other
// three go off.
const char* const kCardOnlyItems[] = {"GridItem", "GuideItem", "RulerGuideBtn", "SetBackItem"};

void set(QHash<QString, bool>& map, const char* name, bool value) { map.insert(QString::fromLatin1(name), value); }

// Takes the array by reference, which keeps its length for the loop; a new name in a list needs no
// count changed.
template <class Names>
void setAll(QHash<QString, bool>& map, const Names& names, bool value) {
    for (const char* n : names) set(map, n, value);
}

// A button and its menu item get the same state. With enabled false nothing is checked, whatever
// the draw mode; a mode missing from the table also checks nothing.
void modeCommands(TCommandStates& r, bool enabled, int drawMode) {
    for (auto it = ModeCommands().begin(); it != ModeCommands().end(); ++it) {
        set(r.Enabled, it.value().Button, enabled);
        set(r.Enabled, it.value().Item, enabled);
        set(r.Checked, it.value().Button, enabled && it.key() == drawMode);
        set(r.Checked, it.value().Item, enabled && it.key() == drawMode);
    }
}

// Handles three cases: no tools or no font boxes leaves the font texts empty and nothing checked;
// font boxes without buttons fills in the texts only; both together also check the buttons. A null
// pointer is allowed and disables everything here.
void textTools(TCommandStates& r, const TCharToolState* tools) {
    const bool buttons = tools && tools->ButtonsEnabled;
    setAll(r.Enabled, kTextButtons, buttons);
    // Each button gets a false entry first, so the early returns below still leave an answer for
    // it.
    setAll(r.Checked, kTextButtons, false);
    set(r.Enabled, "FontNameCombo", tools && tools->FontBoxesEnabled);
    set(r.Enabled, "FontSizeCombo", tools && tools->FontBoxesEnabled);
    r.FontName.clear();
    r.FontSize.clear();
    if (!tools || !tools->FontBoxesEnabled) return;
    r.FontName = tools->FontName;
    // A size below 1 leaves the box empty.
    if (tools->FontSize >= 1) r.FontSize = QString::number(tools->FontSize);
    if (!buttons) return;
    const char* shift[] = {"CharLeftBtn", "CharCenterBtn", "CharRightBtn", "CharIntervalBtn"};
    // The shift value indexes the names above, so their order must match the enum's values. A
    // value above csInterval checks none of the four.
    if (tools->CharShift <= csInterval) set(r.Checked, shift[tools->CharShift], true);
    set(r.Checked, "BoldBtn", tools->Bold);
    set(r.Checked, "ItalicBtn", tools->Italic);
    set(r.Checked, "UnderlineBtn", tools->Underline);
    set(r.Checked, "VerticalBtn", tools->Vertical);
    set(r.Checked, "FixedFrameBtn", tools->FixedFrame);
    set(r.Checked, "FreeFrameBtn", !tools->FixedFrame);
}

void zoomMarks(TCommandStates& r, int zoom, bool enabled) {
    for (const TZoomCommand& z : ZoomCommands()) {
        set(r.Enabled, z.Item, enabled);
        set(r.Checked, z.Item, enabled && z.Tag == zoom);
    }
}

}  // namespace

TCommandStates UpdateCommands(const TCommandSnapshot& s) {
    TCommandStates r;
    const QString app = QStringLiteral(u"モリバンテラ２");
    // A state other than 1 or 2 counts as no document.
    const bool document = s.EditorState == 1 || s.EditorState == 2;
    const bool card = s.EditorState == 1;
    r.Caption = document ? app + QStringLiteral(u" - ") + s.Title : app;
    r.PaperPanel = document ? s.PaperName : QString();
    // The panel stays empty in the sheet view and when nothing is selected. Three selected objects
    // show their number, as in 複数オブジェクト(3)選択中.
    if (card && s.Selected == 1)
        r.SelectionPanel = s.SingleKindName + QStringLiteral(u"オブジェクト選択中");
    else if (card && s.Selected > 1)
        r.SelectionPanel = QStringLiteral(u"複数オブジェクト(%1)選択中").arg(s.Selected);

    // Always there.
    for (const char* n : {"FileMenu", "NewItem", "OpenItem", "OpenAddItem", "EnvItem", "ExitItem", "Help1",
                          "HelpIndexItem", "HelpTopicItem", "AboutItem", "HomePageBtn", "WindowMenu"})
        set(r.Enabled, n, true);

    set(r.Checked, "DesignBtn", card);
    set(r.Checked, "SheetBtn", s.EditorState == 2);
    set(r.Enabled, "DesignBtn", document);
    set(r.Enabled, "SheetBtn", document);
    // Must run before the sheet view's branch, which turns one of these names off again.
    setAll(r.Enabled, kDocumentCommands, document);
    set(r.Enabled, "UndoItem", document && s.CanUndo);
    set(r.Enabled, "UndoBtn", document && s.CanUndo);
    set(r.Enabled, "RedoItem", document && s.CanRedo);
    set(r.Enabled, "RedoBtn", document && s.CanRedo);
    set(r.Enabled, "RecNumEdit", document && s.HasMergeInfo);
    zoomMarks(r, s.Zoom, document);

    if (!document) {
        r.BottomPanelVisible = false;
        // The names are written as false, not left out, so that a caller walking the maps finds an
        // entry for them.
        modeCommands(r, false, -1);
        setAll(r.Enabled, kSelectionCommands, false);
        setAll(r.Enabled, kArrangeItems, false);
        setAll(r.Enabled, kCenteringItems, false);
        setAll(r.Enabled, kCardOnlyItems, false);
        for (const char* n : {"PasteItem", "PasteSpecialItem", "SelectAllItem", "GroupItem", "UnGroupItem"})
            set(r.Enabled, n, false);
        textTools(r, nullptr);
        return r;
    }

    if (!card) {
        // The sheet view: pasting goes onto the current card; nothing else acts on objects.
        r.BottomPanelVisible = false;
        // The snapshot may still hold a creation tool from the card editor; passing false keeps it
        // from showing as checked.
        modeCommands(r, false, -1);
        set(r.Enabled, "ObjectMenu", false);
        setAll(r.Enabled, kSelectionCommands, false);
        setAll(r.Enabled, kArrangeItems, false);
        setAll(r.Enabled, kCenteringItems, false);
        for (const char* n : {"SelectAllItem", "GroupItem", "UnGroupItem", "GridItem", "GuideItem", "RulerGuideBtn"})
            set(r.Enabled, n, false);
        set(r.Enabled, "SetBackItem", true);
        // Link mode blocks pasting in this view only; the card editor's branch looks at the
        // clipboard alone.
        const bool paste = s.ClipboardUsable && !s.LinkMode;
        set(r.Enabled, "PasteItem", paste);
        set(r.Enabled, "PasteSpecialItem", paste);
        textTools(r, nullptr);
        return r;
    }

    // The card editor.
    const int n = s.Selected;
    // One locked object is enough to block a change of position or colour. With three selected and
    // one locked, cut and copy stay enabled while arranging, centring and the colour grid go off.
    const bool unlocked = s.SelectedLocked == 0;
    r.BottomPanelVisible = true;
    modeCommands(r, true, s.DrawMode);
    setAll(r.Enabled, kSelectionCommands, n > 0);
    set(r.Enabled, "PasteItem", s.ClipboardUsable);
    set(r.Enabled, "PasteSpecialItem", s.ClipboardUsable);
    set(r.Enabled, "SelectAllItem", s.CardHasObjects);
    set(r.Enabled, "GroupItem", n > 1);
    set(r.Enabled, "UnGroupItem", n == 1 && s.SelectedGroups == 1);
    // Arranging relates objects to one another and needs two; centring works from one.
    setAll(r.Enabled, kArrangeItems, n >= 2 && unlocked);
    setAll(r.Enabled, kCenteringItems, n >= 1 && unlocked);
    setAll(r.Enabled, kCardOnlyItems, true);
    // A single group in the selection turns the grid off, even beside ungrouped objects.
    r.ColorGridEnabled = n >= 1 && unlocked && s.SelectedGroups == 0;
    textTools(r, &s.CharTools);
    return r;
}
