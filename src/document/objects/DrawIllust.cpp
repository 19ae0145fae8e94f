#include "document/objects/DrawIllust.h"

#include "document/transfer/OleTransferManager.h"
#include "graphics/GraphicsOpe.h"
#include "graphics/HyperGraphic.h"
#include "graphics/Illust.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>

namespace {

// A pasted SVG drawn at its own size onto white (the document stores no SVG pictures).
QImage RasterizeSvg(const QByteArray& bytes) {
    QSvgRenderer renderer(bytes);
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty() || int64_t(size.width()) * size.height() > ImagePixelLimit())
        throw ETransferException(BadDataMessage());
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) throw ETransferException(QStringLiteral(u"メモリが足りません"));
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

}  // namespace

TDrawIllust::TDrawIllust() : m_illustProperty(AddProperty<TIllustProperty>()) {}

const TDrawObjectClass& TDrawIllust::Class() {
    static const TDrawObjectClass cls{"TDrawIllust", &ConstructDrawObject<TDrawIllust>};
    return cls;
}

QSize TDrawIllust::GetImageSize() const {
    const auto& image = m_illustProperty.Image;
    return image ? QSize(image->Width(), image->Height()) : QSize(0, 0);
}

void TDrawIllust::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext&) {
    if (!m_illustProperty.Image) return;
    TFloatRect box = RectProperty().Rect.GetMillimeterRect();
    OffsetFloatRect(box, offset.X, offset.Y);
    output.addElement(std::make_unique<TRefGraphicElement>(box, m_illustProperty.Image,
                                                           m_illustProperty.TransparentBack ? 1 : 0));
}

void TDrawIllust::LoadImageFromFile(const QString& fileName) { m_illustProperty.SetImage(TIllust::FromFile(fileName)); }

void TDrawIllust::AddFlavors(std::vector<const TDataFlavor*>& flavors) const {
    const auto& image = m_illustProperty.Image;
    if (!image || image->IsEmpty()) return;
    const TOleTransferManager& manager = OleTransferManager();
    flavors.push_back(&manager.BitmapFlavor());
    if (image->OffersVectorFlavor()) flavors.push_back(&manager.SvgFlavor());
}

QVariant TDrawIllust::GetFlavorData(const TDataFlavor& flavor) const {
    const auto& image = m_illustProperty.Image;
    if (!image || image->IsEmpty()) throw EDrawObjectException(QStringLiteral("getFlavorObject"));
    if (flavor.Format() == u"image/png") return image->ToImage();
    if (flavor.Format() == u"image/svg+xml") {
        const QSize size(std::max(1, image->Width()), std::max(1, image->Height()));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        QPainter painter(&generator);
        const TRect dest{0, 0, size.width(), size.height()};
        image->Draw(painter, dest, nullptr, m_illustProperty.TransparentBack, dest, TCanvasKind::Other);
        painter.end();
        return bytes;
    }
    return TDrawImage::GetFlavorData(flavor);
}

void TDrawIllust::SetFlavorData(const TDataFlavor& flavor, const QVariant& data) {
    if (data.typeId() == QMetaType::QImage) {
        m_illustProperty.SetImage(TIllust::FromImage(data.value<QImage>()));
    } else if (data.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = data.toByteArray();
        if (flavor.Format() == u"image/svg+xml")
            m_illustProperty.SetImage(TIllust::FromImage(RasterizeSvg(bytes)));
        else
            m_illustProperty.SetImage(std::make_shared<TIllust>(CreateGraphicFromBytes(bytes)));
    } else {
        TDrawImage::SetFlavorData(flavor, data);
    }
}
