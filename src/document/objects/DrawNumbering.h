#pragma once
// The numbering object: a text frame whose one line is made at drawing time from its format:
// a running number (initial value + numbering index × step), the date and time, or both.

#include "document/objects/DrawCharacter.h"
#include "document/properties/NumberingProperty.h"

#include <QDateTime>

class TDrawNumbering : public TDrawCharacter_Template {
public:
    TDrawNumbering();
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }

    TNumberingProperty& NumberingProperty() const { return m_numberingProperty; }

    // The line for the card being drawn (its numbering index from the context) at that time.
    QString LineFor(const TDrawingContext& context, const QDateTime& now) const;
    // The frame, then the line at the current date and time.
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;

    // The clock date tokens read (the current local time); tests set a fixed one. None restores
    // the real clock.
    static void SetClock(QDateTime (*clock)());

private:
    TNumberingProperty& m_numberingProperty;
};
