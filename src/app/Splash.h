#pragma once
// The splash form shown while the main window is made: borderless, 340 × 198, centred.

#include <QWidget>

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    TSplashForm();
    // Shows it centred on the primary screen and paints it at once.
    void ShowNow();

protected:
    void paintEvent(QPaintEvent* event) override;
};
