#pragma once
// TOnePageDoc: the page on the preview's screen as a print job of its own. It prints the page
// the wrapped document has selected, once (one copy, whatever the sheet's copies), with the
// wrapped document's paper and settings otherwise.

#include "printing/PrintDocument.h"

class TOnePageDoc : public TSimplePrintDocument {
public:
    explicit TOnePageDoc(IPrintDocument& document);

    std::shared_ptr<IGraphicsPlayback> GetPage(int side) override;

private:
    IPrintDocument& m_document;
    TPrintingInfo m_info;
};

// What runs a print document through the progress window: the print dialog hands it to the
// preview, so that "このﾍﾟｰｼﾞを印刷" prints on the printer chosen there.
class IPrintRunner {
public:
    virtual ~IPrintRunner() = default;
    // The result of TPrintCommander::Print: the page count, or 0 after a cancel or an error.
    virtual int RunPrint(IPrintDocument& document) = 0;
};
