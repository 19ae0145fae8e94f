#pragma once
// TScannerReader: one acquisition into the reader's image, which keeps the last good scan
// (a cancelled or failed scan leaves it as it was). The source list, the remembered source
// (a setting) and the dialog's part of a scan (the options, cancelling, disabling the other
// windows) go through IScanUi, so the reader runs without widgets in tests.

#include "app/Scanner.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class TEnviron;

class IScanUi {
public:
    virtual ~IScanUi() = default;
    // The options of this acquisition, starting from the device's; none cancels the scan.
    virtual std::optional<TScanOptions> AskOptions(const TScanCapabilities& caps) = 0;
    // Asked between reads (the dialog lets pending events run here).
    virtual bool CancelRequested() { return false; }
    // Disables the program's windows while scanning; the guard's destructor enables them
    // again and brings the scanner dialog to the front. None: nothing to disable.
    class TWindowGuard {
    public:
        virtual ~TWindowGuard() = default;
    };
    virtual std::unique_ptr<TWindowGuard> DisableWindows() { return nullptr; }
    // Runs between the pages of a feeder (tests change the device's options here).
    virtual void BetweenPages(TScannerSession&, int /*pages*/) {}
    // Runs after the device is opened with the chosen options (tests set the test device's
    // own options here).
    virtual void DeviceOpened(TScannerSession&) {}
};

// The remembered source: a setting of the settings store (none without a store).
QString LastScanSource(const TEnviron* environ);
void SetLastScanSource(TEnviron* environ, const QString& deviceName);

class TScannerReader {
public:
    TScannerReader(IScanUi& ui, TEnviron* environ);

    // The devices; the index to preselect is the remembered source's, else 0. No device raises
    // EScannerException "スキャナーが見つかりません".
    int FillSources(QList<TScanSource>& sources);
    // One acquisition from the source matched by name without regard to case (opened by the
    // device's own name; the first device when none matches). Raises the status message when
    // nothing was scanned; good pages followed by a failure keep the last good page and
    // report the failure through the user prompt. The options are asked first; during the
    // transfer the busy cursor shows and the windows are disabled, restored on every way out.
    void Read(const QString& sourceName);

    const QImage& Image() const { return m_image; }
    int Resolution() const { return m_resolution; }
    const TAcquisition& LastAcquisition() const { return m_last; }

private:
    IScanUi& m_ui;
    TEnviron* m_environ;
    QImage m_image;
    int m_resolution = 0;
    TAcquisition m_last;
};
