/*
 * Copies geometry and the maximised state between a window and its stored setting.
 */
#include "foundation/ui/WindowPlacement.h"

#include "foundation/Environ.h"

#include <QWidget>

void ApplyWindowSetting(const TEnvWindowSetting& setting, QWidget& window) {
    // The geometry is set before the state, so that a maximised window has a normal size to return
    // to.
    window.setGeometry(setting.Placement.ToQRect());
    if (setting.Maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    else
        window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
}

void TakeWindowSetting(TEnvWindowSetting& setting, const QWidget& window) {
    setting.Maximized = window.isMaximized();
    QRect normal = window.normalGeometry();
    if (!normal.isValid()) normal = window.geometry();
    setting.Placement = TRect::FromQRect(normal);
}
