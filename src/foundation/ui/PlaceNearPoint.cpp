/*
 * Works out a window position from plain rectangles and applies it to a dialog.
 */
#include "foundation/ui/PlaceNearPoint.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
constexpr int kGap = 10;
}

QPoint PlaceNearPointPosition(QSize size, QPoint p, const QRect& screen) {
    // On a 1000 by 800 screen at the origin, a 200 by 100 window at (950, 750) gets left 850,
    // moved to 800, and top 760, which flips to 640.
    int left = p.x() - size.width() / 2;
    int top = p.y() + kGap;
    if (left < screen.left())
        left = screen.left();
    else if (left + size.width() > screen.left() + screen.width())
        left = screen.left() + screen.width() - size.width();
    if (top + size.height() > screen.top() + screen.height())
        top = std::max(p.y() - kGap - size.height(), screen.top());
    return QPoint(left, top);
}

void PlaceNearPoint(QWidget* dialog, QPoint screenPoint) {
    QScreen* screen = QGuiApplication::screenAt(screenPoint);
    // The point may lie on no screen at all.
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 0, 0);
    // Before the first show the frame is not known yet; the client size is the best guess.
    const QSize size = dialog->isVisible() ? dialog->frameGeometry().size() : dialog->size();
    dialog->move(PlaceNearPointPosition(size, screenPoint, area));
}
