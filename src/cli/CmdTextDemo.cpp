// text-demo: draws a page of sample text frames (a vertical postcard address, a horizontal
// address label, rotated, distributed, wrapped and fitted text) through a graphics recorder
// onto a PNG and a PDF, to check text output by eye and with PDF text extraction. Both files go
// through the same safe writers as render's.

#include "cli/CliCommand.h"
#include "cli/CliOutput.h"
#include "document/sheet/PrintedSide.h"
#include "foundation/Exceptions.h"
#include "foundation/FileUtils.h"
#include "graphics/DrawChar.h"
#include "graphics/FontAlias.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>

#include <memory>

namespace {

// A thin grey frame around a text frame, so that the page shows where each frame lies.
class TFrameElement : public TRectGraphicsElement {
public:
    using TRectGraphicsElement::TRectGraphicsElement;
    void drawOn(IGraphicsContext& context) override {
        TCanvas& canvas = context.getCanvas();
        canvas.Pen = {RGBColor(160, 160, 160), std::max(1, context.toDeviceWidth(0.1f)), TPenStyle::Solid};
        canvas.Brush.Style = TBrushStyle::Clear;
        canvas.Rectangle(context.toDeviceRect(box));
    }
};

constexpr float kPoint = float(kMmPerPoint);

std::unique_ptr<TCharDrawing> Text(const QString& font, float points, QStringList lines) {
    auto d = std::make_unique<TCharDrawing>();
    d->FontName = font;
    d->CharHeight = -points * kPoint;
    d->Lines = std::move(lines);
    return d;
}

void Add(IGraphicsOutput& out, TFloatRect box, std::unique_ptr<TCharDrawing> d, float margin = 1.0f) {
    out.addElement(std::make_unique<TFrameElement>(box));
    const TFloatRect area{box.Left + margin, box.Top + margin, box.Right - margin, box.Bottom - margin};
    out.addElement(std::make_unique<TDrawCharElement>(box, area, std::move(d)));
}

const QString kGothic = QStringLiteral(u"ＭＳ ゴシック");
const QString kMincho = QStringLiteral(u"ＭＳ 明朝");

// The sample page, 210 × 297 mm.
void RecordPage(IGraphicsOutput& out) {
    // A postcard address in vertical writing: postal code across the top, two address lines
    // and the name with 様 down the card.
    const float px = 10, py = 10;  // postcard 100 × 148 mm
    out.addElement(std::make_unique<TFrameElement>(TFloatRect{px, py, px + 100, py + 148}));
    {
        auto d = Text(kGothic, 16, {QStringLiteral(u"〒１２３－４５６７")});
        d->CharShift = csInterval;
        Add(out, {px + 44, py + 10, px + 94, py + 18}, std::move(d));
    }
    {
        auto d = Text(kMincho, 14, {QStringLiteral(u"東京都千代田区丸の内一丁目２－３"), QStringLiteral(u"モリバンテラビル12階「受付」")});
        d->Vertical = true;
        d->LineInterval = 3;
        Add(out, {px + 66, py + 24, px + 94, py + 140}, std::move(d));
    }
    {
        auto d = Text(kMincho, 28, {QStringLiteral(u"山田　太郎　様")});
        d->Vertical = true;
        d->CharShift = csInterval;
        Add(out, {px + 36, py + 30, px + 56, py + 130}, std::move(d));
    }

    // A horizontal address label, 86 × 42 mm.
    const float lx = 118, ly = 10;
    {
        auto d = Text(kGothic, 10, {QStringLiteral(u"〒123-4567"), QStringLiteral(u"東京都千代田区丸の内1丁目2番3号"),
                                    QStringLiteral(u"　モリバンテラビル12階")});
        d->LineInterval = 1.5f;
        Add(out, {lx, ly, lx + 84, ly + 20}, std::move(d));
    }
    {
        auto d = Text(kMincho, 18, {QStringLiteral(u"山田　太郎　様")});
        d->CharShift = csCenter;
        d->Bold = true;
        Add(out, {lx, ly + 22, lx + 84, ly + 34}, std::move(d));
    }

    // Rotations 0..3 of one line.
    const float rx = 118, ry = 60;
    for (int r = 0; r < 4; ++r) {
        auto d = Text(kGothic, 11, {QStringLiteral(u"回転%1 ABC「あ」").arg(r * 90)});
        d->Rotation = r;
        const float x = rx + (r % 2) * 44, y = ry + (r / 2) * 44;
        Add(out, {x, y, x + 40, y + 40}, std::move(d));
    }

    // Even distribution, underline, italic and wrapping with line-start prohibitions.
    const float ex = 10, ey = 170;
    {
        auto d = Text(kGothic, 12, {QStringLiteral(u"均等割り"), QStringLiteral(u"氏名"), QStringLiteral(u"様")});
        d->CharShift = csInterval;
        d->Underline = true;
        Add(out, {ex, ey, ex + 60, ey + 20}, std::move(d));
    }
    {
        auto d = Text(kMincho, 11, {QStringLiteral(u"折り返しの例です。句読点、行頭には来ません。長い住所も枠の幅で折り返されます。")});
        d->WrapMode = true;
        d->Italic = true;
        Add(out, {ex + 64, ey, ex + 110, ey + 30}, std::move(d));
    }
    {
        auto d = Text(kGothic, 12, {QStringLiteral(u"縦書きの折り返し、ーと（括弧）も縦の形になります。")});
        d->Vertical = true;
        d->WrapMode = true;
        d->Underline = true;
        Add(out, {ex + 114, ey, ex + 144, ey + 56}, std::move(d));
    }

    // Fit to frame: the characters fill the frame; with the ratio kept, and vertical.
    const float fx = 10, fy = 240;
    {
        auto d = Text(kGothic, 10, {QStringLiteral(u"枠に合わせる"), QStringLiteral(u"2行目")});
        d->FixedFrame = true;
        Add(out, {fx, fy, fx + 60, fy + 24}, std::move(d));
    }
    {
        auto d = Text(kGothic, 10, {QStringLiteral(u"長平体禁止"), QStringLiteral(u"比率")});
        d->FixedFrame = true;
        d->ForceRatio = true;
        Add(out, {fx + 64, fy, fx + 124, fy + 24}, std::move(d));
    }
    {
        auto d = Text(kMincho, 10, {QStringLiteral(u"縦の枠合わせ")});
        d->FixedFrame = true;
        d->Vertical = true;
        Add(out, {fx + 150, fy - 60, fx + 162, fy + 24}, std::move(d));
    }
}

int RunTextDemo(const QStringList& args) {
    if (args.size() < 2 || args.size() > 3) throw TCliUsageError{};
    bool ok = true;
    const int dpi = args.size() == 3 ? args[2].toInt(&ok) : 600;
    if (!ok || dpi < 24 || dpi > 2400) throw TCliUsageError{QStringLiteral("DPI must be 24..2400")};
    SetUpFonts();
    TGraphicsRecorder recorder;
    RecordPage(recorder);
    const TDeviceScale scale{float(dpi), float(dpi)};
    const QSizeF pageMm(210, 297);
    // Both outputs are checked before anything is drawn; each is written whole or not at all.
    RequireWriteTarget(args[0]);
    RequireWriteTarget(args[1]);
    {
        QImage image(PrintedImageSize(pageMm, dpi), QImage::Format_RGB32);
        if (image.isNull()) throw Exception(QStringLiteral(u"メモリが足りません"));
        image.fill(Qt::white);
        const int dpm = int(dpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        QPainter painter(&image);
        TCanvas canvas(painter);
        canvas.SetResolution(dpi, dpi);
        recorder.playBack(canvas, scale, nullptr, {});
        painter.end();
        WritePngFile(image, args[0]);
    }
    WritePdfFile(args[1], QStringLiteral("text-demo"),
                 QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)), dpi, recorder);
    CliOut(QStringLiteral("%1\n%2\n").arg(args[0], args[1]));
    return 0;
}

}  // namespace

MB_CLI_COMMAND("text-demo", "OUT.png OUT.pdf [DPI]", RunTextDemo);
