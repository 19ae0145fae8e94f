/*
 * Looks up printers by checked index or by equal names; both answers refer to objects the list
 * owns, so they last no longer than it.
 */
#include "printing/PrinterName.h"

#include "foundation/Exceptions.h"

const TPrinterName& TPrinterList::Items(int index) const {
    if (index < 0 || index >= Count()) throw Exception(QStringLiteral("TPrinterList.Items"));
    return *m_items[static_cast<size_t>(index)];
}

const TPrinterName* TPrinterList::Find(const TPrinterName& name) const {
    for (const auto& item : m_items)
        if (*item == name) return item.get();
    return nullptr;
}
