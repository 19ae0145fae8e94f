/*
 * Owns one decoded picture and forwards size, transparency and drawing to it. A failed decode
 * leaves through an exception when loading a file, but becomes a damaged picture when loading a
 * document stream, so one bad picture does not stop the document. An empty illustration answers
 * zero sizes and draws nothing, while saving it or asking for its bytes raises an exception.
 */
#include "graphics/Illust.h"

#include "foundation/Stream.h"
#include "graphics/DamagedGraphic.h"

#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QSaveFile>

TIllust::TIllust() = default;
TIllust::TIllust(std::unique_ptr<THyperGraphic> graphic) : m_graphic(std::move(graphic)) {}
TIllust::~TIllust() = default;

std::shared_ptr<TIllust> TIllust::FromFile(const QString& fileName) {
    auto illust = std::make_shared<TIllust>();
    illust->LoadFromFile(fileName);
    return illust;
}

std::shared_ptr<TIllust> TIllust::FromStream(BinaryReader& reader) {
    auto illust = std::make_shared<TIllust>();
    illust->LoadFromStream(reader);
    return illust;
}

std::shared_ptr<TIllust> TIllust::FromImage(const QImage& image) {
    auto illust = std::make_shared<TIllust>();
    illust->Assign(image);
    return illust;
}

void TIllust::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(fileName);
    BinaryReader reader(&file);
    // The assignment comes after decoding, so an exception leaves the previous picture in place.
    m_graphic = CreateGraphicFromStream(reader);
}

void TIllust::LoadFromStream(BinaryReader& reader) {
    const uint16_t storedType = reader.ReadWord();  // the bytes decide; kept for a damaged picture
    ReadVersion(reader);
    const int32_t length = reader.ReadInteger();
    // The length is checked before any bytes are taken: a negative or oversized value means the
    // record itself is broken, which ends the load instead of giving a damaged picture.
    if (length < 0 || length > kMaxImageBytes) throw EDataFileException(FileStructureMessage());
    reader.CheckAvailable(length);
    // The whole block is consumed before decoding, so the reader stands at the next record whether
    // or not the picture decodes.
    QByteArray data = reader.ReadBytes(length);
    try {
        m_graphic = CreateGraphicFromBytes(data);
    } catch (const Exception& e) {
        // The record is whole, only the picture is not (whatever its decoder raised): keep its
        // bytes, so the rest of the document opens and saving writes the picture back unchanged.
        m_graphic = std::make_unique<TDamagedGraphic>(std::move(data), storedType, e.Message());
        reader.Note(TReadNotes::TKind::DamagedPicture);
    }
}

void TIllust::SaveToStream(BinaryWriter& writer) const {
    if (!m_graphic) throw EHyperGraphicException(QStringLiteral("TIllust.SaveToStream"));
    const QByteArray data = m_graphic->SaveData();
    const auto* damaged = dynamic_cast<const TDamagedGraphic*>(m_graphic.get());
    // A damaged picture has no reliable type of its own, so the word read from the stream goes
    // back out. Other pictures write the type of their present graphic, which may differ from the
    // word they were read with.
    writer.WriteWord(damaged ? damaged->StoredType() : static_cast<uint16_t>(m_graphic->ImageType()));
    writer.WriteVersion();
    writer.WriteInteger(static_cast<int32_t>(data.size()));
    writer.WriteBytes(data);
}

void TIllust::Assign(const QImage& image) { m_graphic = CreateGraphicFrom(image); }

void TIllust::SetGraphic(std::unique_ptr<THyperGraphic> graphic) { m_graphic = std::move(graphic); }

bool TIllust::IsDamaged() const { return dynamic_cast<const TDamagedGraphic*>(m_graphic.get()) != nullptr; }

QString TIllust::DamageReason() const {
    const auto* damaged = dynamic_cast<const TDamagedGraphic*>(m_graphic.get());
    return damaged ? damaged->Reason() : QString();
}

int TIllust::Width() const { return m_graphic ? m_graphic->Width() : 0; }
int TIllust::Height() const { return m_graphic ? m_graphic->Height() : 0; }
TImageType TIllust::ImageType() const { return m_graphic ? m_graphic->ImageType() : TImageType::Unsupported; }
bool TIllust::CanTransparent() const { return m_graphic && m_graphic->CanTransparent(); }
uint32_t TIllust::TransparentColor() const { return m_graphic ? m_graphic->TransparentColor() : 0; }
void TIllust::SetTransparentColor(uint32_t color) {
    if (m_graphic) m_graphic->SetTransparentColor(color);
}

QByteArray TIllust::Data() const {
    if (!m_graphic) throw EHyperGraphicException(QStringLiteral("TIllust.Data"));
    return m_graphic->SaveData();
}

void TIllust::SaveDataToFile(const QString& fileName) const {
    const QByteArray data = Data();
    QSaveFile file(fileName);
    // The short-write test comes before commit, which is what replaces the target file. A failure
    // in any of the three steps leaves the old file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EFCreateError(fileName);
}

void TIllust::Draw(QPainter& painter, const TRect& dest, const QRegion* clip, bool transparent, const TRect& visible,
                   TCanvasKind canvas) {
    if (!m_graphic) return;
    // The flag is set again on each draw, because one illustration serves several objects that may
    // ask for different transparency.
    m_graphic->SetTransparent(transparent && m_graphic->CanTransparent());
    TImageDrawRequest request;
    request.Dest = dest;
    request.Visible = visible;
    request.Clip = clip;
    request.Canvas = canvas;
    m_graphic->Draw(painter, request);
}

void TIllust::DrawImage(TCanvas& canvas, const TRect& dest, const std::optional<QRegion>& clip, uint8_t option,
                        const TRect& visible) {
    Draw(canvas.Painter(), dest, clip ? &*clip : nullptr, option != 0, visible, CanvasKindOf(canvas));
}

QImage TIllust::ToImage() const {
    if (!m_graphic) return QImage();
    // At least 1 × 1 is requested, since a damaged picture or a tiny metafile can report a size of
    // 0.
    return m_graphic->RenderImage(QSize(std::max(1, Width()), std::max(1, Height())));
}

// The printer test comes first. Device and engine may both be null, for instance on an inactive
// painter, and then the canvas counts as a screen.
TCanvasKind CanvasKindOf(const TCanvas& canvas) {
    if (canvas.IsPrinter()) return TCanvasKind::Printer;
    const QPaintDevice* device = canvas.Painter().device();
    const QPaintEngine* engine = canvas.Painter().paintEngine();
    if ((device && device->devType() == QInternal::Picture) || (engine && engine->type() == QPaintEngine::SVG))
        return TCanvasKind::Other;
    return TCanvasKind::Screen;
}
