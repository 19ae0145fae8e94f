#pragma once
// The rules of the sheet view of a merge sheet, without widgets: which record each label shows,
// which record a click on a label selects, and when labels may be dragged and dropped. The
// sheet view's merge-aware painter and drag-dropper (TTVSheetEdPainter, TTVSheetEdDragDropper)
// only apply them.
//
// In shared design on a repeated paper with n labels, the labels of one page show n consecutive
// records: label i shows record r − (r mod n) + d(i), where r is the record the view stands on
// and d(i) is the label's place in reading order (on a turned paper as the print reads it), so
// the view shows every label with the record the print gives it. In every other design all
// labels show record r. A label whose record is negative or not below the merge record count
// shows nothing.

#include <cstdint>
#include <optional>

class TCardObject;
class TSheetObject;

// The record label labelIndex shows while the view stands on record `record`; none when the
// label shows nothing.
std::optional<int32_t> TVPlaneRecord(const TSheetObject& sheet, int labelIndex, int32_t record);

// The record a click on label labelIndex moves the view to: only in shared design on a repeated
// paper, and only to a record that exists; none otherwise (the click then selects the card).
std::optional<int32_t> TVSelectedRecord(const TSheetObject& sheet, int labelIndex, int32_t record);

// Whether the view shares one card between labels of a repeated paper (records step by label).
bool TVStepsRecordsByLabel(const TSheetObject& sheet);

// A label may be dragged only when its card has no link tag (and the design is per label).
bool TVCanDragCard(const TSheetObject& sheet, const TCardObject* card);

// While the sheet is in link mode, no label accepts a drop.
bool TVRefusesDrops(const TSheetObject& sheet);
