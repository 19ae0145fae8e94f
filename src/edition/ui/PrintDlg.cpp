/*
 * Lets the user edit the print settings of a sheet and starts printing, PDF output, preview and
 * the alignment print from them. The controls pass changes to the dialog logic, and refreshCounts
 * and refreshPrinter then show the state that follows from them. RunPrint is the common end of all
 * printing: the print button and the alignment button call it, and the preview gets the dialog as
 * its runner. A dialog must go through Setup before use and Finish afterwards, also when it is
 * never shown. The preview document is kept between previews and dropped when a setting that
 * affects it changes.
 */
#include "edition/ui/PrintDlg.h"

#include "document/sheet/SheetObject.h"
#include "edition/AlignmentPrint.h"
#include "edition/PrintDocument.h"
#include "edition/ui/PreViewer.h"
#include "edition/ui/PrintingDlg.h"
#include "foundation/UserPrompt.h"
#include "foundation/ui/CoordEditor.h"
#include "merge/PutinInfo.h"
#include "merge/ui/PutinRecSelectDlg.h"
#include "printing/PdfPrinterDevice.h"
#include "printing/PrinterControl.h"
#include "printing/device/QtPrinterDevice.h"
#include "printing/ui/PrinterControlQt.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

// When set, this takes the place of SelectRecords behind the record button, for all dialogs as it
// is static. It returns true when a selection was made.
std::function<bool(TPrintDlg&)> TPrintDlg::RecordSelectionHook;

namespace {
// Passes everything on and notes whether an error was shown (a failed run, not a stop).
class TErrorWatchPrompt : public IUserPrompt {
public:
    explicit TErrorWatchPrompt(IUserPrompt& inner) : m_inner(inner) {}
    // Never cleared once set, so each run needs a watch of its own.
    bool ErrorShown = false;
    void Error(const QString& m) override {
        ErrorShown = true;
        m_inner.Error(m);
    }
    void Warning(const QString& m) override { m_inner.Warning(m); }
    void Information(const QString& m) override { m_inner.Information(m); }
    TPromptAnswer YesNo(const QString& m, TPromptAnswer d) override { return m_inner.YesNo(m, d); }
    TPromptAnswer YesNoCancel(const QString& m, TPromptAnswer d) override { return m_inner.YesNoCancel(m, d); }
    TPromptAnswer YesAllNoAllCancel(const QString& m, TPromptAnswer d) override { return m_inner.YesAllNoAllCancel(m, d); }
    TPromptAnswer OkCancel(const QString& m, TPromptAnswer d) override { return m_inner.OkCancel(m, d); }

private:
    IUserPrompt& m_inner;
};

// Returns the pointer with its own type, so that a control can be created, named and stored in one
// expression.
template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
}  // namespace

// Builds the form but loads no settings; Setup does that. The merge extension and the printer
// control may both be null, and the code below tests for it.
TPrintDlg::TPrintDlg(TSheetObject& sheet, TPrinterControl* printers, IUserPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_logic(sheet, printers, prompt), m_merge(sheet.FindExtension<TSheetPutinExt>()), m_printers(printers), m_prompt(prompt) {
    setObjectName(QStringLiteral("PrintDlg"));
    // The records to print: the print selection when one is set, else every position; a sheet
    // whose data is closed (it failed to open) prints as one without merge data.
    m_logic.CountRecords = [this]() -> int32_t {
        TPutinInfo* info = OpenMergeInfo();
        if (!info) return -1;
        const int64_t n = info->PrintSelection() ? info->PrintSelection()->Count() : info->RecordCount();
        // Capped while still 64 bits wide, as a larger count could turn into a wrong number when
        // narrowed to int32_t.
        return static_cast<int32_t>(std::min<int64_t>(n, TPrintDlgLogic::kMaxCount));
    };
    buildForm();
    m_logic.OnDocumentChanged = [this] { m_previewDoc.reset(); };
}

TPrintDlg::~TPrintDlg() = default;

// Creates the controls first and connects them last, so that setting ranges and defaults here
// calls no handler.
void TPrintDlg::buildForm() {
    auto* layout = new QVBoxLayout(this);

    auto* printerBox = new QGroupBox(QStringLiteral(u"プリンタ"), this);
    auto* pg = new QGridLayout(printerBox);
    m_printerCombo = named(new QComboBox(printerBox), "PrinterCombo");
    m_setupBtn = named(new QPushButton(QStringLiteral(u"ﾌﾟﾘﾝﾀ設定"), printerBox), "SetupBtn");
    m_printerLabel = named(new QLabel(printerBox), "PrinterLabel");
    m_paperLabel = named(new QLabel(printerBox), "PaperLabel");
    m_sizeLabel = named(new QLabel(printerBox), "SizeLabel");
    m_fileEdit = named(new QLineEdit(printerBox), "FileEdit");
    m_fileBtn = named(new QPushButton(QStringLiteral(u"参照..."), printerBox), "FileBtn");
    pg->addWidget(new QLabel(QStringLiteral(u"出力先"), printerBox), 0, 0);
    pg->addWidget(m_printerCombo, 0, 1);
    pg->addWidget(m_setupBtn, 0, 2);
    pg->addWidget(new QLabel(QStringLiteral(u"ファイル"), printerBox), 1, 0);
    pg->addWidget(m_fileEdit, 1, 1);
    pg->addWidget(m_fileBtn, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral(u"プリンタ"), printerBox), 2, 0);
    pg->addWidget(m_printerLabel, 2, 1, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral(u"用紙"), printerBox), 3, 0);
    pg->addWidget(m_paperLabel, 3, 1, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral(u"サイズ"), printerBox), 4, 0);
    pg->addWidget(m_sizeLabel, 4, 1, 1, 2);
    layout->addWidget(printerBox);

    auto* middle = new QHBoxLayout;
    auto* modeBox = new QGroupBox(QStringLiteral(u"印刷方法"), this);
    auto* mg = new QVBoxLayout(modeBox);
    m_frames = named(new QCheckBox(QStringLiteral(u"ラベルの枠を印刷"), modeBox), "FramesCheck");
    m_reverse = named(new QCheckBox(QStringLiteral(u"逆転印刷"), modeBox), "ReverseCheck");
    m_mirror = named(new QCheckBox(QStringLiteral(u"左右反転印刷"), modeBox), "MirrorCheck");
    m_bitmap = named(new QCheckBox(QStringLiteral(u"ビットマップで印刷"), modeBox), "BitmapCheck");
    for (QWidget* w : {static_cast<QWidget*>(m_frames), static_cast<QWidget*>(m_reverse), static_cast<QWidget*>(m_mirror),
                       static_cast<QWidget*>(m_bitmap)})
        mg->addWidget(w);
    auto* adjust = new QGridLayout;
    auto* topPanel = named(new QWidget(modeBox), "TopAdjustPanel");
    auto* leftPanel = named(new QWidget(modeBox), "LeftAdjustPanel");
    for (QWidget* panel : {topPanel, leftPanel}) panel->setMinimumSize(130, 26);
    m_topAdjust = new TCoordEditor(topPanel, TCoordEditor::AllowNegative);
    m_leftAdjust = new TCoordEditor(leftPanel, TCoordEditor::AllowNegative);
    adjust->addWidget(new QLabel(QStringLiteral(u"調整 下方向"), modeBox), 0, 0);
    adjust->addWidget(topPanel, 0, 1);
    adjust->addWidget(new QLabel(QStringLiteral(u"右方向"), modeBox), 1, 0);
    adjust->addWidget(leftPanel, 1, 1);
    mg->addLayout(adjust);
    middle->addWidget(modeBox);

    auto* sideBox = new QGroupBox(QStringLiteral(u"印刷する面"), this);
    auto* sg = new QVBoxLayout(sideBox);
    m_front = named(new QRadioButton(QStringLiteral(u"表面"), sideBox), "FrontRadio");
    m_back = named(new QRadioButton(QStringLiteral(u"裏面"), sideBox), "BackRadio");
    m_both = named(new QRadioButton(QStringLiteral(u"両面"), sideBox), "BothRadio");
    m_frontsFirst = named(new QCheckBox(QStringLiteral(u"表面をすべて印刷してから裏面"), sideBox), "FrontsFirstCheck");
    m_askSide = named(new QCheckBox(QStringLiteral(u"用紙を裏返す前に確認する"), sideBox), "AskSideCheck");
    // The ids are the values of TPrintingInfo::sides: 1 front, 2 back, 3 both. They go to SetSides
    // unchanged, and loadControls compares against the same numbers.
    auto* sides = new QButtonGroup(this);
    sides->addButton(m_front, 1);
    sides->addButton(m_back, 2);
    sides->addButton(m_both, 3);
    for (QWidget* w : {static_cast<QWidget*>(m_front), static_cast<QWidget*>(m_back), static_cast<QWidget*>(m_both),
                       static_cast<QWidget*>(m_frontsFirst), static_cast<QWidget*>(m_askSide)})
        sg->addWidget(w);
    sg->addStretch(1);
    middle->addWidget(sideBox);
    layout->addLayout(middle);

    auto* countBox = new QGroupBox(QStringLiteral(u"枚数"), this);
    auto* cg = new QGridLayout(countBox);
    m_repeat = named(new QSpinBox(countBox), "RepeatSpin");
    m_copies = named(new QSpinBox(countBox), "CopiesSpin");
    for (QSpinBox* s : {m_repeat, m_copies}) s->setRange(1, TPrintDlgLogic::kMaxCount);
    m_collate = named(new QCheckBox(QStringLiteral(u"部単位で印刷"), countBox), "CollateCheck");
    m_firstRecord = named(new QSpinBox(countBox), "FirstRecordSpin");
    m_firstRecord->setRange(0, TPrintDlgLogic::kMaxCount);
    m_recordBtn = named(new QPushButton(QStringLiteral(u"ﾚｺｰﾄﾞ選択"), countBox), "RecordBtn");
    m_pageCount = named(new QLabel(countBox), "PageCountLabel");
    m_pageMessage = named(new QLabel(countBox), "PageMessage");
    m_pageMessage->setWordWrap(true);
    cg->addWidget(new QLabel(QStringLiteral(u"ラベルの繰り返し印刷枚数"), countBox), 0, 0);
    cg->addWidget(m_repeat, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral(u"部数"), countBox), 1, 0);
    cg->addWidget(m_copies, 1, 1);
    cg->addWidget(m_collate, 1, 2);
    cg->addWidget(new QLabel(QStringLiteral(u"開始レコード"), countBox), 2, 0);
    cg->addWidget(m_firstRecord, 2, 1);
    cg->addWidget(m_recordBtn, 2, 2);
    cg->addWidget(m_pageCount, 3, 0, 1, 3);
    cg->addWidget(m_pageMessage, 4, 0, 1, 3);
    layout->addWidget(countBox);

    auto* alignBox = new QHBoxLayout;
    auto* alignBtn = named(new QPushButton(QStringLiteral(u"位置合わせ印刷"), this), "AlignBtn");
    auto* alignNote = named(new QLabel(TAlignmentPrintDocument::Explanation(), this), "AlignNote");
    alignNote->setWordWrap(true);
    alignBox->addWidget(alignBtn, 0, Qt::AlignTop);
    alignBox->addWidget(alignNote, 1);
    layout->addLayout(alignBox);

    auto* buttons = new QHBoxLayout;
    m_printBtn = named(new QPushButton(QStringLiteral(u"印刷"), this), "PrintBtn");
    m_previewBtn = named(new QPushButton(QStringLiteral(u"ﾌﾟﾚﾋﾞｭｰ"), this), "PreviewBtn");
    auto* save = named(new QPushButton(QStringLiteral(u"設定保存"), this), "SaveBtn");
    auto* cancel = named(new QPushButton(QStringLiteral(u"ｷｬﾝｾﾙ"), this), "CancelBtn");
    for (QPushButton* b : {m_printBtn, m_previewBtn, save, cancel}) {
        // Push buttons in a QDialog take over Enter when focused. Turning that off for these four
        // keeps the print button the default while the focus moves among them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    m_printBtn->setDefault(true);
    layout->addLayout(buttons);

    // Connects a check box to its setter in the logic. The toggled signal also fires when
    // loadControls sets the box, and m_loading keeps those values from being written back as if
    // the user had changed them. The inner lambda copies the setter because it outlives onToggle.
    const auto onToggle = [this](QCheckBox* box, auto apply) {
        connect(box, &QCheckBox::toggled, this, [this, apply](bool on) {
            if (m_loading) return;
            (m_logic.*apply)(on);
            refreshCounts();
        });
    };
    onToggle(m_frames, &TPrintDlgLogic::SetPrintFrames);
    onToggle(m_reverse, &TPrintDlgLogic::SetReverse);
    onToggle(m_mirror, &TPrintDlgLogic::SetMirror);
    onToggle(m_bitmap, &TPrintDlgLogic::SetBitmapMode);
    onToggle(m_collate, &TPrintDlgLogic::SetCollate);
    onToggle(m_frontsFirst, &TPrintDlgLogic::SetFrontsFirst);
    onToggle(m_askSide, &TPrintDlgLogic::SetAskBeforeSide);
    // idClicked comes only from the user's clicks and not from setChecked, so no m_loading test is
    // needed here.
    connect(sides, &QButtonGroup::idClicked, this, [this](int id) {
        m_logic.SetSides(id);
        refreshCounts();
    });
    // By default a spin box reports each keystroke, so typing 12 applies 1 and then 12, with the
    // counts refreshed both times.
    const auto onSpin = [this](QSpinBox* spin, void (TPrintDlgLogic::*apply)(int32_t)) {
        connect(spin, &QSpinBox::valueChanged, this, [this, apply](int v) {
            if (m_loading) return;
            (m_logic.*apply)(v);
            refreshCounts();
        });
    };
    onSpin(m_repeat, &TPrintDlgLogic::SetRepeatCount);
    onSpin(m_copies, &TPrintDlgLogic::SetCopies);
    onSpin(m_firstRecord, &TPrintDlgLogic::SetFirstRecord);
    // The editors work on the adjustment objects themselves and not through a setter of the logic,
    // so the kept preview document has to be dropped here.
    for (TCoordEditor* e : {m_topAdjust, m_leftAdjust}) e->OnChange = [this](TCoordEditor&) { m_previewDoc.reset(); };

    // The activated signal comes only from a choice by the user, so refreshPrinter can refill the
    // list without choosing a printer again.
    connect(m_printerCombo, &QComboBox::activated, this, [this](int index) {
        m_logic.Choose(index);
        refreshPrinter();
    });
    // This is where the file name reaches the logic, for typed text and for setText alike;
    // chooseFile relies on it.
    connect(m_fileEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_logic.FileName = t;
        m_printerLabel->setText(m_logic.PrinterLine());
    });
    connect(m_fileBtn, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(m_setupBtn, &QPushButton::clicked, this, [this] {
        if (m_printers) m_printers->PrinterSetup();
        refreshPrinter();
    });
    connect(m_recordBtn, &QPushButton::clicked, this, [this] {
        // The logic hears only of a selection that was made, but the controls are reloaded either
        // way.
        if (RecordSelectionHook ? RecordSelectionHook(*this) : SelectRecords()) m_logic.RecordsSelected();
        loadControls();
    });
    connect(m_printBtn, &QPushButton::clicked, this, &TPrintDlg::PrintClicked);
    connect(m_previewBtn, &QPushButton::clicked, this, &TPrintDlg::PreviewClicked);
    connect(alignBtn, &QPushButton::clicked, this, &TPrintDlg::AlignmentClicked);
    // Saving closes the dialog as accepted without printing, so ExecutePrintDialog finishes it
    // just as after a successful print.
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives the merge data only when it is open; callers treat null as a sheet without merge data.
TPutinInfo* TPrintDlg::OpenMergeInfo() const {
    TPutinInfo* info = m_merge ? m_merge->Info() : nullptr;
    return info && info->IsOpen() ? info : nullptr;
}

// An exception is reported here and counts as no selection, so it does not escape into Qt's event
// handling.
bool TPrintDlg::SelectRecords() {
    TPutinInfo* info = OpenMergeInfo();
    if (!info) return false;
    try {
        return ExecuteRecordSelection(*info, this);
    } catch (const Exception& e) {
        m_prompt.Error(e.Message());
        return false;
    }
}

void TPrintDlg::Setup() {
    // A selection left from before would limit the record count, so it is dropped before the logic
    // sets itself up.
    if (m_merge && m_merge->Info()) m_merge->Info()->SetPrintSelection(nullptr);
    m_logic.Setup();
    setWindowTitle(m_logic.Caption());
    TPrintingInfo& info = m_logic.Info();
    // From here until Finish the editors hold pointers into the settings.
    m_topAdjust->SetValue(info.topAdjust.get());
    m_leftAdjust->SetValue(info.leftAdjust.get());
    m_fileEdit->setText(m_logic.FileName);
    loadControls();
    refreshPrinter();
}

// Has to be called once the dialog is done with, whatever the outcome. The editors let go of the
// adjustments before the logic finishes with the settings, and the record selection is cleared so
// that it does not stay on the merge data.
void TPrintDlg::Finish(bool ok) {
    m_topAdjust->SetValue(nullptr);
    m_leftAdjust->SetValue(nullptr);
    if (m_merge && m_merge->Info()) m_merge->Info()->SetPrintSelection(nullptr);
    m_logic.Finish(ok);
}

// Copies the settings into the controls. With m_loading set, the check boxes and spin boxes do not
// write back, and the counts are refreshed once at the end instead of after each control.
void TPrintDlg::loadControls() {
    m_loading = true;
    const TPrintingInfo& info = m_logic.Info();
    m_frames->setChecked(info.printFrames);
    m_reverse->setChecked(info.reverse);
    m_mirror->setChecked(info.mirror);
    m_bitmap->setChecked(info.bitmapMode);
    const bool back = m_logic.HasBackSide();
    m_back->setEnabled(back);
    m_both->setEnabled(back);
    // Without a back side, or with any value other than 2 or 3, the front is shown as chosen:
    // sides 3 on a sheet with only a front gives 1.
    const int sides = back && (info.sides == 2 || info.sides == 3) ? info.sides : 1;
    (sides == 3 ? m_both : sides == 2 ? m_back : m_front)->setChecked(true);
    m_frontsFirst->setChecked(info.frontsFirst);
    m_askSide->setChecked(info.askBeforeSide);
    m_repeat->setValue(info.repeatCount);
    m_copies->setValue(info.copies);
    m_collate->setChecked(info.collate);
    m_firstRecord->setValue(info.firstRecord);
    m_recordBtn->setEnabled(m_logic.CanSelectRecords());
    m_loading = false;
    refreshCounts();
}

void TPrintDlg::refreshCounts() {
    const TPrintingInfo& info = m_logic.Info();
    m_collate->setEnabled(m_logic.CollateEnabled());
    // Read from the radio button and not from the settings, so loadControls must set the radio
    // buttons before it calls this.
    const bool both = m_both->isChecked();
    m_frontsFirst->setEnabled(both);
    m_askSide->setEnabled(both);
    m_pageCount->setText(QStringLiteral(u"ページ数: %1").arg(m_logic.PageCount()));
    QString message = m_logic.PageCountMessage();
    // The logic separates lines with carriage returns, while the label breaks lines at line feeds.
    m_pageMessage->setText(message.replace(QLatin1Char('\r'), QLatin1Char('\n')));
    m_printBtn->setEnabled(m_logic.CanPrint());
    m_previewBtn->setEnabled(m_logic.CanPrint());
    (void)info;
}

// Rebuilds the printer list and the lines below it from the logic. Called after whatever may have
// changed the printer or the paper, including a refused paper check and a print run.
void TPrintDlg::refreshPrinter() {
    {
        // Refilling moves the current index through values nobody chose, so the combo box stays
        // silent until the right one is set.
        const QSignalBlocker block(m_printerCombo);
        m_printerCombo->clear();
        m_printerCombo->addItems(m_logic.PrinterChoices());
        m_printerCombo->setCurrentIndex(m_logic.CurrentChoice());
    }
    const bool file = m_logic.ToFile();
    // The file controls and the printer setup exclude each other: one works for file output, the
    // other for a printer, and the latter also needs a printer control.
    m_setupBtn->setEnabled(!file && m_printers);
    m_fileEdit->setEnabled(file);
    m_fileBtn->setEnabled(file);
    m_printerLabel->setText(m_logic.PrinterLine());
    m_paperLabel->setText(m_logic.PaperLine());
    m_sizeLabel->setText(m_logic.SizeLine());
}

// Returns false on cancel and leaves the name as it was. Setting the edit's text also sets
// m_logic.FileName through textChanged, so the caller can use the new name at once.
bool TPrintDlg::chooseFile() {
    QString start = m_logic.FileName;
    if (start.isEmpty()) start = m_logic.Sheet().GetTitle() + QStringLiteral(".pdf");
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral(u"PDF ファイルに出力"), start, QStringLiteral(u"PDF ファイル (*.pdf)"));
    if (name.isEmpty()) return false;
    m_fileEdit->setText(name);
    return true;
}

// Returns a positive result for a completed print and 0 when nothing was printed, the run was
// stopped or it failed. An adjustment that does not validate ends it before any device is created.
int TPrintDlg::RunPrint(IPrintDocument& document) {
    if (!m_topAdjust->Validate() || !m_leftAdjust->Validate()) return 0;
    if (m_logic.ToFile()) {
        // The user is asked for a file only when there is no name yet; cancelling that gives up
        // the print.
        if (m_logic.FileName.isEmpty() && !chooseFile()) return 0;
        TPdfPrinterDevice device(m_logic.FileName, document.GetPaperSize(), 600);
        device.KeepPagesOnAbort = true;
        TErrorWatchPrompt prompt(m_prompt);
        TPrintingDlg progress(device, prompt, this);
        progress.Commander().JobTitle = m_logic.Sheet().GetTitle();
        // A cancel waits for the page being printed, so the file never ends on half a page.
        progress.Commander().StopWithinPage = false;
        // Called when the commander is fully set up and the run has not begun.
        if (OnRunStarted) OnRunStarted(progress);
        const int result = progress.RunPrint(document);
        // A stop by the user (Cancel, or at the turn-over question) keeps the pages done; an
        // error leaves the file that was there before.
        const bool keep = result > 0 || !prompt.ErrorShown;
        try {
            // With no page there is nothing to write, so a run stopped before its first page does
            // not finish the file.
            if (keep && device.PageCount() > 0) device.Finish();
        } catch (const Exception& e) {
            m_prompt.Error(e.Message());
            // A file that could not be completed counts as not printed, even if the run itself
            // succeeded, so the dialog stays open.
            return 0;
        }
        // After an error the user has already had a message, so only a stop is reported here. The
        // result stays 0 even when some pages were kept.
        if (result == 0 && keep)
            m_prompt.Information(device.PageCount() > 0 ? QStringLiteral(u"%1 ページまで印刷して中止しました").arg(device.PageCount())
                                                        : QStringLiteral(u"印刷を中止しました"));
        return result;
    }
    // Printing needs a printer from the Qt printer system. No printer control, another kind of
    // system and a system without a printer all end in the same message.
    auto* system = m_printers ? dynamic_cast<TQtPrinterSystem*>(&m_printers->System()) : nullptr;
    if (!system || !system->Printer()) {
        m_prompt.Error(QStringLiteral(u"プリンタがありません"));
        return 0;
    }
    TQtPrinterDevice device(*system->Printer());
    TPrintingDlg progress(device, m_prompt, this);
    progress.Commander().JobTitle = m_logic.Sheet().GetTitle();
    if (OnRunStarted) OnRunStarted(progress);
    const int result = progress.RunPrint(document);
    // Result 0 alone does not tell why the run ended; the commander's cleared KeepPrinting marks
    // it as stopped.
    if (result == 0 && !progress.Commander().KeepPrinting()) m_prompt.Information(QStringLiteral(u"印刷を中止しました"));
    return result;
}

// Builds a new document for the run and does not use the one kept for the preview. Only a positive
// result tells the merge data that it was printed and closes the dialog.
void TPrintDlg::PrintClicked() {
    if (!m_logic.CanPrint()) return;
    if (!m_logic.CheckPaper()) {
        // The paper check may have changed what the printer lines show, so they are refreshed even
        // though nothing is printed.
        refreshPrinter();
        return;
    }
    std::unique_ptr<TPrintDocument> document = m_logic.MakeDocument();
    // A cancelled or failed print leaves the dialog open, its settings as they are.
    if (RunPrint(*document) > 0) {
        if (m_merge) m_merge->AfterPrint();
        accept();
    } else {
        refreshPrinter();
    }
}

// Builds the document on first use and returns the same one until a change resets m_previewDoc.
// The reference is valid only until then, so nothing may reset it while a preview is open.
TPrintDocument& TPrintDlg::previewDocument() {
    if (!m_previewDoc) m_previewDoc = m_logic.MakeDocument();
    return *m_previewDoc;
}

void TPrintDlg::PreviewClicked() {
    if (!m_logic.CanPrint()) return;
    // The preview reads the adjustments when it opens, so they have to be valid by now.
    if (!m_topAdjust->Validate() || !m_leftAdjust->Validate()) return;
    // The dialog is passed twice: as the runner, so that a page printed from the preview goes
    // through RunPrint, and as the parent window.
    Preview(previewDocument(), this, this, [this] { return m_logic.CheckPaper(); });
    refreshPrinter();
}

// Prints its own document and not the sheet's pages, so CanPrint is not asked. The result is
// ignored: the dialog stays open and the merge data is not told of a print.
void TPrintDlg::AlignmentClicked() {
    if (!m_logic.CheckPaper()) {
        refreshPrinter();
        return;
    }
    TAlignmentPrintDocument document(m_logic.Sheet());
    RunPrint(document);
    refreshPrinter();
}

// Returns true when the dialog was accepted, which happens after a print and also after saving the
// settings alone.
bool ExecutePrintDialog(TSheetObject& sheet, QWidget* parent) {
    TPrintDlg dialog(sheet, TPrinterControl::Instance(), UserPrompt(), parent);
    dialog.Setup();
    const bool ok = dialog.exec() == QDialog::Accepted;
    dialog.Finish(ok);
    return ok;
}

// Uses the dialog without showing it: it supplies the settings, the document and the runner for
// the preview.
void ExecutePrintPreview(TSheetObject& sheet, QWidget* parent) {
    TPrintDlg dialog(sheet, TPrinterControl::Instance(), UserPrompt(), parent);
    dialog.Setup();
    if (!dialog.Logic().CanPrint()) {
        // If there are pages but printing is not possible, the logic's message gives the reason;
        // with no pages a fixed text is shown.
        UserPrompt().Information(dialog.Logic().PageCount() > 0 ? dialog.Logic().PageCountMessage() : QStringLiteral(u"印刷するページがありません"));
        dialog.Finish(false);
        return;
    }
    dialog.PreviewClicked();
    // The preview changes no setting; the sheet's stay as they were.
    dialog.Finish(false);
}
