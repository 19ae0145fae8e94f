/*
 * Carries out one scan from choosing the device to storing the picture, with the user's part
 * delegated to the callback interface. Listing and scanning each open a session of their own, so
 * no device stays open between them. The picture and resolution change only when a page arrived,
 * while the record of the last acquisition also takes cancelled and failed results.
 */
#include "app/ScanReader.h"

#include "foundation/Environ.h"
#include "foundation/UserPrompt.h"

#include <QSettings>

namespace {

const QString kScannerKey = QStringLiteral("Scanner");
const QString kSourceValue = QStringLiteral("Source");

QString NoScannerMessage() { return QStringLiteral(u"スキャナーが見つかりません"); }

}  // namespace

QString LastScanSource(const TEnviron* environ) {
    // Without a store the name is empty, which FillSources treats as nothing remembered.
    if (!environ) return QString();
    return environ->Registry().value(environ->GroupOf(kScannerKey) + QLatin1Char('/') + kSourceValue).toString();
}

void SetLastScanSource(TEnviron* environ, const QString& deviceName) {
    if (!environ) return;
    environ->Registry().setValue(environ->GroupOf(kScannerKey) + QLatin1Char('/') + kSourceValue, deviceName);
    environ->CommitWrites();
}

TScannerReader::TScannerReader(IScanUi& ui, TEnviron* environ) : m_ui(ui), m_environ(environ) {}

int TScannerReader::FillSources(QList<TScanSource>& sources) {
    TScannerSession session;
    sources = session.Sources();
    if (sources.isEmpty()) throw EScannerException(NoScannerMessage());
    const QString last = LastScanSource(m_environ);
    // A remembered device that is no longer connected matches nothing, and the first entry is
    // preselected.
    for (int i = 0; i < sources.size(); ++i)
        if (!last.isEmpty() && sources.at(i).Name == last) return i;
    return 0;
}

void TScannerReader::Read(const QString& sourceName) {
    TScannerSession session;
    const QList<TScanSource> sources = session.Sources();
    if (sources.isEmpty()) throw EScannerException(NoScannerMessage());
    // The fallback when the name matches nothing, for example because the device was unplugged
    // after the list was filled.
    QString device = sources.first().Name;
    for (const TScanSource& s : sources)
        if (s.Name.compare(sourceName, Qt::CaseInsensitive) == 0) {
            device = s.Name;  // the device's own spelling
            break;
        }
    session.Open(device);
    m_ui.DeviceOpened(session);
    const std::optional<TScanOptions> options = m_ui.AskOptions(session.Capabilities());
    if (!options) {
        // Declining the options counts as a cancelled scan: the earlier picture stays, and the
        // chosen device is still remembered.
        m_last = TAcquisition{TScanResult::Cancelled, {}, 0, 0, {}};
        SetLastScanSource(m_environ, device);
        return;
    }
    {
        // For the transfer: the busy cursor and the other windows disabled, restored in reverse
        // order on every way out (an exception included).
        TBusyScope busy;
        std::unique_ptr<IScanUi::TWindowGuard> windows = m_ui.DisableWindows();
        session.Apply(*options);
        m_last = session.Acquire([this] { return m_ui.CancelRequested(); },
                                 [this, &session](int pages) { m_ui.BetweenPages(session, pages); });
    }
    if (m_last.Result == TScanResult::Image) {
        m_image = m_last.Image;
        m_resolution = m_last.Resolution;
    }
    // Must come before the throw below. A device that failed is not remembered, so the earlier
    // choice stays preselected.
    if (m_last.Result != TScanResult::Failed) SetLastScanSource(m_environ, device);
    // Thrown outside the block above, so the windows are enabled again before the message appears.
    if (m_last.Result == TScanResult::Failed) throw EScannerException(m_last.Error);
    // Reached with an error only when pages arrived before a failure: a jam on page 4 keeps page 3
    // and warns.
    if (!m_last.Error.isEmpty()) UserPrompt().Warning(m_last.Error);
}
