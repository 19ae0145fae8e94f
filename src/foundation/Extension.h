#pragma once
// Optional add-ons attached to sheets, cards, the settings store, drawing contexts and the
// main control, looked up by class.

#include "foundation/Exceptions.h"

#include <memory>
#include <vector>

class TObjectExtension {
public:
    virtual ~TObjectExtension() = default;
    // A new extension of the same class with the same settings.
    virtual std::unique_ptr<TObjectExtension> clone() const = 0;
    // True when other is an instance of this extension's class (or of a class derived from it).
    virtual bool IsClassOf(const TObjectExtension& other) const = 0;
};

// Implements clone and IsClassOf for a concrete extension class:
//   class TMyExtension : public TExtensionImpl<TMyExtension, TSheetExtension> { ... };
template <class Self, class Base = TObjectExtension>
class TExtensionImpl : public Base {
public:
    using Base::Base;
    std::unique_ptr<TObjectExtension> clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    bool IsClassOf(const TObjectExtension& other) const override { return dynamic_cast<const Self*>(&other) != nullptr; }
};

// An ordered list of extensions, owned.
class TExtensionList {
public:
    TExtensionList() = default;
    TExtensionList(const TExtensionList&) = delete;
    TExtensionList& operator=(const TExtensionList&) = delete;
    TExtensionList(TExtensionList&&) noexcept = default;
    TExtensionList& operator=(TExtensionList&&) noexcept = default;

    // Raises "TExtensionList.addExtension" when an extension of the new one's class (or a class
    // derived from it) is already in the list; otherwise appends it and takes ownership.
    void addExtension(std::unique_ptr<TObjectExtension> extension);

    // The first extension, in order of addition, that is a T (or derived from T).
    template <class T>
    T* findExtension() const {
        for (const auto& e : m_items)
            if (auto* t = dynamic_cast<T*>(e.get())) return t;
        return nullptr;
    }

    int getCount() const { return static_cast<int>(m_items.size()); }
    TObjectExtension* getItem(int index) const;
    // A new list holding the clone of each extension, in the same order.
    TExtensionList cloneAll() const;

private:
    std::vector<std::unique_ptr<TObjectExtension>> m_items;
};
