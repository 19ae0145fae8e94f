#pragma once
// A panel that draws its frame and then hands its painting to its owner (the drawing planes,
// rulers and previews are painted this way).

#include <QColor>
#include <QFrame>

#include <functional>

class QPainter;

class TPaintablePanel : public QFrame {
    Q_OBJECT
public:
    explicit TPaintablePanel(QWidget* parent = nullptr);

    // The background colour (filled before the frame and the owner's painting).
    void SetColor(const QColor& color);

    // Called on every paint after the frame, with a painter on the panel.
    std::function<void(TPaintablePanel&, QPainter&)> OnPaint;
    // Called after every resize.
    std::function<void(TPaintablePanel&)> OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
