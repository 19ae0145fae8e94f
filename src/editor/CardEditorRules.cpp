/*
 * Computes answers for the card editor without holding editor state: every input arrives as a
 * parameter, and only the three menu tables persist between calls. Mouse positions in pixels are
 * converted to logical units, compared there with grid lines, label edges and guides, and
 * converted back when a pixel result is needed. Most placement functions return a shift for the
 * caller to apply, not a new position. The enabling tests all start from the same selection facts,
 * and the popup test reuses the command flags so that menu and commands agree.
 */
#include "editor/CardEditorRules.h"

#include <cmath>

#include "editor/FrameLayout.h"

#include <algorithm>
#include <cstdlib>

int32_t NudgeStep(bool shift) { return shift ? 10 : 100; }

namespace {
// Towards zero: to the previous multiple of s, or one step when on a multiple; never below 0.
int32_t stepDown(int32_t edge, int32_t s) {
    // An edge at or beyond the border gives 0. With s = 100, an edge at 250 moves by -50 to 200,
    // and one already on 200 moves by -100.
    if (edge < 1) return 0;
    int32_t d = edge % s == 0 ? -s : -(edge % s);
    if (edge + d < 0) d = -edge;
    return d;
}
int32_t stepUp(int32_t edge, int32_t limit, int32_t s) {
    if (edge >= limit) return 0;
    // On a multiple the remainder is 0, so a full step results. Near the limit the step is cut
    // short: edge 1000, limit 1020 and s = 100 give 20.
    int32_t d = s - (edge % s);
    if (edge + d > limit) d = limit - edge;
    return d;
}
}  // namespace

// Only the edge facing the direction of travel is aligned; the same delta is meant for the whole
// box, so its size stays. The step must not be 0, because it is used as a divisor.
QPoint NudgeDelta(TNudgeKey key, const TEdges& r, int32_t w, int32_t h, int32_t step) {
    switch (key) {
    case TNudgeKey::Left: return QPoint(stepDown(r.Left, step), 0);
    case TNudgeKey::Right: return QPoint(stepUp(r.Right, w, step), 0);
    case TNudgeKey::Up: return QPoint(0, stepDown(r.Top, step));
    case TNudgeKey::Down: return QPoint(0, stepUp(r.Bottom, h, step));
    }
    return {};
}

namespace {
// The product is formed in long double because extent times pixels can exceed 32 bits. A plane
// without size gives 0 instead of dividing by zero.
int32_t toLogical(int32_t a, const TSnapAxis& x) {
    return x.DeviceSize <= 0 ? 0 : RoundHalfEven(static_cast<long double>(x.Extent) * a / x.DeviceSize);
}
int32_t toDevice(int32_t v, const TSnapAxis& x) {
    return x.Extent <= 0 ? 0 : RoundHalfEven(static_cast<long double>(v) * x.DeviceSize / x.Extent);
}
}  // namespace

TAxisSnapResult SnapAxis(int32_t device, const TSnapAxis& x) {
    const int32_t v = toLogical(device, x);
    if (x.Grid && x.Pitch > 0) {
        // Grid lines are counted from the ruler origin, not from 0. With Origin 200, Pitch 500 and
        // v = 930, rel is 730, rounds to 500 and yields 700. Rounding the absolute value and
        // restoring the sign treats both sides of the origin alike.
        const int32_t rel = v - x.Origin;
        int32_t d = std::abs(rel) + x.Pitch / 2;
        d -= d % x.Pitch;
        if (rel < 0) d = -d;
        int32_t g = std::clamp(x.Origin + d, 0, x.Extent);
        int32_t best = g;
        // Label edges and guides replace the grid line only when strictly nearer, so on a tie the
        // earlier candidate stays. There is no reach limit here: with the grid on, a point always
        // snaps.
        for (int32_t c : {int32_t(0), x.Extent - x.Origin, x.Extent})
            if (std::abs(c - v) < std::abs(best - v)) best = c;
        if (x.Guides)
            for (int32_t c : x.GuideValues)
                if (std::abs(c - v) < std::abs(best - v)) best = c;
        return {toDevice(best, x), best, true};
    }
    TAxisSnapResult r{device, v, false};
    if (x.Guides) {
        // The reach is measured in pixels, so it feels the same at any zoom. The comparison is
        // strict: 19 pixels away snaps, 20 does not, and of two equally near guides the first in
        // the list wins.
        int bestDistance = kGuideReachPixels;
        for (int32_t c : x.GuideValues) {
            const int32_t p = toDevice(c, x);
            const int distance = std::abs(p - device);
            if (distance < bestDistance) {
                bestDistance = distance;
                r = {p, c, true};
            }
        }
    }
    return r;
}

// Both edges are snapped separately, then one of them decides the shift for the whole box, so its
// size is kept. The result is measured from the position before the move, not from the dragged
// position.
int32_t SnapShiftAxis(int32_t beforeNear, int32_t beforeFar, int32_t movedNear, int32_t movedFar,
                      const TSnapAxis& x) {
    TAxisSnapResult n = SnapAxis(movedNear, x), f = SnapAxis(movedFar, x);
    const int32_t plainNear = toLogical(movedNear, x), plainFar = toLogical(movedFar, x);
    // When a guide caught just one edge, the other is given the nearest of 0, the origin, the far
    // label edge and the extent, at any distance. It can then win below: a guide 120 units off
    // loses to a border 40 units off.
    if (n.Snapped != f.Snapped && x.Guides && !x.Grid) {
        TAxisSnapResult& other = n.Snapped ? f : n;
        const int32_t pos = other.Logical;
        int32_t best = 0;
        for (int32_t c : {x.Origin, x.Extent - x.Origin, x.Extent})
            if (std::abs(c - pos) < std::abs(best - pos)) best = c;
        other = {toDevice(best, x), best, true};
    }
    if (n.Snapped && f.Snapped) {
        // The edge that needs the smaller correction wins; on a tie the far edge does.
        const int32_t moveNear = std::abs(n.Logical - plainNear), moveFar = std::abs(f.Logical - plainFar);
        return moveNear < moveFar ? n.Logical - beforeNear : f.Logical - beforeFar;
    }
    if (n.Snapped) return n.Logical - beforeNear;
    if (f.Snapped) return f.Logical - beforeFar;
    return plainNear - beforeNear;
}

namespace {
int32_t pullInside(int32_t start, int32_t size, int32_t limit) {
    // The far side is corrected first, so a box larger than the limit ends at 0 and overhangs at
    // the far end. Size 300 at 900 with limit 1000 starts at 700; size 1200 starts at 0.
    if (start + size > limit) start = limit - size;
    return start < 0 ? 0 : start;
}
}  // namespace

QPoint PlaceObjectsShift(const TEdges& r, QPoint point, int32_t w, int32_t h) {
    const int32_t left = pullInside(point.x() - r.Width() / 2, r.Width(), w);
    const int32_t top = pullInside(point.y() - r.Height() / 2, r.Height(), h);
    return QPoint(left - r.Left, top - r.Top);
}

TEdges PlaceShapeEdges(QSize visible, QSize natural, QPoint point, int32_t w, int32_t h) {
    int32_t sw = visible.width() * 2 / 3, sh = visible.height() * 2 / 3;
    if (natural.width() > 0 && natural.height() > 0 && sw > 0 && sh > 0) {
        // Keep the proportion: the side that would be too long is recomputed from the other.
        const long double ratio = static_cast<long double>(natural.width()) / natural.height();
        // Only the side that is too long shrinks, so the shape never outgrows the two-thirds box.
        // From 600 × 400, a square picture becomes 400 × 400 and a 3:1 picture 600 × 200.
        if (static_cast<long double>(sw) / sh > ratio)
            sw = RoundHalfEven(sh * ratio);
        else
            sh = RoundHalfEven(sw / ratio);
    }
    const int32_t left = pullInside(point.x() - sw / 2, sw, w);
    const int32_t top = pullInside(point.y() - sh / 2, sh, h);
    return {left, top, left + sw, top + sh};
}

QPoint CenteringShift(const TEdges& r, int32_t w, int32_t h, int flags) {
    // Half the free space minus the present position: a box from 100 to 300 in a width of 1000
    // gets 400 - 100 = 300. Flags 3 centres both axes.
    const int32_t dx = (flags & 2) ? (w + r.Left - r.Right) / 2 - r.Left : 0;
    const int32_t dy = (flags & 1) ? (h + r.Top - r.Bottom) / 2 - r.Top : 0;
    return QPoint(dx, dy);
}

int LockState(int selected, int locked) {
    // Must come first, since an empty selection also has no locked objects and would otherwise
    // answer 3.
    if (selected <= 0) return 0;
    if (locked == 0) return 3;
    return locked >= selected ? 2 : 1;
}

TEditEnabling EditEnabling(const TSelectionFacts& f) {
    const bool any = f.Count > 0;
    const int lock = LockState(f.Count, f.Locked);
    TEditEnabling e{};
    e.Cut = e.Copy = e.Clear = e.UpObject = e.DownObject = any;
    e.Paste = f.ClipboardHasData;
    // A partly locked selection (state 1) enables both Lock and Unlock. Arranging and centring, in
    // contrast, are refused as soon as one object is locked.
    e.Lock = lock == 1 || lock == 3;
    e.Unlock = lock == 1 || lock == 2;
    e.Arrange = f.Count >= 2 && f.Locked == 0;
    e.Centering = f.Count >= 1 && f.Locked == 0;
    e.Grouping = f.Count >= 2;
    e.UnGrouping = f.Count == 1 && f.SingleIsGroup;
    return e;
}

// Tags run on through the three tables: 0–12 here, 13–20 for arranging, 21–23 for centring.
// IsPopupItemEnabled switches on these numbers, so both must change together.
const std::vector<TMenuDef>& PopupMainItems() {
    static const std::vector<TMenuDef> items{
        {0, QStringLiteral("編集"), {}},
        {1, QStringLiteral("既定値に設定"), {}},
        {2, QStringLiteral("切り取り"), QStringLiteral("CTRL+X")},
        {3, QStringLiteral("コピー"), QStringLiteral("CTRL+C")},
        {4, QStringLiteral("貼り付け"), QStringLiteral("CTRL+V")},
        {5, QStringLiteral("グループ化"), {}},
        {6, QStringLiteral("グループ解除 "), {}},
        {7, QStringLiteral("ロック"), {}},
        {8, QStringLiteral("ロック解除"), {}},
        {9, QStringLiteral("上層移動"), QStringLiteral("CTRL+F")},
        {10, QStringLiteral("下層移動"), QStringLiteral("CTRL+B")},
        {11, QStringLiteral("位置揃え"), {}},
        {12, QStringLiteral("ラベル") + QStringLiteral("面中央揃え"), {}},
    };
    return items;
}

const std::vector<TMenuDef>& PopupArrangeItems() {
    static const std::vector<TMenuDef> items{
        {13, QStringLiteral("左揃え"), {}},      {14, QStringLiteral("右揃え"), {}},
        {15, QStringLiteral("上揃え"), {}},      {16, QStringLiteral("下揃え"), {}},
        {17, QStringLiteral("水平等間隔 "), {}}, {18, QStringLiteral("垂直等間隔 "), {}},
        {19, QStringLiteral("上下中央"), {}},    {20, QStringLiteral("左右中央"), {}},
    };
    return items;
}

const std::vector<TMenuDef>& PopupCenteringItems() {
    static const std::vector<TMenuDef> items{
        {21, QStringLiteral("上下中央"), {}},
        {22, QStringLiteral("左右中央"), {}},
        {23, QStringLiteral("上下左右"), {}},
    };
    return items;
}

bool IsPopupItemEnabled(int tag, const TSelectionFacts& f) {
    const TEditEnabling e = EditEnabling(f);
    switch (tag) {
    case 0: return f.Count == 1 && !f.SingleIsGroup;
    case 1: return f.Count == 1;
    case 2: return e.Cut;
    case 3: return e.Copy;
    case 4: return e.Paste;
    case 5: return e.Grouping;
    case 6: return e.UnGrouping;
    case 7: return e.Lock;
    case 8: return e.Unlock;
    case 9: return e.UpObject;
    case 10: return e.DownObject;
    case 11: return e.Arrange;
    case 12: return e.Centering;
    // Submenu items are enabled whatever the selection; the conditions are tested on their parent
    // items 11 and 12.
    default: return tag >= 13 && tag <= 23;
    }
}

bool CanSetColor(const TSelectionFacts& facts) { return facts.Count > 0 && facts.Locked < facts.Count; }

QPoint AutoScrollDirection(QPoint p, QSize client) {
    // A point exactly at the size still counts as inside: for 200, -1 gives -5, 200 gives 0 and
    // 201 gives 5.
    auto axis = [](int v, int size) { return v < 0 ? -5 : v > size ? 5 : 0; };
    return QPoint(axis(p.x(), client.width()), axis(p.y(), client.height()));
}

// Integer division makes the stages: ticks 0–4 scroll by 5 pixels, 5–9 by 10, and tick 12 by 15.
QPoint AutoScrollStep(QPoint direction, int tickCount) { return direction * ((tickCount + 5) / 5); }

TRulerPress ClassifyRulerPress(QPoint point, QPoint logical, QPoint origin, QPoint extent) {
    const bool top = point.y() < kRulerBandPixels, left = point.x() < kRulerBandPixels;
    if (top == left) return TRulerPress::None;  // the corner square, or the scroll box itself
    const bool insideX = logical.x() >= origin.x() && logical.x() <= extent.x() - origin.x();
    const bool insideY = logical.y() >= origin.y() && logical.y() <= extent.y() - origin.y();
    // One axis inside the label area is enough, so a press is refused only when both lie outside.
    if (!insideX && !insideY) return TRulerPress::None;
    return top ? TRulerPress::VerticalGuide : TRulerPress::HorizontalGuide;
}

int32_t GuideValueAt(int pixel, int32_t logicalSize, int32_t deviceSize) {
    if (deviceSize <= 0) return 0;
    // Calculating in double keeps the product from overflowing. Pixel 101 of 400 over 5000 units
    // is 1262.5, which becomes 1263.
    return static_cast<int32_t>(std::trunc(double(pixel) * logicalSize / deviceSize + 0.5));
}

bool GuideInside(int32_t value, int32_t origin, int32_t extent) { return value >= origin && value <= extent - origin; }

QRect GuideHandleRect(bool vertical, int position) {
    // The box fills the last 7 pixels of the band, 23 to 29. The odd size centres it on the line:
    // position 100 covers 97 to 103.
    const int band = kRulerBandPixels - kGuideHandleSize;
    const int half = kGuideHandleSize / 2;
    return vertical ? QRect(position - half, band, kGuideHandleSize, kGuideHandleSize)
                    : QRect(band, position - half, kGuideHandleSize, kGuideHandleSize);
}
