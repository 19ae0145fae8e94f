/*
 * Builds papers with known sizes and label positions, in hundredths of a millimetre, and puts them
 * on sheets. A paper builder hands its result over to the caller, and MakeSheet moves it into a
 * new sheet. The fixture's set-up runs before the test body, so papers and sheets built there find
 * the registry and the paper kinds in place.
 */
#include "SheetFixtures.h"

#include "document/sheet/SheetManager.h"

#include <QFile>

std::unique_ptr<TFixedPaperType> RepeatedPaper(int rows, int columns, int32_t gapX, int32_t gapY) {
    auto p = std::make_unique<TFixedPaperType>();
    p->Group = QStringLiteral(u"A4 ラベル");
    p->Name = QStringLiteral(u"テスト %1×%2").arg(rows).arg(columns);
    p->Size = TCoordPoint(21000, 29700);
    p->Margin = TCoordPoint(1000, 1500);
    p->Gap = TCoordPoint(gapX, gapY);
    p->LabelSize = TCoordPoint(9000, 5000);
    p->Rows = rows;
    p->Columns = columns;
    return p;
}

std::unique_ptr<TFreePaperType> SampleCardPaper(const QString& name) {
    auto paper = std::make_unique<TFreePaperType>();
    paper->Group = QStringLiteral(u"テスト");
    paper->Name = name;
    paper->Size = TCoordPoint(10000, 6500);
    paper->AddLabel(std::make_unique<TLabelType>(450, 500, 9100, 5500));
    return paper;
}

std::unique_ptr<TFreePaperType> FreePaper(int n) {
    auto p = std::make_unique<TFreePaperType>();
    p->Group = QStringLiteral(u"フリー");
    p->Name = QStringLiteral(u"フリー %1面").arg(n);
    p->Size = TCoordPoint(21000, 29700);
    // The step of 4200 is the label width of 4000 plus a gap of 200, so three labels start at 500,
    // 4700 and 8900. Four fit the width of 21000; a fifth would end at 21300. With n at 0 the
    // paper has no labels.
    for (int i = 0; i < n; ++i) p->AddLabel(std::make_unique<TLabelType>(500 + i * 4200, 500, 4000, 3000));
    return p;
}

std::unique_ptr<TOnePaperType> SinglePaper() {
    auto p = std::make_unique<TOnePaperType>();
    p->Group = QStringLiteral(u"はがき");
    p->Name = QStringLiteral(u"はがき");
    p->Size = TCoordPoint(10000, 14800);
    p->PrintArea = TCoordRect(300, 300, 9700, 14500);
    return p;
}

std::unique_ptr<TSheetObject> MakeSheet(std::unique_ptr<TPaperType> paper, bool separate, bool landscape, bool backSide) {
    auto sheet = SheetManager().NewSheet();
    sheet->SetPaper(std::move(paper), separate, landscape, backSide);
    return sheet;
}

void SheetTest::SetUp() {
    RegistryTest::SetUp();
    RegisterPaperKinds();
    ASSERT_TRUE(Dir.isValid());
}

QString SheetTest::WriteFile(const QString& name, const QByteArray& bytes) const {
    const QString path = Path(name);
    QFile f(path);
    // An ASSERT cannot be used in a function that returns a value, so a failed open is recorded
    // and the path is still returned.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

QByteArray SheetTest::ReadFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}
