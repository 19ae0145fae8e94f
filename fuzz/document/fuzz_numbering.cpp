// Numbering formats on arbitrary text with any 64-bit value and date: tokenising and formatting
// must never crash or hang, and the number is always printed whole.

#include "document/objects/Numbering.h"

#include <QString>

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    int64_t value;
    std::memcpy(&value, data, 8);
    uint32_t days;
    std::memcpy(&days, data + 8, 4);
    const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data + 12), static_cast<qsizetype>(size - 12));
    if (format.size() > 4000) return 0;
    TNumbering n;
    n.FullWidth = days & 1;
    n.SetDate(QDateTime(QDate(1800, 1, 1).addDays(days % 200000), QTime(days % 24, days % 60)));
    n.SetFormat(format);
    const QString out = n.FormatNumber(value);
    // With placeholders and no literal text or dates, every digit of the value is printed.
    bool plain = !format.isEmpty() && !n.FullWidth;
    for (QChar c : format) plain &= c == QLatin1Char('#') || c == QLatin1Char('0');
    if (plain && value >= 0) {
        const QString digits = QString::number(value);
        if (!out.endsWith(digits)) std::abort();
    }
    return 0;
}
