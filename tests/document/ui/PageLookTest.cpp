// Every page of the shape kinds, shown in the real dialog: nothing clipped or overlapping, and
// a picture of each in MB_GRAB_DIR when that is set.

#include "PageFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>

namespace {

// The widgets of the page that show text or take input, with their rectangles in page coordinates.
struct TShown {
    // Kept with its rectangle so that the checks can report the object name of the widget that
    // failed.
    QWidget* Widget;
    QRect Rect;
};

// Searches all descendants at any depth, so a control and another control inside it can both be
// listed; code that compares pairs has to allow for that.
std::vector<TShown> ShownControls(QWidget* page) {
    std::vector<TShown> shown;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // The spin buttons of the length editors are narrow arrows by design.
        if (!w->isVisibleTo(page) || (w->parentWidget() && w->parentWidget()->objectName() == QLatin1String("Spin")))
            continue;
        // Plain containers are left out here. They cover the controls laid out in them and would
        // count as overlapping each one.
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) &&
            !qobject_cast<QLineEdit*>(w))
            continue;
        // mapTo adds up the offsets of all the parents in between, so rectangles of widgets from
        // different containers can be compared directly.
        shown.push_back({w, QRect(w->mapTo(page, QPoint(0, 0)), w->size())});
    }
    return shown;
}

}  // namespace

TEST_F(PageTest, EveryPageFitsTheDialogWithoutClippingOrOverlap) {
    struct Case {
        // A callback, so that each object is made only when its turn in the loop comes.
        std::function<TDrawObject*()> put;
        std::vector<const char16_t*> tabs;
        const char* file;
    };
    const Case cases[] = {
        {[&] { return Put<TDrawRectangle>(); }, {kPanelFillLine, kPanelRound, kPanelPositionSize}, "rect"},
        {[&] { return Put<TDrawLine>(); }, {kPanelLineArrow, kPanelStartEnd}, "line"},
    };
    const QString dir = qEnvironmentVariable("MB_GRAB_DIR");
    for (const Case& c : cases) {
        TDrawObject* object = c.put();
        RunEdit(*object, [&](TPropEditDlg& dlg) {
            for (size_t t = 0; t < c.tabs.size(); ++t) {
                const char16_t* tab = c.tabs[t];
                QWidget* page = ShowPage(tab);
                ASSERT_NE(page, nullptr);
                const QString name = QString::fromUtf16(tab).trimmed();
                for (const TShown& s : ShownControls(page)) {
                    EXPECT_TRUE(page->rect().contains(s.Rect))
                        << name.toStdString() << ": " << s.Widget->objectName().toStdString() << " outside the page";
                    if (auto* label = qobject_cast<QLabel*>(s.Widget)) {
                        // Compares the width the layout gave with the least width the label asks
                        // for with its current text and font.
                        EXPECT_GE(label->width(), label->minimumSizeHint().width())
                            << name.toStdString() << ": label " << label->text().toStdString() << " clipped";
                    }
                    if (auto* button = qobject_cast<QAbstractButton*>(s.Widget)) {
                        EXPECT_GE(button->width(), button->minimumSizeHint().width())
                            << name.toStdString() << ": " << button->text().toStdString() << " clipped";
                    }
                }
                const auto shown = ShownControls(page);
                // Starting k at i + 1 takes each pair once and no control with itself: three
                // controls give 0-1, 0-2 and 1-2.
                for (size_t i = 0; i < shown.size(); ++i)
                    for (size_t k = i + 1; k < shown.size(); ++k) {
                        // A control inside another, such as the line edit of an editable combo
                        // box, lies within its parent by design.
                        if (shown[i].Widget->isAncestorOf(shown[k].Widget) || shown[k].Widget->isAncestorOf(shown[i].Widget))
                            continue;
                        // Rectangles intersect only when they share a pixel, so controls that
                        // touch pass: columns 0 to 9 beside columns 10 to 19 are fine.
                        EXPECT_FALSE(shown[i].Rect.intersects(shown[k].Rect))
                            << name.toStdString() << ": " << shown[i].Widget->objectName().toStdString() << " / "
                            << shown[k].Widget->objectName().toStdString() << " overlap";
                    }
                // Taken while the tab is still showing. The number is the tab's index in the case,
                // so the rectangle gives rect-0.png to rect-2.png.
                if (!dir.isEmpty())
                    dlg.grab().save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(QString::fromLatin1(c.file)).arg(t)));
            }
            // Closes the dialog as Cancel would, after the last tab, so that no edit is accepted.
            dlg.reject();
        });
    }
}
