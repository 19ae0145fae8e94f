#pragma once
// Colour choice of the property pages.
//
// TColorGrid shows the program's 215 colours (ProgramPalette) as a grid of cells: six blocks of
// 7 × 5 (one block per red level, green down, blue across) and a last row with the five extra
// colours. A click or Enter picks the cell.
//
// TColorBox is a button that shows the chosen colour (or "なし"); clicking it opens a popup with
// the grid, the button "なし" (only when the box offers no colour) and "その他の色(&O)..." for any
// other colour through the colour dialog. Changed fires only for a choice the user made.

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QWidget>

#include <optional>

class TColorGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 15;
    static constexpr int kRows = 15;
    static constexpr int kCell = 14;

    explicit TColorGrid(QWidget* parent = nullptr);

    // The palette index of the cell under a point, or -1.
    int IndexAt(QPoint point) const;
    // The cell of a palette index (empty for an index outside the palette).
    QRect CellRect(int index) const;
    static QColor ColorAt(int index);
    // The palette index of a colour, or -1.
    static int IndexOf(const QColor& color);

    // The cell drawn as the current one (-1: none).
    int Current() const { return m_current; }
    void SetCurrent(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void Picked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Grid position (column, row) of a palette index and back.
    static QPoint CellOf(int index);
    static int IndexAtCell(int column, int row);

    int m_current = -1;
    int m_pressed = -1;
};

class TColorBox : public QPushButton {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent = nullptr);

    // Whether "なし" is offered. A box that stops offering it and shows none shows black.
    void SetAllowNone(bool allow);
    bool AllowNone() const { return m_allowNone; }

    // What the box shows; these do not fire Changed.
    void SetColor(const QColor& color);
    void SetNone();
    bool IsNone() const { return !m_color.has_value(); }
    // The colour shown (black while none is shown).
    QColor Color() const { return m_color.value_or(QColor(Qt::black)); }

    // The popup ("ColorPopup", with "ColorGrid", "NoneBtn" and "OtherBtn"); made on first use.
    QFrame* Popup();
    void ShowPopup();

    QSize sizeHint() const override;

signals:
    void Changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Choose(const std::optional<QColor>& color);
    void ChooseOther();

    std::optional<QColor> m_color{QColor(Qt::black)};
    bool m_allowNone = false;
    QFrame* m_popup = nullptr;
    TColorGrid* m_grid = nullptr;
    QPushButton* m_noneBtn = nullptr;
};
