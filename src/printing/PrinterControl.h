#pragma once
// TPrinterControl: the one component that talks to the printers: which printer is current,
// which papers it offers and which one is selected; capturing a sheet's printer with its
// settings and restoring them before the next print; and the paper check before every print.
//
// The platform is reached through IPrinterSystem, so this library stays free of widgets and
// of Qt PrintSupport: the program installs the CUPS implementation of printing_ui
// (TQtPrinterSystem over QPrinterInfo/QPrinter), tests may install a fake.

#include "foundation/Exceptions.h"
#include "printing/PrinterName.h"
#include "printing/PrintingInfo.h"

#include <QByteArray>
#include <QPoint>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class IUserPrompt;

MB_DECLARE_EXCEPTION(EPrinterControlException, Exception)

// One paper a printer offers.
struct TPrinterPaper {
    uint16_t Code = 0;  // the paper's code (the Windows paper number where it has one)
    QString Key;        // the printer's own name of the size ("A4", "Postcard", a PPD key)
    QPoint Size;        // width and height in tenths of a millimetre, portrait order
    QString Name;       // the name shown to the user
};

// What the printer control needs of the platform.
class IPrinterSystem {
public:
    virtual ~IPrinterSystem() = default;
    // The installed printers in the platform's order.
    virtual std::vector<TPrinterName> Printers() = 0;
    // The current printer; false when there is none.
    virtual bool CurrentPrinter(TPrinterName& name) = 0;
    // Makes an installed printer current with its own default settings; false when it is not
    // installed (nothing changes then).
    virtual bool SelectPrinter(const TPrinterName& name) = 0;
    // The papers of the current printer (empty without paper information).
    virtual std::vector<TPrinterPaper> Papers() = 0;
    // The key of the current printer's selected paper (its page size as it stands now).
    virtual QString CurrentPaperKey() = 0;
    // The current printer's settings, with its name and driver signature.
    virtual TPageSetup CurrentSetup() = 0;
    // Puts settings back on the current printer.
    virtual void ApplySetup(const TPageSetup& setup) = 0;
    // What the driver of an installed printer offers (its model and paper sizes) in a form that
    // changes when the driver changes; empty for a printer that is not installed.
    virtual QByteArray DriverSignature(const TPrinterName& name) = 0;
    virtual bool Landscape() = 0;
    virtual void SetLandscape(bool landscape) = 0;
    // Shows the printer-setup dialog for the current printer; true when the user confirmed.
    virtual bool SetupDialog() = 0;
};

class TPrinterControl {
public:
    // Reads the current printer when there is one; an error on the way is shown through the
    // prompt and the control is still made (with no paper information).
    TPrinterControl(std::shared_ptr<IPrinterSystem> system, IUserPrompt& prompt);
    ~TPrinterControl();
    TPrinterControl(const TPrinterControl&) = delete;
    TPrinterControl& operator=(const TPrinterControl&) = delete;

    // The program's instance, installed at start (not owned); none before.
    static TPrinterControl* Instance();
    static TPrinterControl* Install(TPrinterControl* control);

    IPrinterSystem& System() const { return *m_system; }

    // Reads the current printer's names and its paper lists.
    void Refresh();

    // The current printer's names as last read.
    const QString& Device() const { return m_device; }
    const QString& Driver() const { return m_driver; }
    const QString& Port() const { return m_port; }
    int PaperCount() const { return static_cast<int>(m_papers.size()); }
    const std::vector<TPrinterPaper>& Papers() const { return m_papers; }

    // The current printer's names and a copy of its settings, for the sheet's print settings.
    std::unique_ptr<TPageSetup> CapturePrinter(QString& device, QString& driver, QString& port);
    // Makes the stored printer current and puts its stored settings back, then Refresh. A
    // printer that is not installed raises "プリンタ %1 %2 %3 が見つかりません"; settings taken
    // from another printer or under another driver raise "%1 %2 %3 のドライバが以前とは異なります".
    // Both are checked before anything is switched: on either error the current printer and its
    // settings stay as they were. A stored printer without settings is made current with its
    // defaults.
    void RestorePrinter(const QString& device, const QString& driver, const QString& port, const TPageSetup* setup);

    // Width and height of a paper in tenths of a millimetre; (0, 0) outside the list.
    QPoint PaperSize(int index) const;
    QString PaperName(int index) const;
    // The index of the printer's selected paper (read live), or −1 when there is no paper
    // information or the paper is not in the printer's list.
    int CurrentPaperIndex() const;
    QPoint CurrentPaperSize() const;

    // A new list of the installed printers; replaces the previous one.
    const TPrinterList& EnumPrinters();
    const TPrinterList* Printers() const { return m_printers.get(); }

    // Shows the printer-setup dialog; when confirmed, Refresh. Answers whether it was confirmed.
    bool PrinterSetup();

    // Before printing a product of size (millimetres, portrait order) laid out across when
    // landscape: compares it with the printer's paper and asks the matching question. True
    // means printing may go on.
    bool CheckPaper(QSizeF size, bool landscape);

    // How the product's paper and the printer's paper compare (inside CheckPaper).
    enum class TPaperMatch { Matching, Turned, Different };
    TPaperMatch ComparePaper(QSizeF size, bool landscape) const;

    // Messages.
    static QString NotFoundMessage(const QString& device, const QString& driver, const QString& port);
    static QString DriverChangedMessage(const QString& device, const QString& driver, const QString& port);
    static QString SizeDiffersQuestion();
    static QString TurnedQuestion();
    static QString StartQuestion();

private:
    std::shared_ptr<IPrinterSystem> m_system;
    IUserPrompt& m_prompt;
    QString m_device, m_driver, m_port;
    std::vector<TPrinterPaper> m_papers;
    std::unique_ptr<TPrinterList> m_printers;
};
