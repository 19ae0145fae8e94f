#include "cli/CliOutput.h"

#include "foundation/FileUtils.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsOpe.h"

#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>

void WritePngFile(const QImage& image, const QString& path) {
    // The PNG streams straight into the file; no second copy of the picture is held.
    WriteFileSafely(path, [&](QIODevice& device) {
        QImageWriter writer(&device, "png");
        return writer.write(image);
    });
}

void WritePdfFile(const QString& path, const QString& title, const QPageLayout& page, int resolution,
                  IGraphicsPlayback& recording) {
    WriteFileSafely(path, [&](QIODevice& device) {
        QPdfWriter writer(&device);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("moribantera-cli"));
        writer.setResolution(resolution);
        writer.setPageLayout(page);
        QPainter painter;
        if (!painter.begin(&writer)) return false;
        TCanvas canvas(painter);
        canvas.SetResolution(resolution, resolution);
        recording.playBack(canvas, TDeviceScale{float(resolution), float(resolution)}, nullptr, TFloatPoint{0, 0});
        // The PDF's last part is written when painting ends; a failed write shows at the commit.
        return painter.end();
    });
}
