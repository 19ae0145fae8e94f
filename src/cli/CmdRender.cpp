// moribantera-cli render DOC.vmd OUT.png|OUT.pdf [--side front|back] [--page K] [--dpi N]
// [--frames]: one printed side of a document, as the printer would receive it. The page is
// recorded through the sheet's PrintSheet and played back onto a PNG of the whole paper (at N
// dots per inch, default 150) or a PDF page of the paper's true size.
//
// The print settings are those a user starts printing with: the sheet's own, except that a
// sheet without merge data with one card for all labels fills every label of the page.

#include "cli/CliCommand.h"
#include "cli/CliDocument.h"
#include "cli/CliOutput.h"
#include "document/sheet/PrintedSide.h"
#include "document/sheet/SheetObject.h"
#include "foundation/FileUtils.h"
#include "graphics/GraphicsOpe.h"

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>


namespace {

constexpr int kMaxDpi = 2400;
// Resolution of the PDF drawing (the page itself has the paper's size).
constexpr int kPdfResolution = 1200;

int runRender(const QStringList& args) {
    QStringList plain;
    bool back = false, frames = false;
    int page = 1, dpi = 150;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--side")) {
            const QString side = i + 1 < args.size() ? args.at(++i) : QString();
            if (side != QLatin1String("front") && side != QLatin1String("back"))
                throw TCliUsageError{QStringLiteral("--side is front or back")};
            back = side == QLatin1String("back");
        } else if (a == QLatin1String("--page")) {
            page = CliWholeNumber(args, i, a, 1, 1000000);
        } else if (a == QLatin1String("--dpi")) {
            dpi = CliWholeNumber(args, i, a, 1, kMaxDpi);
        } else if (a == QLatin1String("--frames")) {
            frames = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            throw TCliUsageError{QStringLiteral("unknown option: %1").arg(a)};
        } else {
            plain.append(a);
        }
    }
    if (plain.size() != 2) throw TCliUsageError{};
    const QString format = QFileInfo(plain.at(1)).suffix().toLower();
    if (format != QLatin1String("png") && format != QLatin1String("pdf"))
        throw TCliUsageError{QStringLiteral("the output is a .png or a .pdf file")};

    const QString& outName = plain.at(1);
    RequireWriteTarget(outName);
    std::unique_ptr<TSheetObject> sheet = LoadCliDocument(plain.at(0));
    if (!sheet) return 1;
    if (back && !sheet->BackSide) throw Exception(QStringLiteral(u"この文書には裏面がありません"));

    const QSizeF paperMm = PrintedPaperSize(*sheet);
    const bool png = format == QLatin1String("png");
    if (png) PrintedImageSize(paperMm, dpi);  // a picture too large is refused before recording
    const std::unique_ptr<TGraphicsRecorder> recording = RecordPrintedSide(*sheet, back, page - 1, frames);
    if (png)
        WritePngFile(RenderPrintedSide(*recording, paperMm, dpi), outName);
    else
        WritePdfFile(outName, sheet->GetTitle(),
                     QPageLayout(QPageSize(paperMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)),
                     kPdfResolution, *recording);
    return 0;
}

}  // namespace

MB_CLI_COMMAND("render", "DOC.vmd OUT.png|OUT.pdf [--side front|back] [--page K(from 1)] [--dpi N] [--frames]", runRender);
