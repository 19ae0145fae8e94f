#pragma once
// What printing hands to every object for one card: the merge record the card is printed for,
// and add-ons (the merge context) found by class.

#include "foundation/Extension.h"

#include <cstdint>
#include <memory>

// The base of the drawing context's add-ons; each copies itself with clone.
class TContextExtension : public TObjectExtension {};

class TDrawingContext {
public:
    // The merge record the card is printed for (in the card editor: the card's index).
    int32_t RecordNumber = 0;
    // The first record of the print run (the print settings' first record; 0 in the card
    // editor).
    int32_t FirstRecordNumber = 0;

    // The numbering index, defined once for every numbering object: the record number relative
    // to the first record printed, so the first label printed shows the initial value; in the
    // card editor the card's index.
    int64_t NumberingIndex() const { return int64_t(RecordNumber) - FirstRecordNumber; }

    TDrawingContext() = default;
    TDrawingContext(const TDrawingContext&) = delete;
    TDrawingContext& operator=(const TDrawingContext&) = delete;

    // Takes ownership; raises "TExtensionList.addExtension" when one of its class is present.
    void AddExtension(std::unique_ptr<TContextExtension> extension);
    template <class T>
    T* FindExtension() const {
        return m_extensions.findExtension<T>();
    }
    const TExtensionList& Extensions() const { return m_extensions; }

    // A new context with the same record number and a copy of each extension.
    std::unique_ptr<TDrawingContext> Copy() const;

private:
    TExtensionList m_extensions;
};
