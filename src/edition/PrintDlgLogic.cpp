/*
 * Writes the choices of the print dialog straight into the sheet's print settings and keeps the
 * item and page counts in step. Setup has to run first, because it takes the backup that
 * Finish(false) copies back. Setters that go through changed also recount and notify the dialog;
 * the others only store their value. Whether the print goes to a printer or a file is held in
 * m_toFile, which the choice list, the text lines, the paper check and Finish all consult.
 */
#include "edition/PrintDlgLogic.h"

#include "document/sheet/PrintedSide.h"
#include "document/sheet/SheetObject.h"
#include "edition/PrintDocument.h"
#include "edition/TVSheetObject.h"
#include "foundation/Environ.h"
#include "foundation/UserPrompt.h"
#include "paper/PaperDef.h"
#include "printing/PrinterControl.h"

#include <QSettings>

#include <algorithm>

// The counting function captures a plain pointer to the sheet, so the sheet must outlive this
// object. For other sheets CountRecords stays empty, which later gives a record count of -1.
TPrintDlgLogic::TPrintDlgLogic(TSheetObject& sheet, TPrinterControl* printers, IUserPrompt& prompt)
    : m_sheet(sheet), m_printers(printers), m_prompt(prompt) {
    // The program's sheet with merge data counts its records (the print selection when one is set).
    if (auto* tv = dynamic_cast<TTVSheetObject*>(&sheet); tv && tv->HasMergeData())
        CountRecords = [tv] { return tv->MergeItemCount(0); };
    // Without a printer the file is the only place a print can go.
    m_toFile = !m_printers || m_printers->Device().isEmpty();
}

TPrintDlgLogic::~TPrintDlgLogic() = default;

TPrintingInfo& TPrintDlgLogic::Info() const { return m_sheet.PrintingInfo; }

QString TPrintDlgLogic::Caption() const { return m_sheet.GetTitle() + QStringLiteral(u"   シート印刷"); }

void TPrintDlgLogic::Setup() {
    TPrintingInfo& info = Info();
    // -1 means that there is no merge data, while 0 means merge data without records; countItems
    // treats the two differently.
    m_recordCount = CountRecords ? CountRecords() : -1;
    // The backup must precede the lines below, which already change itemCount and repeatCount;
    // taken later, Cancel would not undo those.
    m_backup.Assign(info);
    if (info.printerStored) {
        if (m_printers) {
            try {
                m_printers->RestorePrinter(info.device, info.driver, info.port, info.DevMode());
                // Reached only when the restore did not throw; after a failure m_toFile keeps the
                // value set by the constructor.
                m_toFile = false;
            } catch (const Exception& e) {
                m_prompt.Error(e.Message());
            }
        }
        countItems(true);
    } else {
        countItems(false);
        info.repeatCount = 1;
    }
    // This must follow the printer restore, which clears m_toFile and would otherwise cancel a
    // remembered choice of the file.
    RecallFileChoice();
    // The page count is taken last, once the item and repeat counts are final.
    recount();
}

namespace {
const QString kPrintToFile = QStringLiteral("PrintToFile");
const QString kPrintFileName = QStringLiteral("PrintFileName");
}  // namespace

void TPrintDlgLogic::RecallFileChoice() {
    TEnviron* env = Environ();
    if (!env) return;
    QSettings& s = env->Registry();
    s.beginGroup(env->GroupOf(QStringLiteral("Settings")));
    bool toFile = false;
    QString name;
    // A file name set before Setup wins over the stored one.
    if (RegReadString(s, kPrintFileName, name) && FileName.isEmpty()) FileName = name;
    // A stored value can only switch the file on. A stored false is ignored, since without a
    // printer the file must stay chosen.
    if (RegReadBool(s, kPrintToFile, toFile) && toFile) m_toFile = true;
    s.endGroup();
}

void TPrintDlgLogic::RememberFileChoice() const {
    TEnviron* env = Environ();
    if (!env) return;
    QSettings& s = env->Registry();
    s.beginGroup(env->GroupOf(QStringLiteral("Settings")));
    s.setValue(kPrintToFile, m_toFile);
    // An empty name is not written, so the name stored earlier survives.
    if (!FileName.isEmpty()) s.setValue(kPrintFileName, FileName);
    s.endGroup();
    env->CommitWrites();
}

// Without merge data: one item for a sheet designed card by card, else every label of the
// sheet; with merge data the records (from the first record on, once a printer is stored).
void TPrintDlgLogic::countItems(bool withFirstRecord) {
    TPrintingInfo& info = Info();
    if (m_recordCount < 0) {
        // Paper that reports no labels still counts as one item.
        info.itemCount = m_sheet.SeparateFaces ? 1 : std::max(m_sheet.PaperType()->LabelCount(), 1);
    } else if (withFirstRecord) {
        // firstRecord is the number of records skipped: 120 records with firstRecord 20 leave 100
        // items, and with 150 the result is 0 instead of -30.
        info.itemCount = std::max(m_recordCount - info.firstRecord, 0);
    } else {
        info.itemCount = m_recordCount;
    }
}

void TPrintDlgLogic::recount() { m_pageCount = SheetPrintPageCount64(m_sheet); }

// The recount comes before the callback, so a listener that reads PageCount gets the new value.
void TPrintDlgLogic::changed() {
    recount();
    if (OnDocumentChanged) OnDocumentChanged();
}

void TPrintDlgLogic::RecordsSelected() {
    m_recordCount = CountRecords ? CountRecords() : -1;
    // Without merge data the item count from Setup is left as it is.
    if (m_recordCount >= 0) Info().itemCount = std::max(m_recordCount - Info().firstRecord, 0);
    changed();
}

QString TPrintDlgLogic::TooManyPagesMessage(int64_t pages) {
    return QStringLiteral(u"印刷するページ数が多すぎます（%1 ページ）\r一度に印刷できるのは %2 ページまでです").arg(pages).arg(kMaxPages);
}

QString TPrintDlgLogic::PageCountMessage() const { return m_pageCount > kMaxPages ? TooManyPagesMessage(m_pageCount) : QString(); }

bool TPrintDlgLogic::CollateEnabled() const { return Info().copies > 1; }

bool TPrintDlgLogic::HasBackSide() const { return m_sheet.BackSide; }

void TPrintDlgLogic::SetPrintFrames(bool on) {
    Info().printFrames = on;
    changed();
}

void TPrintDlgLogic::SetReverse(bool on) {
    Info().SetReverse(on);
    changed();
}

void TPrintDlgLogic::SetMirror(bool on) {
    Info().mirror = on;
    changed();
}

void TPrintDlgLogic::SetBitmapMode(bool on) {
    Info().bitmapMode = on;
    changed();
}

void TPrintDlgLogic::SetRepeatCount(int32_t n) {
    // Zero and negative input become 1, so at least one repetition remains.
    Info().repeatCount = std::clamp(n, 1, kMaxCount);
    changed();
}

// The page count is per copy, so a new number of copies needs neither a recount nor a new preview.
void TPrintDlgLogic::SetCopies(int32_t n) { Info().copies = std::clamp(n, 1, kMaxCount); }

void TPrintDlgLogic::SetCollate(bool on) { Info().collate = on; }

void TPrintDlgLogic::SetSides(int sides) {
    // On a sheet with a back, 2 and 3 pass and other values such as 0 or 5 become 1.
    Info().sides = static_cast<uint8_t>(HasBackSide() && (sides == 2 || sides == 3) ? sides : 1);
    changed();
}

void TPrintDlgLogic::SetFrontsFirst(bool on) { Info().frontsFirst = on; }

void TPrintDlgLogic::SetAskBeforeSide(bool on) { Info().askBeforeSide = on; }

void TPrintDlgLogic::SetFirstRecord(int32_t first) {
    Info().firstRecord = std::clamp(first, 0, kMaxCount);
    // The item count depends on the first record and must be updated before changed counts the
    // pages.
    if (m_recordCount >= 0) Info().itemCount = std::max(m_recordCount - Info().firstRecord, 0);
    changed();
}

QString TPrintDlgLogic::FileChoiceName() { return QStringLiteral(u"PDF ファイルに出力"); }

QStringList TPrintDlgLogic::PrinterChoices() const {
    QStringList names;
    if (m_printers) {
        const TPrinterList& list = m_printers->EnumPrinters();
        for (int i = 0; i < list.Count(); ++i) names << list.Items(i).device;
    }
    // The file has to stay the last entry: CurrentChoice and Choose both find it at size - 1.
    names << FileChoiceName();
    return names;
}

int TPrintDlgLogic::CurrentChoice() const {
    const QStringList names = PrinterChoices();
    // With three printers the list has four names, and the file is index 3.
    if (m_toFile || !m_printers) return static_cast<int>(names.size()) - 1;
    const int i = static_cast<int>(names.indexOf(m_printers->Device()));
    return i >= 0 ? i : static_cast<int>(names.size()) - 1;
}

void TPrintDlgLogic::Choose(int index) {
    const QStringList names = PrinterChoices();
    if (index < 0 || index >= names.size() - 1 || !m_printers) {
        m_toFile = true;
        return;
    }
    // A copy: restoring a printer lists the printers again, replacing the list.
    const TPrinterName name = m_printers->Printers()->Items(index);
    try {
        // Choosing the printer that is already current skips the restore and only leaves the file
        // choice.
        if (name.device != m_printers->Device()) m_printers->RestorePrinter(name.device, name.driver, name.port, nullptr);
        // The file choice is dropped only after the restore succeeded; on a failure the earlier
        // destination stays, be it a printer or the file.
        m_toFile = false;
    } catch (const Exception& e) {
        m_prompt.Error(e.Message());
    }
}

QString TPrintDlgLogic::PrinterLine() const {
    if (m_toFile || !m_printers) return FileChoiceName() + (FileName.isEmpty() ? QString() : QStringLiteral(" [") + FileName + QLatin1Char(']'));
    return m_printers->Device() + QStringLiteral(" [") + m_printers->Port() + QLatin1Char(']');
}

QString TPrintDlgLogic::PaperLine() const {
    if (m_toFile || !m_printers) return m_sheet.PaperType()->Name;
    return m_printers->PaperName(m_printers->CurrentPaperIndex());
}

QString TPrintDlgLogic::SizeLine() const {
    // Sizes are in hundredths of a millimetre, so 21000 is shown as 210.00. Landscape changes only
    // the suffix, not the order of the two numbers.
    const TPaperType& paper = *m_sheet.PaperType();
    return QString::asprintf("%.2f", paper.Size.X.Value / 100.0) + QStringLiteral(u" mm × ") +
           QString::asprintf("%.2f", paper.Size.Y.Value / 100.0) + QStringLiteral(u" mm ") +
           (m_sheet.Landscape ? QStringLiteral(u"(横)") : QStringLiteral(u"(縦)"));
}

QSizeF TPrintDlgLogic::PrintedPaper() const { return PrintedPaperSize(m_sheet); }

bool TPrintDlgLogic::CheckPaper() {
    if (m_toFile || !m_printers) return true;
    const TPaperType& paper = *m_sheet.PaperType();
    return m_printers->CheckPaper(QSizeF(paper.Size.X.Value / 100.0, paper.Size.Y.Value / 100.0), m_sheet.Landscape);
}

std::unique_ptr<TPrintDocument> TPrintDlgLogic::MakeDocument() const {
    // The limit is applied before narrowing to int: 3000000000 pages would not fit, and are passed
    // as 1000000. The count is the one from the last recount.
    return std::make_unique<TPrintDocument>(m_sheet, static_cast<int>(std::min<int64_t>(m_pageCount, kMaxPages)));
}

void TPrintDlgLogic::Finish(bool ok) {
    TPrintingInfo& info = Info();
    if (!ok) {
        // Cancel returns here, before anything reaches the settings store.
        info.Assign(m_backup);
        return;
    }
    RememberFileChoice();
    // When the file is chosen, the printer stored earlier for the sheet is left untouched.
    if (!m_toFile && m_printers && !m_printers->Device().isEmpty()) {
        info.printerStored = true;
        // Setup passes these same fields to RestorePrinter the next time, once printerStored is
        // set.
        info.SetDevMode(m_printers->CapturePrinter(info.device, info.driver, info.port));
    }
}
