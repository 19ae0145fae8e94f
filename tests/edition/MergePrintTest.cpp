// Merged address labels end to end: a 24-up document with merge fields over a CP932 CSV of 240
// real addresses is saved, opened again (the merge objects come back whole) and printed to PDF
// by moribantera-cli: every label has its record's postal code with 〒, its address over two
// lines and its name with 様, in label order; the customer barcodes on the pages read back bar
// by bar as zint's JAPANPOST for the same data.

#include "TVSheetFixtures.h"
#include "common/MergeTestData.h"
#include "common/TestPaper.h"
#include "common/TestUtil.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/sheet/CardManager.h"
#include "document/sheet/SheetManager.h"
#include "edition/TVSheetObject.h"
#include "foundation/Codec.h"
#include "merge/PutinInfo.h"
#include "merge/Yubin7.h"
#include "merge/YubinDictionary.h"
#include "merge/objects/DrawPutin.h"
#include "document/barcode/BarcodeEncoder.h"
#include "paper/PaperDef.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

#ifdef MB_CLI_PATH

namespace {

struct TAddress {
    QString Name, Address, Code, Expected;  // Expected: the 7-digit code of the source data
};

// n addresses of the postal test table (made from Japan Post's data, not from our lookups; the
// table again from the start when n is larger), each with a name of its own.
std::vector<TAddress> Addresses(int n) {
    QFile f(QStringLiteral(MB_TEST_SOURCE_DIR "/../merge/fixtures/postal_addresses.tsv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList family = {u"山田"_s, u"佐藤"_s, u"鈴木"_s, u"高橋"_s, u"田中"_s,
                                u"伊藤"_s, u"渡辺"_s, u"中村"_s, u"小林"_s, u"加藤"_s};
    const QStringList given = {u"太郎"_s, u"花子"_s, u"一郎"_s, u"美咲"_s, u"健二"_s};
    std::vector<QStringList> table;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (!line.startsWith(QLatin1Char('#')) && cols.size() >= 3) table.push_back(cols);
    }
    std::vector<TAddress> out;
    for (int i = 0; i < n && !table.empty(); ++i) {
        const QStringList& cols = table[static_cast<size_t>(i) % table.size()];
        out.push_back({family[i % 10] + given[(i / 10) % 5] + (i >= 50 ? QString::number(i / 50) : QString()), cols[0],
                       cols[1], cols[2]});
    }
    return out;
}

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
        RegisterPaperKinds();
        sheetClass = SheetManager().SheetClass;
        cardClass = CardManager().CardClass;
        InstallEditionClasses();
        InstallMergeObjectKinds();
        previousRegistry = TDrawObjManager::Install(&registry);
        RegisterDrawObjKinds(registry);
    }
    void TearDown() override {
        TDrawObjManager::Install(previousRegistry);
        SheetManager().SheetClass = sheetClass;
        CardManager().CardClass = cardClass;
        TPutinInfo::SetPostalDictionary(previousDictionary);
    }

    // A4 with 2 × 12 labels of 105 × 24.75 mm; on the card 〒 and code with the name and 様
    // beside them, two address lines, and the customer barcode (80 × 8 mm).
    std::unique_ptr<TSheetObject> BuildSheet(const std::vector<TAddress>& rows) {
        QString csv = u"番号,名前,郵便番号,住所1,住所2\r\n"_s;
        for (size_t i = 0; i < rows.size(); ++i) {
            const QString& a = rows[i].Address;
            const int cut = a.size() / 2;
            csv += QStringLiteral("%1,%2,%3,%4,%5\r\n").arg(i + 1).arg(rows[i].Name, rows[i].Code, a.left(cut), a.mid(cut));
        }
        QFile f(QDir(dir.path()).filePath(u"住所録.csv"_s));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::Encode(csv));
        f.close();

        std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
        sheet->SetPaper(LabelPaper({.Name = u"24面"_s, .Size = TCoordPoint(21000, 29700), .LabelSize = TCoordPoint(10500, 2475),
                                    .Rows = 12, .Columns = 2}),
                        false, false, false);
        TCardObject& card = sheet->FrontCards().Items(0);
        const QString address = uR"(FLD("住所1") + FLD("住所2"))"_s;
        card.AddObject(MacroText(TCoordRect(400, 150, 3400, 650),
                                 {address + uR"( | ZIP7(FLD("郵便番号")) | ("〒" + LT(1,3) + "-" + RT(1,4)))"_s}, 9));
        card.AddObject(MacroText(TCoordRect(4500, 100, 10100, 650), {uR"(FLD("名前") + " 様")"_s}, 10));
        card.AddObject(MacroText(TCoordRect(400, 700, 10100, 1400), {uR"(FLD("住所1"))"_s, QString(), uR"(& FLD("住所2"))"_s}, 8));
        auto barcode = std::make_unique<TDrawPutinBarCode>();
        barcode->RectProperty().Rect = TCoordRect(400, 1500, 8400, 2300);
        barcode->BarCodeProperty().Symbology = bsCustomer;
        barcode->PutinProperty().useMacro = true;
        barcode->PutinProperty().macro = {address + uR"( | JPC(FLD("郵便番号")))"_s};
        card.AddObject(std::move(barcode));

        auto info = TextTableInfo(dir.path(), u"住所録.csv"_s);
        dynamic_cast<TTVSheetObject&>(*sheet).SetPutinInfo(std::move(info));
        return sheet;
    }

    // The text of every label of a page: the words pdftotext finds, joined in its order, by the
    // label their centre falls in.
    std::vector<QString> LabelTexts(const QString& pdf, int page, const TSheetObject& sheet) {
        const TProgramRun run = RunProgram(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page),
                                                            u"-bbox"_s, pdf, u"-"_s});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        const int labels = sheet.PaperType()->LabelCount();
        std::vector<QString> texts(static_cast<size_t>(labels));
        static const QRegularExpression word(
            uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
        for (auto it = word.globalMatch(run.out); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Points to hundredths of a millimetre.
            const double x = (m.captured(1).toDouble() + m.captured(3).toDouble()) / 2 * 2540 / 72;
            const double y = (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2 * 2540 / 72;
            for (int i = 0; i < labels; ++i) {
                TLabelGeometry g;
                sheet.PaperType()->GetLabelGeometry(i, sheet.Orientation(), g, 0, false);
                if (x >= g.X && x < g.X + g.Width && y >= g.Y && y < g.Y + g.Height) texts[static_cast<size_t>(i)] += m.captured(5);
            }
        }
        return texts;
    }

    QTemporaryDir dir;
    TYubinDictionary dictionary;
    TYubinDictionary* previousDictionary = nullptr;
    TDrawObjManager registry;
    TDrawObjManager* previousRegistry = nullptr;
    const TSheetClass* sheetClass = nullptr;
    const TCardClass* cardClass = nullptr;
};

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

TEST_F(MergePrintTest, SavedDocumentPrintsEveryRecordInLabelOrder) {
    for (const char* tool : {"pdftotext", "pdftoppm", "zint"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    const std::vector<TAddress> rows = Addresses(240);
    ASSERT_EQ(rows.size(), 240u);
    std::unique_ptr<TSheetObject> sheet = BuildSheet(rows);
    const QString doc = QDir(dir.path()).filePath(u"宛名ラベル.vmd"_s);
    ASSERT_TRUE(sheet->SaveToFile(doc));

    // Opened again: the same bytes, and the merge objects with every macro line (empty ones too).
    std::unique_ptr<TSheetObject> reopened = TSheetObject::LoadFromFile(doc);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->SaveToBytes(), sheet->SaveToBytes());
    const auto& objects = reopened->FrontCards().Items(0).Objects();
    ASSERT_EQ(objects.Count(), 4);
    QList<QStringList> macros;
    int barcodes = 0;
    for (TDrawObject* o : objects) {
        if (auto* text = dynamic_cast<TDrawPutin*>(o)) macros << text->PutinProperty().macro;
        barcodes += dynamic_cast<TDrawPutinBarCode*>(o) != nullptr;
    }
    EXPECT_TRUE(macros.contains(QStringList{uR"(FLD("住所1"))"_s, QString(), uR"(& FLD("住所2"))"_s}));
    EXPECT_EQ(macros.size(), 3);
    EXPECT_EQ(barcodes, 1);

    const QString pdf = QDir(dir.path()).filePath(u"labels.pdf"_s);
    const TProgramRun print = RunProgram(QStringLiteral(MB_CLI_PATH), {u"print"_s, doc, u"--pdf"_s, pdf}, 240000);
    ASSERT_EQ(print.code, 0) << print.err.toStdString();

    // Every record on its label, ten pages of 24.
    for (int page = 1; page <= 10; ++page) {
        const std::vector<QString> texts = LabelTexts(pdf, page, *reopened);
        ASSERT_EQ(texts.size(), 24u);
        for (int i = 0; i < 24; ++i) {
            const size_t k = static_cast<size_t>((page - 1) * 24 + i);
            const TAddress& a = rows[k];
            // The text extractor may take the name's block before or after the address.
            const QStringList pieces = {u"〒"_s + a.Expected.left(3) + u'-' + a.Expected.mid(3), a.Name + u"様"_s,
                                        QString(a.Address).remove(u' ').remove(u'　')};
            for (const QString& piece : pieces)
                EXPECT_TRUE(texts[static_cast<size_t>(i)].contains(piece))
                    << "label " << k << ": " << piece.toStdString() << " in " << texts[static_cast<size_t>(i)].toStdString();
            EXPECT_EQ(texts[static_cast<size_t>(i)].size(), pieces.join(QString()).size()) << "label " << k;
        }
    }
    EXPECT_TRUE(RunProgram(u"pdfinfo"_s, {pdf}).out.contains(QRegularExpression(u"Pages:\\s+10\n"_s)));

    // The customer barcodes of labels on the first and the last page, against zint.
    const double pxPerMm = 600 / 25.4;
    QImageReader::setAllocationLimit(512);  // a 600 dpi A4 page
    for (int page : {1, 10}) {
        const QString prefix = QDir(dir.path()).filePath(u"page"_s);
        ASSERT_EQ(RunProgram(u"pdftoppm"_s, {u"-r"_s, u"600"_s, u"-gray"_s, u"-png"_s, u"-singlefile"_s, u"-f"_s,
                                             QString::number(page), u"-l"_s, QString::number(page), pdf, prefix}).code, 0);
        const QImage image(prefix + u".png"_s);
        ASSERT_FALSE(image.isNull());
        for (int label : {0, 5, 13, 23}) {
            const TAddress& a = rows[static_cast<size_t>((page - 1) * 24 + label)];
            const QString data = TYubin7(dictionary).CustomerBarcodeData(a.Address, a.Code);
            ASSERT_EQ(data.left(7), a.Expected) << a.Address.toStdString();
            TLabelGeometry g;
            reopened->PaperType()->GetLabelGeometry(label, reopened->Orientation(), g, 0, false);
            // The barcode's rectangle (4 … 84 × 15 … 23 mm on the card), a little larger.
            const QRect box(int((g.X / 100.0 + 3) * pxPerMm), int((g.Y / 100.0 + 14.5) * pxPerMm), int(82 * pxPerMm),
                            int(9 * pxPerMm));
            const std::string zint = ZintBars(ZintRows(data));
            ASSERT_EQ(zint.size(), 67u) << data.toStdString();
            EXPECT_EQ(DrawnBars(image, box), zint) << "page " << page << " label " << label << " " << data.toStdString();
        }
    }
}


// On the screen the card shows the record of its context, or without open data the
// placeholders (red) and no text.
TEST_F(MergePrintTest, CardOnScreenShowsTheRecordOrThePlaceholders) {
    const std::vector<TAddress> rows = Addresses(5);
    std::unique_ptr<TSheetObject> sheet = BuildSheet(rows);
    TCardObject& card = sheet->FrontCards().Items(0);
    auto count = [](const QImage& image, auto predicate) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += predicate(image.pixel(x, y));
        return n;
    };
    const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; };
    const auto dark = [](QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; };

    sheet->SetActive(true);
    TDrawingContext context;
    context.RecordNumber = 3;
    const QImage shown = PaintCard(card, context);
    EXPECT_EQ(count(shown, red), 0);
    EXPECT_GT(count(shown, dark), 500);

    sheet->SetActive(false);
    const QImage closed = PaintCard(card, context);
    EXPECT_GT(count(closed, red), 100);
    EXPECT_EQ(count(closed, dark), 0);
    if (qEnvironmentVariableIsSet("MB_GRAB_DIR")) {
        shown.save(QDir(qEnvironmentVariable("MB_GRAB_DIR")).filePath(u"merge-card-record.png"_s));
        closed.save(QDir(qEnvironmentVariable("MB_GRAB_DIR")).filePath(u"merge-card-closed.png"_s));
    }
}

}  // namespace

#endif  // MB_CLI_PATH
