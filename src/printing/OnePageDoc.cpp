#include "printing/OnePageDoc.h"

TOnePageDoc::TOnePageDoc(IPrintDocument& document)
    : TSimplePrintDocument(m_info, document.GetPaperSize(), 1), m_document(document) {
    m_info.Assign(document.GetPrintingInfo());
    m_info.copies = 1;
    info = &m_info;
}

std::shared_ptr<IGraphicsPlayback> TOnePageDoc::GetPage(int side) {
    // The wrapped document keeps the page the preview shows, whatever this job's page index.
    return m_document.GetPage(side);
}
