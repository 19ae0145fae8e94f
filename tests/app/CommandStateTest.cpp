// The main window's enabling rules as tables: one snapshot per row, the commands that must be on
// and off, and what is checked.

#include "app/CommandState.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks UpdateCommands as a function from a snapshot of the editor to the state of the main
// window's commands, with no window involved. Each test fills a TCommandSnapshot, mostly starting
// from CardEditor, passes it in and compares the returned TCommandStates by command name or by
// field. The first test runs a table of Row entries, where a row names just the commands it cares
// about and leaves the rest unchecked. The other two cover the caption, panels and colour grid,
// and then the text tools.
struct Row {
    const char* what;
    std::function<void(TCommandSnapshot&)> setUp;
    std::vector<const char*> on, off, checked = {}, unchecked = {};
};

// Baseline for the rows: an open document in the card editor (EditorState 1) whose card has
// objects. `locked` and `groups` count members of the selection, so neither should exceed
// `selected`. Rows for the sheet view switch EditorState to 2 afterwards and may leave a selection
// in place on purpose.
TCommandSnapshot CardEditor(int selected, int locked = 0, int groups = 0) {
    TCommandSnapshot s;
    s.EditorState = 1;
    s.Title = QStringLiteral(u"宛名");
    s.PaperName = QStringLiteral(u"MB-2112");
    s.Selected = selected;
    s.SelectedLocked = locked;
    s.SelectedGroups = groups;
    s.CardHasObjects = true;
    return s;
}

TEST(UpdateCommands, EnablingTable) {
    // Rows replace the snapshot first and then change single fields. Some set a flag that must
    // have no effect: undo and clipboard without a document, or link mode on a card. The selection
    // rows pin down thresholds: grouping needs two objects and tolerates a locked one, while
    // arranging needs two with none locked. With three selected and one locked, GroupItem is on
    // and ArrangeItem off. Ungrouping is offered for a single selected group but not for two. Zoom
    // -1 checks Mag1Item, 150 checks Mag150Item.
    const std::vector<Row> rows{
        {"no document",
         [](TCommandSnapshot& s) { s = {}; s.CanUndo = true; s.ClipboardUsable = true; },
         {"NewItem", "OpenItem", "EnvItem", "ExitItem", "AboutItem", "HelpIndexItem"},
         {"EditMenu", "ObjectMenu", "DisplayMenu", "SaveItem", "NewSaveItem", "PaperSetItem", "PrintItem", "PutinDBItem",
          "UndoItem", "UndoBtn", "PasteItem", "EditBtn", "CharBtn", "PutinBtn", "DesignBtn", "SheetBtn", "BoldBtn",
          "FontNameCombo", "Mag100Item"},
         {},
         {"DesignBtn", "SheetBtn", "Mag100Item"}},
        {"sheet view, clipboard usable",
         [](TCommandSnapshot& s) { s = CardEditor(0); s.EditorState = 2; s.ClipboardUsable = true; s.CanUndo = true; s.Zoom = -1; },
         {"PasteItem", "PasteSpecialItem", "PutinDBItem", "DisplayMenu", "UndoItem", "UndoBtn", "SaveItem", "PrintItem", "EditMenu"},
         {"ObjectMenu", "CutItem", "CopyItem", "ClearItem", "UpItem", "DownItem", "SelectAllItem", "GridItem", "GuideItem",
          "EditBtn", "CharBtn", "RectangleBtn", "BoldBtn", "FontNameCombo", "RedoItem"},
         {"SheetBtn", "Mag1Item"},
         {"DesignBtn", "Mag100Item", "Mag0Item"}},
        {"sheet view in link mode: no paste",
         [](TCommandSnapshot& s) { s = CardEditor(0); s.EditorState = 2; s.ClipboardUsable = true; s.LinkMode = true; },
         {"DisplayMenu"},
         {"PasteItem", "PasteSpecialItem"}},
        {"card editor, nothing selected, empty clipboard",
         [](TCommandSnapshot& s) { s = CardEditor(0); s.CanRedo = true; s.Zoom = 150; },
         {"ObjectMenu", "EditBtn", "CharBtn", "LineBtn", "RectangleBtn", "EllipseBtn", "IllustBtn", "NumberingBtn", "PutinBtn",
          "SelectAllItem", "GridItem", "GuideItem", "RedoItem", "RedoBtn", "SaveItem", "PaperSetItem", "PutinDBItem"},
         {"CutItem", "CopyItem", "ClearItem", "UpItem", "DownItem", "PasteItem", "GroupItem", "UnGroupItem", "ArrangeItem",
          "CenteringItem", "UndoItem", "BoldBtn", "FontNameCombo"},
         {"DesignBtn", "EditBtn", "EditItem", "Mag150Item"},
         {"SheetBtn", "CharBtn", "Mag100Item"}},
        {"card editor, link mode does not stop pasting on a card",
         [](TCommandSnapshot& s) { s = CardEditor(0); s.ClipboardUsable = true; s.LinkMode = true; },
         {"PasteItem", "PasteSpecialItem"},
         {}},
        {"card editor, empty card",
         [](TCommandSnapshot& s) { s = CardEditor(0); s.CardHasObjects = false; },
         {},
         {"SelectAllItem"}},
        {"one unlocked object",
         [](TCommandSnapshot& s) { s = CardEditor(1); },
         {"CutItem", "CopyItem", "ClearItem", "UpItem", "DownItem", "CenteringItem", "VerCenterItem", "verHorCenterItem"},
         {"GroupItem", "UnGroupItem", "ArrangeItem", "ShiftLeftItem", "HorArrangeItem"}},
        {"one group",
         [](TCommandSnapshot& s) { s = CardEditor(1, 0, 1); },
         {"UnGroupItem", "CenteringItem"},
         {"GroupItem", "ArrangeItem"}},
        {"two unlocked objects",
         [](TCommandSnapshot& s) { s = CardEditor(2); },
         {"GroupItem", "ArrangeItem", "ShiftLeftItem", "ShiftRightItem", "ShiftTopItem", "ShiftBottomItem", "HorizontalItem",
          "VerticalItem", "VerArrangeItem", "HorArrangeItem", "CenteringItem"},
         {"UnGroupItem"}},
        {"three objects, one locked",
         [](TCommandSnapshot& s) { s = CardEditor(3, 1); },
         {"GroupItem", "CutItem", "ClearItem"},
         {"ArrangeItem", "ShiftLeftItem", "CenteringItem", "HorCenterItem"}},
        {"two groups",
         [](TCommandSnapshot& s) { s = CardEditor(2, 0, 2); },
         {"GroupItem", "ArrangeItem"},
         {"UnGroupItem"}},
        {"the rectangle tool is checked",
         [](TCommandSnapshot& s) { s = CardEditor(0); s.DrawMode = 2; },
         {},
         {},
         {"RectangleBtn", "RectangleItem"},
         {"EditBtn", "EditItem", "CharBtn"}},
    };
    // The four lists are independent, so one command can be in two of them: EditBtn is both
    // enabled and checked when nothing is selected on a card. EXPECT rather than ASSERT lets one
    // run report every wrong command, with the row named by the trace.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TCommandSnapshot s;
        row.setUp(s);
        const TCommandStates r = UpdateCommands(s);
        for (const char* n : row.on) EXPECT_TRUE(r.IsEnabled(QString::fromLatin1(n))) << n;
        for (const char* n : row.off) EXPECT_FALSE(r.IsEnabled(QString::fromLatin1(n))) << n;
        for (const char* n : row.checked) EXPECT_TRUE(r.IsChecked(QString::fromLatin1(n))) << n;
        for (const char* n : row.unchecked) EXPECT_FALSE(r.IsChecked(QString::fromLatin1(n))) << n;
    }
}

TEST(UpdateCommands, CaptionStatusPanelsAndBottomPanel) {
    // `colors` is true only where something is selected and neither a lock nor a group is part of
    // it.
    struct Case {
        TCommandSnapshot s;
        QString caption, paper, selection;
        bool bottom, colors;
    };
    // Two objects remain selected in this snapshot, yet the sheet view must show no selection text
    // and no bottom panel.
    TCommandSnapshot sheet = CardEditor(2);
    sheet.EditorState = 2;
    TCommandSnapshot one = CardEditor(1);
    // The kind name goes in front of the selection text for a single object. A single object
    // without one, as in the last case, gets the bare text; several objects get their number
    // instead.
    one.SingleKindName = QStringLiteral(u"四角形");
    const std::vector<Case> cases{
        {TCommandSnapshot{}, QStringLiteral(u"モリバンテラ２"), {}, {}, false, false},
        {sheet, QStringLiteral(u"モリバンテラ２ - 宛名"), QStringLiteral(u"MB-2112"), {}, false, false},
        {CardEditor(0), QStringLiteral(u"モリバンテラ２ - 宛名"), QStringLiteral(u"MB-2112"), {}, true, false},
        {one, QStringLiteral(u"モリバンテラ２ - 宛名"), QStringLiteral(u"MB-2112"), QStringLiteral(u"四角形オブジェクト選択中"), true, true},
        {CardEditor(3), QStringLiteral(u"モリバンテラ２ - 宛名"), QStringLiteral(u"MB-2112"), QStringLiteral(u"複数オブジェクト(3)選択中"), true, true},
        // A locked object or a group among the selection: no colours.
        {CardEditor(3, 1), {}, {}, QStringLiteral(u"複数オブジェクト(3)選択中"), true, false},
        {CardEditor(1, 0, 1), {}, {}, QStringLiteral(u"オブジェクト選択中"), true, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const TCommandStates r = UpdateCommands(cases[i].s);
        // Cases with an empty caption test only the selection and the colours, so their caption
        // and paper name are skipped.
        if (!cases[i].caption.isEmpty()) {
            EXPECT_EQ(r.Caption, cases[i].caption);
            EXPECT_EQ(r.PaperPanel, cases[i].paper);
        }
        EXPECT_EQ(r.SelectionPanel, cases[i].selection);
        EXPECT_EQ(r.BottomPanelVisible, cases[i].bottom);
        EXPECT_EQ(r.ColorGridEnabled, cases[i].colors);
    }
}

TEST(UpdateCommands, TextToolsFollowTheSelection) {
    // One unlocked text object, centred, bold, in fit-to-frame mode: the size box is empty.
    TCommandSnapshot s = CardEditor(1);
    // The font boxes and the buttons have separate switches. Both are on here; the second snapshot
    // below turns on only the boxes.
    s.CharTools.FontBoxesEnabled = true;
    s.CharTools.ButtonsEnabled = true;
    s.CharTools.FontName = QStringLiteral(u"ＭＳ 明朝");
    // Size 0 means there is no size to show, and it must come out as an empty string rather than
    // "0".
    s.CharTools.FontSize = 0;
    s.CharTools.CharShift = csCenter;
    s.CharTools.Bold = true;
    s.CharTools.Vertical = true;
    s.CharTools.FixedFrame = true;
    TCommandStates r = UpdateCommands(s);
    EXPECT_EQ(r.FontName, QStringLiteral(u"ＭＳ 明朝"));
    EXPECT_EQ(r.FontSize, QString());
    for (const char* n : {"CharLeftBtn", "CharIntervalBtn", "BoldBtn", "UnderlineBtn", "FreeFrameBtn", "FontSizeCombo"})
        EXPECT_TRUE(r.IsEnabled(QString::fromLatin1(n))) << n;
    // Enabled and checked are separate answers. CharLeftBtn and FreeFrameBtn are enabled above but
    // unchecked here, because the snapshot is centred and has a fixed frame.
    for (const char* n : {"CharCenterBtn", "BoldBtn", "VerticalBtn", "FixedFrameBtn"}) EXPECT_TRUE(r.IsChecked(QString::fromLatin1(n))) << n;
    for (const char* n : {"CharLeftBtn", "ItalicBtn", "FreeFrameBtn"}) EXPECT_FALSE(r.IsChecked(QString::fromLatin1(n))) << n;

    // Several objects: only the font boxes, with their common size.
    s = CardEditor(2);
    // CardEditor(2) has replaced the whole snapshot, so bold, centring and the fixed frame from
    // the first half are gone.
    s.CharTools.FontBoxesEnabled = true;
    s.CharTools.FontSize = 12;
    r = UpdateCommands(s);
    EXPECT_TRUE(r.IsEnabled(QStringLiteral("FontNameCombo")));
    EXPECT_EQ(r.FontSize, QStringLiteral("12"));
    EXPECT_FALSE(r.IsEnabled(QStringLiteral("BoldBtn")));
    // With the buttons off, the free frame button is not shown as checked either, although no
    // fixed frame is set in this half.
    EXPECT_FALSE(r.IsChecked(QStringLiteral("FreeFrameBtn")));

    // The sheet view ignores whatever the extension says.
    s.EditorState = 2;
    // Only EditorState has changed since the last call. The boxes are still switched on with size
    // 12 in the snapshot, so the disabled box and the empty size come from the view alone.
    r = UpdateCommands(s);
    EXPECT_FALSE(r.IsEnabled(QStringLiteral("FontNameCombo")));
    EXPECT_EQ(r.FontSize, QString());
}

}  // namespace
