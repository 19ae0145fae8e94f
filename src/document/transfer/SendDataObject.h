#pragma once
// What this program puts on the clipboard or into a drag: copies of the sent objects, the
// editor's coordinate system, and the formats offered, each rendered only when asked for.
//
// Identity header (application/x-vdr-cf), 16 bytes, little-endian:
//   Word    data version (100)
//   Word    reserved, 0
//   Integer identity of the send-data object within the sending process
//   Double  creation time (days since 1899-12-30, as a platform date-time value)
// Object stream (application/x-vdr-cd): Word count, then that many object records (see
// DrawObjManager.h) written with one shared image list, so an image shared by several objects
// is written once.
//
// Offer order: the two private formats; when one object is sent, the flavours the object gives
// itself; then, each unless offered already, the vector picture and the bitmap picture.

#include "document/objects/DrawObjList.h"
#include "foundation/Coordinate.h"

#include <QByteArray>
#include <QImage>
#include <QMimeData>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TDataFlavor;
class TOleTransferManager;

inline constexpr uint16_t kTransferDataVersion = 100;
inline constexpr int kIdentityHeaderSize = 16;
// The most objects one transfer may carry (the count is a Word).
inline constexpr int kMaxTransferObjects = 0xFFFF;

struct TIdentityHeader {
    uint16_t Version = kTransferDataVersion;
    uint16_t Reserved = 0;
    uint32_t Identity = 0;
    double Time = 0;

    QByteArray ToBytes() const;
    // The first 16 bytes; fewer raise "データが異常です".
    static TIdentityHeader FromBytes(const QByteArray& bytes);
    // All four fields equal (the time compared bit for bit).
    bool SameAs(const TIdentityHeader& other) const;
};

// The object stream of a list of objects.
QByteArray WriteObjectStream(const TDrawObjList& objects);
// Reads an object stream from outside. Every count and length is checked against the bytes
// left; any fault raises "データが異常です" and nothing is kept.
std::vector<std::unique_ptr<TDrawObject>> ReadObjectStream(const QByteArray& bytes);

// Draws the objects (last first) into a picture of the union of their device boxes under the
// coordinate system: a 24-bit bitmap filled white, or SVG through the same graphics elements.
// An empty list or a box larger than the image pixel limit raises.
QImage RenderObjectsBitmap(const TDrawObjList& objects, const TCoordSystem& system);
QByteArray RenderObjectsSvg(const TDrawObjList& objects, const TCoordSystem& system);

class TSendDataObject : public QMimeData {
    Q_OBJECT
public:
    // Takes copies of the objects and of the coordinate system; joins the manager's live objects.
    TSendDataObject(TOleTransferManager& manager, const TDrawObjList& objects, const TCoordSystem& system);
    ~TSendDataObject() override;

    const TIdentityHeader& Header() const { return m_header; }
    const TOwnedDrawObjList& Objects() const { return m_objects; }
    const TCoordSystem& CoordSystem() const { return m_coordSystem; }

    // The offered flavours and their sources (none: the send-data object itself).
    struct TOffer {
        const TDataFlavor* Flavor;
        const TDrawObject* Source;
    };
    const std::vector<TOffer>& OfferedFlavors() const { return m_offers; }
    int IndexOf(const TDataFlavor* flavor) const;

    QStringList formats() const override;
    // The bytes of one format, or none when it is not offered or cannot be rendered (another
    // program asking is never shown an error).
    QByteArray RenderFormat(const QString& mimeType) const;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QVariant SourceData(const TOffer& offer) const;

    TOleTransferManager& m_manager;
    TIdentityHeader m_header;
    TOwnedDrawObjList m_objects;
    TCoordSystem m_coordSystem;
    std::vector<TOffer> m_offers;
};
