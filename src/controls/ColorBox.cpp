/*
 * Lets the user choose a colour from a palette grid or a colour dialog and reports the choice
 * through Changed. A click on the box runs ShowPopup, which builds the popup on first use, marks
 * the present colour in the grid and places the frame beside the box. A grid pick, the none button
 * and the dialog all end in Choose, the one place that fires Changed. Painting and hit testing in
 * the grid rest on the same layout, so CellOf and IndexAtCell must stay inverses of each other.
 */
#include "controls/ColorBox.h"

#include "foundation/DeviceUtils.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Pixels left free around the cells; sizeHint, CellRect and IndexAt all have to count it alike.
constexpr int kMargin = 2;
constexpr int kCubeColors = 210;  // 6 red × 7 green × 5 blue levels

QString NoneCaption() { return QStringLiteral(u"なし"); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TColorGrid

TColorGrid::TColorGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ColorGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TColorGrid::sizeHint() const { return {kColumns * kCell + 2 * kMargin, kRows * kCell + 2 * kMargin}; }

// Red levels 0 to 2 form the upper three blocks and 3 to 5 the lower three. Index 123 is red 3,
// green 3, blue 3, so it lies in column 0 * 5 + 3 = 3 and row 1 * 7 + 3 = 10.
QPoint TColorGrid::CellOf(int index) {
    if (index < 0 || index >= kProgramPaletteSize) return {-1, -1};
    if (index >= kCubeColors) return {index - kCubeColors, 14};
    const int red = index / 35, green = index % 35 / 5, blue = index % 5;
    return {red % 3 * 5 + blue, red / 3 * 7 + green};
}

// Undoes CellOf: column 3, row 10 gives red 3, green 3, blue 3 and so 105 + 15 + 3 = 123. In row
// 14 the columns past the extra colours are empty and give -1.
int TColorGrid::IndexAtCell(int column, int row) {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return -1;
    if (row == 14) return column < kProgramPaletteSize - kCubeColors ? kCubeColors + column : -1;
    const int red = row / 7 * 3 + column / 5, green = row % 7, blue = column % 5;
    return red * 35 + green * 5 + blue;
}

QRect TColorGrid::CellRect(int index) const {
    const QPoint cell = CellOf(index);
    if (cell.x() < 0) return {};
    return {kMargin + cell.x() * kCell, kMargin + cell.y() * kCell, kCell, kCell};
}

int TColorGrid::IndexAt(QPoint point) const {
    const int x = point.x() - kMargin, y = point.y() - kMargin;
    // Tested before dividing, because integer division rounds towards zero and would put a point
    // in the margin, such as x = -1, into column 0. The far margins need no test: they divide to
    // 15, which IndexAtCell rejects.
    if (x < 0 || y < 0) return -1;
    return IndexAtCell(x / kCell, y / kCell);
}

QColor TColorGrid::ColorAt(int index) {
    if (index < 0 || index >= kProgramPaletteSize) return {};
    return ProgramPalette()[static_cast<size_t>(index)].ToQColor();
}

// Compares red, green and blue only, since rgb() leaves out alpha. If the palette holds a colour
// twice, the lowest index wins.
int TColorGrid::IndexOf(const QColor& color) {
    if (!color.isValid()) return -1;
    for (int i = 0; i < kProgramPaletteSize; ++i)
        if (ColorAt(i).rgb() == color.rgb()) return i;
    return -1;
}

void TColorGrid::SetCurrent(int index) {
    m_current = (index >= 0 && index < kProgramPaletteSize) ? index : -1;
    update();
}

void TColorGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int i = 0; i < kProgramPaletteSize; ++i) {
        const QRect cell = CellRect(i).adjusted(1, 1, -1, -1);
        p.fillRect(cell, ColorAt(i));
        p.setPen(palette().color(QPalette::Mid));
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the
        // further -1 to keep the outline on the filled area.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    if (m_current >= 0) {
        // The current cell: a black frame with a white one inside, visible on every colour.
        const QRect cell = CellRect(m_current);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(cell.adjusted(1, 1, -2, -2));
    }
}

void TColorGrid::mousePressEvent(QMouseEvent* event) {
    // Remembers the cell for the release to compare with. Pressing any other button stores -1 and
    // so cancels a pick in progress.
    m_pressed = event->button() == Qt::LeftButton ? IndexAt(event->position().toPoint()) : -1;
    if (m_pressed >= 0) SetCurrent(m_pressed);
}

void TColorGrid::mouseReleaseEvent(QMouseEvent* event) {
    const int index = event->button() == Qt::LeftButton ? IndexAt(event->position().toPoint()) : -1;
    // Only a release on the cell that was pressed picks it; dragging away first leaves that cell
    // current but emits nothing.
    const bool picked = index >= 0 && index == m_pressed;
    m_pressed = -1;
    if (picked) emit Picked(index);
}

void TColorGrid::keyPressEvent(QKeyEvent* event) {
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_current >= 0) emit Picked(m_current);
        event->accept();
        return;
    // The base class ignores most keys, so they travel on to the parent; this is how Escape
    // reaches the popup frame and closes it.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    // With no current cell, the first arrow key of any direction just selects index 0.
    QPoint cell = m_current >= 0 ? CellOf(m_current) : QPoint(0, 0);
    if (m_current >= 0) {
        // Step over the empty cells of the last row.
        for (int n = 0; n < kColumns * kRows; ++n) {
            cell += QPoint(dx, dy);
            // Adding the size before the remainder turns -1 into 14. Right from column 4 of the
            // last row passes the empty columns 5 to 14 and comes back to column 0; down from
            // column 7, row 13 skips row 14 and lands in row 0.
            cell.setX((cell.x() + kColumns) % kColumns);
            cell.setY((cell.y() + kRows) % kRows);
            if (IndexAtCell(cell.x(), cell.y()) >= 0) break;
        }
    }
    SetCurrent(IndexAtCell(cell.x(), cell.y()));
}

// ---------------------------------------------------------------------------------------------
// TColorBox

TColorBox::TColorBox(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("ColorBox"));
    connect(this, &QPushButton::clicked, this, &TColorBox::ShowPopup);
}

QSize TColorBox::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextSingleLine, NoneCaption());
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, QSize(std::max(60, text.width() + 40), text.height() + 4),
                                     this);
}

// Keeps the rule that m_color is empty only while none is allowed; SetNone and Choose guard it
// too.
void TColorBox::SetAllowNone(bool allow) {
    m_allowNone = allow;
    if (!allow && !m_color) m_color = QColor(Qt::black);
    update();
}

void TColorBox::SetColor(const QColor& color) {
    m_color = color.isValid() ? color : QColor(Qt::black);
    update();
}

void TColorBox::SetNone() {
    if (m_allowNone) m_color.reset();
    update();
}

void TColorBox::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The style draws just the button's frame and background; the swatch or caption and the arrow
    // are painted over it below.
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);

    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this).adjusted(2, 2, -2, -2);
    const int arrowWidth = 10;
    const QRect swatch = contents.adjusted(0, 0, -(arrowWidth + 4), 0);
    if (m_color) {
        p.fillRect(swatch, isEnabled() ? *m_color : palette().color(QPalette::Disabled, QPalette::Button));
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawRect(swatch.adjusted(0, 0, -1, -1));
    } else {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(swatch, Qt::AlignCenter, NoneCaption());
    }
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(contents.right() - arrowWidth + 1, contents.top(), arrowWidth, contents.height());
    p.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
}

// Sets m_grid and m_noneBtn along with m_popup, so code that uses them has to call this first. The
// frame is a child of the box and is deleted with it.
QFrame* TColorBox::Popup() {
    if (m_popup) return m_popup;
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("ColorPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    m_grid = new TColorGrid(m_popup);
    layout->addWidget(m_grid);
    auto* buttons = new QHBoxLayout;
    m_noneBtn = new QPushButton(NoneCaption(), m_popup);
    m_noneBtn->setObjectName(QStringLiteral("NoneBtn"));
    auto* otherBtn = new QPushButton(QStringLiteral(u"その他の色(&O)..."), m_popup);
    otherBtn->setObjectName(QStringLiteral("OtherBtn"));
    buttons->addWidget(m_noneBtn);
    buttons->addWidget(otherBtn, 1);
    layout->addLayout(buttons);

    connect(m_grid, &TColorGrid::Picked, this, [this](int index) { Choose(TColorGrid::ColorAt(index)); });
    connect(m_noneBtn, &QPushButton::clicked, this, [this] { Choose(std::nullopt); });
    connect(otherBtn, &QPushButton::clicked, this, &TColorBox::ChooseOther);
    return m_popup;
}

void TColorBox::ShowPopup() {
    QFrame* popup = Popup();
    // Must precede adjustSize, which leaves hidden widgets out of the popup's size; the placement
    // below relies on that size.
    m_noneBtn->setVisible(m_allowNone);
    // A colour outside the palette gives -1, so no cell is marked.
    m_grid->SetCurrent(m_color ? TColorGrid::IndexOf(*m_color) : -1);
    popup->adjustSize();
    // Below the box, kept on the screen.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Moves the popup above the box when it would pass the lower edge: with the box from y 876
        // to 900, a popup 260 high and a screen ending at 1079, 1160 is too low and it opens at
        // 616.
        if (at.y() + popup->height() > area.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
        // The inner max keeps the upper bound from falling below the lower one when the popup is
        // wider than the screen, which std::clamp does not permit.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
        at.setY(std::max(at.y(), area.top()));
    }
    popup->move(at);
    popup->show();
    m_grid->setFocus(Qt::PopupFocusReason);
}

// Hides the popup before anything else, so it is gone when Changed handlers run. Choosing the
// value already shown closes it silently, while going from none to black counts as a change.
// m_color is set before the signal, so handlers read the new colour.
void TColorBox::Choose(const std::optional<QColor>& color) {
    if (m_popup) m_popup->hide();
    if (!color && !m_allowNone) return;
    const bool same = color.has_value() == m_color.has_value() && (!color || color->rgb() == m_color->rgb());
    if (same) return;
    m_color = color;
    update();
    emit Changed();
}

void TColorBox::ChooseOther() {
    // A popup grabs mouse and keyboard, so it has to go before the modal dialog opens.
    if (m_popup) m_popup->hide();
    QColorDialog dialog(Color(), window());
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setWindowTitle(QStringLiteral(u"色の設定"));
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted) return;
    const QColor chosen = dialog.selectedColor();
    // Rebuilding from rgb() drops alpha and gives the plain form that grid colours are compared
    // in.
    if (chosen.isValid()) Choose(QColor(chosen.rgb()));
}
