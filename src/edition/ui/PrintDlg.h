#pragma once
// TPrintDlg ("シート印刷"): the print dialog of a sheet. The rules are TPrintDlgLogic's; this
// form shows them and runs prints through the progress window (TPrintingDlg), on a printer of
// the printer control or into a PDF file.

#include "edition/PrintDlgLogic.h"
#include "printing/OnePageDoc.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TCoordEditor;
class TPrintDocument;
class TSheetObject;

class TPrintDlg : public QDialog, public IPrintRunner {
    Q_OBJECT
public:
    TPrintDlg(TSheetObject& sheet, TPrinterControl* printers, IUserPrompt& prompt, QWidget* parent = nullptr);
    ~TPrintDlg() override;

    void Setup();
    void Finish(bool ok);
    TPrintDlgLogic& Logic() { return m_logic; }

    // Runs a document through the progress window on the printer chosen (the preview's
    // "このﾍﾟｰｼﾞを印刷" too); answers the commander's result. A cancelled print into a PDF
    // file keeps the pages done and says so.
    int RunPrint(IPrintDocument& document) override;
    // The last progress window (tests watch it; none between runs).
    std::function<void(class TPrintingDlg&)> OnRunStarted;

    // The record selection: the merge part's dialog ("差込データ選択"), made only when the button
    // is pressed, so a sheet whose data did not open still prints and previews without it.
    // Answers whether it set a selection. Tests replace it; empty: the dialog.
    static std::function<bool(TPrintDlg& dialog)> RecordSelectionHook;
    // The sheet's merge information while its data is open, else none.
    class TPutinInfo* OpenMergeInfo() const;
    bool SelectRecords();

    void PrintClicked();
    void PreviewClicked();
    void AlignmentClicked();

private:
    void buildForm();
    void refreshPrinter();
    void refreshCounts();
    void loadControls();
    bool chooseFile();
    TPrintDocument& previewDocument();

    TPrintDlgLogic m_logic;
    class TSheetPutinExt* m_merge;
    TPrinterControl* m_printers;
    IUserPrompt& m_prompt;
    std::unique_ptr<TPrintDocument> m_previewDoc;
    bool m_loading = false;

    QComboBox* m_printerCombo;
    QLabel* m_printerLabel;
    QLabel* m_paperLabel;
    QLabel* m_sizeLabel;
    QPushButton* m_setupBtn;
    QLineEdit* m_fileEdit;
    QPushButton* m_fileBtn;
    QCheckBox* m_frames;
    QCheckBox* m_reverse;
    QCheckBox* m_mirror;
    QCheckBox* m_bitmap;
    QRadioButton* m_front;
    QRadioButton* m_back;
    QRadioButton* m_both;
    QCheckBox* m_frontsFirst;
    QCheckBox* m_askSide;
    TCoordEditor* m_topAdjust;
    TCoordEditor* m_leftAdjust;
    QSpinBox* m_repeat;
    QSpinBox* m_copies;
    QCheckBox* m_collate;
    QSpinBox* m_firstRecord;
    QPushButton* m_recordBtn;
    QLabel* m_pageCount;
    QLabel* m_pageMessage;
    QPushButton* m_printBtn;
    QPushButton* m_previewBtn;
};

// File > 印刷: the dialog for the sheet, modal; answers whether it closed with OK.
bool ExecutePrintDialog(TSheetObject& sheet, QWidget* parent);
// File > 印刷プレビュー: the preview of the sheet with its print settings, printing through a
// print dialog of the sheet (not shown).
void ExecutePrintPreview(TSheetObject& sheet, QWidget* parent);
