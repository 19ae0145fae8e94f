#pragma once
// A straight line between two points with an outline style and optional open arrowheads at
// either or both ends.

#include "document/properties/ArrowProperty.h"
#include "document/objects/DrawObject.h"
#include "document/properties/LineProperty.h"
#include "document/properties/StEdProperty.h"
#include "graphics/GraphicsOpe.h"

#include <vector>

// The points of a line's arrowheads, in the unit of the points given: for each arrowhead the
// tip followed by its two wings.
std::vector<QPointF> ArrowPoints(QPointF start, QPointF end, const TArrowProperty& arrow, double length);

class TLineElement : public TGraphicsElement {
public:
    TLineElement(TFloatPoint offset, const TLineProperty& line, const TArrowProperty& arrow, const TStEdProperty& stEd)
        : offset(offset), line(line), arrow(arrow), stEd(stEd) {}

    // The line from start to end with the outline's pen, then each arrowhead as two strokes
    // from its tip.
    void drawOn(IGraphicsContext& context) override;
    bool PlaysOnAnyThread() const override { return true; }
    // The rectangle spanning both end points and every arrowhead point, shifted by the offset
    // and grown by half the line width.
    void getDrawingBox(TFloatRect& box) const override;

    TFloatPoint offset;  // millimetres
    TLineProperty line;
    TArrowProperty arrow;
    TStEdProperty stEd;

private:
    // Start and end in millimetres, shifted by the offset.
    void Points(QPointF& start, QPointF& end) const;
};

class TDrawLine : public TDrawObject {
public:
    TDrawLine();

    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }

    TStEdProperty& StEdProperty() const { return m_stEdProperty; }
    TLineProperty& LineProperty() const { return m_lineProperty; }
    TArrowProperty& ArrowProperty() const { return m_arrowProperty; }

    // The normalised rectangle of the two end points, widened to the arrowhead points, grown on
    // every side by half the device line width (integer) + 1.
    void GetBoundingBox(const TCoordSystem& system, TRect& box) const override;
    // The normalised rectangle of the two end points.
    void GetCoordBox(TCoordRect& box) const override;
    void MoveBy(int32_t dx, int32_t dy) override;
    // Hit within the tolerance of the line (half its width, at least 10 pixels).
    bool HitTest(const TCoordSystem& system, QPoint point) const override;
    // The rubber band catches a line whose segment touches the rectangle.
    bool IsInsideRect(const TCoordSystem& system, const TRect& rect) const override;
    bool IntersectsRect(const TCoordSystem& system, const TRect& rect) const override;
    // A line from start to end shifted by offset, with the canvas's current pen.
    void DrawGhost(const TCoordSystem& system, TCanvas& canvas, QPoint offset) override;
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;
    // Part 0 is the line's colour (clNone turns the stroke off); other parts have none.
    std::unique_ptr<TColorUndoInfo> ChangeColor(TColor color, int part) override;
    void RestoreColor(const TColorUndoInfo& undo, int part) override;
    const char* GetModifierClass() const override { return "TLineModifier"; }

    QPoint DeviceStart(const TCoordSystem& system) const;
    QPoint DeviceEnd(const TCoordSystem& system) const;

private:
    TStEdProperty& m_stEdProperty;
    TLineProperty& m_lineProperty;
    TArrowProperty& m_arrowProperty;
};
