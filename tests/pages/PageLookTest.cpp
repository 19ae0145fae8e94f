// Every page of the shape and illustration kinds, shown in the real dialog: nothing clipped or overlapping, and
// a picture of each in MB_GRAB_DIR when that is set.

#include "PageFixture.h"

#include "ImageFixtures.h"

#include "document/objects/DrawIllust.h"
#include "graphics/Illust.h"
#include "document/objects/DrawBarCode.h"
#include "document/objects/DrawNumbering.h"
#include "document/barcode/BarcodeEncoder.h"
#include "merge/objects/DrawPutin.h"
#include "pages/BarcodePanels.h"
#include "pages/MergePanels.h"
#include "pages/NumberingPanels.h"
#include "pages/TextPanels.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QAbstractItemView>
#include <QLabel>
#include <QScreen>

#include <set>

namespace {

// The widgets of the page that show text or take input, with their rectangles in page coordinates.
struct TShown {
    // Not owned; the pointer is good only as long as the page keeps its controls.
    QWidget* Widget;
    QRect Rect;
};

// Searches the page at every depth and keeps labels, buttons, combo boxes and line edits. Other
// widgets, such as panels and list widgets, are left out, so the checks built on this say nothing
// about them.
std::vector<TShown> ShownControls(QWidget* page) {
    std::vector<TShown> shown;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // The spin buttons of the length editors are narrow arrows by design.
        if (!w->isVisibleTo(page) || (w->parentWidget() && w->parentWidget()->objectName() == QLatin1String("Spin")))
            continue;
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) &&
            !qobject_cast<QLineEdit*>(w))
            continue;
        // A nested control's position is relative to its own parent; mapTo brings them all into
        // the page's coordinates so that they can be compared.
        shown.push_back({w, QRect(w->mapTo(page, QPoint(0, 0)), w->size())});
    }
    return shown;
}

}  // namespace

// Walks a table of objects and the tabs to visit for each, measuring the controls on every page.
// The extra forms are registered first because the dialog is created by the first RunEdit.
TEST_F(PageTest, EveryPageFitsTheDialogWithoutClippingOrOverlap) {
    RegisterBarcodePanelForms(Panels);
    RegisterNumberingPanelForms(Panels);
    RegisterTextPanelForms(Panels);
    RegisterMergePanelForms(Panels);
    struct Case {
        // Called inside the loop, so each object is put on the card just before its own edit.
        std::function<TDrawObject*()> put;
        // Captions in visiting order; the position in this list also becomes the number in the
        // picture's file name.
        std::vector<const char16_t*> tabs;
        const char* file;
    };
    auto rect = [&](bool gradient) {
        auto* r = Put<TDrawRectangle>();
        r->RectProperty().Rect = TCoordRect(1000, 1000, 2400, 2000);
        r->FillProperty().BrushStyle = TBrushStyle::Solid;
        // The value reads the same with its red and blue bytes swapped, so the byte order does not
        // matter here.
        r->FillProperty().Color = 0xC0FFC0;
        // Only the fill kind differs between the two variants; the solid brush and its colour are
        // set in both.
        r->FillProperty().Kind = gradient ? TFillKind::Gradient : TFillKind::Brush;
        r->LineProperty().Width = TCoordValue(50);
        r->RoundProperty().Corner = TCoordPoint(300, 300);
        return r;
    };
    auto line = [&](bool none) {
        auto* l = Put<TDrawLine>();
        l->StEdProperty().Start = TCoordPoint(200, 200);
        l->StEdProperty().End = TCoordPoint(1400, 1000);
        l->ArrowProperty().ArrowKind = TArrowKind::End;
        // The arrow stays set, so this variant differs from the plain line in its colour alone.
        if (none) l->ChangeColor(clNone, 0);
        return l;
    };
    const Case cases[] = {
        {[&] { return rect(false); }, {kPanelFillLine, kPanelRound, kPanelPositionSize}, "rect"},
        {[&] { return rect(true); }, {kPanelFillLine}, "rect-gradient"},
        {[&] { return Put<TDrawEllipse>(); }, {kPanelFillLine, kPanelPositionSize}, "ellipse"},
        {[&] { return line(false); }, {kPanelLineArrow, kPanelStartEnd}, "line"},
        {[&] { return line(true); }, {kPanelLineArrow}, "line-none"},
        {[&] {
             auto* i = Put<TDrawIllust>();
             i->RectProperty().Rect = TCoordRect(1000, 1000, 4000, 3000);
             // The picture is encoded to GIF and decoded again in memory, so the case needs no
             // image file on disk.
             i->IllustProperty().SetImage(
                 std::make_shared<TIllust>(CreateGraphicFromBytes(EncodeGif(Indexed(QuadrantImage(), 4), 0))));
             return i;
         },
         {kPanelIllust, kPanelPositionSize}, "illust"},
        {[&] {
             auto* b = Put<TDrawPlainBarCode>();
             b->RectProperty().Rect = TCoordRect(500, 500, 4500, 2500);
             b->BarCodeProperty().Symbology = 3;  // NW7: the start and stop lists filled
             return b;
         },
         {kPanelPlainBarCode, kPanelBarCodeDetail, kPanelPositionSize},
         "barcode"},
        {[&] {
             auto* n = Put<TDrawNumbering>();
             n->RectProperty().Rect = TCoordRect(500, 500, 4500, 2500);
             n->NumberingProperty().Format = QStringLiteral("\"No.\"0000");
             return n;
         },
         {kPanelNumbering},
         "numbering"},
        {[&] {
             auto* p = Put<TDrawPutin>();
             p->RectProperty().Rect = TCoordRect(500, 500, 4500, 2500);
             // Set before the edit, so the page opens on an object that already uses a macro. No
             // merge data is attached to the sheet in this test.
             p->PutinProperty().useMacro = true;
             p->PutinProperty().macro = {QStringLiteral(u"FLD(\"名前\") + \" 様\"")};
             return p;
         },
         {kPanelPutin},
         "putin"},
        {[&] {
             auto* b = Put<TDrawPutinBarCode>();
             b->RectProperty().Rect = TCoordRect(500, 500, 8500, 1500);
             b->BarCodeProperty().Symbology = bsCustomer;
             return b;
         },
         {kPanelBarCode},
         "putin-barcode"},
        {[&] {
             auto* i = Put<TDrawPutinIllust>();
             i->RectProperty().Rect = TCoordRect(500, 500, 3000, 3000);
             return i;
         },
         {kPanelPutinIllust},
         "putin-illust"},
    };
    // Empty when the variable is not set, which skips the pictures but none of the checks. The
    // directory must already exist, as save does not create it.
    const QString dir = qEnvironmentVariable("MB_GRAB_DIR");
    for (const Case& c : cases) {
        TDrawObject* object = c.put();
        RunEdit(*object, [&](TPropEditDlg& dlg) {
            for (size_t t = 0; t < c.tabs.size(); ++t) {
                const char16_t* tab = c.tabs[t];
                QWidget* page = ShowPage(tab);
                // A missing page ends the script for this object only: RunEdit closes the dialog
                // and the loop goes on to the next case.
                ASSERT_NE(page, nullptr);
                // Trimmed for the messages alone; ShowPage needs the caption exactly as it stands.
                const QString name = QString::fromUtf16(tab).trimmed();
                for (const TShown& s : ShownControls(page)) {
                    // A control of size 0 × 0 fails here too, because QRect::contains answers
                    // false for a null rectangle.
                    EXPECT_TRUE(page->rect().contains(s.Rect))
                        << name.toStdString() << ": " << s.Widget->objectName().toStdString() << " outside the page";
                    if (auto* label = qobject_cast<QLabel*>(s.Widget)) {
                        // For a label without word wrap the minimum hint is the width of its whole
                        // text, so anything narrower cuts the text off. Heights are not compared.
                        EXPECT_GE(label->width(), label->minimumSizeHint().width())
                            << name.toStdString() << ": label " << label->text().toStdString() << " clipped";
                    }
                    // Check boxes and radio buttons are QAbstractButtons as well, so their
                    // captions are measured here along with those of push buttons.
                    if (auto* button = qobject_cast<QAbstractButton*>(s.Widget)) {
                        EXPECT_GE(button->width(), button->minimumSizeHint().width())
                            << name.toStdString() << ": " << button->text().toStdString() << " clipped";
                    }
                }
                const auto shown = ShownControls(page);
                for (size_t i = 0; i < shown.size(); ++i)
                    for (size_t k = i + 1; k < shown.size(); ++k) {
                        // A child lies inside its parent, as the line edit of an editable combo
                        // box does, so that overlap is expected.
                        if (shown[i].Widget->isAncestorOf(shown[k].Widget) || shown[k].Widget->isAncestorOf(shown[i].Widget))
                            continue;
                        // Controls that merely touch pass: one covering x 0 to 9 does not
                        // intersect a neighbour starting at 10.
                        EXPECT_FALSE(shown[i].Rect.intersects(shown[k].Rect))
                            << name.toStdString() << ": " << shown[i].Widget->objectName().toStdString() << " / "
                            << shown[k].Widget->objectName().toStdString() << " overlap";
                    }
                // Takes the whole dialog, not just the page. The three tabs of "rect" become
                // rect-0.png, rect-1.png and rect-2.png.
                if (!dir.isEmpty())
                    dlg.grab().save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(QString::fromLatin1(c.file)).arg(t)));
            }
            dlg.reject();
        });
    }
}

// Checks the drawn samples by their pixels instead of comparing with stored pictures, so the tests
// depend on a few features of each icon and not on its exact look.
TEST_F(PageTest, TheListsShowSamplesOfTheirStylesAndTheColourPopupItsPalette) {
    auto* rect = Put<TDrawRectangle>();
    rect->RectProperty().Rect = TCoordRect(1000, 1000, 2400, 2000);
    const QString dir = qEnvironmentVariable("MB_GRAB_DIR");
    RunEdit(*rect, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelFillLine);
        auto* brush = Child<QComboBox>(page, "BrushList");
        auto* pens = Child<QComboBox>(page, "PenStyleList");
        // Both lists are dereferenced below, so the script must stop here if either is missing.
        ASSERT_TRUE(brush && pens);
        auto sample = [](QComboBox* list, int i) { return list->itemIcon(i).pixmap(list->iconSize()).toImage(); };
        // Solid: black inside the frame; the horizontal hatch has white and black rows in one column.
        const QImage solid = sample(brush, 0);
        EXPECT_EQ(solid.pixelColor(solid.width() / 2, solid.height() / 2), QColor(Qt::black));
        const QImage horizontal = sample(brush, 1);
        std::set<QRgb> column;
        // The set keeps distinct colours, so stripes give exactly two and a plain fill would give
        // one. Three rows are left out at each end to keep the frame out: at a height of 16, rows
        // 3 to 12 are read.
        for (int y = 3; y < horizontal.height() - 3; ++y) column.insert(horizontal.pixel(horizontal.width() / 2, y));
        EXPECT_EQ(column.size(), 2u) << "stripes";
        EXPECT_TRUE(brush->itemIcon(7).isNull());
        // The pen samples: one full line for solid, gaps for the dashed styles.
        auto inked = [](const QImage& image) {
            int n = 0;
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, image.height() / 2) == QColor(Qt::black);
            return n;
        };
        const int solidInk = inked(sample(pens, 0));
        // Leaves up to five pixels of the width without ink, for the margins at the line's ends:
        // an icon 60 wide needs at least 55.
        EXPECT_GE(solidInk, pens->iconSize().width() - 5);
        // A dashed style must draw something, yet less than the solid line; the solid count is the
        // measure for all four.
        for (int s = 1; s <= 4; ++s) {
            EXPECT_GT(inked(sample(pens, s)), 0) << s;
            EXPECT_LT(inked(sample(pens, s)), solidInk) << s;
        }

        auto* color = Child<TColorBox>(page, "FillColorBox");
        color->ShowPopup();
        QFrame* popup = color->Popup();
        EXPECT_TRUE(Child(popup, "NoneBtn")->isVisible());
        // The available geometry leaves out areas such as the taskbar, and frameGeometry includes
        // any window frame, so the whole popup must be within reach.
        EXPECT_TRUE(popup->screen()->availableGeometry().contains(popup->frameGeometry()));
        if (!dir.isEmpty()) {
            popup->grab().save(QDir(dir).filePath(QStringLiteral("color-popup.png")));
            brush->showPopup();
            // The list is shown in a window of its own, so grabbing the dialog would miss it;
            // view()->window() reaches that window, and only while the popup is open.
            brush->view()->window()->grab().save(QDir(dir).filePath(QStringLiteral("brush-list.png")));
            brush->hidePopup();
            pens->showPopup();
            pens->view()->window()->grab().save(QDir(dir).filePath(QStringLiteral("pen-list.png")));
            pens->hidePopup();
        }
        // ShowPopup left the palette open, so it is closed before the dialog it belongs to.
        popup->hide();
        dlg.reject();
    });
}
