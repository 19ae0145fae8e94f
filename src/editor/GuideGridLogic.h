#pragma once
// The rules of the grid dialog, the guide bar dialog and the single guide-line dialog, without
// widgets: the dialogs (GuideGridDlg) only mirror these objects into their controls.
//
// Guide positions are plane values in hundredths of a millimetre; the dialogs show them in
// millimetres relative to the label's inner top-left corner O (the rulers' origin) and keep them
// between O and E − O, E being the card's drawing extent. Texts have two decimals and a "."
// whatever the user's locale.

#include "foundation/Coordinate.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class TGuideLineList;
class TSheetObject;

// "グリッドの設定".
class TGridSetLogic {
public:
    static constexpr int32_t kMinPitch = 100;  // 1.00 mm
    enum class TSender { None, Display, Snap, Style, Pitch };

    bool ShowGrid = false;
    bool SnapToGrid = false;
    bool GridLines = false;
    TCoordValue Pitch{500};
    bool Changed = false;

    // Takes the sheet's settings; nothing counts as changed yet.
    void Load(const TSheetObject& sheet);
    // After a control changed (the dialog has already stored the new choice in the fields):
    // marks the change; a pitch below 1.00 mm becomes 1.00 mm. Answers true when the pitch was
    // raised (the editor shows it again).
    bool SettingChange(TSender sender);
    // The pitch matters unless the grid is neither shown nor snapped to.
    bool PitchEnabled() const { return ShowGrid || SnapToGrid; }
    bool StyleEnabled() const { return ShowGrid; }
    // OK: when something changed, writes the settings and marks the sheet modified (they are
    // saved with the document). Answers whether it changed the sheet.
    bool Apply(TSheetObject& sheet) const;
};

// "ｶﾞｲﾄﾞﾊﾞｰの設定": page 0 "水平方向" (the X positions, drawn as vertical bars), page 1
// "垂直方向" (the Y positions).
class TGuideSetLogic {
public:
    // The listed text of a position relative to O: 1250 → "12.50".
    static QString PositionText(int32_t relative);
    // Inserts the text of relative before the first entry whose value is greater (equal values
    // go after the existing ones); answers its index.
    static int InsertSorted(QStringList& list, int32_t relative);

    // Fills both pages from the sheet, shows page 0 and selects its first entry.
    void Load(const TSheetObject& sheet, TCoordPoint extent, TCoordPoint origin);

    int Page() const { return m_page; }
    const QStringList& Items() const { return m_pages[m_page]; }
    const QStringList& Items(int page) const { return m_pages[page]; }
    // The selected entry of the shown page, -1 for none.
    int Selected() const { return m_selected; }
    // O of the shown page's axis: the editor's offset.
    int32_t Offset() const { return m_page == 0 ? m_origin.X.Value : m_origin.Y.Value; }
    // The plane value of an entry of the shown page.
    int32_t PlaneValue(int index) const;

    // The value bound to the editor (a plane value); the editor is enabled when an entry is
    // selected, and the delete button with it.
    TCoordValue Value;
    bool EditorEnabled() const { return m_selected >= 0; }
    bool DeleteEnabled() const { return m_selected >= 0; }
    bool Changed = false;
    bool SnapToGuides = false;

    void ShowPage(int page);
    // Selects an entry and reads it into Value (a click in the list).
    void Select(int index);
    // After the editor changed Value: clamps it to O..E − O and moves the selected entry to the
    // sorted place of the new value. Answers true when the value was clamped.
    bool ValueChanged();
    // "追加": a new entry at 0.00 in its sorted place, selected; it counts as a change.
    void Add();
    // "削除": removes the selected entry and selects the one now at its place (or the last).
    void Delete();
    // "すべて削除": both pages.
    void DeleteAll();
    // Up (-1) / Down (+1) in the edit box: the entry above / below, nothing at either end.
    // Answers true when the selection moved.
    bool MoveSelection(int delta);
    // OK: writes changed lists (refilled in list order) and the snap choice to the sheet, marking
    // it modified when either changed. Answers whether it changed the sheet.
    bool Apply(TSheetObject& sheet) const;

private:
    int32_t lowLimit() const { return Offset(); }
    int32_t highLimit() const;

    std::array<QStringList, 2> m_pages;
    int m_page = 0;
    int m_selected = -1;
    TCoordPoint m_extent;
    TCoordPoint m_origin;
};

// Result codes of the guide-line dialog.
enum TGuideLineResult : int { kGuideMoved = 1, kGuideUnchanged = 2, kGuideDelete = 3 };

// "ガイドバー設定": edits a copy of one guide's value.
class TGuideLineLogic {
public:
    TGuideLineLogic(int32_t guide, int32_t extent, int32_t origin) : Value{guide}, m_extent(extent), m_origin(origin) {}

    TCoordValue Value;
    bool Changed = false;
    int32_t Origin() const { return m_origin; }

    // After the editor changed Value: clamps to O..E − O and marks the change; answers true
    // when clamped.
    bool PositionChanged();
    // The answer for how the dialog closed: OK → kGuideMoved when changed, else kGuideUnchanged;
    // cancel → kGuideUnchanged; delete → kGuideDelete.
    enum class TClose { OK, Cancel, Delete };
    int Result(TClose how) const;

private:
    int32_t m_extent;
    int32_t m_origin;
};

// What the guide handle does with the dialog's answer: on kGuideMoved the guide at index is
// removed and one at value added; on kGuideDelete it is removed. Either marks the sheet modified.
// Answers whether the list changed.
bool ApplyGuideLineResult(TSheetObject& sheet, TGuideLineList& list, int index, int result, int32_t value);
