/*
 * Index arithmetic for a record-number box, as functions without state: indexes count from zero,
 * while the numbers shown and typed count from one.
 */
#include "merge/PutinRecNo.h"

#include <algorithm>

namespace putinrecno {

QString DisplayText(bool hasMergeInfo, int64_t recordCount, int64_t index) {
    if (!hasMergeInfo) return {};
    if (recordCount <= 0) return QStringLiteral("0");
    return QString::number(index + 1);
}

int64_t ApplyText(const QString& text, int64_t current, int64_t recordCount) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // With no records clamp's upper bound would be below its lower one, so the index is returned
    // unchanged first.
    if (!ok || recordCount <= 0) return current;
    return std::clamp<int64_t>(value - 1, 0, recordCount - 1);
}

int64_t StepUp(int64_t current, int64_t recordCount, bool byPages, int labelsPerSheet) {
    // With 5 labels, index 7 goes to 7 - 2 + 5 = 10, provided record 10 exists.
    const int64_t next = (byPages && labelsPerSheet > 0) ? current - current % labelsPerSheet + labelsPerSheet : current + 1;
    return next < recordCount ? next : current;
}

int64_t StepDown(int64_t current, bool byPages, int labelsPerSheet) {
    const int64_t prior = (byPages && labelsPerSheet > 0) ? current - current % labelsPerSheet - labelsPerSheet : current - 1;
    return std::max<int64_t>(prior, 0);
}

}  // namespace putinrecno
