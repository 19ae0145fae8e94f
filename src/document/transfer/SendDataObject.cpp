/*
 * Packs copies of drawing objects for another program or document to take, and turns them into
 * bytes when a format is requested. The constructor clones the objects, stamps an identity header
 * and fixes the list of offers; a later request runs from retrieveData through RenderFormat to
 * SourceData, which picks the header, the object stream, a picture or the object's own data. Both
 * pictures share one path: the union of the device boxes gives the size, then the objects are
 * painted shifted by its corner. WriteObjectStream and ReadObjectStream mirror each other, so a
 * change to one needs the same change to the other.
 */
#include "document/transfer/SendDataObject.h"

#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawingContext.h"
#include "document/objects/SharedImageList.h"
#include "document/transfer/OleTransferManager.h"
#include "foundation/Stream.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsOpe.h"
#include "graphics/HyperGraphic.h"

#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QSvgGenerator>

#include <cmath>
#include <cstring>

namespace {

// The platform's date-time value: days since 1899-12-30 00:00 local time.
double NowAsDateTime() {
    const QDateTime now = QDateTime::currentDateTime();
    // The epoch count is in UTC; adding the zone offset turns it into local wall-clock
    // milliseconds.
    const double localMs = double(now.toMSecsSinceEpoch()) + double(now.offsetFromUtc()) * 1000.0;
    // 25569 is the number of days from 1899-12-30 to 1970-01-01, so 06:00 local time on 1970-01-02
    // gives 1.25 + 25569 = 25570.25.
    return localMs / 86400000.0 + 25569.0;
}

// The smallest object record: its kind and version words.
constexpr int64_t kMinObjectRecord = 4;

// Unites the boxes of all objects: (10,10,50,30) and (40,5,90,20) give (10,5,90,30), a picture of
// 80 by 25. An empty list has no box to start from and raises.
TRect DeviceBoxOf(const TDrawObjList& objects, const TCoordSystem& system) {
    if (objects.IsEmpty()) throw ETransferException(QStringLiteral("TSendDataObject.Render"));
    TRect box;
    bool first = true;
    for (const TDrawObject* object : objects) {
        TRect r;
        object->GetBoundingBox(system, r);
        // The first box is taken as it is, so the starting value of box never enters the union.
        if (first) {
            box = r;
            first = false;
        } else {
            box = {std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
                   std::max(box.Bottom, r.Bottom)};
        }
    }
    // The edges are widened to 64 bits before subtracting: from -2000000000 to 2000000000 is
    // 4000000000, more than 32 bits hold. A box without width or height raises the same message as
    // one over the limit.
    const int64_t w = int64_t(box.Right) - box.Left, h = int64_t(box.Bottom) - box.Top;
    if (w <= 0 || h <= 0 || w * h > ImagePixelLimit()) throw ETransferException(QStringLiteral(u"画像が大きすぎます"));
    return box;
}

// Draws the objects from the last to the first with the box's top-left at the canvas origin.
void DrawObjects(TCanvas& canvas, const TDrawObjList& objects, const TCoordSystem& system, const TRect& box) {
    float dpiX = 0, dpiY = 0;
    system.GetResolution(dpiX, dpiY);
    canvas.SetResolution(int(std::lround(dpiX)), int(std::lround(dpiY)));
    // A box at (120,40) of 300 by 200 gives the origin rectangle (-120,-40,180,160), which moves
    // the device point (120,40) to (0,0).
    const TRect origin{-box.Left, -box.Top, -box.Left + box.Width(), -box.Top + box.Height()};
    TCanvasWrapper wrapper(canvas, origin, TDeviceScale{dpiX, dpiY}, nullptr);
    TDrawingContext context;
    // The index is tested and then lowered, so three objects are visited as 2, 1, 0 and an empty
    // list not at all. Item 0 is painted last and ends up on top.
    for (int i = objects.Count(); i-- > 0;) objects.Items(i)->PrintOn(wrapper, TFloatPoint{0, 0}, context);
    wrapper.Finish();
}

}  // namespace

// ---- identity header

QByteArray TIdentityHeader::ToBytes() const {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    w.WriteWord(Version);
    w.WriteWord(Reserved);
    w.WriteInteger(static_cast<int32_t>(Identity));
    uint64_t bits = 0;
    // The double's bits are copied, not converted, and go out low half first: 1.0 is
    // 0x3FF0000000000000, written as 0 and then 0x3FF00000.
    std::memcpy(&bits, &Time, sizeof bits);
    w.WriteInteger(static_cast<int32_t>(bits & 0xFFFFFFFFu));
    w.WriteInteger(static_cast<int32_t>(bits >> 32));
    return bytes;
}

TIdentityHeader TIdentityHeader::FromBytes(const QByteArray& bytes) {
    // Longer input is accepted, and only its first 16 bytes reach the reader.
    if (bytes.size() < kIdentityHeaderSize) throw ETransferException(BadDataMessage());
    BinaryReader r(bytes.first(kIdentityHeaderSize));
    TIdentityHeader h;
    h.Version = r.ReadWord();
    h.Reserved = r.ReadWord();
    h.Identity = static_cast<uint32_t>(r.ReadInteger());
    // The cast to 32 bits unsigned must come before the widening. A low half of 0x80000000 read as
    // a negative integer would otherwise extend to 0xFFFFFFFF80000000 and overwrite the high half
    // in the OR below.
    const uint64_t low = static_cast<uint32_t>(r.ReadInteger());
    const uint64_t high = static_cast<uint32_t>(r.ReadInteger());
    const uint64_t bits = low | (high << 32);
    std::memcpy(&h.Time, &bits, sizeof bits);
    return h;
}

// Comparing bits instead of values means that a NaN time equals itself, while 0.0 and -0.0 differ.
bool TIdentityHeader::SameAs(const TIdentityHeader& other) const {
    return Version == other.Version && Reserved == other.Reserved && Identity == other.Identity &&
           std::memcmp(&Time, &other.Time, sizeof Time) == 0;
}

// ---- object stream

QByteArray WriteObjectStream(const TDrawObjList& objects) {
    // The count goes out as 16 bits; 65536 objects would be stored as 0, so the list is refused
    // first.
    if (objects.Count() > kMaxTransferObjects) throw ETransferException(QStringLiteral("TSendDataObject.ObjectStream"));
    QByteArray bytes;
    BinaryWriter w(&bytes);
    // One list has to serve the whole loop; a new one for each record would lose the sharing
    // between objects.
    TSharedImageList shared;
    w.WriteWord(static_cast<uint16_t>(objects.Count()));
    for (const TDrawObject* object : objects) object->SaveToStream(w, shared);
    return bytes;
}

std::vector<std::unique_ptr<TDrawObject>> ReadObjectStream(const QByteArray& bytes) {
    std::vector<std::unique_ptr<TDrawObject>> objects;
    try {
        BinaryReader r(bytes);
        TSharedImageList shared;
        // A count of 500 with 1000 bytes left fails the test below, as 500 records need at least
        // 2000 bytes.
        const uint16_t count = r.ReadWord();
        // Every record takes at least its kind and version; a count the bytes cannot hold is
        // refused before anything is made.
        if (int64_t(count) * kMinObjectRecord > r.Remaining()) throw ETransferException(BadDataMessage());
        objects.reserve(count);
        for (int i = 0; i < count; ++i) objects.push_back(ReadObject(r, shared));
    } catch (const std::exception&) {
        // Whatever went wrong, the caller sees one kind of error. The objects read so far are
        // owned by the vector and are freed as the exception leaves the function.
        throw ETransferException(BadDataMessage());
    }
    return objects;
}

// ---- renderings

QImage RenderObjectsBitmap(const TDrawObjList& objects, const TCoordSystem& system) {
    const TRect box = DeviceBoxOf(objects, system);
    QImage image(box.Width(), box.Height(), QImage::Format_RGB32);
    if (image.isNull()) throw ETransferException(QStringLiteral(u"メモリが足りません"));
    // QImage does not initialise its pixels, so areas that no object covers would show leftover
    // memory without this fill.
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(painter, false);
    DrawObjects(canvas, objects, system, box);
    // The painter has to let go of the image before it is handed to the caller.
    painter.end();
    return image;
}

QByteArray RenderObjectsSvg(const TDrawObjList& objects, const TCoordSystem& system) {
    const TRect box = DeviceBoxOf(objects, system);
    float dpiX = 0, dpiY = 0;
    system.GetResolution(dpiX, dpiY);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    // Device, size, view box and resolution must be set before the painter begins, as the
    // generator does not take them while it is drawing. With a view box equal to the size, one SVG
    // unit is one device pixel.
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(box.Width(), box.Height()));
    generator.setViewBox(QRect(0, 0, box.Width(), box.Height()));
    generator.setResolution(int(std::lround(dpiX)));
    QPainter painter;
    if (!painter.begin(&generator)) throw ETransferException(QStringLiteral("TSendDataObject.RenderSvg"));
    TCanvas canvas(painter, false);
    DrawObjects(canvas, objects, system, box);
    // The generator writes the document out when painting ends, so bytes is complete only after
    // this call.
    painter.end();
    return bytes;
}

// ---- send-data object

TSendDataObject::TSendDataObject(TOleTransferManager& manager, const TDrawObjList& objects, const TCoordSystem& system)
    : m_manager(manager), m_coordSystem(system) {
    // Clones keep the data as it was when sent, even if the originals are edited or deleted before
    // someone asks for it.
    for (const TDrawObject* object : objects) m_objects.Add(CloneObject(*object));
    m_header.Identity = manager.NextIdentity();
    m_header.Time = NowAsDateTime();

    m_offers.push_back({&manager.FormatFlavor(), nullptr});
    m_offers.push_back({&manager.DataFlavor(), nullptr});
    // The source pointers refer to the clone held in m_objects, so that list must not change while
    // the offers exist.
    if (m_objects.Count() == 1) {
        std::vector<const TDataFlavor*> own;
        m_objects.Items(0)->AddFlavors(own);
        for (const TDataFlavor* flavor : own)
            if (IndexOf(flavor) < 0) m_offers.push_back({flavor, m_objects.Items(0)});
    }
    // The casts give both entries the one element type that the braced list needs. A flavour the
    // single object already offers is skipped here, so the object's own rendering of it wins over
    // the general one.
    for (const TDataFlavor* flavor : {static_cast<const TDataFlavor*>(&manager.SvgFlavor()),
                                      static_cast<const TDataFlavor*>(&manager.BitmapFlavor())})
        if (IndexOf(flavor) < 0) m_offers.push_back({flavor, nullptr});
    // Joining comes last: if a step above throws, the destructor does not run, and the manager
    // would keep a pointer to an object that was never completed.
    manager.AddLive(this);
}

// The manager is held by reference and must outlive this object.
TSendDataObject::~TSendDataObject() { m_manager.RemoveLive(this); }

// Flavours are compared by address, so two flavour objects with the same format name count as
// different.
int TSendDataObject::IndexOf(const TDataFlavor* flavor) const {
    for (size_t i = 0; i < m_offers.size(); ++i)
        if (m_offers[i].Flavor == flavor) return static_cast<int>(i);
    return -1;
}

QStringList TSendDataObject::formats() const {
    QStringList list;
    for (const TOffer& offer : m_offers) list.append(offer.Flavor->Format());
    return list;
}

// The offer's source is asked first, which lets an object supply even the manager's picture
// flavours itself. The final throw needs a sourceless offer of some fifth flavour, which the
// constructor does not create.
QVariant TSendDataObject::SourceData(const TOffer& offer) const {
    if (offer.Source) return offer.Source->GetFlavorData(*offer.Flavor);
    const TDrawObjList objects = m_objects.View();
    if (offer.Flavor == &m_manager.FormatFlavor()) return m_header.ToBytes();
    if (offer.Flavor == &m_manager.DataFlavor()) return WriteObjectStream(objects);
    if (offer.Flavor == &m_manager.SvgFlavor()) return RenderObjectsSvg(objects, m_coordSystem);
    if (offer.Flavor == &m_manager.BitmapFlavor()) return RenderObjectsBitmap(objects, m_coordSystem);
    throw ETransferException(QStringLiteral("Program Error???"));
}

QByteArray TSendDataObject::RenderFormat(const QString& mimeType) const {
    for (const TOffer& offer : m_offers) {
        // Only the format as offered: text is written as UTF-8 whatever charset is asked for.
        const QString charset = MimeCharset(mimeType);
        if (MimeBaseType(mimeType) != offer.Flavor->Format() || !(charset.isEmpty() || charset == u"utf-8")) continue;
        try {
            // The first matching offer decides: if it fails, the result is empty and no later
            // offer is tried.
            return offer.Flavor->SaveToStgMedium(SourceData(offer), mimeType, false);
        } catch (const std::exception&) {
            return {};
        }
    }
    return {};
}

QVariant TSendDataObject::retrieveData(const QString& mimeType, QMetaType) const {
    const QByteArray bytes = RenderFormat(mimeType);
    // An invalid variant tells Qt that there is no data. The requested type is ignored; the result
    // is otherwise a byte array.
    if (bytes.isEmpty()) return {};
    return bytes;
}
