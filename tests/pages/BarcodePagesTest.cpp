// The plain barcode's page and the numbering page and dialog, driven through the real object
// settings dialog: the enabling rules per symbology, the data checked as it is typed, one undo
// step on OK, the numbering dialog's formats and the full-width choice kept.

#include "PageFixture.h"

#include "document/barcode/BarcodeEncoder.h"
#include "document/objects/DrawBarCode.h"
#include "document/objects/DrawNumbering.h"
#include "pages/BarcodePanels.h"
#include "pages/NumberingPanels.h"
#include "pages/TextPanels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Edits barcode and numbering objects through live dialogs, then checks both the widgets and the
// stored properties. Two tests put an object on the card and hand RunEdit a script that works the
// page's widgets and ends by clicking OK; the object is read once RunEdit returns. The numbering
// dialog's own test needs no card object, only a property passed through Load and Store. The panel
// forms are registered in the constructor, so they exist before a test body asks for a page.
class BarcodePages : public PageTest {
protected:
    BarcodePages() {
        RegisterBarcodePanelForms(Panels);
        RegisterNumberingPanelForms(Panels);
        RegisterTextPanelForms(Panels);
    }
};

// setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so it is
// emitted by hand. The index is set first, so a handler that reads currentIndex sees the new
// choice.
void Choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// In the same way, setText emits textChanged but not textEdited, so without the extra emit a check
// tied to typing would not run.
void Type(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    emit edit->textEdited(text);
}

}  // namespace

TEST_F(BarcodePages, EnablingFollowsTheSymbologyAndDataIsChecked) {
    auto* barcode = Put<TDrawPlainBarCode>();
    barcode->RectProperty().Rect = TCoordRect(500, 500, 5000, 2500);
    // Recorded after the rectangle is set, so the comparison at the end covers the dialog's
    // changes alone.
    const QByteArray before = Record(*barcode);
    const bool ok = RunEdit(*barcode, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelPlainBarCode);
        // A failed ASSERT here leaves only the lambda; the checks after RunEdit still run.
        ASSERT_NE(page, nullptr);
        auto* symbology = Child<QComboBox>(page, "SymbologyList");
        auto* start = Child<QComboBox>(page, "StartCharList");
        auto* stop = Child<QComboBox>(page, "StopCharList");
        auto* wide = Child<QComboBox>(page, "WideClassList");
        auto* check = Child<QCheckBox>(page, "CheckDigitCheck");
        auto* text = Child<QCheckBox>(page, "ShowTextCheck");
        auto* qr = Child<QComboBox>(&dlg, "QrLevelList");
        EXPECT_EQ(Items(symbology).size(), kSymbologyCount);
        // JAN8 (new): no start, stop, wide class or check character.
        EXPECT_FALSE(start->isEnabled());
        EXPECT_FALSE(stop->isEnabled());
        EXPECT_FALSE(wide->isEnabled());
        // A disabled wide class list shows no choice at all (-1); picking ITF below fills it in
        // with index 2.
        EXPECT_EQ(wide->currentIndex(), -1);
        EXPECT_FALSE(check->isEnabled());
        EXPECT_FALSE(qr->isEnabled());
        Choose(symbology, bsNW7);
        EXPECT_EQ(Items(start), (QStringList{"A", "B", "C", "D"}));
        EXPECT_EQ(Items(stop), (QStringList{"A", "B", "C", "D"}));
        EXPECT_TRUE(check->isEnabled());
        EXPECT_FALSE(wide->isEnabled());
        // Index 2 of A, B, C, D is "C". The later symbologies leave this choice alone, and the
        // stored StopChar is checked for it after OK.
        Choose(stop, 2);
        Choose(symbology, bsCode128);
        EXPECT_EQ(Items(start), (QStringList{"A", "B", "C"}));
        EXPECT_FALSE(stop->isEnabled());
        Choose(symbology, bsITF);
        EXPECT_TRUE(wide->isEnabled());
        EXPECT_EQ(wide->currentIndex(), 2);
        Choose(symbology, bsCustomer);
        EXPECT_FALSE(text->isEnabled());
        Choose(symbology, bsQRCode);
        EXPECT_TRUE(qr->isEnabled());
        Choose(symbology, bsJAN13);
        // The data is checked as it is typed.
        auto* data = Child<QLineEdit>(page, "DataEdit");
        auto* message = Child<QLabel>(page, "DataCheckLabel");
        // The first twelve digits, weighted 1, 3, 1, 3 and so on, add up to 126, so the check
        // digit is 130 − 126 = 4. The final 0 is therefore refused and the final 4 below accepted.
        Type(data, QStringLiteral("4901234567890"));
        EXPECT_FALSE(message->text().isEmpty()) << "wrong check digit";
        Type(data, QStringLiteral("4901234567894"));
        EXPECT_TRUE(message->text().isEmpty());
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(barcode->BarCodeProperty().Symbology, bsJAN13);
    EXPECT_EQ(barcode->BarCodeProperty().StopChar, QLatin1Char('C'));
    EXPECT_EQ(barcode->BarCodeDataProperty().Data, QStringLiteral("4901234567894"));
    // A single Undo has to take back the symbology, the stop character and the data together.
    Card->History().Undo();
    EXPECT_EQ(Record(*barcode), before) << "one undo step";
}

TEST_F(BarcodePages, NumberDialogBuildsFormatsAndKeepsFullWidth) {
    TNumberDlg dlg;
    TNumberingProperty p;
    p.FullWidth = true;
    p.InitValue = 5;
    p.StepValue = 5;
    dlg.Load(p);
    dlg.Digits()->setValue(5);
    dlg.ZeroOn()->setChecked(true);
    dlg.Before()->setText(QStringLiteral("VEMDOR"));
    dlg.After()->setText(QStringLiteral("A"));
    // Five digits with leading zeros between the two texts, starting at 5 and going up by 5:
    // 00005, 00010, 00015.
    EXPECT_EQ(dlg.SampleLines().mid(0, 3), (QStringList{"VEMDOR00005A", "VEMDOR00010A", "VEMDOR00015A"}));
    EXPECT_EQ(dlg.SampleLines().size(), 11);
    EXPECT_TRUE(dlg.Sample()->text().startsWith(QStringLiteral("VEMDOR00005A\nVEMDOR00010A")));
    dlg.Store(p);
    // Fixed text is stored in quotes, and each digit place becomes one 0.
    EXPECT_EQ(p.Format, QStringLiteral("\"VEMDOR\"00000\"A\""));
    EXPECT_TRUE(p.FullWidth) << "the dialog keeps the full-width choice";
    dlg.Pages()->setCurrentIndex(1);
    // Store has already run, so choosing a date stamp here changes CurrentFormat but not p.
    dlg.Stamps()->setCurrentRow(5);
    EXPECT_EQ(dlg.CurrentFormat(), QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(dlg.Description()->text(), QStringLiteral(u"日付・時刻の形式を指定します"));
    EXPECT_EQ(dlg.Stamps()->count(), 15);
}

TEST_F(BarcodePages, NumberingPageRespecifiesThroughTheDialog) {
    auto* numbering = Put<TDrawNumbering>();
    numbering->RectProperty().Rect = TCoordRect(500, 500, 5000, 2500);
    const bool ok = RunEdit(*numbering, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelNumbering);
        ASSERT_NE(page, nullptr);
        auto* editor = dlg.findChild<QWidget*>(QStringLiteral("NumberingEditor"));
        ASSERT_NE(editor, nullptr);
        // The widget found above is not the editor object, so the editor is looked for among the
        // panels' editors by its type.
        TNumberingPropEditor* numberingEditor = nullptr;
        for (TPropEditorPanel* panel : dlg.Controller().TabPanels())
            for (int i = 0; i < panel->EditorCount(); ++i)
                if (auto* e = dynamic_cast<TNumberingPropEditor*>(panel->Editors(i))) numberingEditor = e;
        ASSERT_NE(numberingEditor, nullptr);
        // Replaces the modal dialog, which would wait for a user. Returning true stands for OK,
        // and the new values go back through the reference.
        numberingEditor->OpenDialog = [](TNumberingProperty& p, QWidget*) {
            p.Format = QStringLiteral("\"No.\"000");
            p.InitValue = 1001;
            p.StepValue = 5;
            return true;
        };
        Child<QPushButton>(page, "RespecifyBtn")->click();
        // The format has three digit places, but 1001 is shown whole, not cut; the step of 5 then
        // gives 1006.
        EXPECT_TRUE(Child<QLabel>(page, "SampleBox")->text().startsWith(QStringLiteral("No.1001\nNo.1006\n")));
        Child<QRadioButton>(page, "FullWidthOn")->click();
        EXPECT_TRUE(Child<QLabel>(page, "SampleBox")->text().startsWith(QStringLiteral(u"Ｎｏ．１００１")));
        Child<QPushButton>(&dlg, "OKBtn")->click();
    });
    EXPECT_TRUE(ok);
    // The format stays in half width: full width is a separate flag that is applied to the sample
    // text.
    EXPECT_EQ(numbering->NumberingProperty().Format, QStringLiteral("\"No.\"000"));
    EXPECT_EQ(numbering->NumberingProperty().InitValue, 1001);
    EXPECT_TRUE(numbering->NumberingProperty().FullWidth);
}
