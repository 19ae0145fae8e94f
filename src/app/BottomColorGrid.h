#pragma once
// The colour grid of the main window's bottom panel: the program's 215 colours in three rows.
// A left click gives the colour as the filling (part 0), a right click as the outline (part 1);
// "その他" offers any colour through the colour dialog.

#include <QWidget>

#include <cstdint>

class TBottomColorGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 3;
    static constexpr int kCell = 12;
    explicit TBottomColorGrid(QWidget* parent = nullptr);

    // The palette index at a point, or -1.
    int IndexAt(QPoint point) const;
    QRect CellRect(int index) const;
    QSize sizeHint() const override;

signals:
    // A stored colour (0x00BBGGRR) and the part it is for.
    void ColorChosen(uint32_t color, int part);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int columns() const;
    int m_otherLeft = 0;
};
