/*
 * Hands add-ons over to a printing context and duplicates a context explicitly, since its copy
 * constructor is deleted.
 */
#include "document/objects/DrawingContext.h"

void TDrawingContext::AddExtension(std::unique_ptr<TContextExtension> extension) {
    m_extensions.addExtension(std::move(extension));
}

std::unique_ptr<TDrawingContext> TDrawingContext::Copy() const {
    auto copy = std::make_unique<TDrawingContext>();
    copy->RecordNumber = RecordNumber;
    // NumberingIndex subtracts this, so a copy without it would number differently.
    copy->FirstRecordNumber = FirstRecordNumber;
    copy->m_extensions = m_extensions.cloneAll();
    return copy;
}
