// Merged labels printed to PDF: a 24-up address sheet over a CP932 CSV of real addresses gives
// every label its record's postal code with 〒, its address over two lines and its name with
// 様, in label order (pdftotext per label); the customer barcodes drawn on the pages read back
// bar by bar as zint's JAPANPOST for the same data.

#include "common/ScriptedPrompt.h"
#include "common/TestPaper.h"
#include "common/TestUtil.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "edition/PrintDocument.h"
#include "foundation/Codec.h"
#include "merge/PutinInfo.h"
#include "merge/Yubin7.h"
#include "merge/YubinDictionary.h"
#include "merge/objects/DrawPutin.h"
#include "document/barcode/BarcodeEncoder.h"
#include "paper/PaperDef.h"
#include "printing/PdfPrinterDevice.h"
#include "printing/PrintCommander.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TAddress {
    QString Name, Address, Code, Expected;  // Expected: the 7-digit code of the source data
};

// The first n addresses of the postal test table (made from Japan Post's data, not from our
// lookups), each with a name of its own.
std::vector<TAddress> Addresses(int n) {
    QFile f(QStringLiteral(MB_TEST_SOURCE_DIR "/../merge/fixtures/postal_addresses.tsv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList family = {u"山田"_s, u"佐藤"_s, u"鈴木"_s, u"高橋"_s, u"田中"_s,
                                u"伊藤"_s, u"渡辺"_s, u"中村"_s, u"小林"_s, u"加藤"_s};
    const QStringList given = {u"太郎"_s, u"花子"_s, u"一郎"_s, u"美咲"_s, u"健二"_s};
    std::vector<TAddress> out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')) || line.isEmpty()) continue;
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() < 3) continue;
        const int i = static_cast<int>(out.size());
        out.push_back({family[i % 10] + given[(i / 10) % 5], cols[0], cols[1], cols[2]});
        if (static_cast<int>(out.size()) == n) break;
    }
    return out;
}

// The sheet class of the program gives every drawing context its merge context; this one does
// the same for the tests.
class TMergeSheet : public TSheetObject {
public:
    void PrintSheet(IGraphicsOutput& output, bool printFrames, int k, bool backSide) override {
        TDrawingContext context;
        context.AddExtension(std::make_unique<TPutinContext>(FindExtension<TSheetPutinExt>()->Info()));
        PrintFaces(output, printFrames, k, backSide, context);
    }
    bool HasMergeData() const override { return true; }
};

std::unique_ptr<TDrawPutin> MacroText(const TCoordRect& rect, const QStringList& macro, int pointSize) {
    auto o = std::make_unique<TDrawPutin>();
    o->RectProperty().Rect = rect;
    o->PutinProperty().useMacro = true;
    o->PutinProperty().macro = macro;
    o->CharProperty().FontSize = pointSize;
    return o;
}

class MergePrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dictionary.IsOpen());
        previousDictionary = TPutinInfo::SetPostalDictionary(&dictionary);
        InstallMergeObjectKinds();
        previousRegistry = TDrawObjManager::Install(&registry);
        RegisterDrawObjKinds(registry);
        RegisterPaperKinds();
    }
    void TearDown() override {
        TDrawObjManager::Install(previousRegistry);
        TPutinInfo::SetPostalDictionary(previousDictionary);
    }

    // A4 with 2 × 12 labels of 105 × 24.75 mm; on the card 〒 and code with the name and 様
    // beside them, two address lines, and the customer barcode (80 × 8 mm).
    void BuildSheet(const std::vector<TAddress>& rows) {
        QString csv = u"番号,名前,郵便番号,住所1,住所2\r\n"_s;
        for (size_t i = 0; i < rows.size(); ++i) {
            const QString& a = rows[i].Address;
            const int cut = a.size() / 2;
            csv += QStringLiteral("%1,%2,%3,%4,%5\r\n").arg(i + 1).arg(rows[i].Name, rows[i].Code, a.left(cut), a.mid(cut));
        }
        QFile f(QDir(dir.path()).filePath(u"住所録.csv"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::Encode(csv));
        f.close();

        sheet.SetPaper(LabelPaper({.Name = u"24面"_s, .Size = TCoordPoint(21000, 29700), .LabelSize = TCoordPoint(10500, 2475),
                                   .Rows = 12, .Columns = 2}),
                       false, false, false);
        auto& objects = sheet.FrontCards().Items(0).Objects();
        const QString address = uR"(FLD("住所1") + FLD("住所2"))"_s;
        objects.Add(MacroText(TCoordRect(400, 150, 3400, 650),
                              {address + uR"( | ZIP7(FLD("郵便番号")) | ("〒" + LT(1,3) + "-" + RT(1,4)))"_s}, 9));
        objects.Add(MacroText(TCoordRect(4500, 100, 10100, 650), {uR"(FLD("名前") + " 様")"_s}, 10));
        objects.Add(MacroText(TCoordRect(400, 700, 10100, 1400), {uR"(FLD("住所1") & FLD("住所2"))"_s}, 8));
        auto barcode = std::make_unique<TDrawPutinBarCode>();
        barcode->RectProperty().Rect = TCoordRect(400, 1500, 8400, 2300);
        barcode->BarCodeProperty().Symbology = bsCustomer;
        barcode->PutinProperty().useMacro = true;
        barcode->PutinProperty().macro = {address + uR"( | JPC(FLD("郵便番号")))"_s};
        objects.Add(std::move(barcode));

        auto info = std::make_unique<TPutinInfo>();
        info->database = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), dir.path());
        auto sql = std::make_unique<TEasySQL>();
        sql->tableName = u"住所録.csv"_s;
        sql->ReadFields(*info->database);
        info->database->SetActive(false);
        info->sql = std::move(sql);
        auto ext = std::make_unique<TSheetPutinExt>();
        ext->SetInfo(std::move(info));
        merge = ext.get();
        sheet.AddExtension(std::move(ext));
        merge->SetActive(true);
        ASSERT_EQ(merge->RecordCount(), static_cast<int64_t>(rows.size()));
        sheet.PrintingInfo.itemCount = static_cast<int>(rows.size());
    }

    QString PrintPdf() {
        const QString pdf = QDir(dir.path()).filePath(u"labels.pdf"_s);
        TPdfPrinterDevice device(pdf, QSizeF(210, 297), 600);
        TScriptedPrompt prompt;
        TPrintCommander commander(device, prompt);
        TPrintDocument document(sheet);
        EXPECT_NE(commander.Print(document), 0) << prompt.Messages().join(u'/').toStdString();
        EXPECT_TRUE(device.Finish());
        if (qEnvironmentVariableIsSet("MB_KEEP_PDF")) QFile::copy(pdf, qEnvironmentVariable("MB_KEEP_PDF"));
        return pdf;
    }

    // The text inside label i of a page (pdftotext cropped to the label at 254 dpi: 10 px/mm).
    QString LabelText(const QString& pdf, int page, int label) {
        TLabelGeometry g;
        sheet.PaperType()->GetLabelGeometry(label, sheet.Orientation(), g, 0, false);
        QProcess p;
        p.start(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), u"-r"_s, u"254"_s,
                                 u"-x"_s, QString::number(g.X / 10), u"-y"_s, QString::number(g.Y / 10), u"-W"_s,
                                 QString::number(g.Width / 10), u"-H"_s, QString::number(g.Height / 10), pdf, u"-"_s});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).simplified().remove(QLatin1Char(' '));
    }

    QTemporaryDir dir;
    TYubinDictionary dictionary;
    TYubinDictionary* previousDictionary = nullptr;
    TDrawObjManager registry;
    TDrawObjManager* previousRegistry = nullptr;
    TMergeSheet sheet;
    TSheetPutinExt* merge = nullptr;
};

TEST_F(MergePrintTest, EveryLabelShowsItsRecordInLabelOrder) {
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    const std::vector<TAddress> rows = Addresses(50);
    ASSERT_EQ(rows.size(), 50u);
    BuildSheet(rows);
    const QString pdf = PrintPdf();
    for (int k = 0; k < 72; ++k) {
        const QString text = LabelText(pdf, k / 24 + 1, k % 24);
        if (k >= 50) {
            EXPECT_EQ(text, QString()) << "label " << k << " has no record";
            continue;
        }
        const TAddress& a = rows[static_cast<size_t>(k)];
        // The text extractor may take the name's block before or after the address.
        const QStringList pieces = {u"〒"_s + a.Expected.left(3) + u'-' + a.Expected.mid(3), a.Name + u"様"_s,
                                    QString(a.Address).remove(u' ').remove(u'　')};
        for (const QString& piece : pieces) EXPECT_TRUE(text.contains(piece)) << "label " << k << ": " << piece.toStdString() << " in " << text.toStdString();
        EXPECT_EQ(text.size(), pieces.join(QString()).size()) << "label " << k << ": " << text.toStdString();
    }
}

// zint's rows of a JAPANPOST symbol: the ascender row, the tracker row and the descender row.
std::vector<std::string> ZintRows(const QString& data) {
    const TProgramRun run = RunProgram(u"zint"_s, {u"-b"_s, u"JAPANPOST"_s, u"-d"_s, data, u"--dump"_s});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    std::vector<std::string> rows;
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        std::string bits;
        for (const QString& hex : line.split(u' ', Qt::SkipEmptyParts)) {
            const int v = hex.toInt(nullptr, 16);
            for (int b = hex.size() * 4 - 1; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
        }
        rows.push_back(bits);
    }
    return rows;
}

// Bars as letters: F full, A ascender, D descender, T tracker.
std::string ZintBars(const std::vector<std::string>& rows) {
    std::string bars;
    if (rows.size() != 3) return bars;
    for (size_t x = 0; x < rows[1].size(); ++x) {
        if (rows[1][x] != '1') continue;
        const bool up = x < rows[0].size() && rows[0][x] == '1', down = x < rows[2].size() && rows[2][x] == '1';
        bars += up && down ? 'F' : up ? 'A' : down ? 'D' : 'T';
    }
    return bars;
}

// The bars in a box of a page image: each dark (black or grey) run of the middle row, classed by whether it
// reaches the box's upper and lower quarter.
std::string DrawnBars(const QImage& page, const QRect& box) {
    // Bars narrower than the printer's smallest module are drawn grey.
    auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 192; };
    int top = box.bottom(), bottom = box.top();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (dark(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (bottom <= top) return {};
    const int mid = (top + bottom) / 2, upper = top + (bottom - top) / 8, lower = bottom - (bottom - top) / 8;
    std::string bars;
    for (int x = box.left(); x <= box.right();) {
        if (!dark(x, mid)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x <= box.right() && dark(x, mid)) ++x;
        const int centre = (start + x - 1) / 2;
        const bool up = dark(centre, upper), down = dark(centre, lower);
        bars += up && down ? 'F' : up ? 'A' : down ? 'D' : 'T';
    }
    return bars;
}

TEST_F(MergePrintTest, CustomerBarcodesReadBackAsZintsJapanPost) {
    for (const char* tool : {"pdftoppm", "zint"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    const std::vector<TAddress> rows = Addresses(24);
    BuildSheet(rows);
    const QString pdf = PrintPdf();
    const QString prefix = QDir(dir.path()).filePath(u"page"_s);
    ASSERT_EQ(RunProgram(u"pdftoppm"_s, {u"-r"_s, u"600"_s, u"-gray"_s, u"-png"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf, prefix}).code, 0);
    QImageReader::setAllocationLimit(512);  // a 600 dpi A4 page
    const QImage page(prefix + u"-1.png"_s);
    ASSERT_FALSE(page.isNull());
    const double pxPerMm = 600 / 25.4;
    int compared = 0;
    for (int label : {0, 5, 13, 23}) {
        const TAddress& a = rows[static_cast<size_t>(label)];
        const QString data = TYubin7(dictionary).CustomerBarcodeData(a.Address, a.Code);
        ASSERT_FALSE(data.isEmpty()) << a.Address.toStdString();
        ASSERT_EQ(data.left(7), a.Expected);
        TLabelGeometry g;
        sheet.PaperType()->GetLabelGeometry(label, sheet.Orientation(), g, 0, false);
        // The barcode's rectangle (4 … 84 × 15 … 23 mm on the card), a little larger.
        const QRect box(int((g.X / 100.0 + 3) * pxPerMm), int((g.Y / 100.0 + 14.5) * pxPerMm), int(82 * pxPerMm),
                        int(9 * pxPerMm));
        const std::string zint = ZintBars(ZintRows(data));
        ASSERT_EQ(zint.size(), 67u) << data.toStdString();
        EXPECT_EQ(DrawnBars(page, box), zint) << "label " << label << " " << data.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, 4);
}

}  // namespace
