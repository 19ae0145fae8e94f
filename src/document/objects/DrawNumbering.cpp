/*
 * Turns a numbering index and a moment in time into the one line of text that the object prints.
 * PrintOn reads the replaceable clock, LineFor fills a fresh formatter from the numbering
 * property, and PrintText receives the result as a list of one line.
 */
#include "document/objects/DrawNumbering.h"

#include "document/objects/DrawingContext.h"
#include "document/objects/Numbering.h"

namespace {

QDateTime SystemClock() { return QDateTime::currentDateTime(); }

// Answers a reference to the stored function pointer, so one function serves both to read the
// clock and, in SetClock, to replace it.
QDateTime (*&Clock())() {
    static QDateTime (*clock)() = &SystemClock;
    return clock;
}

}  // namespace

TDrawNumbering::TDrawNumbering() : m_numberingProperty(AddProperty<TNumberingProperty>()) {}

const TDrawObjectClass& TDrawNumbering::Class() {
    static const TDrawObjectClass cls{"TDrawNumbering", &ConstructDrawObject<TDrawNumbering>};
    return cls;
}

QString TDrawNumbering::LineFor(const TDrawingContext& context, const QDateTime& now) const {
    TNumbering numbering;
    numbering.FullWidth = m_numberingProperty.FullWidth;
    numbering.SetDate(now);
    numbering.SetFormat(m_numberingProperty.Format);
    return numbering.FormatNumber(m_numberingProperty.ValueAt(context.NumberingIndex()));
}

void TDrawNumbering::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) {
    PrintText(output, offset, context, QStringList{LineFor(context, Clock()())});
}

void TDrawNumbering::SetClock(QDateTime (*clock)()) { Clock() = clock ? clock : &SystemClock; }
