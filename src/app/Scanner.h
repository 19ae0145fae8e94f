#pragma once
// Scanning over SANE: the scanner session (the library opened for a listing or one acquisition,
// a device opened by its name, its options for resolution, mode, source and area, and the
// start/read/cancel cycle over one page or every page of a feeder), and the messages the user
// reads for SANE's status codes.

#include "foundation/Exceptions.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class EScannerException : public Exception {
public:
    using Exception::Exception;
};

// The message for a SANE status (SANE_Status as int); empty for success and cancel.
QString ScanStatusMessage(int status);

// A device as SANE names it ("test:0") and the text the source list shows.
struct TScanSource {
    QString Name;
    QString Label;
};

// The settings of one acquisition. 0 / empty / no area: the device's own value.
struct TScanOptions {
    int Resolution = 0;  // dots per inch
    QString Mode;        // "Gray", "Color", "Lineart" …
    QString Source;      // "Flatbed", "Automatic Document Feeder" …
    bool HasArea = false;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;  // millimetres
};

// What the options dialog offers.
struct TScanCapabilities {
    int MinResolution = 0, MaxResolution = 0;
    QList<int> Resolutions;  // a device that lists its resolutions; else the range above
    QStringList Modes, Sources;
    bool HasArea = false;
    double MaxX = 0, MaxY = 0;  // the area's limits in millimetres
    TScanOptions Current;
};

enum class TScanResult { Image = 0, Cancelled = 1, Failed = 2 };

struct TAcquisition {
    TScanResult Result = TScanResult::Failed;
    QImage Image;      // the last good page
    int Pages = 0;     // good pages
    int Resolution = 0;
    QString Error;     // the failure that ended the acquisition, also after good pages
};

class TScannerSession {
public:
    // Starts SANE; raises EScannerException when it cannot.
    TScannerSession();
    ~TScannerSession();  // closes the device and ends SANE
    TScannerSession(const TScannerSession&) = delete;
    TScannerSession& operator=(const TScannerSession&) = delete;

    QList<TScanSource> Sources();
    // Opens the device of that name (exactly as SANE lists it); raises the status message.
    void Open(const QString& deviceName);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }

    TScanCapabilities Capabilities() const;
    // Sets the options; a value the device refuses raises its status message.
    void Apply(const TScanOptions& options);
    // Sets one option by its SANE name (bool, int, fixed-point or string by the option's type).
    void SetOption(const QString& name, const QVariant& value);
    QVariant Option(const QString& name) const;

    // Scans one page, or with a feeder source every page until the feeder is empty. cancelled
    // is asked between reads; betweenPages(pagesSoFar) runs after each good feeder page.
    TAcquisition Acquire(const std::function<bool()>& cancelled = {},
                         const std::function<void(int)>& betweenPages = {});

private:
    int findOption(const QString& name) const;
    // One frame: Good with the image, or the status that ended it.
    int readFrame(QImage& image, const std::function<bool()>& cancelled);

    void* m_handle = nullptr;  // SANE_Handle
};
