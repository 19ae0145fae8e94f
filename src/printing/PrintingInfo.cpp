/*
 * Turns a page setup into tagged, versioned bytes and back, and copies print settings between
 * objects. ToBytes and FromBytes must handle the fields in the same order and width, since nothing
 * in the bytes marks where a field begins. Bytes that fail a check give no setup instead of an
 * exception. Copy construction and assignment of the settings both go through Assign.
 */
#include "printing/PrintingInfo.h"

#include "foundation/Stream.h"

#include <QMarginsF>
#include <QPageSize>

namespace {
// FromBytes accepts versions 1 up to this one. A new field needs a higher number here and a
// version test around its read, as the printer name and signature have.
constexpr uint16_t kPageSetupVersion = 2;
constexpr int kMaxSignatureBytes = 1024;
// Only the four letters are stored; the terminating null is left out on both sides.
constexpr char kPageSetupTag[] = "MBPS";

// Lengths in the stored setup are hundredths of a millimetre.
int32_t Hmm(double mm) { return static_cast<int32_t>(std::lrint(mm * 100.0)); }
}  // namespace

bool TPageSetup::operator==(const TPageSetup& o) const {
    // The layouts are compared by size, margins and orientation rather than by how they were
    // specified.
    return Layout.isEquivalentTo(o.Layout) && Resolution == o.Resolution && Duplex == o.Duplex && Color == o.Color &&
           PaperSource == o.PaperSource && PrinterName == o.PrinterName && DriverSignature == o.DriverSignature;
}

QByteArray TPageSetup::ToBytes() const {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    w.WriteBytes(kPageSetupTag, 4);
    w.WriteWord(kPageSetupVersion);
    const QPageSize size = Layout.pageSize();
    // The id restores a standard size; the measures and the name written after it rebuild a custom
    // one.
    w.WriteInteger(static_cast<int32_t>(size.id()));
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // A width of 210 mm is stored as 21000.
    w.WriteInteger(Hmm(mm.width()));
    w.WriteInteger(Hmm(mm.height()));
    w.WriteString(size.name());
    w.WriteWord(Layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    const QMarginsF m = Layout.margins(QPageLayout::Millimeter);
    w.WriteInteger(Hmm(m.left()));
    w.WriteInteger(Hmm(m.top()));
    w.WriteInteger(Hmm(m.right()));
    w.WriteInteger(Hmm(m.bottom()));
    w.WriteInteger(Resolution);
    w.WriteWord(static_cast<uint16_t>(Duplex));
    w.WriteWord(Color ? 1 : 0);
    w.WriteInteger(PaperSource);
    w.WriteString(PrinterName);
    // The length goes first, so the reader can check it before taking the bytes.
    w.WriteInteger(static_cast<int32_t>(DriverSignature.size()));
    w.WriteBytes(DriverSignature);
    return bytes;
}

std::optional<TPageSetup> TPageSetup::FromBytes(const QByteArray& bytes) {
    try {
        BinaryReader r(bytes);
        if (r.ReadBytes(4) != QByteArray(kPageSetupTag, 4)) return std::nullopt;
        const uint16_t version = r.ReadWord();
        if (version < 1 || version > kPageSetupVersion) return std::nullopt;
        const int32_t id = r.ReadInteger();
        const int32_t w = r.ReadInteger(), h = r.ReadInteger();
        const QString name = r.ReadString();
        const uint16_t orientation = r.ReadWord();
        // The declarators run from left to right, so these reads follow the written order: left,
        // top, right, bottom.
        const int32_t ml = r.ReadInteger(), mt = r.ReadInteger(), mr = r.ReadInteger(), mb = r.ReadInteger();
        TPageSetup s;
        s.Resolution = r.ReadInteger();
        s.Duplex = r.ReadWord();
        s.Color = r.ReadWord() != 0;
        s.PaperSource = r.ReadInteger();
        // Version 1 ends after the paper source, so its printer name and signature stay empty.
        if (version >= 2) {
            s.PrinterName = r.ReadString();
            const int32_t n = r.ReadInteger();
            // A negative or oversized length is refused before it is used to read.
            if (n < 0 || n > kMaxSignatureBytes) return std::nullopt;
            r.CheckAvailable(n);
            s.DriverSignature = r.ReadBytes(n);
        }
        // Sizes are in hundredths of a millimetre, so the upper limit is 10,000 mm a side.
        // Resolution 0 passes, as it stands for the printer's default.
        if (w <= 0 || h <= 0 || w > 10'000'00 || h > 10'000'00 || orientation > 1 || s.Duplex > 3 || s.Resolution < 0 ||
            s.Resolution > 9600)
            return std::nullopt;
        QPageSize size;
        // With a standard id the stored measures are not used for the size. Other ids, 0 included,
        // are rebuilt from the measures and name.
        if (id > 0 && id <= QPageSize::LastPageSize && id != QPageSize::Custom)
            size = QPageSize(static_cast<QPageSize::PageSizeId>(id));
        else
            size = QPageSize(QSizeF(w / 100.0, h / 100.0), QPageSize::Millimeter, name);
        s.Layout = QPageLayout(size, orientation ? QPageLayout::Landscape : QPageLayout::Portrait,
                               QMarginsF(ml / 100.0, mt / 100.0, mr / 100.0, mb / 100.0), QPageLayout::Millimeter);
        return s;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

TPrintingInfo::TPrintingInfo()
    : topAdjust(std::make_unique<TCoordValue>()), leftAdjust(std::make_unique<TCoordValue>()) {}

// Delegates to the default constructor first, because Assign writes through topAdjust and
// leftAdjust and needs both to exist.
TPrintingInfo::TPrintingInfo(const TPrintingInfo& other) : TPrintingInfo() { Assign(other); }

TPrintingInfo& TPrintingInfo::operator=(const TPrintingInfo& other) {
    if (this != &other) Assign(other);
    return *this;
}

TPrintingInfo::~TPrintingInfo() = default;

void TPrintingInfo::Assign(const TPrintingInfo& o) {
    printerStored = o.printerStored;
    printFrames = o.printFrames;
    bitmapMode = o.bitmapMode;
    mirror = o.mirror;
    reverse = o.reverse;
    reservedFlag1 = o.reservedFlag1;
    reservedFlag2 = o.reservedFlag2;
    sides = o.sides;
    frontsFirst = o.frontsFirst;
    askBeforeSide = o.askBeforeSide;
    firstRecord = o.firstRecord;
    itemCount = o.itemCount;
    // The values are copied into the existing objects, so pointers to this object's adjustments
    // stay valid.
    topAdjust->Assign(*o.topAdjust);
    leftAdjust->Assign(*o.leftAdjust);
    repeatCount = o.repeatCount;
    // A source without a page setup clears the one held here.
    devMode = o.devMode ? std::make_unique<TPageSetup>(*o.devMode) : nullptr;
    copies = o.copies;
    collate = o.collate;
    device = o.device;
    driver = o.driver;
    port = o.port;
}

void TPrintingInfo::SetDevMode(std::unique_ptr<TPageSetup> setup) { devMode = std::move(setup); }
