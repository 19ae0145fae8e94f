// An address label with horizontal, vertical, rotated, distributed and fitted Japanese text,
// saved and rendered by the command-line tool at 600 dpi to PNG and to PDF: every frame's text
// is drawn where it belongs, and the PDF gives back the characters that were drawn.

#include "SheetFixtures.h"

#include "document/sheet/CardObject.h"
#include "document/objects/DrawCharacter.h"

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#ifdef MB_CLI_PATH

namespace {

struct TFrame {
    const char* name;
    TCoordRect rect;  // on the card, hundredths of a millimetre
};

// The label card (90 × 50 mm) and the frames of its objects.
const TFrame kPostal{"postal", TCoordRect(300, 300, 4000, 900)};
const TFrame kAddress{"address", TCoordRect(300, 1000, 6000, 2200)};
const TFrame kName{"name", TCoordRect(300, 2400, 6000, 3900)};
const TFrame kSender{"sender", TCoordRect(300, 4100, 6000, 4700)};
const TFrame kVertical{"vertical", TCoordRect(6200, 300, 7500, 4700)};
const TFrame kRotated{"rotated", TCoordRect(7700, 300, 8700, 4700)};

TDrawCharacter* Add(std::vector<std::unique_ptr<TDrawObject>>& objects, const TFrame& frame, QStringList lines) {
    auto text = std::make_unique<TDrawCharacter>();
    text->RectProperty().Rect = frame.rect;
    text->StrListProperty().Lines = lines;
    TDrawCharacter* raw = text.get();
    objects.push_back(std::move(text));
    return raw;
}

std::vector<std::unique_ptr<TDrawObject>> AddressLabel() {
    std::vector<std::unique_ptr<TDrawObject>> objects;
    TDrawCharacter* postal = Add(objects, kPostal, {QStringLiteral(u"〒100-0001")});
    postal->CharProperty().FontSize = 12;
    TDrawCharacter* address =
        Add(objects, kAddress, {QStringLiteral(u"東京都千代田区千代田１－１"), QStringLiteral(u"千代田ビル３階")});
    address->CharProperty().FontSize = 11;
    address->CharProperty().LineInterval.Value = 100;
    TDrawCharacter* name = Add(objects, kName, {QStringLiteral(u"山田 太郎 様")});
    name->CharProperty().FixedFrame = true;
    name->CharProperty().ForceRatio = true;
    name->CharProperty().FontName = QStringLiteral(u"ＭＳ 明朝");
    name->CharProperty().Bold = true;
    TDrawCharacter* sender = Add(objects, kSender, {QStringLiteral(u"ご依頼主")});
    sender->CharProperty().CharShift = csInterval;
    sender->CharProperty().FontSize = 9;
    TDrawCharacter* vertical = Add(objects, kVertical, {QStringLiteral(u"東京都千代田区一－二"), QStringLiteral(u"田中花子様")});
    vertical->CharProperty().Vertical = true;
    vertical->CharProperty().FontName = QStringLiteral(u"ＭＳ 明朝");
    vertical->CharProperty().FontSize = 12;
    vertical->MarginProperty().Top.Value = vertical->MarginProperty().Right.Value = 100;
    vertical->LineProperty().Style = TPenStyle::Solid;
    vertical->LineProperty().Width.Value = 20;
    TDrawCharacter* rotated = Add(objects, kRotated, {QStringLiteral(u"請求書在中")});
    rotated->CharProperty().Rotation = 3;  // runs upwards
    rotated->CharProperty().FontSize = 14;
    rotated->CharProperty().FontColor = 0x0000FF;
    rotated->CharProperty().CharShift = csCenter;
    rotated->LineProperty().Style = TPenStyle::Solid;
    rotated->LineProperty().Color = 0x0000FF;
    rotated->LineProperty().Width.Value = 30;
    rotated->RoundProperty().Corner = TCoordPoint(200, 200);
    return objects;
}

// The bounding box of the dark (or, with red, the red) pixels inside a card frame, in pixels of
// the frame; the frame's own outline (1 mm in) is left out.
QRect Ink(const QImage& image, QPointF labelMm, const TCoordRect& r, int dpi, bool red = false) {
    const double px = dpi / 25.3999;
    const int inset = int(px * 0.8);
    const int l = int((labelMm.x() + r.Left().Value / 100.0) * px) + inset, t = int((labelMm.y() + r.Top().Value / 100.0) * px) + inset;
    const int w = int((r.Right().Value - r.Left().Value) / 100.0 * px) - 2 * inset;
    const int h = int((r.Bottom().Value - r.Top().Value) / 100.0 * px) - 2 * inset;
    QRect ink;
    for (int y = t; y < t + h; ++y)
        for (int x = l; x < l + w; ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool hit = red ? (c.red() > 160 && c.green() < 100 && c.blue() < 100) : qGray(c.rgb()) < 110;
            if (hit) ink |= QRect(x - l, y - t, 1, 1);
        }
    return ink;
}

}  // namespace

TEST_F(SheetTest, AnAddressLabelRendersAndItsPdfKeepsTheText) {
    // A4 with 2 × 2 labels of 90 × 50 mm from (10, 15) mm, one card for all of them.
    auto sheet = MakeSheet(RepeatedPaper(2, 2), false);
    sheet->FrontCards().Items(0).AddObjects(AddressLabel());
    const QString doc = Path(QStringLiteral("address.vmd"));
    ASSERT_TRUE(sheet->SaveToFile(doc));

    const QByteArray keep = qgetenv("MB_RENDER_OUT");
    auto out = [&](const char* name) {
        return keep.isEmpty() ? Path(QLatin1String(name)) : QString::fromLocal8Bit(keep) + QLatin1Char('/') + QLatin1String(name);
    };
    const QString png = out("address-label-600dpi.png"), pdf = out("address-label.pdf");
    for (const QString& target : {png, pdf}) {
        QProcess cli;
        cli.start(QStringLiteral(MB_CLI_PATH), {QStringLiteral("render"), doc, target, QStringLiteral("--dpi"), QStringLiteral("600")});
        ASSERT_TRUE(cli.waitForFinished(120000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    }

    QImageReader reader(png);
    reader.setAllocationLimit(512);  // A4 at 600 dpi is 139 MB of pixels
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    constexpr int dpi = 600;
    const double px = dpi / 25.3999;
    // Every label of the page shows the card; the checks look at the second one (right column).
    const QPointF label{10 + 90 + 2, 15};

    const QRect postal = Ink(image, label, kPostal.rect, dpi);
    EXPECT_LT(postal.left(), 0.5 * px);  // left aligned
    const QRect address = Ink(image, label, kAddress.rect, dpi);
    EXPECT_GT(address.height(), 2 * 3.5 * px);  // two lines of 11 points
    // Fitted: the name fills the frame's width.
    const QRect name = Ink(image, label, kName.rect, dpi);
    EXPECT_GT(name.width(), 0.9 * (57 - 1.6) * px);
    EXPECT_GT(name.height(), 0.6 * (15 - 1.6) * px);
    // Distributed: four characters spread over the whole width.
    const QRect sender = Ink(image, label, kSender.rect, dpi);
    EXPECT_LT(sender.left(), 0.5 * px);
    EXPECT_GT(sender.right(), (57 - 1.6 - 0.5) * px);
    // Vertical: two columns from the right edge downwards, the first ten characters long.
    const QRect vertical = Ink(image, label, kVertical.rect, dpi);
    EXPECT_GT(vertical.height(), 9 * 4.2 * px * 0.95);
    EXPECT_LT(vertical.width(), 2.5 * 4.3 * px);
    EXPECT_GT(vertical.right(), (13 - 1.6 - 1.5) * px);
    // Rotated: red text running upwards in a tall frame, centred along it.
    const QRect rotated = Ink(image, label, kRotated.rect, dpi, true);
    EXPECT_GT(rotated.height(), 5 * 4.9 * px * 0.9);
    EXPECT_LT(rotated.width(), 5.5 * px);
    const double frameHeight = (44 - 1.6) * px;
    EXPECT_NEAR(rotated.top() + rotated.height() / 2.0, frameHeight / 2, 1.0 * px);

    // The PDF's text is the document's characters (田, not the radical ⽥).
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString extracted = QString::fromUtf8(text.readAllStandardOutput());
    for (const char16_t* s : {u"〒100-0001", u"東京都千代田区千代田１－１", u"千代田ビル３階", u"請求書在中"})
        EXPECT_TRUE(extracted.contains(QString::fromUtf16(s))) << QString::fromUtf16(s).toStdString() << "\n" << extracted.toStdString();
    for (const char16_t* s : {u"山", u"太", u"郎", u"様", u"ご", u"依", u"頼", u"主", u"花", u"子"})
        EXPECT_TRUE(extracted.contains(QString::fromUtf16(s))) << QString::fromUtf16(s).toStdString();
    EXPECT_FALSE(extracted.contains(QChar(0x2F65))) << "the radical ⽥ in place of 田";
    EXPECT_GE(extracted.count(QChar(u'田')), 4 * 6);  // six on each of the four labels
}

#endif
