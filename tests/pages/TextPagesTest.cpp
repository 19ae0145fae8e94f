// The pages of the text kind driven through the real object settings dialog: the tabs, the
// size rules and frame modes of the character page, the vertical-font rule, the lines page and
// the margins; and a look at every page.

#include "PageFixture.h"

#include "document/operations/CardOperations.h"
#include "document/objects/DrawCharacter.h"
#include "pages/TextPanels.h"
#include "editor/RichEdit.h"
#include "graphics/ui/FontSelector.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Types a size into the size box and takes it with Enter.
void TypeSize(QWidget* page, const QString& size) {
    auto* box = PageTest::Child<QComboBox>(page, "FontSizeCombo");
    box->setFocus();
    // The typed keys replace the old size; without the selection they would be added to it.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), size);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

void ChooseFont(QWidget* page, const QString& name) {
    auto* box = PageTest::Child<QComboBox>(page, "FontNameCombo");
    const int i = box->findText(name);
    // findText gives -1 for a font that is not in the list. The ASSERT then leaves just this
    // helper, and the calling test goes on with the old font.
    ASSERT_GE(i, 0) << name.toStdString();
    box->setCurrentIndex(i);
    // Setting the index from code does not make a QComboBox send activated, which it keeps for a
    // choice by the user, so the helper sends it to act like one.
    emit box->activated(i);
}

// Adds the forms of the text pages to those the base fixture has. The constructor runs for each
// test, so they are registered before any dialog opens.
class TextPages : public PageTest {
protected:
    TextPages() { RegisterTextPanelForms(Panels); }
    // Puts a text object of 55 × 20 mm on the card, with a single line unless the test gives its
    // own. The styles are those of a new object.
    TDrawCharacter* PutText(QStringList lines = {QStringLiteral(u"〒100-0001")}) {
        auto* text = Put<TDrawCharacter>();
        text->RectProperty().Rect = TCoordRect(500, 500, 6000, 2500);
        text->StrListProperty().Lines = lines;
        return text;
    }
};

}  // namespace

// A point size and a width with height are two ways to state the character size. The test goes
// from the first to the second by editing the width, then changes alignment, weight, rotation and
// colour, and expects all of it as one step.
TEST_F(TextPages, TheTextKindShowsItsFivePagesAndAPointSizeAsWidthAndHeight) {
    TDrawCharacter* text = PutText();
    const bool ok = RunEdit(*text, [&](TPropEditDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(u"文字設定"));
        auto* tabs = Child<QTabBar>(&dlg, "Tabs");
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
        EXPECT_EQ(captions, (QStringList{QString::fromUtf16(kPanelCharacter), QString::fromUtf16(kPanelMarginRound),
                                         QString::fromUtf16(kPanelFillLine), QString::fromUtf16(kPanelStrList),
                                         QString::fromUtf16(kPanelPositionSize)}));

        QWidget* page = ShowPage(kPanelCharacter);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Child<QComboBox>(page, "FontNameCombo")->currentText(), QStringLiteral(u"ＭＳ ゴシック"));
        EXPECT_EQ(Child<QComboBox>(page, "FontSizeCombo")->currentText(), QStringLiteral("10"));
        EXPECT_TRUE(Child<QRadioButton>(page, "CharSizeRadio")->isChecked());
        EXPECT_TRUE(Child<QAbstractButton>(page, "CharLeftBtn")->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(page, "Rotation0Radio")->isChecked());

        // Size 12 shows 4.23 mm high and 2.12 mm wide.
        TypeSize(page, QStringLiteral("12"));
        // 12 points are 12 × 25.4 / 72 = 4.233 mm, shown as 4.23. The width is half of the
        // unrounded height, 2.117, shown as 2.12.
        EXPECT_EQ(PageTest::LengthText(page, "CharHeightPanel"), QStringLiteral("4.23"));
        EXPECT_EQ(PageTest::LengthText(page, "CharWidthPanel"), QStringLiteral("2.12"));
        EXPECT_EQ(text->CharProperty().FontSize, 12);  // the card shows it at once
        // Editing only the width leaves the height as the point size had it.
        TypeLength(page, "CharWidthPanel", QStringLiteral("3"));
        // With a width of its own the text no longer matches a point size, so the size box goes
        // empty.
        EXPECT_EQ(Child<QComboBox>(page, "FontSizeCombo")->currentText(), QString());
        EXPECT_EQ(PageTest::LengthText(page, "CharHeightPanel"), QStringLiteral("4.23"));
        Child<QAbstractButton>(page, "CharCenterBtn")->click();
        Child<QAbstractButton>(page, "BoldBtn")->click();
        Child<QRadioButton>(page, "Rotation90Radio")->click();
        PickColor(Child<TColorBox>(page, "FontColorBox"), QColor(Qt::red));
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    ASSERT_TRUE(ok);
    const TCharProperty& c = text->CharProperty();
    // A size of 0 means that the stored width and height apply. The height is the 4.23 mm of the
    // former 12 points, now as 423 units.
    EXPECT_EQ(c.FontSize, 0);
    EXPECT_EQ(c.CharWidth.Value, 300);
    EXPECT_EQ(c.CharHeight.Value, 423);
    // The alignment, weight and rotation clicked above are packed into one number, 69 here. All
    // three are back at 0 after the undo.
    EXPECT_EQ(c.Flags(), 1 + 4 + 64);
    EXPECT_EQ(c.FontColor, 0x0000FFu);
    EXPECT_EQ(LastChangedProperties(), QStringList{QStringLiteral("CharProperty")});
    // One Undo brings back both the point size and the flags, since the whole dialog is one step.
    Card->History().Undo();
    EXPECT_EQ(text->CharProperty().FontSize, 10);
    EXPECT_EQ(text->CharProperty().Flags(), 0);
}

TEST_F(TextPages, AFontWithInternalLeadingKeepsTheCharacterHeightWhenOnlyTheWidthIsEdited) {
    TDrawCharacter* text = PutText({QStringLiteral("Label")});
    text->CharProperty().FontName = QStringLiteral("DejaVu Sans");
    text->CharProperty().FontSize = 12;
    RunEdit(*text, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelCharacter);
        EXPECT_EQ(PageTest::LengthText(page, "CharHeightPanel"), QStringLiteral("4.23"));
        // Ends the point size as before, but for this font the height must be stored with the
        // negative sign.
        TypeLength(page, "CharWidthPanel", QStringLiteral("2.5"));
        EXPECT_EQ(PageTest::LengthText(page, "CharHeightPanel"), QStringLiteral("4.23"));
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_EQ(text->CharProperty().FontSize, 0);
    EXPECT_EQ(text->CharProperty().CharWidth.Value, 250);
    // Negative: the character height without internal leading, as 12 points were drawn.
    EXPECT_EQ(text->CharProperty().CharHeight.Value, -423);
    auto drawing = text->MakeCharDrawing(text->Lines());
    // The sign must reach the drawing too, with the units turned into millimetres: -423 / 100 =
    // -4.23.
    EXPECT_FLOAT_EQ(drawing->CharHeight, -4.23f);

    // Editing the height keeps that meaning.
    RunEdit(*text, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelCharacter);
        // This second dialog starts from the stored -423 with no point size. The user types a
        // plain 5, and the page has to put the sign back to get -500.
        TypeLength(page, "CharHeightPanel", QStringLiteral("5"));
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_EQ(text->CharProperty().CharHeight.Value, -500);
}

// Two modes: the character size decides, or the frame does. Each mode enables the controls that
// have a meaning in it and turns off the others.
TEST_F(TextPages, TheFrameModeEnablesItsControls) {
    TDrawCharacter* text = PutText();
    RunEdit(*text, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelCharacter);
        auto* size = Child<QComboBox>(page, "FontSizeCombo");
        auto* wrap = Child<QCheckBox>(page, "WrapCheck");
        auto* ratio = Child<QCheckBox>(page, "ForceRatioCheck");
        struct State {
            bool size, width, height, interval, wrap, ratio;
            // The defaulted comparison covers all six flags, so one check states the whole page.
            // The order of the members is the order of the values in the lists below.
            bool operator==(const State&) const = default;
        };
        // Reads the widgets anew at each call, so it can be used again after each click.
        auto state = [&] {
            return State{size->isEnabled(), PageTest::LengthEnabled(page, "CharWidthPanel"), PageTest::LengthEnabled(page, "CharHeightPanel"),
                         PageTest::LengthEnabled(page, "CharIntervalPanel"), wrap->isEnabled(), ratio->isEnabled()};
        };
        EXPECT_EQ(state(), (State{true, true, true, true, true, false}));
        Child<QAbstractButton>(page, "CharIntervalBtn")->click();
        EXPECT_EQ(state(), (State{true, true, true, false, true, false})) << "spacing means nothing when distributed";

        Child<QRadioButton>(page, "FrameSizeRadio")->click();
        EXPECT_TRUE(text->CharProperty().FixedFrame);
        // The frame now sets the size, so size, width, height and wrapping are off and the ratio
        // box is on. The interval box is on again although the distributed alignment was chosen
        // just before.
        EXPECT_EQ(state(), (State{false, false, false, true, false, true}));
        EXPECT_EQ(size->currentText(), QString());
        EXPECT_EQ(text->CharProperty().FontSize, 10);  // the size is kept for the other mode
        Child<QRadioButton>(page, "CharSizeRadio")->click();
        // The size was hidden from the box, not lost, so going back shows 10 again.
        EXPECT_EQ(size->currentText(), QStringLiteral("10"));
        dlg.reject();
    });
    // Both the frame mode and the distributed alignment had reached the card; rejecting the dialog
    // must bring back the values from before.
    EXPECT_FALSE(text->CharProperty().FixedFrame);
    EXPECT_EQ(text->CharProperty().CharShift, csLeft);
}

TEST_F(TextPages, AFontWithoutVerticalFormsEndsVerticalWriting) {
    TDrawCharacter* text = PutText();
    // Set before the dialog opens, so the page starts with vertical writing on and the font change
    // has something to end.
    text->CharProperty().Vertical = true;
    RunEdit(*text, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelCharacter);
        auto* vertical = Child<QCheckBox>(page, "VerticalCheck");
        EXPECT_TRUE(vertical->isChecked() && vertical->isEnabled());
        ChooseFont(page, QStringLiteral("DejaVu Sans"));  // no Japanese, so no vertical forms
        // Exactly one message is expected. The \r inside the text parts its two lines and belongs
        // to the comparison.
        EXPECT_EQ(Prompt.Messages(), QStringList{QStringLiteral(u"「DejaVu Sans」の縦書き用フォントは存在しないため\r縦書きを解除します")});
        EXPECT_FALSE(vertical->isChecked());
        EXPECT_FALSE(vertical->isEnabled());
        ChooseFont(page, QStringLiteral(u"ＭＳ 明朝"));
        // A font with vertical forms makes the box usable again but does not check it. The user
        // has to turn vertical writing on anew, hence the click.
        EXPECT_TRUE(vertical->isEnabled());
        vertical->click();
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_EQ(text->CharProperty().FontName, QStringLiteral(u"ＭＳ 明朝"));
    EXPECT_TRUE(text->CharProperty().Vertical);
}

// The direction is chosen on the character page and used by the editor on the lines page, so the
// test has to go back and forth between the tabs.
TEST_F(TextPages, TheLinesPageEditsTheLinesVerticallyWhenTheTextIs) {
    TDrawCharacter* text = PutText({QStringLiteral(u"東京都千代田区")});
    RunEdit(*text, [&](TPropEditDlg& dlg) {
        // The pages stay alive while another tab is shown, so this pointer and the editor's below
        // remain usable after each switch.
        QWidget* chars = ShowPage(kPanelCharacter);
        QWidget* page = ShowPage(kPanelStrList);
        auto* edit = Child<TRichEdit>(page, "RichEdit");
        EXPECT_EQ(edit->Lines(), QStringList{QStringLiteral(u"東京都千代田区")});
        EXPECT_FALSE(edit->Vertical());
        EXPECT_TRUE(edit->testAttribute(Qt::WA_InputMethodEnabled));
        ShowPage(kPanelCharacter);
        Child<QCheckBox>(chars, "VerticalCheck")->click();
        page = ShowPage(kPanelStrList);
        // The same editor as before must have turned vertical once its page is shown again.
        EXPECT_TRUE(edit->Vertical());
        edit->setFocus();
        // With the cursor at the end, Return opens a new line after the text instead of splitting
        // it.
        edit->SetCursorPosition(int(edit->Text().size()));
        QTest::keyClick(edit, Qt::Key_Return);
        PageTest::CommitText(edit, QStringLiteral(u"千代田一丁目"));
        EXPECT_EQ(text->Lines().size(), 2);  // shown on the card at once
        // Saves a picture for looking at when the variable names a folder. The checks do not
        // depend on it.
        if (!qEnvironmentVariableIsEmpty("MB_GRAB_DIR")) dlg.grab().save(QDir(qEnvironmentVariable("MB_GRAB_DIR")).filePath("text-lines-vertical.png"));
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_EQ(text->Lines(), (QStringList{QStringLiteral(u"東京都千代田区"), QStringLiteral(u"千代田一丁目")}));
    // The direction and the lines belong to different properties, changed on two pages, and both
    // go into the last step.
    EXPECT_EQ(LastChangedProperties(), (QStringList{QStringLiteral("CharProperty"), QStringLiteral("StrListProperty")}));
}

// Margins and rounding share a page here. A margin typed for one side must not touch the others,
// while a corner value goes to both directions as long as they are tied.
TEST_F(TextPages, TheMarginPageSetsTheMarginsAndTheRounding) {
    TDrawCharacter* text = PutText();
    RunEdit(*text, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelMarginRound);
        ASSERT_NE(page, nullptr);
        TypeLength(page, "MarginLeftPanel", QStringLiteral("1.5"));
        TypeLength(page, "MarginBottomPanel", QStringLiteral("2"));
        TypeLength(page, "CornerXPanel", QStringLiteral("3"));
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_EQ(text->MarginProperty().Left.Value, 150);
    // Not typed, so it stays 0 between the edited left and bottom margins.
    EXPECT_EQ(text->MarginProperty().Top.Value, 0);
    EXPECT_EQ(text->MarginProperty().Bottom.Value, 200);
    EXPECT_EQ(text->RoundProperty().Corner, TCoordPoint(300, 300));
    Card->History().Undo();
    EXPECT_EQ(text->MarginProperty().Left.Value, 0);
}

// Goes through the visible controls of three pages and checks that each lies inside its page, that
// buttons and labels have room for their text, and that no two overlap.
TEST_F(TextPages, EveryTextPageFitsTheDialog) {
    TDrawCharacter* text = PutText({QStringLiteral(u"〒100-0001"), QStringLiteral(u"東京都千代田区千代田1-1"), QStringLiteral(u"山田太郎 様")});
    const QString dir = qEnvironmentVariable("MB_GRAB_DIR");
    RunEdit(*text, [&](TPropEditDlg& dlg) {
        for (const char16_t* tab : {kPanelCharacter, kPanelMarginRound, kPanelStrList}) {
            QWidget* page = ShowPage(tab);
            ASSERT_NE(page, nullptr);
            // Used in the failure messages and in the name of the saved picture.
            const QString name = QString::fromUtf16(tab).trimmed();
            std::vector<std::pair<QWidget*, QRect>> shown;
            for (QWidget* w : page->findChildren<QWidget*>()) {
                // Hidden controls take no room for the user, and the parts inside a "Spin" widget
                // are left out of the checks.
                if (!w->isVisibleTo(page) || (w->parentWidget() && w->parentWidget()->objectName() == QLatin1String("Spin"))) continue;
                // Just controls with something to read or to operate are checked. Plain containers
                // are skipped, as they naturally cover what they hold.
                if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) &&
                    !qobject_cast<QLineEdit*>(w) && !qobject_cast<TRichEdit*>(w))
                    continue;
                // The position is turned into page coordinates, because nested controls have
                // positions relative to different parents and could not be compared otherwise.
                const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
                EXPECT_TRUE(page->rect().contains(r)) << name.toStdString() << ": " << w->objectName().toStdString();
                if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                    // A button narrower than its minimum hint would cut off its text.
                    EXPECT_GE(b->width(), b->minimumSizeHint().width()) << name.toStdString() << ": " << b->text().toStdString();
                }
                if (auto* l = qobject_cast<QLabel*>(w)) {
                    EXPECT_GE(l->width(), l->minimumSizeHint().width()) << name.toStdString() << ": " << l->text().toStdString();
                }
                // The list holds just the controls met earlier, so each pair is compared once and
                // no control with itself.
                for (const auto& [other, rect] : shown) {
                    // A control inside another overlaps it by design, such as the line edit of an
                    // editable combo box.
                    if (other->isAncestorOf(w) || w->isAncestorOf(other)) continue;
                    // Controls may touch: rectangles side by side share no pixel and do not count
                    // as intersecting.
                    EXPECT_FALSE(rect.intersects(r)) << name.toStdString() << ": " << other->objectName().toStdString() << " / "
                                                     << w->objectName().toStdString();
                }
                shown.emplace_back(w, r);
            }
            if (!dir.isEmpty()) dlg.grab().save(QDir(dir).filePath(QStringLiteral("text-%1.png").arg(name)));
        }
        // Nothing was edited, so the dialog is simply closed to let RunEdit return.
        dlg.reject();
    });
}
