/*
 * Keeps working copies of the grid settings and guide positions: Load reads the sheet, edits touch
 * only the copy, and Apply writes back what changed. The guide lists hold sorted texts relative to
 * the origin, while the editor's Value is a plane value, so the origin is subtracted on the way
 * into a list and added on the way out. A single guide has no list; its clamped value and the way
 * of closing become a result code, which ApplyGuideLineResult carries out on the sheet.
 */
#include "editor/GuideGridLogic.h"

#include "document/sheet/SheetObject.h"
#include "foundation/CoordEditorLogic.h"
#include "foundation/FixedFormat.h"

#include <algorithm>

// ---- grid

void TGridSetLogic::Load(const TSheetObject& sheet) {
    ShowGrid = sheet.ShowGrid;
    SnapToGrid = sheet.SnapToGrid;
    GridLines = sheet.GridLines;
    Pitch = sheet.GridPitch;
    SettingChange(TSender::None);
    Changed = false;
}

bool TGridSetLogic::SettingChange(TSender sender) {
    if (sender != TSender::None) Changed = true;
    // Only an edit of the pitch itself is corrected: 40 becomes 100 and the caller must show it
    // again.
    if (sender == TSender::Pitch && Pitch.Value < kMinPitch) {
        Pitch.Value = kMinPitch;
        return true;
    }
    return false;
}

bool TGridSetLogic::Apply(TSheetObject& sheet) const {
    if (!Changed) return false;
    sheet.ShowGrid = ShowGrid;
    sheet.SnapToGrid = SnapToGrid;
    sheet.GridLines = GridLines;
    sheet.GridPitch = Pitch;
    sheet.Modified = true;
    return true;
}

// ---- guide list

QString TGuideSetLogic::PositionText(int32_t relative) { return TCoordEditorLogic::FormatHundredths(relative); }

int TGuideSetLogic::InsertSorted(QStringList& list, int32_t relative) {
    const double mm = relative / 100.0;
    for (int i = 0; i < list.size(); ++i) {
        // Compares numbers, not texts, since "12.50" would sort before "5.00" as text. With 1.00,
        // 5.00, 9.00 listed, 500 goes in before 9.00 and gives index 2.
        if (ParseFixedFloat(list[i]) > mm) {
            list.insert(i, PositionText(relative));
            return i;
        }
    }
    list.append(PositionText(relative));
    return static_cast<int>(list.size()) - 1;
}

void TGuideSetLogic::Load(const TSheetObject& sheet, TCoordPoint extent, TCoordPoint origin) {
    // Stored before ShowPage, because selecting the first entry already adds the origin to get
    // Value.
    m_extent = extent;
    m_origin = origin;
    for (auto& page : m_pages) page.clear();
    for (int i = 0; i < sheet.HorizontalGuides.Count(); ++i)
        InsertSorted(m_pages[0], sheet.HorizontalGuides.Items(i).Value - origin.X.Value);
    for (int i = 0; i < sheet.VerticalGuides.Count(); ++i)
        InsertSorted(m_pages[1], sheet.VerticalGuides.Items(i).Value - origin.Y.Value);
    SnapToGuides = sheet.SnapToGuides;
    ShowPage(0);
    Changed = false;
}

int32_t TGuideSetLogic::PlaneValue(int index) const {
    TCoordValue v;
    v.SetTextValue(m_pages[m_page].at(index));
    return v.Value + Offset();
}

int32_t TGuideSetLogic::highLimit() const {
    const int32_t e = m_page == 0 ? m_extent.X.Value : m_extent.Y.Value;
    // The max keeps the upper limit from falling below the lower one, which std::clamp requires.
    // Extent 9000 and origin 200 give 8800; extent 300 would give 100, so 200 is used.
    return std::max(e - Offset(), Offset());
}

void TGuideSetLogic::ShowPage(int page) {
    m_page = std::clamp(page, 0, 1);
    // On an empty page the selection stays -1 and Value keeps its old number, so check
    // EditorEnabled before using it.
    m_selected = -1;
    if (!Items().isEmpty()) Select(0);
}

void TGuideSetLogic::Select(int index) {
    if (index < 0 || index >= Items().size()) return;
    m_selected = index;
    Value.Value = PlaneValue(index);
}

bool TGuideSetLogic::ValueChanged() {
    if (m_selected < 0) return false;
    const int32_t clamped = std::clamp(Value.Value, lowLimit(), highLimit());
    const bool wasClamped = clamped != Value.Value;
    Value.Value = clamped;
    QStringList& list = m_pages[m_page];
    // The old text leaves the list first, so the entry is not sorted against itself. With origin
    // 200 and 1.00, 5.00, 9.00 listed, changing the first to plane value 800 inserts "6.00" at
    // index 1, and the selection follows it.
    list.removeAt(m_selected);
    m_selected = InsertSorted(list, clamped - Offset());
    Changed = true;
    return wasClamped;
}

void TGuideSetLogic::Add() {
    m_selected = InsertSorted(m_pages[m_page], 0);
    Value.Value = Offset();
    Changed = true;
}

void TGuideSetLogic::Delete() {
    if (m_selected < 0) return;
    QStringList& list = m_pages[m_page];
    const int at = m_selected;
    list.removeAt(at);
    Changed = true;
    m_selected = -1;
    if (list.isEmpty()) return;
    // The following entry has moved up to the same index; after deleting the last of three, min(2,
    // 1) selects the new last one.
    Select(std::min<int>(at, static_cast<int>(list.size()) - 1));
}

void TGuideSetLogic::DeleteAll() {
    for (auto& page : m_pages) page.clear();
    m_selected = -1;
    Changed = true;
}

bool TGuideSetLogic::MoveSelection(int delta) {
    const int to = m_selected + delta;
    // Without the test for no selection, -1 plus 1 would select entry 0.
    if (m_selected < 0 || to < 0 || to >= Items().size()) return false;
    Select(to);
    return true;
}

bool TGuideSetLogic::Apply(TSheetObject& sheet) const {
    bool changed = false;
    // One flag covers both pages, so an edit on either rewrites both lists.
    if (Changed) {
        TCoordValue v;
        sheet.HorizontalGuides.Clear();
        for (const QString& text : m_pages[0]) {
            v.SetTextValue(text);
            sheet.HorizontalGuides.Add(v.Value + m_origin.X.Value);
        }
        sheet.VerticalGuides.Clear();
        for (const QString& text : m_pages[1]) {
            v.SetTextValue(text);
            sheet.VerticalGuides.Add(v.Value + m_origin.Y.Value);
        }
        changed = true;
    }
    // Compared with the sheet directly, because setting SnapToGuides does not set Changed.
    if (SnapToGuides != sheet.SnapToGuides) {
        sheet.SnapToGuides = SnapToGuides;
        changed = true;
    }
    if (changed) sheet.Modified = true;
    return changed;
}

// ---- one guide line

bool TGuideLineLogic::PositionChanged() {
    Changed = true;
    // Same limits as in the list dialog, with the max again keeping the range valid on a very
    // small card.
    const int32_t clamped = std::clamp(Value.Value, m_origin, std::max(m_extent - m_origin, m_origin));
    const bool wasClamped = clamped != Value.Value;
    Value.Value = clamped;
    return wasClamped;
}

int TGuideLineLogic::Result(TClose how) const {
    switch (how) {
    case TClose::OK: return Changed ? kGuideMoved : kGuideUnchanged;
    case TClose::Delete: return kGuideDelete;
    // Cancel drops the edit even when Changed is set.
    case TClose::Cancel: break;
    }
    return kGuideUnchanged;
}

bool ApplyGuideLineResult(TSheetObject& sheet, TGuideLineList& list, int index, int result, int32_t value) {
    if (result != kGuideMoved && result != kGuideDelete) return false;
    if (index < 0 || index >= list.Count()) return false;
    // Deleted before the new value is added, while index still refers to the chosen guide.
    list.Delete(index);
    if (result == kGuideMoved) list.Add(value);
    sheet.Modified = true;
    return true;
}
