// The paper selection dialog over the supplied catalogues, driven by its control names while it
// runs modally: a new sheet from a typed product number, the remembered paper, the design
// choice of a free paper, a paper change with the reduction question, an unknown paper.

#include "ImageFixtures.h"
#include "common/ScriptedPrompt.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "foundation/Environ.h"
#include "paper/ui/PaperSelectDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <uemf.h>

using namespace Qt::StringLiterals;

namespace {

// Looks for a control by object name and class at any depth. If either does not fit, the failure
// is recorded with the name and null is returned.
template <class T>
T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Runs f once the dialog is showing (inside its exec()).
void whenShown(const std::function<void()>& f) { QTimer::singleShot(0, f); }

// Every test gets its own settings file in a temporary folder, so no paper is remembered unless
// the test sets one. dir is declared before env and is therefore destroyed after it, which keeps
// the folder there for as long as the environment lives.
struct PaperSelectDlgTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TEnviron> env;
    // Not owned here: the extension belongs to env, and SetUp looks it up again after handing it
    // over.
    TEnvPaperExt* ext = nullptr;
    TScriptedPrompt prompt;
    static void SetUpTestSuite() { RegisterPaperKinds(); }
    void SetUp() override {
        env = std::make_unique<TEnviron>(dir.filePath(u"s.ini"_s));
        env->AddExtension(std::make_unique<TEnvPaperExt>());
        ext = env->FindExtension<TEnvPaperExt>();
    }
    // Opens the supplied catalogues anew on each call. Tests that take papers from a second
    // dialog, probe, keep it alive while they use them and compare by name or SameAs, not by
    // address.
    std::unique_ptr<TPaperSelectDlg> dialog() { return std::make_unique<TPaperSelectDlg>(nullptr, QStringLiteral(MB_DATA_DIR), env.get()); }
};

}  // namespace

TEST_F(PaperSelectDlgTest, ATypedProductNumberFindsThePaperAndOKMakesTheSheet) {
    auto dlg = dialog();
    const TPaperType* chosen = nullptr;
    // Has to be set up before ExecuteNew, which does not return until the dialog closes. The
    // function therefore ends with a click on OK or Cancel, and what it captures by reference must
    // live until then.
    whenShown([&] {
        // No remembered paper: the first paper of the first group of "用紙名で選択".
        EXPECT_TRUE(child<QRadioButton>(*dlg, "Category0")->isChecked());
        EXPECT_EQ(dlg->CurrentEditor().Selected(), &dlg->Catalog(0).Groups(0).Papers(0));
        auto* edit = child<QLineEdit>(*dlg, "FindEdit");
        auto* find = child<QPushButton>(*dlg, "FindBtn");
        EXPECT_FALSE(find->isEnabled());
        // This is the full-width blank, which must count as a blank like the ordinary one.
        edit->setText(u"　"_s);
        EXPECT_FALSE(find->isEnabled());  // blanks only
        // The search has to fold both width and case to reach the catalogue's "MB-2112".
        edit->setText(u"ｍｂ－２１１２"_s);  // full width, lower case
        EXPECT_TRUE(find->isEnabled());
        find->click();
        chosen = dlg->CurrentEditor().Selected();
        // The blank after the number keeps a longer number with the same beginning from passing.
        EXPECT_TRUE(chosen && chosen->Name.startsWith(u"MB-2112 "_s));
        EXPECT_EQ(child<QListWidget>(*dlg, "PaperSelector0")->currentItem()->text(), chosen->Name);
        EXPECT_EQ(child<QLabel>(*dlg, "InfoData2")->text(), u"縦 6 × 横 2 枚"_s);
        EXPECT_EQ(dlg->Previewer().Paper(), chosen);
        // The second button is the turned direction, as Turned() confirms in the next check.
        dlg->findChild<QWidget*>(u"PaperDirectionSelector"_s)->findChildren<QRadioButton*>().at(1)->click();
        EXPECT_TRUE(dlg->Previewer().Turned());
        child<QPushButton>(*dlg, "OKBtn")->click();
    });
    std::unique_ptr<TSheetObject> sheet = dlg->ExecuteNew();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(chosen);
    // chosen still points into the catalogue of dlg, which outlives the modal run, so content and
    // address can both be compared here.
    EXPECT_TRUE(sheet->PaperType()->SameAs(*chosen));
    EXPECT_NE(sheet->PaperType(), chosen);  // a clone
    EXPECT_TRUE(sheet->Landscape);
    EXPECT_FALSE(sheet->SeparateFaces);
    // OK also stores the paper as the default for the next new sheet.
    EXPECT_EQ(ext->DefaultPaperName, chosen->Name);
    EXPECT_TRUE(prompt.Log().empty());
}

// The blank before the number is not trimmed, so the search fails although MB-2112 is in the
// catalogue, and the message quotes the text with its blank. The selection stays as it was, and
// Cancel stores no default paper.
TEST_F(PaperSelectDlgTest, AnUnknownProductNumberIsSaidAndCancelMakesNothing) {
    auto dlg = dialog();
    whenShown([&] {
        const TPaperType* before = dlg->CurrentEditor().Selected();
        child<QLineEdit>(*dlg, "FindEdit")->setText(u" MB-2112"_s);
        child<QPushButton>(*dlg, "FindBtn")->click();
        EXPECT_EQ(dlg->CurrentEditor().Selected(), before);
        child<QPushButton>(*dlg, "CancelBtn")->click();
    });
    EXPECT_FALSE(dlg->ExecuteNew());
    EXPECT_EQ(prompt.Messages(), QStringList{u"品番「 MB-2112」は見つかりませんでした。"_s});
    EXPECT_TRUE(ext->DefaultPaperName.isEmpty());
}

TEST_F(PaperSelectDlgTest, ThePaperRememberedOnlyInTheSecondCatalogueOpensThere) {
    auto probe = dialog();
    // A paper whose group exists only in "用途で選択".
    const TPaperList& c1 = probe->Catalog(1);
    const TPaperType* only1 = nullptr;
    // Stops at the first group that the first catalogue lacks. A group found in both would not
    // show which catalogue the dialog prefers.
    for (int g = 0; g < c1.GroupCount() && !only1; ++g)
        if (!probe->Catalog(0).ExistingGroup(c1.Groups(g).Name)) only1 = &c1.Groups(g).Papers(0);
    ASSERT_TRUE(only1);
    // Group and name are both set before the dialog under test is built.
    ext->DefaultPaperGroup = only1->Group;
    ext->DefaultPaperName = only1->Name;
    auto dlg = dialog();
    whenShown([&] {
        EXPECT_TRUE(child<QRadioButton>(*dlg, "Category1")->isChecked());
        // isVisible() is true only when all parents are shown too, so this can be checked only
        // while the dialog is open.
        EXPECT_TRUE(child<QComboBox>(*dlg, "GroupSelector1")->isVisible());
        EXPECT_FALSE(child<QComboBox>(*dlg, "GroupSelector0")->isVisible());
        EXPECT_EQ(dlg->CurrentEditor().Selected()->Name, only1->Name);
        child<QPushButton>(*dlg, "OKBtn")->click();
    });
    auto sheet = dlg->ExecuteNew();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->PaperType()->Name, only1->Name);
}

TEST_F(PaperSelectDlgTest, AFreePaperForcesPerLabelDesign) {
    auto dlg = dialog();
    int freeGroup = -1, freePaper = -1, fixedGroup = -1;
    const TPaperList& c0 = dlg->Catalog(0);
    for (int g = 0; g < c0.GroupCount(); ++g)
        for (int i = 0; i < c0.Groups(g).Count(); ++i) {
            // Neither loop stops early; the test for freeGroup < 0 keeps the first match.
            if (c0.Groups(g).Papers(i).PerLabelDesign && freeGroup < 0) freeGroup = g, freePaper = i;
        }
    // Another group whose first paper is a repeated one.
    for (int g = 0; g < c0.GroupCount() && fixedGroup < 0; ++g)
        if (g != freeGroup && dynamic_cast<const TFixedPaperType*>(&c0.Groups(g).Papers(0))) fixedGroup = g;
    ASSERT_GE(freeGroup, 0);
    whenShown([&] {
        QWidget* design = dlg->findChild<QWidget*>(u"CardDesignSelector"_s);
        const auto buttons = design->findChildren<QRadioButton*>();
        // The first button is one design for all labels, the second a design for each label.
        EXPECT_TRUE(buttons.at(0)->isChecked());
        // The group comes first because the paper index counts within the group.
        dlg->Editor(0).SetGroupIndex(freeGroup);
        dlg->Editor(0).SetPaperIndex(freePaper);
        EXPECT_TRUE(buttons.at(1)->isChecked());
        EXPECT_FALSE(design->isEnabled());
        // Only the seven characters of the caption are compared, since the label count after it
        // depends on the catalogue.
        EXPECT_EQ(child<QLabel>(*dlg, "InfoData2")->text().left(7), u"ラベル面付け数"_s);
        // isVisibleTo() asks whether the label itself is hidden inside the dialog, whatever the
        // state of the dialog window.
        EXPECT_FALSE(child<QLabel>(*dlg, "InfoData3")->isVisibleTo(dlg.get()));
        // Only the group is changed: its first paper is a repeated one, and that must be enough to
        // free the choice again.
        dlg->Editor(0).SetGroupIndex(fixedGroup);
        EXPECT_TRUE(design->isEnabled());
        EXPECT_TRUE(buttons.at(1)->isChecked());  // the choice stays
        child<QPushButton>(*dlg, "OKBtn")->click();
    });
    auto sheet = dlg->ExecuteNew();
    ASSERT_TRUE(sheet);
    // The sheet is made on the repeated paper, where the choice kept from the free paper still
    // applies: one front card for each label.
    EXPECT_TRUE(sheet->SeparateFaces);
    EXPECT_EQ(sheet->FrontCards().Count(), sheet->PaperType()->LabelCount());
}

TEST_F(PaperSelectDlgTest, ChangingToFewerLabelsAsksAndNoChangesNothing) {
    auto probe = dialog();
    // A 12-label sheet with separate faces, changed to the catalogue's first 10-label paper.
    int g = -1, p12 = -1, p10 = -1;
    ASSERT_TRUE(FindPaper(probe->Catalog(0), u"MB-2112"_s, g, p12));
    // Bound before the next search writes over g.
    const TPaperType& twelve = probe->Catalog(0).Groups(g).Papers(p12);
    ASSERT_TRUE(FindPaper(probe->Catalog(0), u"MB-2110"_s, g, p10));
    const TPaperType& ten = probe->Catalog(0).Groups(g).Papers(p10);
    ASSERT_EQ(ten.LabelCount(), 10);
    // Both answers run the whole course with a new sheet and a new dialog, so the second does not
    // depend on the first.
    for (TPromptAnswer answer : {TPromptAnswer::No, TPromptAnswer::Yes}) {
        auto sheet = SheetManager().NewSheet();
        // The first flag asks for separate faces, which gives the sheet 12 front cards.
        sheet->SetPaper(twelve.Clone(), true, false, false);
        // Drops the question logged in the round before, because the check below expects exactly
        // one message.
        prompt.Clear();
        // The answer must be ready before ExecuteChange, which asks the question while it runs.
        prompt.Answer(answer);
        auto dlg = dialog();
        whenShown([&] {
            // The sheet's own paper is selected, separate faces shown.
            EXPECT_TRUE(dlg->CurrentEditor().Selected()->SameAs(twelve));
            EXPECT_TRUE(dlg->findChild<QWidget*>(u"CardDesignSelector"_s)->findChildren<QRadioButton*>().at(1)->isChecked());
            child<QLineEdit>(*dlg, "FindEdit")->setText(u"MB-2110"_s);
            child<QPushButton>(*dlg, "FindBtn")->click();
            child<QPushButton>(*dlg, "OKBtn")->click();
        });
        const bool changed = dlg->ExecuteChange(*sheet);
        EXPECT_EQ(prompt.Messages(), QStringList{PaperReductionQuestion()});
        EXPECT_EQ(changed, answer == TPromptAnswer::Yes);
        // Going from 12 to 10 labels loses two cards, which is why the question comes; No keeps
        // all 12.
        EXPECT_EQ(sheet->FrontCards().Count(), answer == TPromptAnswer::Yes ? 10 : 12);
        EXPECT_TRUE(sheet->PaperType()->SameAs(answer == TPromptAnswer::Yes ? ten : twelve));
    }
}

TEST_F(PaperSelectDlgTest, ASheetPaperInNoCatalogueIsShownButCannotBeKept) {
    auto probe = dialog();
    int g = -1, p = -1;
    ASSERT_TRUE(FindPaper(probe->Catalog(0), u"MB-2112"_s, g, p));
    auto own = probe->Catalog(0).Groups(g).Papers(p).Clone();
    // Two columns of 5 rows make 10 labels instead of 12. Group and name still match the
    // catalogue, so the dialog has to compare the layout as well to see that the paper is unknown.
    static_cast<TFixedPaperType&>(*own).Rows = 5;  // same group and name, another layout
    auto sheet = SheetManager().NewSheet();
    sheet->SetPaper(std::move(own), false, false, false);
    auto dlg = dialog();
    whenShown([&] {
        EXPECT_TRUE(child<QLabel>(*dlg, "UnknownComment")->isVisible());
        EXPECT_FALSE(child<QPushButton>(*dlg, "OKBtn")->isEnabled());
        // The preview shows the sheet's own paper object, not the catalogue paper of the same
        // name.
        EXPECT_EQ(dlg->Previewer().Paper(), sheet->PaperType());
        EXPECT_EQ(child<QLabel>(*dlg, "InfoData2")->text(), u"縦 5 × 横 2 枚"_s);
        child<QPushButton>(*dlg, "CancelBtn")->click();
    });
    // Cancel returns false and leaves the sheet's paper with its 5 rows.
    EXPECT_FALSE(dlg->ExecuteChange(*sheet));
    EXPECT_EQ(static_cast<const TFixedPaperType*>(sheet->PaperType())->Rows, 5);
}

// No whenShown is needed here: with no catalogue in the folder the call reports one error and
// returns without a sheet.
TEST_F(PaperSelectDlgTest, MissingCataloguesAreShownAndOpenNothing) {
    QTemporaryDir empty;
    EXPECT_FALSE(RunNewSheetDialog(nullptr, empty.path()));
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log().front().Kind, u"error"_s);
    EXPECT_EQ(prompt.Log().front().Message, u"用紙情報ファイルがありません"_s);
}

TEST_F(PaperSelectDlgTest, ThePreviewDrawsLabelsAndGuideImages) {
    // A folder with the catalogues and a guide image (a PNG stands in for the metafile here).
    QTemporaryDir data;
    // Both catalogues are copied so that a guide image can be put beside them without touching the
    // supplied data folder.
    for (int n = 0; n < 2; ++n) ASSERT_TRUE(QFile::copy(PaperCatalogPath(n, QStringLiteral(MB_DATA_DIR)), PaperCatalogPath(n, data.path())));
    auto dlg = std::make_unique<TPaperSelectDlg>(nullptr, data.path(), env.get());
    int g = -1, p = -1;
    ASSERT_TRUE(FindPaper(dlg->Catalog(0), u"MB-2112"_s, g, p));
    const TPaperType& paper = dlg->Catalog(0).Groups(g).Papers(p);
    ASSERT_TRUE(QDir(data.path()).mkpath(u"GuideImage"_s));
    QImage guide(8, 8, QImage::Format_RGB32);
    guide.fill(QColor(255, 0, 0));
    // The format is named because save() would otherwise take it from the file suffix. The image
    // has index 0, and a repeated paper uses it for all its labels.
    ASSERT_TRUE(guide.save(GuideImagePath(paper, kPaperUpright, 0, data.path()), "PNG"));
    dlg->Editor(0).SetGroupIndex(g);
    dlg->Editor(0).SetPaperIndex(p);
    QImage out(233, 265, QImage::Format_RGB32);
    // Grey marks the pixels that Paint leaves alone, so paper, labels and surroundings can be told
    // apart.
    out.fill(Qt::gray);
    {
        QPainter painter(&out);
        dlg->Previewer().Paint(painter, out.size());
    }
    const TPaperPreviewFit fit = PaperPreviewFit(paper, false, 233, 265);
    // The first and the last of the 12 labels.
    for (int i : {0, 11}) {
        const QRect r = PreviewLabelRect(paper, fit, i, false);
        EXPECT_EQ(out.pixelColor(r.center()), QColor(255, 0, 0)) << i;  // the image in every label
    }
    EXPECT_EQ(out.pixelColor(fit.Left + 2, fit.Top + 2), QColor(Qt::white));  // the paper's margin
    EXPECT_EQ(out.pixelColor(0, 0), QColor(Qt::gray));  // outside the paper
}

TEST_F(PaperSelectDlgTest, AFreePaperDrawsEachLabelsOwnMetafileAndSkipsAMissingOne) {
    QTemporaryDir data;
    for (int n = 0; n < 2; ++n) ASSERT_TRUE(QFile::copy(PaperCatalogPath(n, QStringLiteral(MB_DATA_DIR)), PaperCatalogPath(n, data.path())));
    ASSERT_TRUE(QDir(data.path()).mkpath(u"GuideImage"_s));
    auto dlg = std::make_unique<TPaperSelectDlg>(nullptr, data.path(), env.get());
    const TPaperList& c0 = dlg->Catalog(0);
    int g = -1, p = -1;
    for (int i = 0; i < c0.GroupCount() && g < 0; ++i)
        for (int j = 0; j < c0.Groups(i).Count(); ++j)
            if (c0.Groups(i).Papers(j).PerLabelDesign && c0.Groups(i).Papers(j).LabelCount() >= 3) {
                // The break leaves only the inner loop; the condition g < 0 then ends the outer
                // one.
                g = i, p = j;
                break;
            }
    ASSERT_GE(g, 0);
    const TPaperType& paper = c0.Groups(g).Papers(p);
    // Labels 1 and 3 (counted from 1) have their own EMF, green and blue; label 2 has none.
    const QRgb colours[2] = {qRgb(0, 200, 0), qRgb(0, 0, 220)};
    // Counted from 0, so index 1 is the label without a file.
    const int labels[2] = {0, 2};
    for (int k = 0; k < 2; ++k) {
        TEmfBuilder b(20, 20);
        b.Brush(colours[k]);
        // The pen has the colour of the brush, so the outline brings in no second colour.
        b.Pen(colours[k], 1);
        // The side of the 20 mm picture in pixels, so the rectangle fills it and the centre of the
        // label is sure to be coloured.
        const int32_t edge = static_cast<int32_t>(20 * b.PxPerMm());
        b.Add(U_EMRRECTANGLE_set(rectl_set(pointl_set(0, 0), pointl_set(edge, edge))));
        // Written for the turned direction, which is selected by the click below. The file is
        // closed at the end of each pass, before anything is painted.
        QFile f(GuideImagePath(paper, kPaperTurned, labels[k], data.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.Finish());
    }
    dlg->Editor(0).SetGroupIndex(g);
    dlg->Editor(0).SetPaperIndex(p);
    dlg->findChild<QWidget*>(u"PaperDirectionSelector"_s)->findChildren<QRadioButton*>().at(1)->click();  // "_Y" images
    QImage out(233, 265, QImage::Format_RGB32);
    out.fill(Qt::gray);
    {
        QPainter painter(&out);
        dlg->Previewer().Paint(painter, out.size());
    }
    // The fit and the label rectangles are worked out for the turned paper, as the preview is;
    // with false they would point at other pixels.
    const TPaperPreviewFit fit = PaperPreviewFit(paper, true, 233, 265);
    EXPECT_TRUE(Near(out.pixel(PreviewLabelRect(paper, fit, 0, true).center()), colours[0]));
    // A missing image leaves the label white and does not borrow that of a neighbour.
    EXPECT_EQ(out.pixelColor(PreviewLabelRect(paper, fit, 1, true).center()), QColor(Qt::white));
    EXPECT_TRUE(Near(out.pixel(PreviewLabelRect(paper, fit, 2, true).center()), colours[1]));
}

TEST_F(PaperSelectDlgTest, ASheetThatCannotBeMadeIsSaid) {
    // A free paper without labels reads, but no sheet can be made of it (per-label design
    // needs at least one label).
    QTemporaryDir data;
    TPaperList c0;
    auto empty = std::make_unique<TFreePaperType>();
    empty->Group = u"G"_s;
    empty->Name = u"ラベルなし"_s;
    empty->Size = TCoordPoint(21000, 29700);
    c0.AddPaper(std::move(empty));
    c0.SaveToFile(PaperCatalogPath(0, data.path()), TPaperHeader::Standard());
    // The second catalogue is written without papers, so the paper without labels is the only one
    // the dialog can offer.
    TPaperList().SaveToFile(PaperCatalogPath(1, data.path()), TPaperHeader::Standard());
    auto dlg = std::make_unique<TPaperSelectDlg>(nullptr, data.path(), env.get());
    whenShown([&] { child<QPushButton>(*dlg, "OKBtn")->click(); });
    EXPECT_FALSE(dlg->ExecuteNew());
    // One message holds both the general sentence and the reason, with \r between them.
    EXPECT_EQ(prompt.Messages(), QStringList{u"新しい文書を作成できません\rTSheetObject.NewType"_s});
}
