#pragma once
// The names of one installed printer, and the list of them that TPrinterControl builds.
//
// On CUPS the device is the queue name, the driver the print system ("CUPS") and the port the
// queue's device URI, so that a queue moved to another device is another printer.

#include <QString>

#include <memory>
#include <vector>

class TPrinterName {
public:
    TPrinterName() = default;
    TPrinterName(QString device, QString driver, QString port)
        : device(std::move(device)), driver(std::move(driver)), port(std::move(port)) {}
    bool operator==(const TPrinterName& other) const = default;

    QString device, driver, port;
};

// Owns its printer names.
class TPrinterList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    // The i-th printer; an index outside the list raises "TPrinterList.Items".
    const TPrinterName& Items(int index) const;
    void Add(TPrinterName name) { m_items.push_back(std::make_unique<TPrinterName>(std::move(name))); }
    // The first printer whose three names all equal (case-sensitive), or none.
    const TPrinterName* Find(const TPrinterName& name) const;

private:
    std::vector<std::unique_ptr<TPrinterName>> m_items;
};
