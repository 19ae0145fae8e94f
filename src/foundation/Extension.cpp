/*
 * Keeps an owned, ordered list of extensions, at most one per exact class when filled through
 * addExtension.
 */
#include "foundation/Extension.h"

void TExtensionList::addExtension(std::unique_ptr<TObjectExtension> extension) {
    if (!extension) throw Exception(QStringLiteral("TExtensionList.addExtension"));
    // The test is one-way: a base-class extension is refused after a derived one, but a derived
    // one may follow its base.
    for (const auto& e : m_items)
        if (extension->IsClassOf(*e)) throw Exception(QStringLiteral("TExtensionList.addExtension"));
    m_items.push_back(std::move(extension));
}

TObjectExtension* TExtensionList::getItem(int index) const {
    if (index < 0 || index >= getCount()) throw EListError();
    return m_items[static_cast<size_t>(index)].get();
}

TExtensionList TExtensionList::cloneAll() const {
    TExtensionList copy;
    for (const auto& e : m_items) copy.m_items.push_back(e->clone());
    return copy;
}
