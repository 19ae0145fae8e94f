#include "foundation/ui/PaintablePanel.h"
#include "foundation/ui/PlaceNearPoint.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

TEST(PlaceNearPoint, Table) {
    const QRect screen(0, 0, 1280, 1024);
    const QSize size(200, 100);
    struct Case {
        QPoint point;
        QPoint topLeft;
    } cases[] = {
        {{640, 300}, {540, 310}},    // centred, 10 below
        {{50, 300}, {0, 310}},       // kept inside the left edge
        {{1250, 300}, {1080, 310}},  // ends at the right edge
        {{640, 950}, {540, 840}},    // near the bottom: 10 above
        {{640, 914}, {540, 924}},    // just fits below
        {{0, 1024}, {0, 914}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaceNearPointPosition(size, c.point, screen), c.topLeft) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(PlaceNearPointPosition(QSize(200, 1000), QPoint(640, 500), screen), QPoint(540, 0)) << "top at least 0";
    // A second screen to the right.
    EXPECT_EQ(PlaceNearPointPosition(size, QPoint(1300, 300), QRect(1280, 0, 1024, 768)), QPoint(1280, 310));
}

TEST(PaintablePanel, PaintsItsFrameThenHandsOverToTheOwner) {
    TPaintablePanel panel;
    panel.resize(40, 30);
    panel.setFrameShape(QFrame::Box);
    panel.setLineWidth(1);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::WindowText, Qt::blue);  // the frame colour of a plain box
    panel.setPalette(pal);
    panel.SetColor(Qt::white);
    int resizes = 0;
    panel.OnResize = [&](TPaintablePanel& p) {
        EXPECT_EQ(&p, &panel);
        ++resizes;
    };
    panel.OnPaint = [](TPaintablePanel& p, QPainter& painter) {
        painter.fillRect(QRect(10, 10, 5, 5), Qt::red);
        EXPECT_EQ(painter.device(), &p);
    };
    panel.resize(50, 40);
    const QImage img = panel.grab().toImage();  // a hidden widget gets its resize when painted
    EXPECT_GE(resizes, 1);
    EXPECT_EQ(img.pixelColor(12, 12), QColor(Qt::red)) << "the owner's painting";
    EXPECT_EQ(img.pixelColor(25, 25), QColor(Qt::white)) << "the background colour";
    EXPECT_EQ(img.pixelColor(0, 20), QColor(Qt::blue)) << "the frame";
}
