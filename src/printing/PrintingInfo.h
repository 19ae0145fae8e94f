#pragma once
// TPrintingInfo: the print settings of one open sheet (copies, repetitions, sides, fine
// adjustments and the printer chosen for it). They live as long as the open sheet and are
// never written to the document file.
//
// The remembered printer is its name (device) plus a page setup serialised by this program
// (TPageSetup); nothing of a driver's private data is kept.

#include "foundation/Coordinate.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// The printer's page setup as this program stores it: paper, orientation, margins,
// resolution, duplex and colour mode, with the printer it was taken from and that printer's
// driver signature (restoring checks both before anything changes).
struct TPageSetup {
    QPageLayout Layout;
    int Resolution = 0;  // dots per inch; 0 = the printer's default
    int Duplex = 0;      // 0 none, 1 long side, 2 short side, 3 automatic
    bool Color = true;
    int PaperSource = 0;  // the printer's tray number; 0 = automatic
    QString PrinterName;        // the printer the setup was taken from
    QByteArray DriverSignature;  // what the printer's driver offered then (see TPrinterControl)

    bool operator==(const TPageSetup& other) const;

    // Versioned little-endian bytes; FromBytes answers none for bytes it cannot read (an older
    // version without printer name and signature reads with both empty).
    QByteArray ToBytes() const;
    static std::optional<TPageSetup> FromBytes(const QByteArray& bytes);
};

class TPrintingInfo {
public:
    TPrintingInfo();
    TPrintingInfo(const TPrintingInfo& other);
    TPrintingInfo& operator=(const TPrintingInfo& other);
    ~TPrintingInfo();

    // Copies every field; the page setup becomes a copy of its own.
    void Assign(const TPrintingInfo& other);
    // Takes the page setup (none allowed), replacing the one held.
    void SetDevMode(std::unique_ptr<TPageSetup> setup);
    const TPageSetup* DevMode() const { return devMode.get(); }
    void SetReverse(int value) { reverse = value != 0; }

    bool printerStored = false;
    bool printFrames = false;
    bool bitmapMode = false;
    bool mirror = false;
    bool reverse = false;
    // Copied with the others; printing does not read them.
    bool reservedFlag1 = false;
    bool reservedFlag2 = false;
    // 1 fronts, 2 backs, 3 both; anything else prints fronts only.
    uint8_t sides = 0;
    bool frontsFirst = true;
    bool askBeforeSide = true;
    int32_t firstRecord = 0;
    int32_t itemCount = 1;
    std::unique_ptr<TCoordValue> topAdjust;
    std::unique_ptr<TCoordValue> leftAdjust;
    int32_t repeatCount = 1;
    int32_t copies = 1;
    bool collate = false;
    QString device, driver, port;

private:
    std::unique_ptr<TPageSetup> devMode;
};
