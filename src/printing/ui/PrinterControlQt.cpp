/*
 * Keeps one QPrinter as the current printer and translates between its settings and the pipeline's
 * own types. The constructor takes the system's default printer, and SelectPrinter replaces it
 * after checking that the stored name still describes the queue. CurrentSetup and ApplySetup are
 * counterparts that read and write that same object, which SetupDialog also edits. Without a
 * current printer the methods return empty or default values, or do nothing. Papers, names and
 * signatures are looked up afresh from QPrinterInfo on each call, not cached.
 */
#include "printing/ui/PrinterControlQt.h"

#include <QCryptographicHash>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <cmath>

namespace {

// The queue's device URI from the CUPS server; empty when the server does not say.
QString DeviceUri(const QString& queue) {
    const QByteArray name = queue.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) return QString();
    const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
    // Copied into a QString before cupsFreeDests releases the memory that uri points into.
    const QString result = uri ? QString::fromUtf8(uri) : QString();
    cupsFreeDests(1, dest);
    return result;
}

// Rounds to the nearest tenth rather than cutting off: 215.9 mm gives 2159.
int Tenths(double mm) { return static_cast<int>(std::lrint(mm * 10.0)); }

}  // namespace

TQtPrinterSystem::TQtPrinterSystem() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) MakeCurrent(info);
}

TQtPrinterSystem::~TQtPrinterSystem() = default;

QString TQtPrinterSystem::DriverName() { return QStringLiteral("CUPS"); }

TPrinterName TQtPrinterSystem::NameOf(const QPrinterInfo& info) {
    return TPrinterName(info.printerName(), DriverName(), DeviceUri(info.printerName()));
}

std::vector<TPrinterPaper> TQtPrinterSystem::PapersOf(const QPrinterInfo& info) {
    std::vector<TPrinterPaper> papers;
    const QList<QPageSize> sizes = info.supportedPageSizes();
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QPageSize& size = sizes[i];
        TPrinterPaper paper;
        // The Windows paper number where the size has one; others get numbers from 256 on, as
        // drivers number their own forms.
        const int windowsId = size.windowsId();
        // A4 keeps its Windows number 9, while a size without one at index 3 gets 259. These
        // fallback numbers depend on the position in the driver's list, so they shift if the list
        // changes; Key does not.
        paper.Code = static_cast<uint16_t>(windowsId > 0 && windowsId < 256 ? windowsId : 256 + i);
        paper.Key = size.key();
        const QSizeF mm = size.size(QPageSize::Millimeter);
        // Shorter side first, so a paper listed as 297 × 210 mm is also stored as 2100 × 2970.
        paper.Size = QPoint(Tenths(std::min(mm.width(), mm.height())), Tenths(std::max(mm.width(), mm.height())));
        paper.Name = size.name();
        papers.push_back(paper);
    }
    return papers;
}

void TQtPrinterSystem::MakeCurrent(const QPrinterInfo& info) {
    // Starts from the queue's defaults: settings made on the previous QPrinter are lost, and
    // references to it become invalid.
    m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

std::vector<TPrinterName> TQtPrinterSystem::Printers() {
    std::vector<TPrinterName> names;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) names.push_back(NameOf(info));
    return names;
}

bool TQtPrinterSystem::CurrentPrinter(TPrinterName& name) {
    // name is left untouched when there is no current printer.
    if (!m_printer || m_printer->printerName().isEmpty()) return false;
    name = NameOf(QPrinterInfo::printerInfo(m_printer->printerName()));
    return true;
}

bool TQtPrinterSystem::SelectPrinter(const TPrinterName& name) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name.device);
    // Finding the queue is not enough: the name built from it now, with driver and device URI,
    // must equal the requested one. On a mismatch the current printer stays selected.
    if (info.isNull() || !(NameOf(info) == name)) return false;
    MakeCurrent(info);
    return true;
}

std::vector<TPrinterPaper> TQtPrinterSystem::Papers() {
    if (!m_printer) return {};
    return PapersOf(QPrinterInfo::printerInfo(m_printer->printerName()));
}

QString TQtPrinterSystem::CurrentPaperKey() {
    if (!m_printer) return QString();
    const QPageSize size = m_printer->pageLayout().pageSize();
    // The printer's own entry for the size, when it has one (a size set by id or by
    // dimensions is matched to the driver's key).
    const QPrinterInfo info = QPrinterInfo::printerInfo(m_printer->printerName());
    // The strictest match comes first, on both key and dimensions.
    for (const QPageSize& offered : info.supportedPageSizes())
        if (offered.key() == size.key() && offered.isEquivalentTo(size)) return offered.key();
    // Next, the same standard size under the driver's own key. Custom is excluded because
    // unrelated custom sizes share that id.
    for (const QPageSize& offered : info.supportedPageSizes())
        if (size.id() != QPageSize::Custom && offered.id() == size.id()) return offered.key();
    // The printer lists no such paper, so the size's own key is the answer.
    return size.key();
}

TPageSetup TQtPrinterSystem::CurrentSetup() {
    TPageSetup setup;
    if (!m_printer) return setup;
    setup.Layout = m_printer->pageLayout();
    setup.Resolution = m_printer->resolution();
    // The numbers are indexes into the duplex table in ApplySetup; the two must stay in step or a
    // saved setup comes back with another duplex mode.
    switch (m_printer->duplex()) {
        case QPrinter::DuplexLongSide: setup.Duplex = 1; break;
        case QPrinter::DuplexShortSide: setup.Duplex = 2; break;
        case QPrinter::DuplexAuto: setup.Duplex = 3; break;
        default: setup.Duplex = 0; break;
    }
    setup.Color = m_printer->colorMode() == QPrinter::Color;
    setup.PaperSource = static_cast<int>(m_printer->paperSource());
    setup.PrinterName = m_printer->printerName();
    TPrinterName name;
    if (CurrentPrinter(name)) setup.DriverSignature = DriverSignature(name);
    return setup;
}

void TQtPrinterSystem::ApplySetup(const TPageSetup& setup) {
    if (!m_printer) return;
    m_printer->setPageSize(setup.Layout.pageSize());
    m_printer->setPageOrientation(setup.Layout.orientation());
    // After size and orientation, because Qt checks margins against the page in force at that
    // moment.
    m_printer->setPageMargins(setup.Layout.margins(QPageLayout::Millimeter), QPageLayout::Millimeter);
    // Zero or less means no stored resolution, and the printer keeps its own.
    if (setup.Resolution > 0) m_printer->setResolution(setup.Resolution);
    static const QPrinter::DuplexMode duplex[] = {QPrinter::DuplexNone, QPrinter::DuplexLongSide,
                                                  QPrinter::DuplexShortSide, QPrinter::DuplexAuto};
    // Clamped to stay inside the table: -1 gives no duplex and 7 gives DuplexAuto.
    m_printer->setDuplex(duplex[std::clamp(setup.Duplex, 0, 3)]);
    m_printer->setColorMode(setup.Color ? QPrinter::Color : QPrinter::GrayScale);
    m_printer->setPaperSource(static_cast<QPrinter::PaperSource>(setup.PaperSource));
}

QByteArray TQtPrinterSystem::DriverSignature(const TPrinterName& name) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name.device);
    if (info.isNull()) return QByteArray();
    // The model, the default paper and every paper with its printable size: what stored
    // settings refer to.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(info.makeAndModel().toUtf8());
    // The zero byte marks where the model ends, so "AB" with key "C" does not hash like "A" with
    // key "BC".
    hash.addData(QByteArray(1, '\0'));
    hash.addData(info.defaultPageSize().key().toUtf8());
    for (const QPageSize& size : info.supportedPageSizes()) {
        const QSize pt = size.sizePoints();
        // Papers are hashed in the driver's order, so a reordered list gives a different signature
        // even with the same sizes.
        hash.addData(QStringLiteral("\n%1 %2 %3").arg(size.key()).arg(pt.width()).arg(pt.height()).toUtf8());
    }
    for (int dpi : info.supportedResolutions()) hash.addData(QByteArray::number(dpi) + ' ');
    // The raw 32-byte digest, not hexadecimal text. An unknown printer gave an empty array above,
    // so the two cases can be told apart by length.
    return hash.result();
}

bool TQtPrinterSystem::Landscape() {
    return m_printer && m_printer->pageLayout().orientation() == QPageLayout::Landscape;
}

void TQtPrinterSystem::SetLandscape(bool landscape) {
    if (m_printer) m_printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool TQtPrinterSystem::SetupDialog() {
    if (!m_printer) return false;
    // The dialog works on the current QPrinter itself, so accepted choices show up in the next
    // CurrentSetup without being copied back.
    QPrintDialog dialog(m_printer.get(), m_parent);
    dialog.setWindowTitle(QStringLiteral(u"プリンタの設定"));
    return dialog.exec() == QDialog::Accepted;
}
