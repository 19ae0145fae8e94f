#pragma once
// What the main window's commands show: one pure function from a snapshot of the program's
// state (which view is shown, the selection, the clipboard, the merge link mode, the zoom) to
// the enabled and checked state of every command, the caption, the status panels and the text
// tools. The window takes the snapshot, calls UpdateCommands and applies the answer by the
// commands' object names, so every rule is tested here without widgets.

#include "document/operations/CardEdCharExt.h"

#include <QHash>
#include <QString>

#include <vector>

struct TCommandSnapshot {
    int EditorState = 0;          // 0 no document, 1 card editor, 2 sheet view
    QString Title;                // the current sheet's title
    QString PaperName;            // the current sheet's paper
    // Card editor: the selection and the card.
    int Selected = 0;
    int SelectedLocked = 0;
    int SelectedGroups = 0;       // selected objects that are groups
    QString SingleKindName;       // the kind name of the one selected object
    bool CardHasObjects = false;
    bool CanUndo = false, CanRedo = false;
    bool ClipboardUsable = false;
    bool LinkMode = false;        // the sheet's merge link mode
    bool HasMergeInfo = false;
    int Zoom = 100;               // the shown view's magnification or fitting mode
    int DrawMode = -1;            // the card editor's creation tool (-1 selection)
    TCharToolState CharTools;     // what the text extension answers for the selection
};

struct TCommandStates {
    QHash<QString, bool> Enabled;  // by object name
    QHash<QString, bool> Checked;  // by object name, for checkable commands
    QString Caption;
    QString PaperPanel, SelectionPanel;  // status panels 0 and 2
    bool BottomPanelVisible = false;
    bool ColorGridEnabled = false;
    QString FontName;             // empty: the box shows nothing
    QString FontSize;

    bool IsEnabled(const QString& name) const { return Enabled.value(name, false); }
    bool IsChecked(const QString& name) const { return Checked.value(name, false); }
};

// The object names of the draw-mode buttons and items (selection first, then the tools in the
// card editor's order) and the magnification items with their zoom tags.
struct TModeCommand {
    const char* Button;
    const char* Item;
};
extern const TModeCommand kSelectCommand;
struct TZoomCommand {
    const char* Item;
    int Tag;
};
const QHash<int, TModeCommand>& ModeCommands();  // by draw mode (-1 selection)
const std::vector<TZoomCommand>& ZoomCommands();

// The commands that need a document; every other command (new, open, settings, help, exit) is
// always enabled.
TCommandStates UpdateCommands(const TCommandSnapshot& s);
