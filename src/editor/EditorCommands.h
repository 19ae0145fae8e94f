#pragma once
// The editor's commands as one table for the program's menus and tool bars: each entry has its
// menu item's object name, caption, short cut, an enabling test over a snapshot of the views and
// the slot that runs it. The main window builds its 編集 and オブジェクト menus (with the 位置揃え
// and ラベル面中央揃え submenus) and the 表示 menu's grid and guide items from this table and
// never calls the editor's internals itself.
//
// The table's enabling tests are pure functions of TEditorCommandState, so the main window's own
// command update can call them with a snapshot it made once.

#include "editor/CardEditorRules.h"

#include <QString>

#include <vector>

class TCardEditor;
class TSheetEditor;

enum class TEditorCommandId {
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    PasteSpecial,
    Clear,
    UpObject,
    DownObject,
    SelectAll,
    SetBack,
    Grouping,
    UnGrouping,
    ArrangeLeft,
    ArrangeRight,
    ArrangeTop,
    ArrangeBottom,
    ArrangeHorizontal,
    ArrangeVertical,
    ArrangeVerCentre,
    ArrangeHorCentre,
    CentreVertical,
    CentreHorizontal,
    CentreBoth,
    Lock,
    Unlock,
    SetDefault,
    GridDialog,
    GuideDialog,
};

// Which menu an entry belongs to. Popup: only in the card editor's popup menu.
enum class TEditorMenu { Edit, Object, Arrange, Centering, Display, Popup };

// Where the commands act: the card editor, and the sheet view for the commands that make sense
// there (undo and redo of the current card, paste onto it). Not owned.
struct TEditorCommandTarget {
    TCardEditor* CardEditor = nullptr;
    TSheetEditor* SheetView = nullptr;
    bool CardEditorShown = false;
};

// What the enabling tests look at.
struct TEditorCommandState {
    bool CardEditorShown = false;
    // The view shown has a card to act on (the edited card, or the sheet view's current card).
    bool HasCard = false;
    // The card editor's selection; empty in the sheet view.
    TSelectionFacts Facts;
    bool CanUndo = false;
    bool CanRedo = false;
};

struct TEditorCommand {
    TEditorCommandId Id;
    TEditorMenu Menu;
    QString Name;      // the menu item's object name ("UndoItem")
    QString Caption;   // the item's text
    QString ShortCut;  // QKeySequence text, empty for none
    bool (*Enabled)(const TEditorCommandState&);
    void (*Execute)(const TEditorCommandTarget&);
};

// Every command, in menu order within each menu.
const std::vector<TEditorCommand>& EditorCommands();
// The entry of an id (every id has one).
const TEditorCommand& EditorCommand(TEditorCommandId id);
// The snapshot of the views: the shown view's card, the selection, the card's history and the
// clipboard.
TEditorCommandState EditorCommandState(const TEditorCommandTarget& target);
// Runs the command when its test allows it in the state of target; answers whether it ran.
bool RunEditorCommand(TEditorCommandId id, const TEditorCommandTarget& target);
