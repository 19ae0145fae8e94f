// The merge pages driven as a user does: the field list of the sheet's merge data, switching to
// a macro, the check before OK (a bad macro and a missing field are refused), the option button
// through the merge item service, and the merge image's page with its field list and options.

#include "PageFixture.h"

#include "common/MergeTestData.h"

#include "foundation/Codec.h"
#include "merge/PutinInfo.h"
#include "merge/objects/DrawPutin.h"
#include "merge/objects/DrawPutinPlugins.h"
#include "pages/MergePanels.h"
#include "pages/TextPanels.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

class MergePages : public PageTest {
protected:
    MergePages() {
        RegisterTextPanelForms(Panels);
        RegisterMergePanelForms(Panels);
    }
    // Gives the sheet merge data: a CP932 CSV of two records.
    void AttachData() {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("T.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::Encode(QStringLiteral(u"番号,名前,住所\r\n1,山田太郎,東京都\r\n2,佐藤花子,大阪府\r\n")));
        f.close();
        auto info = TextTableInfo(dir.path(), QStringLiteral("T.csv"));
        auto ext = std::make_unique<TSheetPutinExt>();
        ext->SetInfo(std::move(info));
        TSheetPutinExt* raw = ext.get();
        Sheet->AddExtension(std::move(ext));
        raw->SetActive(true);
    }
    static QStringList Items(QListWidget* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items;
    }
    QTemporaryDir dir;
};

// The merge item service of the dialogs, as a test double that writes a fixed macro.
class TFixedEasyClick : public IFilterEasyClick {
public:
    std::unique_ptr<TDrawRectShape> NewPutinObject(TPutinInfo*) override { return nullptr; }
    bool EditPutinOptions(TPutinProperty& property, TPutinInfo* info) override {
        Info = info;
        property.useMacro = true;
        property.macro = {QStringLiteral(u"FLD(\"名前\") + \" 様\"")};
        return true;
    }
    TPutinInfo* Info = nullptr;
};

}  // namespace

TEST_F(MergePages, FieldAndMacroModesAreCheckedBeforeOk) {
    AttachData();
    auto* text = Put<TDrawPutin>();
    text->RectProperty().Rect = TCoordRect(500, 500, 5000, 2000);
    const bool ok = RunEdit(*text, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelPutin);
        ASSERT_NE(page, nullptr);
        auto* fields = Child<QListWidget>(page, "FieldList");
        EXPECT_EQ(Items(fields), (QStringList{QStringLiteral(u"番号"), QStringLiteral(u"名前"), QStringLiteral(u"住所")}));
        EXPECT_TRUE(Child<QRadioButton>(page, "FieldModeRadio")->isChecked());
        // OK without a field is refused.
        Child<QPushButton>(&dlg, "OKBtn")->click();
        ASSERT_TRUE(dlg.isVisible());
        ASSERT_EQ(Prompt.Log().size(), 1u);
        EXPECT_EQ(Prompt.Log().back().Message, QStringLiteral(u"フィールドを選択してください"));
        fields->setCurrentRow(1);
        // A macro with an error is shown and refused; a good one is taken with its lines.
        Child<QRadioButton>(page, "MacroModeRadio")->click();
        EXPECT_EQ(Child<QStackedWidget>(page, "PutinPages")->currentIndex(), 1);
        auto* memo = Child<QPlainTextEdit>(page, "MacroMemo");
        memo->setPlainText(QStringLiteral(u"FLD(\"名前\") +"));
        Child<QPushButton>(&dlg, "OKBtn")->click();
        ASSERT_TRUE(dlg.isVisible());
        ASSERT_EQ(Prompt.Log().size(), 2u);
        EXPECT_EQ(Prompt.Log().back().Message, QStringLiteral(u"2行目: +の後に項目がありません"));
        memo->setPlainText(QStringLiteral(u"FLD(\"名前\")\n& \"様\"\n"));
        Child<QPushButton>(&dlg, "OKBtn")->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(text->PutinProperty().useMacro);
    EXPECT_EQ(text->PutinProperty().fieldName, QStringLiteral(u"名前"));
    EXPECT_EQ(text->PutinProperty().macro, (QStringList{QStringLiteral(u"FLD(\"名前\")"), QStringLiteral(u"& \"様\""), QString()}));
    EXPECT_EQ(LastChangedProperties(), QStringList{QStringLiteral("PutinProperty")});
}

TEST_F(MergePages, OptionButtonNeedsMergeDataAndReloadsTheMacro) {
    auto* text = Put<TDrawPutin>();
    text->RectProperty().Rect = TCoordRect(500, 500, 5000, 2000);
    // Without merge data: no fields, no options.
    RunEdit(*text, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelPutin);
        EXPECT_EQ(Child<QListWidget>(page, "FieldList")->count(), 0);
        EXPECT_FALSE(Child<QPushButton>(page, "OptionBtn")->isEnabled());
        dlg.reject();
    });
    AttachData();
    TFixedEasyClick service;
    IFilterEasyClick* previous = TDrawPutinPlugins::Instance().SetEasyClick(&service);
    const bool ok = RunEdit(*text, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelPutin);
        Child<QRadioButton>(page, "MacroModeRadio")->click();
        auto* option = Child<QPushButton>(page, "OptionBtn");
        ASSERT_TRUE(option->isEnabled());
        option->click();
        EXPECT_EQ(Child<QPlainTextEdit>(page, "MacroMemo")->toPlainText(), QStringLiteral(u"FLD(\"名前\") + \" 様\""));
        Child<QPushButton>(&dlg, "OKBtn")->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    TDrawPutinPlugins::Instance().SetEasyClick(previous);
    EXPECT_TRUE(ok);
    EXPECT_EQ(service.Info, SheetPutinInfo(Sheet.get()));
    EXPECT_EQ(text->PutinProperty().macro, QStringList{QStringLiteral(u"FLD(\"名前\") + \" 様\"")});
}

TEST_F(MergePages, MergeImagePageOffersBinaryFieldsAndImageOptions) {
    AttachData();
    auto* image = Put<TDrawPutinIllust>();
    image->RectProperty().Rect = TCoordRect(500, 500, 3000, 3000);
    const bool ok = RunEdit(*image, [&](TPropEditDlg& dlg) {
        QWidget* page = ShowPage(kPanelPutinIllust);
        ASSERT_NE(page, nullptr);
        // The CSV has text fields only: nothing to choose, and OK needs a field.
        EXPECT_EQ(Child<QListWidget>(page, "FieldList")->count(), 0);
        auto* keep = Child<QCheckBox>(page, "KeepAspectCheck");
        auto* transparent = Child<QCheckBox>(page, "TransparentCheck");
        EXPECT_TRUE(keep->isChecked());
        keep->click();
        transparent->click();
        Child<QPushButton>(&dlg, "OKBtn")->click();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(Prompt.Log().back().Message, QStringLiteral(u"フィールドを選択してください"));
        dlg.reject();
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(image->IllustProperty().KeepAspect) << "cancel keeps the object as it was";
    // The field list follows the categories: only binary fields for images.
    EXPECT_TRUE(PutinFieldNames(SheetPutinInfo(Sheet.get()), TPutinProperty::kImageCategories).isEmpty());
    EXPECT_EQ(PutinFieldNames(SheetPutinInfo(Sheet.get()), TPutinProperty::kTextCategories).size(), 3);
}
