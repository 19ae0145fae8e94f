// The sheet view of catalogue papers full of addresses at 50 %, 100 % and fit: every label framed,
// the current one marked, the rulers carrying ticks and numbers. With MB_GRAB_DIR set the pictures
// are saved there (under Xvfb they are taken from the screen).

#include "SheetViewKit.h"

#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "editor/SheetEditor.h"
#include "graphics/FontAlias.h"
#include "paper/PaperDef.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

class SheetViewPicture : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = TDrawObjManager::Install(&Manager);
        RegisterDrawObjKinds(Manager);
        RegisterPaperKinds();
        SetUpFonts();
    }
    void TearDown() override { TDrawObjManager::Install(m_previous); }
    TDrawObjManager Manager;

private:
    TDrawObjManager* m_previous = nullptr;
};

QImage Picture(QWidget& w) {
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        QTest::qWait(100);
        return w.screen()->grabWindow(w.winId()).toImage();
    }
    return w.grab().toImage();
}

TEST_F(SheetViewPicture, CataloguePapersAtEachZoom) {
    struct Case {
        const char* paper;
        int labels;
        const char* file;
    };
    const Case cases[] = {{"MB-2112", 12, "sheet12"}, {"MB-2065", 65, "sheet65"}};
    const QString out = QString::fromLocal8Bit(qgetenv("MB_GRAB_DIR"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        auto paper = CataloguePaper(QString::fromLatin1(c.paper));
        ASSERT_NE(paper, nullptr) << "the built catalogue's PAPER0.PPR has no such paper";
        auto sheet = AddressSheet(std::move(paper), true);
        TTestUnit unit;
        unit.SetSheet(sheet.get());
        unit.SetCard(&sheet->FrontCards().Items(3));
        auto* view = new TInterfacedSheetEditor(nullptr);
        std::unique_ptr<QWidget> outer(view->OuterPanel());
        view->SetEditingUnit(&unit);
        outer->resize(900, 1000);
        outer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(outer.get()));
        ASSERT_EQ(view->Planes().size(), static_cast<size_t>(c.labels));
        for (int m : {50, 100, kFitWidth}) {
            SCOPED_TRACE(m);
            view->SetMagnification(m);
            QApplication::processEvents();
            const QImage image = Picture(*outer);
            auto at = [&](QWidget* w, QPoint p) { return image.pixel(w->mapTo(outer.get(), p)) & 0xFFFFFF; };
            int framed = 0;
            for (TSheetPlane* plane : view->Planes()) {
                if (!outer->rect().contains(plane->mapTo(outer.get(), plane->rect().bottomRight()))) continue;
                framed += at(plane, QPoint(plane->width() / 2, 0)) == 0 && at(plane, QPoint(0, plane->height() / 2)) == 0;
            }
            // Every label fully on the screen has its frame (at fit width the lower rows scroll away).
            EXPECT_GE(framed, m == kFitWidth ? c.labels / 2 : c.labels);
            TSheetPlane* current = view->Planes()[3];
            EXPECT_EQ(at(current, QPoint(current->width() / 2, 1)), 0xFFFF00u);
            EXPECT_EQ(at(view->Planes()[2], QPoint(view->Planes()[2]->width() / 2, 1)) == 0xFFFF00u, false);
            // The rulers: black ticks in the top band right of the corner.
            int black = 0;
            for (int x = kRulerBand + 1; x < outer->width(); ++x) black += (image.pixel(x, kRulerBand - 3) & 0xFFFFFF) == 0;
            EXPECT_GT(black, 10);
            if (!out.isEmpty()) {
                const QString zoom = m > 0 ? QString::number(m) : QStringLiteral("fit");
                image.save(QStringLiteral("%1/%2-%3.png").arg(out, QString::fromLatin1(c.file), zoom));
            }
        }
        view->SetEditingUnit(nullptr);
    }
}

}  // namespace
