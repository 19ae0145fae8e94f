/*
 * Paints one picture in a frameless window that stays on top, synchronously, because it is shown
 * before the application's event loop runs.
 */
#include "app/Splash.h"

#include "app/About.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

TSplashForm::TSplashForm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(340, 198);
}

void TSplashForm::ShowNow() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    show();
    repaint();
    // Lets pending window events through while clicks and keys stay queued for later.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSplashForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, ProgramPicture(width(), height()));
}
