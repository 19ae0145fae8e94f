/*
 * Supplies the pages that printing tests send through the pipeline and the pixel checks for the
 * images that come out. TLogDocument answers each page request with one of two recordings made by
 * BoxesPage, whose TFillElement boxes paint plain colours that ColourBox can find again.
 */
#include "printing/PrintTestKit.h"

#include "foundation/Exceptions.h"

#include <QPainter>

void TFillElement::drawOn(IGraphicsContext& context) {
    const TRect r = context.toDeviceRect(box);
    context.getCanvas().Painter().fillRect(r.ToQRect(), color);
}

std::shared_ptr<TGraphicsRecorder> BoxesPage(std::initializer_list<std::pair<TFloatRect, QColor>> boxes) {
    auto page = std::make_shared<TGraphicsRecorder>();
    for (const auto& [box, colour] : boxes) page->addElement(std::make_unique<TFillElement>(box, colour));
    return page;
}

TLogDocument::TLogDocument(TPrintingInfo& info, int pages, QStringList& log)
    : TSimplePrintDocument(info, QSizeF(100, 100), pages), m_log(log) {
    Front = BoxesPage({{TFloatRect{1, 1, 3, 3}, Qt::red}});
    Back = BoxesPage({{TFloatRect{1, 1, 3, 3}, Qt::blue}});
}

std::shared_ptr<IGraphicsPlayback> TLogDocument::GetPage(int side) {
    // Logged before the throw, so a failing page still shows in the sequence: FailAt 2 gives F2
    // and then the abort.
    m_log << QStringLiteral("%1%2").arg(side == 1 ? QLatin1Char('B') : QLatin1Char('F')).arg(currentPage + 1);
    if (FailAt == currentPage + 1) throw Exception(FailMessage);
    return side == 1 ? Back : Front;
}

// Reads the rows as QRgb, so the image must have a 32-bit format.
QRect ColourBox(const QImage& image, QColor color) {
    const QRgb want = color.rgb();
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The alpha byte is forced to opaque on the pixel because QColor::rgb() is opaque too;
            // only red, green and blue count.
            if ((row[x] | 0xff000000u) != want) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return QRect();
    // Both corners belong to the rectangle, so a single matching pixel gives 1 × 1.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int64_t DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    // One common format makes the rows comparable, whatever formats a and b came in.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int64_t n = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) n += (p[c] | 0xff000000u) != (q[c] | 0xff000000u);
    }
    return n;
}
