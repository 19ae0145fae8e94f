/*
 * Draws the palette as a grid and turns mouse clicks into ColorChosen signals. CellRect and
 * IndexAt are inverses of each other, both filling each column downwards before the next, so
 * painting and clicking agree on which colour a cell holds. To the right, after a gap of 4 pixels,
 * lies the box that opens the colour dialog.
 */
#include "app/BottomColorGrid.h"

#include "foundation/DeviceUtils.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kOtherWidth = 44;

// Red goes into the lowest byte: red 0x12, green 0x34, blue 0x56 becomes 0x563412.
uint32_t ToStored(const QColor& c) { return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16); }
}  // namespace

TBottomColorGrid::TBottomColorGrid(QWidget* parent) : QWidget(parent) {
    setToolTip(QStringLiteral(u"左クリック: 塗りつぶしの色　右クリック: 線の色"));
    setFixedSize(sizeHint());
}

// Rounds up so that a part-filled last column counts: 215 colours in 3 rows give 72 columns, with
// one cell left over.
int TBottomColorGrid::columns() const { return (kProgramPaletteSize + kRows - 1) / kRows; }

// The extra 1 leaves room for the last cell's outline, which falls one pixel outside its
// rectangle. With 72 columns the size is 913 by 37.
QSize TBottomColorGrid::sizeHint() const { return {columns() * kCell + 1 + 4 + kOtherWidth, kRows * kCell + 1}; }

QRect TBottomColorGrid::CellRect(int index) const {
    if (index < 0 || index >= kProgramPaletteSize) return {};
    return {(index / kRows) * kCell, (index % kRows) * kCell, kCell, kCell};
}

int TBottomColorGrid::IndexAt(QPoint p) const {
    // Negative points must be refused here, since integer division would round -5 / 12 to 0 and
    // hit the first cell.
    if (p.x() < 0 || p.y() < 0 || p.x() >= columns() * kCell || p.y() >= kRows * kCell) return -1;
    // The point (13, 30) lies in column 1, row 2, which is index 5.
    const int index = (p.x() / kCell) * kRows + p.y() / kCell;
    return index < kProgramPaletteSize ? index : -1;
}

void TBottomColorGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool on = isEnabled();
    for (int i = 0; i < kProgramPaletteSize; ++i) {
        QColor c = ProgramPalette()[size_t(i)].ToQColor();
        // When disabled, colours fade to a quarter of their saturation and a brightness of 160 to
        // 223.
        if (!on) c = QColor::fromHsv(c.hue(), c.saturation() / 4, 160 + c.value() / 4);
        p.fillRect(CellRect(i), c);
        p.setPen(QColor(96, 96, 96));
        p.drawRect(CellRect(i).adjusted(0, 0, 0, 0));
    }
    const QRect other(columns() * kCell + 4, 0, kOtherWidth, kRows * kCell);
    p.setPen(on ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Disabled, QPalette::ButtonText));
    p.drawRect(other.adjusted(0, 0, -1, -1));
    p.drawText(other, Qt::AlignCenter, QStringLiteral(u"その他"));
}

void TBottomColorGrid::mousePressEvent(QMouseEvent* event) {
    const int part = event->button() == Qt::RightButton ? 1 : 0;
    const QPoint at = event->position().toPoint();
    // The box is tested first; a click in the gap before it falls through to IndexAt, which
    // answers -1.
    if (at.x() >= columns() * kCell + 4) {
        const QColor c = QColorDialog::getColor(Qt::black, this, QStringLiteral(u"色の設定"));
        // A cancelled dialog returns an invalid colour, and nothing is emitted.
        if (c.isValid()) emit ColorChosen(ToStored(c), part);
        return;
    }
    const int index = IndexAt(at);
    if (index >= 0) emit ColorChosen(ProgramPalette()[size_t(index)].ToColorRef(), part);
}
