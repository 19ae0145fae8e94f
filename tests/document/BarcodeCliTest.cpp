// Documents with barcodes and numbering through the command-line tool: a sheet with a plain
// barcode of every symbology rendered at 600 dpi and read back by zbarimg, and a serial-number
// sheet rendered to PDF and read by pdftotext.

#include "SheetFixtures.h"
#include "common/TestUtil.h"

#include "document/barcode/BarcodeEncoder.h"
#include "document/objects/DrawBarCode.h"
#include "document/objects/DrawNumbering.h"
#include "document/sheet/CardObject.h"

#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#ifdef MB_CLI_PATH

namespace {

// Makes a plain barcode object for a card. A null start or stop character means none was given;
// below, NW7 passes both (A and B, which come back in the decoded text) and Code 128 passes only a
// start character.
std::unique_ptr<TDrawObject> Barcode(int symbology, const QString& data, TCoordRect rect, QChar start = {},
                                     QChar stop = {}, bool utf8 = false) {
    auto b = std::make_unique<TDrawPlainBarCode>();
    b->RectProperty().Rect = rect;
    b->BarCodeProperty().Symbology = symbology;
    b->BarCodeProperty().StartChar = start;
    b->BarCodeProperty().StopChar = stop;
    b->BarCodeProperty().QrUtf8 = utf8;
    b->BarCodeDataProperty().Data = data;
    return b;
}

// x, y, width, height in millimetres.
TCoordRect Mm(int x, int y, int w, int h) { return TCoordRect(x * 100, y * 100, (x + w) * 100, (y + h) * 100); }

// With MB_RENDER_OUT set, the file goes into that folder under the given name and outlives the
// test, for looking at the output. Unset or empty, it goes to the temporary path.
QString KeptOrTemp(const QString& temp, const QString& name) {
    const QByteArray keep = qgetenv("MB_RENDER_OUT");
    return keep.isEmpty() ? temp : QString::fromLocal8Bit(keep) + QLatin1Char('/') + name;
}

}  // namespace

// Every symbology on one card, rendered at 600 dpi; zbarimg reads every symbology it knows
// (all but the customer barcode) back to our data, QR codes with Japanese text in both modes.
TEST_F(SheetTest, EverySymbologyRendersAndDecodes) {
    auto paper = std::make_unique<TFreePaperType>();
    paper->Group = QStringLiteral(u"テスト");
    paper->Name = QStringLiteral(u"バーコード見本");
    paper->Size = TCoordPoint(21000, 29700);
    // The one label leaves 10 mm on each side of the A4 page: 1000 + 19000 + 1000 = 21000 across
    // and 1000 + 27700 + 1000 = 29700 down.
    paper->AddLabel(std::make_unique<TLabelType>(1000, 1000, 19000, 27700));
    auto sheet = MakeSheet(std::move(paper), true);
    const QString qrSjis = QStringLiteral(u"モリバンテラ２ 東京都世田谷区");
    const QString qrUtf8 = QStringLiteral(u"こんにちは、世界 https://example.jp/?q=1");
    std::vector<std::unique_ptr<TDrawObject>> objects;
    objects.push_back(Barcode(bsJAN13, QStringLiteral("4901234567894"), Mm(5, 5, 40, 25)));
    // Given without its check digit. The weighted sum of 9638507 is 86, so the encoder has to add
    // 4, and 96385074 is expected below. JAN13 above is given complete, with its check digit.
    objects.push_back(Barcode(bsJAN8, QStringLiteral("9638507"), Mm(60, 5, 30, 22)));
    // Eleven digits again lack the check digit: 3 × 14 + 16 = 58 gives 2, hence 036000291452
    // below.
    objects.push_back(Barcode(bsUPCA, QStringLiteral("03600029145"), Mm(100, 5, 40, 25)));
    // Eleven UPC-A digits that the encoder has to shorten. Number system 0, maker 12345 and item
    // 00006 become 0 123456, and the check digit 5 of the long form ends it: 01234565.
    objects.push_back(Barcode(bsUPCE, QStringLiteral("01234500006"), Mm(150, 5, 25, 25)));
    objects.push_back(Barcode(bsITF, QStringLiteral("12345678"), Mm(5, 45, 60, 22)));
    objects.push_back(Barcode(bsNW7, QStringLiteral("40156"), Mm(80, 45, 60, 22), QLatin1Char('A'), QLatin1Char('B')));
    objects.push_back(Barcode(bsCode39, QStringLiteral("CODE-39"), Mm(5, 85, 80, 22)));
    objects.push_back(Barcode(bsCode128, QStringLiteral("abcd CODE-128"), Mm(95, 85, 80, 22), QLatin1Char('B')));
    // Drawn with the others but left out of the expected list, so eleven objects give ten
    // readings.
    objects.push_back(Barcode(bsCustomer, QStringLiteral("15400233-16-4-205"), Mm(5, 125, 80, 10)));
    objects.push_back(Barcode(bsQRCode, qrSjis, Mm(5, 150, 40, 40)));
    // The last argument turns on QrUtf8; the QR code before it leaves it off, so both text
    // encodings are covered.
    objects.push_back(Barcode(bsQRCode, qrUtf8, Mm(80, 150, 40, 40), {}, {}, true));
    sheet->FrontCards().Items(0).AddObjects(std::move(objects));
    const QString doc = KeptOrTemp(Path(QStringLiteral("barcodes.vmd")), QStringLiteral("barcodes.vmd"));
    // Saved before the check for zbarimg, so a kept document is written even where the rest of the
    // test is skipped.
    ASSERT_TRUE(sheet->SaveToFile(doc));

    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) GTEST_SKIP() << "zbarimg is not installed";
    const QStringList expected = {
        QStringLiteral("EAN-13:4901234567894"), QStringLiteral("EAN-8:96385074"),
        QStringLiteral("UPC-A:036000291452"),   QStringLiteral("UPC-E:01234565"),
        QStringLiteral("I2/5:12345678"),        QStringLiteral("Codabar:A40156B"),
        QStringLiteral("CODE-39:CODE-39"),      QStringLiteral("CODE-128:abcd CODE-128"),
        QStringLiteral("QR-Code:") + qrSjis,    QStringLiteral("QR-Code:") + qrUtf8,
    };
    // Shared by the PNG and the PDF check. The symbologies enabled by option are requested
    // explicitly, as the test relies on them being read.
    auto expectDecoded = [&](const QString& image) {
        const TProgramRun read = RunProgram(QStringLiteral("zbarimg"),
                                            {QStringLiteral("--quiet"), QStringLiteral("-Scodabar.enable"),
                                             QStringLiteral("-Supca.enable"), QStringLiteral("-Supce.enable"),
                                             QStringLiteral("-Si25.enable"), QStringLiteral("-Scode39.enable"), image});
        const QStringList lines = read.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A set, because the order in which zbarimg reports the codes does not matter and a code
        // read twice counts once.
        const QSet<QString> decoded(lines.begin(), lines.end());
        for (const QString& e : expected)
            EXPECT_TRUE(decoded.contains(e)) << e.toStdString() << "\nzbarimg: " << read.out.toStdString();
        // Catches extra readings, such as one barcode also being read as another symbology, which
        // the loop above would let through.
        EXPECT_EQ(decoded.size(), expected.size()) << read.out.toStdString();
    };
    // A PNG at 600 dpi, as a printer gets it.
    const QString png = KeptOrTemp(Path(QStringLiteral("barcodes.png")), QStringLiteral("cli-barcodes-600dpi.png"));
    const TProgramRun render = RunProgram(QStringLiteral(MB_CLI_PATH),
                                          {QStringLiteral("render"), doc, png, QStringLiteral("--dpi"), QStringLiteral("600")});
    ASSERT_EQ(render.code, 0) << render.err.toStdString();
    {
        // The checks sit in a shared lambda, so the trace tells which of the two pictures failed.
        SCOPED_TRACE("PNG");
        expectDecoded(png);
    }
    // The PDF, rasterised by poppler at 400 dpi.
    const QString pdf = Path(QStringLiteral("barcodes.pdf"));
    ASSERT_EQ(RunProgram(QStringLiteral(MB_CLI_PATH), {QStringLiteral("render"), doc, pdf}).code, 0);
    // With -singlefile, pdftoppm adds no page number and appends only the extension: the root
    // fromPdf becomes fromPdf.png, which is decoded below.
    ASSERT_EQ(RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("400"), QStringLiteral("-png"),
                                                     QStringLiteral("-singlefile"), pdf, Path(QStringLiteral("fromPdf"))})
                  .code,
              0);
    {
        SCOPED_TRACE("PDF");
        expectDecoded(Path(QStringLiteral("fromPdf.png")));
    }
}

// 24 labels of a shared card with a numbering object, initial 1001, step 5: the labels show
// 1001, 1006 … 1116, one each.
TEST_F(SheetTest, SerialNumberSheetRendersToPdf) {
    auto paper = std::make_unique<TFixedPaperType>();
    paper->Group = QStringLiteral(u"テスト");
    paper->Name = QStringLiteral(u"24面");
    paper->Size = TCoordPoint(21000, 29700);
    // The grid fills A4 exactly: 2 × 1500 + 3 × 6000 = 21000 across and 2 × 2850 + 8 × 3000 =
    // 29700 down, with no gaps.
    paper->Margin = TCoordPoint(1500, 2850);
    paper->Gap = TCoordPoint(0, 0);
    paper->LabelSize = TCoordPoint(6000, 3000);
    paper->Rows = 8;
    paper->Columns = 3;
    auto sheet = MakeSheet(std::move(paper), false);
    auto numbering = std::make_unique<TDrawNumbering>();
    // Inset by 5 mm on each side of the 60 × 30 mm label.
    numbering->RectProperty().Rect = TCoordRect(500, 500, 5500, 2500);
    // The quoted part is printed as it stands and the five zeros pad the number, so 1001 appears
    // as 01001.
    numbering->NumberingProperty().Format = QStringLiteral(u"\"シリアル No.\"00000");
    numbering->NumberingProperty().InitValue = 1001;
    numbering->NumberingProperty().StepValue = 5;
    numbering->CharProperty().FontSize = 14;
    std::vector<std::unique_ptr<TDrawObject>> objects;
    objects.push_back(std::move(numbering));
    // The sheet has one shared card, so a single object on card 0 has to produce the numbers of
    // all 24 labels.
    sheet->FrontCards().Items(0).AddObjects(std::move(objects));
    const QString doc = Path(QStringLiteral("serial.vmd"));
    ASSERT_TRUE(sheet->SaveToFile(doc));
    const QString pdf = KeptOrTemp(Path(QStringLiteral("serial.pdf")), QStringLiteral("cli-serial.pdf"));
    const TProgramRun render = RunProgram(QStringLiteral(MB_CLI_PATH), {QStringLiteral("render"), doc, pdf});
    ASSERT_EQ(render.code, 0) << render.err.toStdString();
    const TProgramRun text = RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // There is no skip here: where pdftotext cannot be started, RunProgram gives -1 and the test
    // fails.
    ASSERT_EQ(text.code, 0);
    QStringList numbers;
    for (const QString& line : text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.contains(QStringLiteral("No."))) numbers << line.trimmed();
    // pdftotext may list the labels in another order than they are numbered. Sorting as text is
    // also sorting by number, because the padding gives them equal length.
    numbers.sort();
    QStringList expected;
    // Pads to width 5 in base 10, matching the format above; the last one, i = 23, is 1001 + 115 =
    // 1116, shown as 01116.
    for (int i = 0; i < 24; ++i) expected << QStringLiteral(u"シリアル No.%1").arg(1001 + 5 * i, 5, 10, QLatin1Char('0'));
    // Comparing the whole lists also catches a number that is missing or printed twice.
    EXPECT_EQ(numbers, expected) << text.out.toStdString();
}

#endif
