/*
 * Tests a colour box and its popup grid by sending real mouse and key events to a shown window.
 * The fixture counts Changed signals, and the tests compare that count with the box's colour to
 * tell a user's pick from a colour set by the program. OpenGrid starts most interactions by
 * clicking the box; the first test checks the grid's geometry and palette mapping without a box.
 */
#include "controls/ColorBox.h"

#include "foundation/DeviceUtils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTest>
#include <QTimer>

#include <set>

namespace {

class ColorBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 80);
        // The window is the parent and deletes the box, so the fixture needs no TearDown.
        box = new TColorBox(&window);
        box->setGeometry(10, 10, 100, 28);
        QObject::connect(box, &TColorBox::Changed, [this] { ++changes; });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    TColorGrid* OpenGrid() {
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(box->Popup()->isVisible());
        // Gives null when the popup has no grid of that name; tests that use the grid's cells
        // assert on it first.
        return box->Popup()->findChild<TColorGrid*>(QStringLiteral("ColorGrid"));
    }

    QWidget window;
    TColorBox* box = nullptr;
    int changes = 0;
};

}  // namespace

TEST(ColorGrid, EveryColourOfTheProgramPaletteHasItsOwnCell) {
    TColorGrid grid;
    grid.resize(grid.sizeHint());
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < kProgramPaletteSize; ++i) {
        const QRect cell = grid.CellRect(i);
        EXPECT_TRUE(grid.rect().contains(cell)) << i;
        EXPECT_EQ(grid.IndexAt(cell.center()), i);
        EXPECT_EQ(grid.IndexAt(cell.topLeft()), i);
        EXPECT_EQ(grid.IndexAt(cell.bottomRight()), i);
        // Collects the top-left corners; the set drops duplicates, so its size equals the palette
        // size only if no two colours share a cell.
        cells.insert({cell.x(), cell.y()});
        EXPECT_EQ(TColorGrid::ColorAt(i), ProgramPalette()[size_t(i)].ToQColor());
        // The round trip also fails if a colour occurs twice in the palette, because IndexOf can
        // return only one index for it.
        EXPECT_EQ(TColorGrid::IndexOf(TColorGrid::ColorAt(i)), i);
    }
    EXPECT_EQ(cells.size(), size_t(kProgramPaletteSize));
    // Past the five extra colours of the last row and outside the grid there is no colour.
    EXPECT_EQ(grid.IndexAt(grid.CellRect(214).center() + QPoint(TColorGrid::kCell, 0)), -1);
    EXPECT_EQ(grid.IndexAt({-1, 5}), -1);
    EXPECT_EQ(grid.IndexAt({grid.width() + 3, 5}), -1);
    EXPECT_EQ(TColorGrid::IndexOf(QColor(1, 2, 3)), -1);
}

TEST_F(ColorBoxTest, AClickedCellIsTheNewColour) {
    TColorGrid* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    const int red = TColorGrid::IndexOf(QColor(255, 0, 0));
    ASSERT_GE(red, 0);
    EXPECT_EQ(grid->Current(), 0) << "black, the colour shown";
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(red).center());
    EXPECT_FALSE(box->Popup()->isVisible());
    EXPECT_EQ(box->Color(), QColor(255, 0, 0));
    EXPECT_EQ(changes, 1);

    // The same colour again is no change; setting a colour from the program is none either.
    grid = OpenGrid();
    // Reopening must mark the colour picked before, not the black of a new box.
    EXPECT_EQ(grid->Current(), red);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(red).center());
    box->SetColor(QColor(0, 0, 255));
    EXPECT_EQ(changes, 1);
}

TEST_F(ColorBoxTest, TheKeyboardMovesThroughTheGridAndPicks) {
    // Fixes the starting cell, so that the two key moves have a known end.
    box->SetColor(TColorGrid::ColorAt(0));
    TColorGrid* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    QTest::keyClick(grid, Qt::Key_Right);  // blue level 1
    QTest::keyClick(grid, Qt::Key_Down);   // green level 1
    EXPECT_EQ(grid->Current(), 6);
    // The count of 1 below covers the moves as well: only Return may report a change, not the
    // steps through the grid.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(box->Color(), TColorGrid::ColorAt(6));
    EXPECT_EQ(changes, 1);
    // The last row holds five colours: moving right from its last wraps past the empty cells.
    box->SetColor(TColorGrid::ColorAt(214));
    grid = OpenGrid();
    QTest::keyClick(grid, Qt::Key_Right);
    // The landing cell is left open; it only has to hold a colour and differ from 214. Escape then
    // closes the popup without picking it.
    EXPECT_NE(grid->Current(), -1);
    EXPECT_NE(grid->Current(), 214);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(box->Popup()->isVisible());
    EXPECT_EQ(changes, 1);
}

TEST_F(ColorBoxTest, NoneIsOfferedOnlyWhenAllowed) {
    OpenGrid();
    // This pointer is used again after the popup is reopened, so the popup must keep the same
    // button and only show or hide it.
    auto* none = box->Popup()->findChild<QPushButton*>(QStringLiteral("NoneBtn"));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isVisible());
    box->SetNone();
    EXPECT_FALSE(box->IsNone()) << "a box without none cannot show it";
    box->Popup()->hide();

    box->SetAllowNone(true);
    OpenGrid();
    EXPECT_TRUE(none->isVisible());
    QTest::mouseClick(none, Qt::LeftButton);
    EXPECT_TRUE(box->IsNone());
    EXPECT_EQ(changes, 1);
    // With no colour chosen, the grid has no current cell.
    EXPECT_EQ(OpenGrid()->Current(), -1);
    box->Popup()->hide();
    // Withdrawing the permission must also end the none state the box is in.
    box->SetAllowNone(false);
    EXPECT_FALSE(box->IsNone());
}

TEST_F(ColorBoxTest, OtherColoursComeFromTheColourDialog) {
    OpenGrid();
    bool seen = false;
    // Armed before the click, because the click does not return until the modal dialog closes; the
    // timer fires in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // A failed ASSERT leaves only the lambda, and a timer that never met the dialog would go
        // unnoticed, so the flag is checked after the click.
        seen = true;
        EXPECT_EQ(dialog->objectName(), QStringLiteral("ColorDialog"));
        EXPECT_EQ(dialog->currentColor(), QColor(Qt::black));
        dialog->setCurrentColor(QColor(1, 2, 3));
        dialog->accept();
    });
    QTest::mouseClick(box->Popup()->findChild<QPushButton*>(QStringLiteral("OtherBtn")), Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(box->Color(), QColor(1, 2, 3));
    EXPECT_EQ(changes, 1);

    // Cancelling the dialog changes nothing.
    OpenGrid();
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    QTest::mouseClick(box->Popup()->findChild<QPushButton*>(QStringLiteral("OtherBtn")), Qt::LeftButton);
    EXPECT_EQ(box->Color(), QColor(1, 2, 3));
    EXPECT_EQ(changes, 1);
}
