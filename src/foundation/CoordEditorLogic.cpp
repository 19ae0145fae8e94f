/*
 * Keeps the bound length in hundredths of a millimetre and the text in the edit box in step, with
 * the offset between them. Typed text goes through ParseText, gains the offset, is range-checked
 * and stored; the other way, the value loses the offset and show formats it and remembers the
 * text. Stepping compares the box with that remembered text to detect typing still to be accepted,
 * so text set without show would count as typing. Sums stay in 64 bits until they are known to fit
 * the 32-bit value.
 */
#include "foundation/CoordEditorLogic.h"

#include "foundation/FixedFormat.h"
#include "foundation/Geometry.h"
#include "foundation/UserPrompt.h"

#include <cmath>
#include <limits>

namespace {

const QString kUnit = QStringLiteral("mm");
// Below the int32_t maximum of 2147483647, so a result within it converts without overflow.
constexpr long double kLimit = 2000000000.0L;
constexpr int64_t kStepLimit = 2000000000;

QString formatError() { return QStringLiteral(u"書式が違います"); }
QString unitError() { return QStringLiteral(u"単位が違っています"); }
QString rangeError() { return QStringLiteral(u"数値が大きすぎます"); }

bool fitsInt32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Rounds toward negative infinity where C++ division truncates: -50 / 100 gives 0, which the
// correction makes -1. b must not be 0.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// Calls the view at once, so its controls must already exist; with no value bound they start
// disabled and the label hidden.
TCoordEditorLogic::TCoordEditorLogic(ICoordEditorView& view, uint32_t options) : m_view(view), m_options(options) {
    updateControls();
}

QString TCoordEditorLogic::FormatHundredths(int64_t h) {
    // The sign is split off because -5 / 100 is 0 and would lose it; unsigned negation also holds
    // for the lowest int64_t.
    const uint64_t a = h < 0 ? uint64_t(0) - uint64_t(h) : uint64_t(h);
    return QStringLiteral("%1%2.%3")
        .arg(h < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(static_cast<int>(a % 100), 2, 10, QLatin1Char('0'));
}

TCoordEditorLogic::TParsed TCoordEditorLogic::ParseText(const QString& text) {
    // The numeric part is the longest prefix of digits, "-" and "."; the rest is the unit.
    qsizetype n = 0;
    while (n < text.size()) {
        const QChar c = text.at(n);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('.'))) break;
        ++n;
    }
    long double x = 0;
    try {
        // The loop ignores the order of the characters, so "1-2" gets this far; judging the number
        // is left to ParseFixedFloat.
        x = ParseFixedFloat(text.left(n));
    } catch (const EConvertError&) {
        return {std::nullopt, formatError()};
    }
    const QString unit = text.mid(n).toLower();
    long double hundredths = 0;
    if (unit.isEmpty())
        hundredths = x * 100.0L;
    else if (unit == QLatin1String("i") || unit == QLatin1String("in") || unit == QLatin1String("inch"))
        hundredths = kMmPerInch * x * 100.0L;
    else if (unit == QLatin1String("p") || unit == QLatin1String("pt") || unit == QLatin1String("point"))
        hundredths = kMmPerPoint * x * 100.0L;
    else
        return {std::nullopt, unitError()};
    // The negated form also rejects a NaN, which fails both comparisons.
    if (!(hundredths >= -kLimit && hundredths <= kLimit)) return {std::nullopt, rangeError()};
    return {static_cast<int32_t>(std::nearbyint(hundredths)), QString()};
}

void TCoordEditorLogic::show(int64_t relative) {
    m_shown = FormatHundredths(relative);
    m_view.SetEditText(m_shown);
}

void TCoordEditorLogic::showValue() {
    if (m_value) show(int64_t(m_value->Value) - m_offset);
}

void TCoordEditorLogic::updateControls() {
    m_view.SetControlsEnabled(m_enabled && m_value != nullptr);
    m_view.SetUnitLabel(m_value ? kUnit : QString(), m_value != nullptr);
}

void TCoordEditorLogic::changed() {
    if (OnChange) OnChange();
}

void TCoordEditorLogic::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    updateControls();
}

void TCoordEditorLogic::SetValue(TCoordValue* value) {
    m_value = value;
    if (m_value) {
        showValue();
    } else {
        m_shown.clear();
        m_view.SetEditText(QString());
    }
    updateControls();
}

void TCoordEditorLogic::SetOffset(int32_t offset) {
    m_offset = offset;
    // Only the display moves: Value 500 with offset 200 shows "3.00". Typing not yet accepted is
    // overwritten.
    showValue();
}

bool TCoordEditorLogic::Validate() {
    if (!m_value) return true;
    if (m_inError) return false;
    const TParsed parsed = ParseText(m_view.EditText());
    QString error = parsed.Error;
    int64_t sum = 0;
    if (parsed.Hundredths) {
        sum = int64_t(*parsed.Hundredths) + m_offset;
        if (!fitsInt32(sum)) error = rangeError();
    }
    if (!error.isEmpty()) {
        // Set before the message, since losing the focus to it may call Validate again while the
        // bad text is still in the box.
        m_inError = true;
        UserPrompt().Error(error);
        showValue();
        m_view.FocusEdit();
        m_inError = false;
        return false;
    }
    // The limit applies to the stored sum, not to the typed number: with offset 200, typing -1
    // stores 100 and is accepted.
    if (!(m_options & AllowNegative) && sum < 0) sum = 0;
    // Rewrites the box even when the value is unchanged, so "1.5" becomes "1.50" and a typed inch
    // or point length appears in millimetres.
    show(sum - m_offset);
    if (sum != m_value->Value) {
        m_value->Value = static_cast<int32_t>(sum);
        changed();
    }
    return true;
}

void TCoordEditorLogic::StepUp() {
    if (!m_value) return;
    if (m_view.EditText() != m_shown && !Validate()) return;
    m_view.FocusEdit();
    // The next whole millimetre above the shown value, for negative values too.
    const int64_t shown = int64_t(m_value->Value) - m_offset;
    // Shown 150 gives 200, shown 200 gives 300 and shown -50 gives 0.
    const int64_t d = (floorDiv(shown, 100) + 1) * 100;
    const int64_t a = d + m_offset;
    if (d <= kStepLimit && fitsInt32(a)) {
        show(d);
        m_value->Value = static_cast<int32_t>(a);
    }
    changed();
}

void TCoordEditorLogic::StepDown() {
    if (!m_value) return;
    if (m_view.EditText() != m_shown && !Validate()) return;
    m_view.FocusEdit();
    // The next whole millimetre below the shown value, for negative values too.
    const int64_t shown = int64_t(m_value->Value) - m_offset;
    // StepUp's rule mirrored through negation: shown 150 gives floorDiv(-150, 100) = -2 and so
    // 100; shown -50 gives -100.
    const int64_t d = -(floorDiv(-shown, 100) + 1) * 100;
    int64_t a = d + m_offset;
    if (!(m_options & AllowNegative) && a < 0) a = 0;
    if (d >= -kStepLimit && fitsInt32(a)) {
        // Shows a - m_offset rather than d, because a may just have been raised to 0.
        show(a - m_offset);
        m_value->Value = static_cast<int32_t>(a);
    }
    changed();
}
