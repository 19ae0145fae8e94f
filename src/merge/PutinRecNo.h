#pragma once

// The rules of the record-number box: what it shows and where its buttons and typed numbers go.
// The widget is TPutinRecNoEditor in merge_ui.

#include <QString>

#include <cstdint>

namespace putinrecno {

// The text shown for a record index: empty without merge information, "0" with no records,
// else index + 1.
QString DisplayText(bool hasMergeInfo, int64_t recordCount, int64_t index);
// The index a typed text applies: value − 1, clamped to 0 .. count − 1; the current index when
// the text is not a number.
int64_t ApplyText(const QString& text, int64_t current, int64_t recordCount);
// The up button: the next record; by pages the first record of the next sheet (L labels per
// sheet) unless that is past the last record (then the index stays).
int64_t StepUp(int64_t current, int64_t recordCount, bool byPages, int labelsPerSheet);
// The down button: the previous record (at least 0); by pages the first record of the previous
// sheet, at least 0.
int64_t StepDown(int64_t current, bool byPages, int labelsPerSheet);

}  // namespace putinrecno
