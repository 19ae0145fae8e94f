// The macro wizards: the macro each choice produces, and the check on the current record of real
// merge data (CP932 CSV) that decides whether the wizard can be accepted.

#include "merge/PutinInfo.h"
#include "merge/YubinDictionary.h"
#include "merge/wizard/MacroWizard.h"
#include "merge/wizard/PutinItemChoice.h"
#include "merge/objects/DrawPutin.h"

#include "foundation/Codec.h"

#include "common/ScriptedPrompt.h"
#include "common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// No length is passed, so the literal must end in a null character, which u"" literals do.
QString u(const char16_t* s) { return QString::fromUtf16(s); }

// Merge information whose query knows these fields; no data behind it.
std::unique_ptr<TPutinInfo> fieldsOnly() {
    auto info = std::make_unique<TPutinInfo>();
    auto sql = std::make_unique<TEasySQL>();
    // The order matters because the tests pick address fields by position: 姓 is 0, 名 1, 郵便番号 2 and
    // 住所1 3. A field inserted before 住所1 would shift each Add(3) below.
    for (const char16_t* name : {u"姓", u"名", u"郵便番号", u"住所1", u"住所2", u"住所3", u"氏名", u"社\"名"}) sql->fields.Add(u(name), ftString);
    // A blob cannot be put into a text macro, so this field must stay out of the wizards' lists,
    // while the integer and memo fields after it are offered.
    sql->fields.Add(u(u"写真"), ftBlob);
    sql->fields.Add(u(u"金額"), ftInteger);
    sql->fields.Add(u(u"備考"), ftMemo);
    info->sql = std::move(sql);
    return info;
}

// One run of a wizard: choose sets the options after Start and before Build, and expected holds
// the macro line by line. An empty expected means that the choices give no macro at all.
struct TGenCase {
    const char* name;
    // Index for TMacroWizardSet::At: 0 joins the names, 1 joins fields, 2 is the postal code, 3
    // puts text before and after a field, 4 is the customer barcode. It must match the wizard that
    // choose edits.
    int wizard;
    std::function<void(TMacroWizardSet&)> choose;
    QStringList expected;
};

TEST(MacroWizard, EveryChoiceGivesItsMacro) {
    const QString zip = u(u"郵便番号");
    const std::vector<TGenCase> cases{
        {"name, wide blank, 様", 0, [](TMacroWizardSet& w) {
             // The family field is left alone in most of the name cases, since Start has already
             // set it to the first field, 姓.
             w.Name().givenField = u(u"名");
             w.Name().separator = TConcatNameMacroWizard::sepWideBlank;
             w.Name().honorific = u(u"　様");
         }, {u(u"FLD(\"姓\") + \"　\" + FLD(\"名\") + \"　様\"")}},
        {"name, half blank, 殿", 0, [](TMacroWizardSet& w) {
             w.Name().givenField = u(u"名");
             w.Name().separator = TConcatNameMacroWizard::sepBlank;
             w.Name().honorific = u(u"　殿");
         }, {u(u"FLD(\"姓\") + \" \" + FLD(\"名\") + \"　殿\"")}},
        {"name, no separator, typed honorific with a quote", 0, [](TMacroWizardSet& w) {
             // Quotes are doubled inside macro strings, both in field names and in typed text. The
             // three characters "様" become """様""": one enclosing quote and one doubled quote on
             // either side.
             w.Name().familyField = u(u"社\"名");
             w.Name().givenField = u(u"名");
             w.Name().honorific = u(u"\"様\"");
         }, {u(u"FLD(\"社\"\"名\") + FLD(\"名\") + \"\"\"様\"\"\"")}},
        {"name without a given-name field", 0, [](TMacroWizardSet& w) { w.Name().givenField.clear(); }, {}},
        {"join, one line", 1, [](TMacroWizardSet& w) {
             // Add takes a position in the fields still available. The first Add(3) moves 住所1 out,
             // 住所2 slides into position 3, and the second call takes that one.
             w.Address().join.Add(3);
             w.Address().join.Add(3);
         }, {u(u"FLD(\"住所1\")+FLD(\"住所2\")")}},
        {"join, a line per field", 1, [](TMacroWizardSet& w) {
             for (int i = 0; i < 3; ++i) w.Address().join.Add(3);
             // Joining with & instead of + keeps the fields on separate lines in the result.
             w.Address().lineEach = true;
         }, {u(u"FLD(\"住所1\")&FLD(\"住所2\")&FLD(\"住所3\")")}},
        {"join, nothing joined", 1, [](TMacroWizardSet&) {}, {}},
        {"zip, 7 digits without hyphen", 2, [zip](TMacroWizardSet& w) { w.Zip7().zipField = zip; },
         {u(u"FLD(\"郵便番号\") | XLD(\"-\")")}},
        {"zip, 7 digits without hyphen, 〒", 2, [zip](TMacroWizardSet& w) {
             w.Zip7().zipField = zip;
             w.Zip7().mark = true;
         }, {u(u"\"〒\" + FLD(\"郵便番号\") | XLD(\"-\")")}},
        {"zip, with hyphen, 〒", 2, [zip](TMacroWizardSet& w) {
             w.Zip7().zipField = zip;
             w.Zip7().SetFormat(TZip7MacroWizard::fmtHyphen);
             // RT(1,4) and LT(1,3) work on the two ends of the value, so 100-0013 and 1000013 both
             // give 100 and 0013, and the hyphen is put back between them.
             w.Zip7().mark = true;
         }, {u(u"\"〒\" + (FLD(\"郵便番号\") | LT(1,3)) + \"-\" + (FLD(\"郵便番号\") | RT(1,4))")}},
        {"zip, first three", 2, [zip](TMacroWizardSet& w) {
             w.Zip7().zipField = zip;
             w.Zip7().SetFormat(TZip7MacroWizard::fmtFirst3);
         }, {u(u"FLD(\"郵便番号\") | LT(1,3)")}},
        {"zip, first three, 〒", 2, [zip](TMacroWizardSet& w) {
             // With the mark in front, the field and its LT must stand in parentheses. Otherwise
             // the cut would take in 〒 as one of the three characters. Removing hyphens with XLD
             // needs no such care, as 〒 contains none.
             w.Zip7().zipField = zip;
             w.Zip7().mark = true;
             w.Zip7().SetFormat(TZip7MacroWizard::fmtFirst3);
         }, {u(u"\"〒\" + (FLD(\"郵便番号\") | LT(1,3))")}},
        {"zip, last four turns the mark off", 2, [zip](TMacroWizardSet& w) {
             // The mark is set first, so its absence from the expected macro comes from the later
             // choice of the last four digits.
             w.Zip7().zipField = zip;
             w.Zip7().mark = true;
             w.Zip7().SetFormat(TZip7MacroWizard::fmtLast4);
         }, {u(u"FLD(\"郵便番号\") | RT(1,4)")}},
        {"before and after", 3, [](TMacroWizardSet& w) {
             w.PrecSucc().field = u(u"金額");
             w.PrecSucc().before = u(u"￥");
             w.PrecSucc().after = u(u"円");
         }, {u(u"\"￥\"+FLD(\"金額\")+\"円\"")}},
        {"after only", 3, [](TMacroWizardSet& w) {
             w.PrecSucc().field = u(u"氏名");
             w.PrecSucc().after = u(u"　様");
         }, {u(u"FLD(\"氏名\")+\"　様\"")}},
        {"before and after, no field", 3, [](TMacroWizardSet& w) {
             // Text alone makes no macro: without a field the result is empty even though before
             // is filled.
             w.PrecSucc().field.clear();
             w.PrecSucc().before = u(u"￥");
         }, {}},
        {"customer, two address fields, no postal field", 4, [](TMacroWizardSet& w) {
             // The address fields are joined with + over several lines, and the last one is piped
             // into JPC, which therefore receives the whole address. An empty argument to JPC
             // means that no postal field was chosen.
             w.Customer().address.Add(3);
             w.Customer().address.Add(3);
         }, {u(u"FLD(\"住所1\") +"), u(u"FLD(\"住所2\") |"), u(u"JPC(\"\")")}},
        {"customer, one address field and the postal field", 4, [zip](TMacroWizardSet& w) {
             w.Customer().address.Add(3);
             w.Customer().zipField = zip;
         }, {u(u"FLD(\"住所1\") |"), u(u"JPC(FLD(\"郵便番号\"))")}},
        {"customer, no address field", 4, [zip](TMacroWizardSet& w) { w.Customer().zipField = zip; }, {}},
    };
    auto info = fieldsOnly();
    for (const TGenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh set for each case keeps choices from leaking into the next one. The merge
        // information is shared, as the wizards only read its fields here.
        TMacroWizardSet wizards;
        TMacroWizard& w = wizards.At(c.wizard);
        // The old line shows that Build replaces the caller's list instead of appending to it,
        // also when the new macro is empty.
        QStringList lines{QStringLiteral("old")};
        // Start comes before choose because it resets the choices to their defaults. Build comes
        // after, to turn the new choices into lines.
        w.Start(info.get(), &lines, nullptr);
        c.choose(wizards);
        w.Build();
        EXPECT_EQ(w.Lines(), c.expected);
        EXPECT_EQ(lines, c.expected);
        // No record behind these fields: nothing can be accepted.
        EXPECT_FALSE(w.Valid());
    }
}

TEST(MacroWizard, StartOffersTextToMemoFieldsAndResetsChoices) {
    auto info = fieldsOnly();
    TMacroWizardSet wizards;
    TConcatNameMacroWizard& name = wizards.Name();
    // The target list and the barcode kind may both be null; the wizard then keeps its result in
    // Lines().
    name.Start(info.get(), nullptr, nullptr);
    const QStringList expected{u(u"姓"), u(u"名"), u(u"郵便番号"), u(u"住所1"), u(u"住所2"), u(u"住所3"), u(u"氏名"), u(u"社\"名"), u(u"金額"), u(u"備考")};
    EXPECT_EQ(name.Fields(), expected);
    EXPECT_EQ(name.familyField, u(u"姓"));
    // The given name also starts at the first field, so the default macro names 姓 twice until the
    // user picks another field. The macro is there after Start without a call to Build.
    EXPECT_EQ(name.givenField, u(u"姓"));
    EXPECT_EQ(name.Lines(), QStringList{u(u"FLD(\"姓\") + FLD(\"姓\")")});
    TCustomerMacroWizard& customer = wizards.Customer();
    customer.Start(info.get(), nullptr, nullptr);
    // The postal field is optional, so its list begins with an empty entry and is one longer than
    // the field list.
    EXPECT_EQ(customer.ZipChoices().first(), QString());
    EXPECT_EQ(customer.ZipChoices().size(), expected.size() + 1);
    EXPECT_TRUE(customer.Lines().isEmpty());
    // The titles in the dialog's order.
    QStringList titles;
    for (int i = 0; i < TMacroWizardSet::kCount; ++i) titles << wizards.At(i).Title();
    EXPECT_EQ(titles, (QStringList{u(u"姓･名ﾌｨｰﾙﾄﾞの連結"), u(u"住所などのフィールドの連結"), u(u"郵便番号(７桁)"),
                                   u(u"フィールドの前後に文字を付加"), u(u"郵便局ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ")}));
}

TEST(FieldJoinList, MovesBackToFieldOrder) {
    TFieldJoinList list;
    list.Reset({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    EXPECT_TRUE(list.Add(2));  // c
    EXPECT_TRUE(list.Add(0));  // a
    EXPECT_TRUE(list.Add(1));  // d (b, d left)
    // Only b is left, so position 5 is out of range. Add refuses it and leaves both lists as they
    // were, which the next two checks confirm.
    EXPECT_FALSE(list.Add(5));
    EXPECT_EQ(list.Joined(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d")}));
    EXPECT_EQ(list.Available(), QStringList{QStringLiteral("b")});
    // Remove counts positions in the joined list (c, a, d), not in the original fields, so 1 means
    // a.
    EXPECT_TRUE(list.Remove(1));  // a goes back before b
    EXPECT_EQ(list.Available(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(list.Remove(-1));
    list.RemoveAll();
    EXPECT_EQ(list.Available().size(), 4);
    EXPECT_TRUE(list.Joined().isEmpty());
}

// The wizards' macros evaluated on the first record of a CP932 CSV.
class MacroWizardOnData : public ::testing::Test {
protected:
    void SetUp() override {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("A.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The sixth column tests quoting on two levels: CSV doubles the quotes, so the header
        // reads 社"名 and its value 山田"商店".
        f.write(cp932::Encode(u(u"姓,名,郵便番号,住所1,住所2,\"社\"\"名\"\r\n"
                                u"山田,太郎,100-0013,東京都千代田区霞が関１丁目,２番３号,\"山田\"\"商店\"\"\"\r\n")));
        // Closing writes out the buffered bytes before the database reads the file.
        f.close();
        info = std::make_unique<TPutinInfo>();
        // For the text kind the folder is the database and the file name is the table, hence
        // dir.path() here and A.csv below.
        info->database = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), dir.path());
        auto sql = std::make_unique<TEasySQL>();
        sql->tableName = QStringLiteral("A.csv");
        // The fields are read while the local pointer still owns the query; after the move it is
        // null.
        sql->ReadFields(*info->database);
        info->sql = std::move(sql);
        info->database->SetActive(false);
        QString message;
        info->Open(message);
        // Open reports failure through the message. A failed assertion here skips the test body.
        ASSERT_EQ(message, QString());
        // The dictionary is set for the whole class, not for this object. The previous pointer is
        // kept so that TearDown can put it back before dict is destroyed.
        before = TPutinInfo::SetPostalDictionary(&dict);
    }
    void TearDown() override { TPutinInfo::SetPostalDictionary(before); }

    // Declared first and so destroyed last: info lets go of the data before the folder is removed,
    // which matters on systems that cannot delete open files.
    QTemporaryDir dir;
    std::unique_ptr<TPutinInfo> info;
    TYubinDictionary dict;
    TYubinDictionary* before = nullptr;
    TScriptedPrompt prompt;
};

TEST_F(MacroWizardOnData, ChecksOnTheCurrentRecordAndAcceptsOnlyValidMacros) {
    TMacroWizardSet wizards;
    // The wizards share this value through a pointer. It stays at no barcode after the name wizard
    // is accepted and becomes the customer barcode after the last one.
    uint8_t kind = macrowiz::kNoBarcode;

    TConcatNameMacroWizard& name = wizards.Name();
    name.Start(info.get(), nullptr, &kind);
    name.givenField = u(u"名");
    name.separator = TConcatNameMacroWizard::sepWideBlank;
    name.honorific = u(u"　様");
    name.Build();
    EXPECT_TRUE(name.Valid()) << name.CheckError().toStdString();
    // The check result is ready after Build, before anything is accepted.
    EXPECT_EQ(name.CheckResult(), QStringList{u(u"山田　太郎　様")});
    EXPECT_TRUE(name.Accept(prompt));
    EXPECT_EQ(kind, macrowiz::kNoBarcode);

    // The quote inside the field name is doubled, so the macro reaches the field.
    name.familyField = u(u"社\"名");
    name.Build();
    EXPECT_EQ(name.CheckResult(), QStringList{u(u"山田\"商店\"　太郎　様")});

    TZip7MacroWizard& zip = wizards.Zip7();
    zip.Start(info.get(), nullptr, &kind);
    zip.zipField = u(u"郵便番号");
    zip.mark = true;
    zip.Build();
    // XLD("-") takes the hyphen out of 100-0013, and the mark goes in front.
    EXPECT_EQ(zip.CheckResult(), QStringList{u(u"〒1000013")});
    zip.SetFormat(TZip7MacroWizard::fmtHyphen);
    zip.Build();
    EXPECT_EQ(zip.CheckResult(), QStringList{u(u"〒100-0013")});
    // The mark is still set from above, yet the result is just 0013, since this format drops it.
    zip.SetFormat(TZip7MacroWizard::fmtLast4);
    zip.Build();
    EXPECT_EQ(zip.CheckResult(), QStringList{u(u"0013")});

    TConcatAddrMacroWizard& addr = wizards.Address();
    addr.Start(info.get(), nullptr, &kind);
    addr.join.Add(3);
    addr.join.Add(3);
    addr.lineEach = true;
    addr.Build();
    EXPECT_EQ(addr.CheckResult(), (QStringList{u(u"東京都千代田区霞が関１丁目"), u(u"２番３号")}));

    TCustomerMacroWizard& customer = wizards.Customer();
    customer.Start(info.get(), nullptr, &kind);
    customer.address.Add(3);
    customer.address.Add(3);
    customer.Build();
    EXPECT_TRUE(customer.Valid()) << customer.CheckError().toStdString();
    // No postal field is chosen, so the code 1000013 is found from the address. The block numbers
    // follow: １丁目 and ２番３号 give 1-2-3. Choosing the field, as below, must lead to the same value.
    EXPECT_EQ(customer.CheckResult(), QStringList{QStringLiteral("10000131-2-3")});
    customer.zipField = u(u"郵便番号");
    customer.Build();
    EXPECT_EQ(customer.CheckResult(), QStringList{QStringLiteral("10000131-2-3")});
    EXPECT_TRUE(customer.Accept(prompt));
    EXPECT_EQ(kind, macrowiz::kCustomerBarcode);
    // Accepting a valid macro asks and reports nothing.
    EXPECT_TRUE(prompt.Log().empty());
}

TEST_F(MacroWizardOnData, NoMacroOrClosedDataCannotBeAccepted) {
    TMacroWizardSet wizards;
    TPrecSuccMacroWizard& w = wizards.PrecSucc();
    w.Start(info.get(), nullptr, nullptr);
    w.field.clear();
    w.Build();
    EXPECT_FALSE(w.Accept(prompt));
    // The data closed: the macro cannot be evaluated.
    info->Close();
    w.field = u(u"姓");
    w.Build();
    // The macro text depends on the field names alone, so it is still built after the data is
    // closed; only its evaluation fails.
    EXPECT_EQ(w.Lines(), QStringList{u(u"FLD(\"姓\")")});
    EXPECT_FALSE(w.Valid());
    EXPECT_FALSE(w.Accept(prompt));
    // Without any merge information there is nothing to check on.
    w.Start(nullptr, nullptr, nullptr);
    EXPECT_TRUE(w.Fields().isEmpty());
    EXPECT_FALSE(w.Accept(prompt));
    // One message for each refused Accept: no field, closed data, and no merge information.
    EXPECT_EQ(prompt.Messages(), QStringList(3, u(u"指定されていません")));
}

}  // namespace

namespace {

// Item selection makes the real merge objects: a field text, or the customer wizard's barcode.
TEST_F(MacroWizardOnData, ItemSelectionMakesMergeTextsAndCustomerBarcodes) {
    TPutinItemSelection field(info.get(), prompt, false);
    // Position 1 in the field list is 名.
    field.SetFieldIndex(1);
    ASSERT_TRUE(field.Ok());
    std::unique_ptr<TDrawRectShape> text = MakePutinObject(field.Choice());
    // The returned pointer keeps ownership; the cast one only looks at the object and is valid as
    // long as text lives.
    auto* putin = dynamic_cast<TDrawPutin*>(text.get());
    ASSERT_NE(putin, nullptr);
    EXPECT_FALSE(putin->PutinProperty().useMacro);
    EXPECT_EQ(putin->PutinProperty().fieldName, u(u"名"));

    TPutinItemSelection options(info.get(), prompt, false);
    options.SetMode(TPutinItemSelection::mdOption);
    // This refusal produces the single message that the last check of the test expects.
    EXPECT_FALSE(options.Ok());  // no option chosen
    options.ChooseOption(4);
    TCustomerMacroWizard& customer = options.Wizards().Customer();
    // No Start is called here: after ChooseOption(4) the customer wizard already has its field
    // list, so position 3 is 住所1.
    customer.address.Add(3);
    customer.zipField = u(u"郵便番号");
    customer.Build();
    ASSERT_TRUE(options.Ok());
    std::unique_ptr<TDrawRectShape> barcode = MakePutinObject(options.Choice());
    auto* putinBar = dynamic_cast<TDrawPutinBarCode*>(barcode.get());
    ASSERT_NE(putinBar, nullptr);
    EXPECT_EQ(putinBar->BarCodeProperty().Symbology, macrowiz::kCustomerBarcode);
    EXPECT_TRUE(putinBar->PutinProperty().useMacro);
    EXPECT_EQ(putinBar->PutinProperty().macro, (QStringList{u(u"FLD(\"住所1\") |"), u(u"JPC(FLD(\"郵便番号\"))")}));
    QStringList value;
    EXPECT_TRUE(putinBar->PutinProperty().GetValue(*info, value));
    EXPECT_EQ(value, QStringList{QStringLiteral("10000131")});  // 住所1 alone: 霞が関 1 丁目, no more numbers

    // The other wizards make merge texts in macro mode.
    options.ChooseOption(2);
    options.Wizards().Zip7().zipField = u(u"郵便番号");
    options.Wizards().Zip7().Build();
    ASSERT_TRUE(options.Ok());
    std::unique_ptr<TDrawRectShape> zip = MakePutinObject(options.Choice());
    auto* zipText = dynamic_cast<TDrawPutin*>(zip.get());
    ASSERT_NE(zipText, nullptr);
    EXPECT_EQ(zipText->PutinProperty().macro, QStringList{u(u"FLD(\"郵便番号\") | XLD(\"-\")")});
    EXPECT_EQ(prompt.Messages(), QStringList{u(u"指定されていません")});
}

}  // namespace
