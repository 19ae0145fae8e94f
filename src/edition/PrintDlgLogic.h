#pragma once
// The rules of the sheet print dialog without its widgets: it edits the sheet's print settings
// directly and puts them back on Cancel, restores the printer stored for the sheet, counts the
// items and pages, knows which controls are enabled, and where the print goes (a printer of
// the printer control, or a PDF file).

#include "printing/PrintingInfo.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class IUserPrompt;
class TPrintDocument;
class TPrinterControl;
class TSheetObject;

class TPrintDlgLogic {
public:
    // Beyond this many pages per copy and side a print is refused with a message.
    static constexpr int64_t kMaxPages = 1000000;
    // The repetition and copies spins.
    static constexpr int32_t kMaxCount = 2000000000;

    // printers may be none (no printer control: only the PDF file is offered).
    TPrintDlgLogic(TSheetObject& sheet, TPrinterControl* printers, IUserPrompt& prompt);
    ~TPrintDlgLogic();

    // The merge records of the sheet (with its print selection); none: the sheet has no merge
    // data (−1). For the program's sheet with merge data it counts the sheet's records; the merge
    // part may replace it before Setup.
    std::function<int32_t()> CountRecords;

    // Takes the settings (a backup for Cancel), restores the stored printer (a failure is shown
    // and the dialog goes on with the current printer) and computes the counts.
    void Setup();
    // OK: the printer chosen is stored with its settings in the sheet's print settings, so the
    // next print of this sheet restores it. Cancel: the settings as they were before Setup.
    void Finish(bool ok);

    TSheetObject& Sheet() const { return m_sheet; }
    TPrintingInfo& Info() const;
    QString Caption() const;

    int32_t RecordCount() const { return m_recordCount; }
    bool CanSelectRecords() const { return m_recordCount > 0; }
    // After the record selection dialog answered OK: counts again with its selection.
    void RecordsSelected();

    // Pages per copy and side (64 bits); the message when there are too many, else empty.
    int64_t PageCount() const { return m_pageCount; }
    QString PageCountMessage() const;
    static QString TooManyPagesMessage(int64_t pages);
    bool CanPrint() const { return m_pageCount > 0 && m_pageCount <= kMaxPages; }
    bool CollateEnabled() const;
    bool HasBackSide() const;

    // The controls. Each change that alters the pages printed fires OnDocumentChanged (the
    // dialog drops its preview document).
    void SetPrintFrames(bool on);
    void SetReverse(bool on);
    void SetMirror(bool on);
    void SetBitmapMode(bool on);
    void SetRepeatCount(int32_t n);
    void SetCopies(int32_t n);
    void SetCollate(bool on);
    // 1 fronts, 2 backs, 3 both (a sheet without back prints fronts only).
    void SetSides(int sides);
    void SetFrontsFirst(bool on);
    void SetAskBeforeSide(bool on);
    void SetFirstRecord(int32_t first);
    std::function<void()> OnDocumentChanged;

    // The printers of the printer control, then the PDF file.
    QStringList PrinterChoices() const;
    int CurrentChoice() const;
    // Makes a printer current (a failure is shown and the printer stays), or chooses the file.
    void Choose(int index);
    bool ToFile() const { return m_toFile; }
    static QString FileChoiceName();
    QString FileName;
    // The PDF choice and its file name are remembered in the settings store ("PrintToFile",
    // "PrintFileName"): Setup takes them back, Finish(true) keeps them.
    void RecallFileChoice();
    void RememberFileChoice() const;

    QString PrinterLine() const;
    QString PaperLine() const;
    QString SizeLine() const;
    // The paper the PDF file gets: the product's paper as it lies in the printer (mm).
    QSizeF PrintedPaper() const;

    // Before printing: the printer's paper against the product's (the file takes any paper).
    bool CheckPaper();
    std::unique_ptr<TPrintDocument> MakeDocument() const;

private:
    void countItems(bool withFirstRecord);
    void recount();
    void changed();

    TSheetObject& m_sheet;
    TPrinterControl* m_printers;
    IUserPrompt& m_prompt;
    TPrintingInfo m_backup;
    int32_t m_recordCount = -1;
    int64_t m_pageCount = 0;
    bool m_toFile = false;
};
