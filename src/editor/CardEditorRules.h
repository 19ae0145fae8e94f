#pragma once
// The card editor's rules as plain functions: arrow nudging, grid and guide snapping, placing
// pasted or dropped objects, centring, and which commands and popup items are enabled.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

// A logical box (1/100 mm) as plain edges.
struct TEdges {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
};

enum class TNudgeKey { Left, Right, Up, Down };

// The step of one arrow press: 1 mm, or 0.1 mm with Shift.
int32_t NudgeStep(bool shift);
// The move of box R for one press: its leading edge goes to the next multiple of the step, never
// past the drawing extent (W, H). (0, 0) when the edge is already at the border.
QPoint NudgeDelta(TNudgeKey key, const TEdges& r, int32_t w, int32_t h, int32_t step);

// One axis of the snapper: the plane's size S in pixels, the extent E and ruler origin O in
// logical units, the grid pitch and switches and the guides of that axis (logical, list order).
struct TSnapAxis {
    int32_t DeviceSize = 0;
    int32_t Extent = 0;
    int32_t Origin = 0;
    int32_t Pitch = 0;
    bool Grid = false;
    bool Guides = false;
    std::vector<int32_t> GuideValues;
};

struct TAxisSnapResult {
    int32_t Device = 0;
    int32_t Logical = 0;
    bool Snapped = false;
};

// Guides attract a pointer closer than this many pixels when the grid is off.
constexpr int kGuideReachPixels = 20;

TAxisSnapResult SnapAxis(int32_t device, const TSnapAxis& axis);
// The logical shift of one axis of a moved box: before = the box's logical edges before the move,
// movedNear/movedFar its device edges after it.
int32_t SnapShiftAxis(int32_t beforeNear, int32_t beforeFar, int32_t movedNear, int32_t movedFar,
                      const TSnapAxis& axis);

// The shift that centres box R on the point (logical) and keeps it inside (0..W, 0..H).
QPoint PlaceObjectsShift(const TEdges& r, QPoint point, int32_t w, int32_t h);
// A pasted shape: two thirds of the visible size (logical), reduced to the natural aspect ratio
// when it has one, centred on the point and kept inside the extent.
TEdges PlaceShapeEdges(QSize visibleLogical, QSize natural, QPoint point, int32_t w, int32_t h);
// flags: 1 vertical centre, 2 horizontal centre.
QPoint CenteringShift(const TEdges& r, int32_t w, int32_t h, int flags);

// 0 nothing selected, 3 none locked, 2 all locked, 1 some locked.
int LockState(int selected, int locked);

struct TSelectionFacts {
    int Count = 0;
    int Locked = 0;
    bool SingleIsGroup = false;  // exactly one selected and it is a group
    bool ClipboardHasData = false;
};

struct TEditEnabling {
    bool Cut, Copy, Paste, Clear, UpObject, DownObject, Lock, Unlock, Arrange, Centering, Grouping,
        UnGrouping;
};
TEditEnabling EditEnabling(const TSelectionFacts& facts);
// The colour grid acts when at least one selected object is not locked.
bool CanSetColor(const TSelectionFacts& facts);

struct TMenuDef {
    int Tag;
    QString Caption;
    QString ShortCut;
};
// The popup's top-level items, the arrange submenu and the centring submenu.
const std::vector<TMenuDef>& PopupMainItems();
const std::vector<TMenuDef>& PopupArrangeItems();
const std::vector<TMenuDef>& PopupCenteringItems();
bool IsPopupItemEnabled(int tag, const TSelectionFacts& facts);

// ---- the mouse controller's auto-scrolling

// The direction for a point in the scroll box's client coordinates: −5, 0 or 5 per axis (outside
// the client area on that side).
QPoint AutoScrollDirection(QPoint point, QSize client);
// The scroll of one timer tick: ((tick + 5) div 5) × direction, so it speeds up every five ticks.
QPoint AutoScrollStep(QPoint direction, int tickCount);
// The timer's first interval, then the interval of every further tick (ms).
constexpr int kAutoScrollFirstInterval = 400;
constexpr int kAutoScrollInterval = 100;

// ---- guides dragged out of the rulers

// Ruler bands are this many pixels wide; a guide handle is a 7 × 7 triangle at its inner edge.
constexpr int kRulerBandPixels = 30;
constexpr int kGuideHandleSize = 7;

enum class TRulerPress { None, VerticalGuide, HorizontalGuide };
// A left press on the outer panel at point (its pixels), logical the same point on the plane:
// the top band starts a vertical guide, the left band a horizontal one; the corner square and a
// point outside the label area (O..E − O) on both axes start nothing.
TRulerPress ClassifyRulerPress(QPoint point, QPoint logical, QPoint origin, QPoint extent);
// A guide's logical value from a plane pixel: trunc(pixel × logical size / device size + 0.5).
int32_t GuideValueAt(int pixel, int32_t logicalSize, int32_t deviceSize);
// Within the label area O..E − O.
bool GuideInside(int32_t value, int32_t origin, int32_t extent);
// The handle of a guide whose line lies at pixel position on the outer panel (x of a vertical
// guide, y of a horizontal one): the triangle's 7 × 7 box in the ruler band.
QRect GuideHandleRect(bool vertical, int position);
