/*
 * Keeps a cached copy of the current printer's names and papers and decides, before a print,
 * whether the printer's paper suits the product. Refresh fills the cache, and selecting a printer
 * or confirming the setup dialog ends in it. The selected paper and the orientation are not cached
 * but asked of the printer system at each comparison. CheckPaper takes the result of ComparePaper
 * and turns it into a question whose answer lets the print go on or stops it.
 */
#include "printing/PrinterControl.h"

#include "foundation/UserPrompt.h"

#include <QLatin1Char>

#include <cmath>
#include <utility>

namespace {
TPrinterControl* g_instance = nullptr;
}  // namespace

TPrinterControl::TPrinterControl(std::shared_ptr<IPrinterSystem> system, IUserPrompt& prompt)
    : m_system(std::move(system)), m_prompt(prompt) {
    // This throw stands outside the try block, so a missing system reaches the caller, while an
    // Exception from reading the printer is only shown.
    if (!m_system) throw Exception(QStringLiteral("TPrinterControl.Create"));
    try {
        TPrinterName current;
        if (m_system->CurrentPrinter(current)) Refresh();
    } catch (const Exception& e) {
        m_prompt.Error(e.Message());
    }
}

TPrinterControl::~TPrinterControl() {
    // A control that has already been replaced leaves its successor installed when it is
    // destroyed.
    if (g_instance == this) g_instance = nullptr;
}

TPrinterControl* TPrinterControl::Instance() { return g_instance; }

// Answers the control installed before, so a caller can put it back later; ownership does not
// change.
TPrinterControl* TPrinterControl::Install(TPrinterControl* control) { return std::exchange(g_instance, control); }

QString TPrinterControl::NotFoundMessage(const QString& device, const QString& driver, const QString& port) {
    // The three names are filled in by one arg call, so a "%1" inside a printer name is not taken
    // for a placeholder.
    return QStringLiteral(u"プリンタ %1 %2 %3 が見つかりません").arg(device, driver, port);
}

QString TPrinterControl::DriverChangedMessage(const QString& device, const QString& driver, const QString& port) {
    return QStringLiteral(u"%1 %2 %3 のドライバが以前とは異なります").arg(device, driver, port);
}

QString TPrinterControl::SizeDiffersQuestion() {
    return QStringLiteral(u"プリンタの用紙サイズが違います") + QLatin1Char('\r') + QStringLiteral(u"プリンタ設定を行いますか？") +
           QLatin1Char('\r') + QStringLiteral(u"「いいえ」を押すとこのまま印刷します");
}

QString TPrinterControl::TurnedQuestion() {
    return QStringLiteral(u"プリンタ用紙の縦横が違います") + QLatin1Char('\r') +
           QStringLiteral(u"プリンタ用紙の向きを自動的に変更しますか？") + QLatin1Char('\r') +
           QStringLiteral(u"「いいえ」を押すとこのまま印刷します");
}

QString TPrinterControl::StartQuestion() {
    return QStringLiteral(u"印刷を開始します") + QLatin1Char('\r') + QStringLiteral(u"準備はよろしいですか？");
}

void TPrinterControl::Refresh() {
    TPrinterName current;
    if (!m_system->CurrentPrinter(current)) {
        m_device.clear();
        m_driver.clear();
        m_port.clear();
        m_papers.clear();
        return;
    }
    // The papers are read before the first field changes: if reading throws, the names and papers
    // of the last reading stay together.
    std::vector<TPrinterPaper> papers = m_system->Papers();
    m_device = current.device;
    m_driver = current.driver;
    m_port = current.port;
    m_papers = std::move(papers);
}

std::unique_ptr<TPageSetup> TPrinterControl::CapturePrinter(QString& device, QString& driver, QString& port) {
    TPrinterName current;
    // Asks the system rather than the cached names, and throws before an output argument is
    // written.
    if (!m_system->CurrentPrinter(current)) throw EPrinterControlException(QStringLiteral("TPrinterControl.CapturePrinter"));
    device = current.device.left(255);
    driver = current.driver.left(255);
    port = current.port.left(255);
    return std::make_unique<TPageSetup>(m_system->CurrentSetup());
}

void TPrinterControl::RestorePrinter(const QString& device, const QString& driver, const QString& port,
                                     const TPageSetup* setup) {
    const TPrinterName wanted(device, driver, port);
    // The list is built anew here, so a printer installed since the last call can be found. The
    // pointer belongs to that list and holds until EnumPrinters runs again.
    const TPrinterName* found = EnumPrinters().Find(wanted);
    if (!found) throw EPrinterControlException(NotFoundMessage(device, driver, port));
    // The stored settings must come from this printer under the driver it has now; checked
    // before the printer is switched, so that a refusal changes nothing.
    if (setup && (setup->PrinterName != device || setup->DriverSignature.isEmpty() ||
                  setup->DriverSignature != m_system->DriverSignature(*found)))
        throw EPrinterControlException(DriverChangedMessage(device, driver, port));
    // Selecting comes before ApplySetup because it loads the printer's defaults and settings go to
    // whichever printer is current.
    if (!m_system->SelectPrinter(*found)) throw EPrinterControlException(NotFoundMessage(device, driver, port));
    if (setup) m_system->ApplySetup(*setup);
    Refresh();
}

QPoint TPrinterControl::PaperSize(int index) const {
    if (index < 0 || index >= PaperCount()) return QPoint(0, 0);
    return m_papers[static_cast<size_t>(index)].Size;
}

QString TPrinterControl::PaperName(int index) const {
    if (index < 0 || index >= PaperCount()) return QString();
    return m_papers[static_cast<size_t>(index)].Name;
}

int TPrinterControl::CurrentPaperIndex() const {
    if (m_papers.empty()) return -1;
    // The key is live but the papers are those of the last Refresh; a key missing from that list
    // gives -1.
    const QString key = m_system->CurrentPaperKey();
    // An empty key means no selection; without this test it could match a paper whose Key is
    // empty.
    if (key.isEmpty()) return -1;
    for (size_t i = 0; i < m_papers.size(); ++i)
        if (m_papers[i].Key == key) return static_cast<int>(i);
    return -1;
}

QPoint TPrinterControl::CurrentPaperSize() const {
    const int index = CurrentPaperIndex();
    return index < 0 ? QPoint(0, 0) : PaperSize(index);
}

// Replacing the list destroys the old one, so references and pointers taken from an earlier call
// must not be used after this. The new list is complete before the swap, so a throw while building
// it keeps the old one.
const TPrinterList& TPrinterControl::EnumPrinters() {
    auto list = std::make_unique<TPrinterList>();
    for (TPrinterName& name : m_system->Printers()) list->Add(std::move(name));
    m_printers = std::move(list);
    return *m_printers;
}

bool TPrinterControl::PrinterSetup() {
    if (!m_system->SetupDialog()) return false;
    Refresh();
    return true;
}

TPrinterControl::TPaperMatch TPrinterControl::ComparePaper(QSizeF size, bool landscape) const {
    // An unknown paper cannot be compared. It counts as Matching, so CheckPaper asks just the
    // start question.
    if (CurrentPaperIndex() < 0) return TPaperMatch::Matching;
    double w = size.width(), h = size.height();
    // Both sizes begin in portrait order and are swapped to the way they will be printed. A 100 x
    // 148 mm product laid out across becomes 148 x 100; against an upright 100 x 148 paper the
    // straight test fails and the crossed one gives Turned.
    if (landscape) std::swap(w, h);
    const QPoint paper = CurrentPaperSize();
    double pw = paper.x() / 10.0, ph = paper.y() / 10.0;
    if (m_system->Landscape()) std::swap(pw, ph);
    // Each side may differ by up to 1 mm inclusive. This test comes before the crossed one, so a
    // nearly square paper that passes both is Matching.
    if (std::abs(pw - w) <= 1 && std::abs(ph - h) <= 1) return TPaperMatch::Matching;
    if (std::abs(ph - w) <= 1 && std::abs(pw - h) <= 1) return TPaperMatch::Turned;
    return TPaperMatch::Different;
}

bool TPrinterControl::CheckPaper(QSizeF size, bool landscape) {
    switch (ComparePaper(size, landscape)) {
        case TPaperMatch::Different:
            switch (m_prompt.YesNoCancel(SizeDiffersQuestion(), TPromptAnswer::Yes)) {
                case TPromptAnswer::Yes:
                    // The print stops whether or not the dialog was confirmed, so the paper is
                    // checked afresh when printing is next started.
                    PrinterSetup();
                    return false;  // the dialog stays open and shows the new printer
                case TPromptAnswer::No:
                    return true;
                default:
                    return false;
            }
        case TPaperMatch::Turned:
            switch (m_prompt.YesNoCancel(TurnedQuestion(), TPromptAnswer::Yes)) {
                case TPromptAnswer::Yes:
                    // Turned is relative to the present orientation, so flipping that is enough.
                    // The print then goes on without the start question.
                    m_system->SetLandscape(!m_system->Landscape());
                    return true;
                case TPromptAnswer::No:
                    return true;
                default:
                    return false;
            }
        case TPaperMatch::Matching:
            // Matching alone leaves the switch and reaches the start question.
            break;
    }
    // Yes or Cancel: anything but Yes stops.
    return m_prompt.YesNo(StartQuestion(), TPromptAnswer::Yes) == TPromptAnswer::Yes;
}
