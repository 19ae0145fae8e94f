#pragma once
// The printers of the platform for TPrinterControl: CUPS queues through Qt PrintSupport
// (QPrinterInfo for the list and the papers, one QPrinter holding the current printer and its
// settings) and libcups for each queue's device URI. The client reaches the CUPS server that
// libcups is pointed at (CUPS_SERVER, client.conf), read when a printer is first asked for.

#include "printing/PrinterControl.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QPrinter;
class QPrinterInfo;

class TQtPrinterSystem : public IPrinterSystem {
public:
    // The current printer is the platform's default printer, when there is one.
    TQtPrinterSystem();
    ~TQtPrinterSystem() override;

    // The parent of the setup dialog (may be none).
    void SetDialogParent(QWidget* parent) { m_parent = parent; }
    // The current printer with its settings, for printing; none without a printer.
    QPrinter* Printer() const { return m_printer.get(); }

    std::vector<TPrinterName> Printers() override;
    bool CurrentPrinter(TPrinterName& name) override;
    bool SelectPrinter(const TPrinterName& name) override;
    std::vector<TPrinterPaper> Papers() override;
    QString CurrentPaperKey() override;
    TPageSetup CurrentSetup() override;
    void ApplySetup(const TPageSetup& setup) override;
    QByteArray DriverSignature(const TPrinterName& name) override;
    bool Landscape() override;
    void SetLandscape(bool landscape) override;
    bool SetupDialog() override;

    // The driver name of every CUPS queue.
    static QString DriverName();
    // The names of a queue.
    static TPrinterName NameOf(const QPrinterInfo& info);
    // The papers of a queue, in the order the driver lists them.
    static std::vector<TPrinterPaper> PapersOf(const QPrinterInfo& info);

private:
    void MakeCurrent(const QPrinterInfo& info);

    std::unique_ptr<QPrinter> m_printer;
    QPointer<QWidget> m_parent;
};
