// make_merge_job --data FOLDER --table FILE.csv OUT.vmd: writes the merge-print job's document:
// an A4 sheet of 24 address labels (3 × 8, 70 × 37 mm, no gaps, top margin 0.5 mm), one card
// for all labels holding 〒 + Zip (9 pt, 40 × 5 mm at (4, 3) mm), Addr1 and Addr2 on two lines
// (9 pt, 62 × 10 mm at (4, 8) mm), Name + " 様" (14 pt bold Mincho, centred, 62 × 7 mm at
// (4, 19) mm), Code as a Code 39 barcode (40 × 8 mm at (4, 27) mm) and a 0.2 mm outline around
// the label. The merge data is the text table FILE.csv of FOLDER (fields No, Zip, Addr1, Addr2,
// Name, Code), read when the document is saved.
//
// --serial OUT.vmd: the same layout with running numbers and fixed texts instead of merge
// fields (the serial-number path, for profiling without merge data).

#include "document/barcode/BarcodeEncoder.h"
#include "document/objects/DrawBarCode.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawNumbering.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "edition/TVSheetObject.h"
#include "merge/PutinDB.h"
#include "merge/PutinInfo.h"
#include "merge/objects/DrawPutin.h"
#include "graphics/FontAlias.h"
#include "paper/PaperDef.h"
#include "../common/AddressPaper.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

// Rectangles in hundredths of a millimetre: left, top, right, bottom.
const TCoordRect kZipRect(400, 300, 4400, 800);
const TCoordRect kAddrRect(400, 800, 6600, 1800);
const TCoordRect kNameRect(400, 1900, 6600, 2600);
const TCoordRect kCodeRect(400, 2700, 4400, 3500);

void SetText(TDrawCharacter_Template& text, TCoordRect rect, int points, bool fit, bool bold, TCharShift shift, const QString& font) {
    text.RectProperty().Rect = rect;
    TCharProperty& c = text.CharProperty();
    c.FontSize = points;
    c.FontName = font;
    c.Bold = bold;
    c.CharShift = shift;
    c.FixedFrame = fit;
    c.ForceRatio = fit;  // shrinks a long line, never widens a short one
}

void AddSerialObjects(TCardObject& card) {
    const QString gothic = QStringLiteral(u"ＭＳ ゴシック"), mincho = QStringLiteral(u"ＭＳ 明朝");
    auto zip = std::make_unique<TDrawNumbering>();
    SetText(*zip, kZipRect, 9, false, false, csLeft, gothic);
    zip->NumberingProperty().Format = QStringLiteral(u"〒000-0000");
    zip->NumberingProperty().InitValue = 1;
    card.AddObject(std::move(zip));

    auto addr = std::make_unique<TDrawCharacter>();
    SetText(*addr, kAddrRect, 9, true, false, csLeft, gothic);
    addr->StrListProperty().Lines = {QStringLiteral(u"東京都千代田区丸の内"), QStringLiteral(u"1丁目2番3号　グランドメゾン1203")};
    card.AddObject(std::move(addr));

    auto name = std::make_unique<TDrawNumbering>();
    SetText(*name, kNameRect, 14, true, true, csCenter, mincho);
    name->NumberingProperty().Format = QStringLiteral(u"佐藤 太郎 #### 様");
    card.AddObject(std::move(name));

    auto code = std::make_unique<TDrawPlainBarCode>();
    code->RectProperty().Rect = kCodeRect;
    code->BarCodeProperty().Symbology = bsCode39;
    code->BarCodeDataProperty().Data = QStringLiteral("C00000001");
    card.AddObject(std::move(code));
}

std::unique_ptr<TDrawPutin> MergeText(const QStringList& macro) {
    auto text = std::make_unique<TDrawPutin>();
    text->PutinProperty().useMacro = true;
    text->PutinProperty().macro = macro;
    return text;
}

void AddMergeObjects(TCardObject& card) {
    const QString gothic = QStringLiteral(u"ＭＳ ゴシック"), mincho = QStringLiteral(u"ＭＳ 明朝");
    auto zip = MergeText({QStringLiteral(u"\"〒\" + FLD(\"Zip\")")});
    SetText(*zip, kZipRect, 9, false, false, csLeft, gothic);
    card.AddObject(std::move(zip));
    // "&" joins the two fields as two lines.
    auto addr = MergeText({QStringLiteral(u"FLD(\"Addr1\") & FLD(\"Addr2\")")});
    SetText(*addr, kAddrRect, 9, false, false, csLeft, gothic);
    card.AddObject(std::move(addr));
    auto name = MergeText({QStringLiteral(u"FLD(\"Name\") + \" 様\"")});
    SetText(*name, kNameRect, 14, false, true, csCenter, mincho);
    card.AddObject(std::move(name));

    auto code = std::make_unique<TDrawPutinBarCode>();
    code->RectProperty().Rect = kCodeRect;
    code->BarCodeProperty().Symbology = bsCode39;
    code->PutinProperty().useMacro = false;
    code->PutinProperty().fieldName = QStringLiteral("Code");
    card.AddObject(std::move(code));
}

std::unique_ptr<TPutinInfo> MergeInfo(const QString& folder, const QString& table) {
    auto info = std::make_unique<TPutinInfo>();
    info->database = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), folder);
    auto sql = std::make_unique<TEasySQL>();
    sql->tableName = table;
    sql->ReadFields(*info->database);
    info->database->SetActive(false);
    info->sql = std::move(sql);
    return info;
}

void AddOutline(TCardObject& card) {
    auto box = std::make_unique<TDrawRectangle>();
    box->RectProperty().Rect = TCoordRect(0, 0, 7000, 3700);
    box->LineProperty().Width = TCoordValue(20);
    card.AddObject(std::move(box));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetUpFonts();
    // The merge kinds first: the registry takes the kinds provided when it is filled.
    InstallMergeObjectKinds();
    if (!DrawObjManager().Initialized()) RegisterDrawObjKinds(DrawObjManager());
    RegisterPaperKinds();
    InstallEditionClasses();
    QString out, folder, table;
    bool serial = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--serial") == 0) serial = true;
        else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) folder = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--table") == 0 && i + 1 < argc) table = QString::fromLocal8Bit(argv[++i]);
        else out = QString::fromLocal8Bit(argv[i]);
    }
    if (out.isEmpty() || serial == !(folder.isEmpty() || table.isEmpty())) {
        std::fprintf(stderr, "usage: make_merge_job (--data FOLDER --table FILE.csv | --serial) OUT.vmd\n");
        return 2;
    }
    auto sheet = SheetManager().NewSheet();
    sheet->SetPaper(Paper24(), false, false, false);
    TCardObject& card = sheet->FrontCards().Items(0);
    AddOutline(card);
    if (serial) {
        AddSerialObjects(card);
    } else {
        auto* tv = dynamic_cast<TTVSheetObject*>(sheet.get());
        if (!tv) return 1;
        AddMergeObjects(card);
        try {
            tv->SetPutinInfo(MergeInfo(folder, table));
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s\n", e.Message().toLocal8Bit().constData());
            return 1;
        }
    }
    return sheet->SaveToFile(out) ? 0 : 1;
}
