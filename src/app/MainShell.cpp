#include "app/MainShell.h"

#include "editor/CardEditor.h"
#include "editor/EditingUnit.h"
#include "editor/SheetEditor.h"

#include "document/sheet/PrintedSide.h"
#include "editor/ClipboardTransfer.h"
#include "document/sheet/SheetObject.h"
#include "edition/PrintDocument.h"
#include "foundation/Environ.h"
#include "foundation/UserPrompt.h"
#include "foundation/ui/EnvironDlg.h"
#include "foundation/ui/WindowPlacement.h"
#include "paper/PaperDef.h"
#include "printing/PrintCommander.h"
#include "printing/device/QtPrinterDevice.h"
#include "paper/ui/PaperSelectDlg.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>

namespace {
constexpr int kMinZoom = 25, kMaxZoom = 800;
}  // namespace

// The window's editing unit: the views are refreshed by repainting them; opening a card (a
// double click on a label) shows it in the card editor.
class TShellEditingUnit : public TEditingUnit {
public:
    explicit TShellEditingUnit(TMainShell& shell) : m_shell(shell) {}
    void Changed() override {
        if (SheetView) SheetView->Invalidate();
        m_shell.m_cardEditor->update();
    }
    void OpenCard(TCardObject* card) override { m_shell.ShowCardEditor(card); }

private:
    TMainShell& m_shell;
};

TMainShell::TMainShell(TEnviron& environ) : m_environ(environ) {
    setWindowTitle(QApplication::applicationDisplayName());

    m_unit = std::make_unique<TShellEditingUnit>(*this);
    m_sheetView = new TInterfacedSheetEditor(this);
    m_unit->SheetView = m_sheetView;
    m_sheetView->SetEditingUnit(m_unit.get());
    m_views = new QStackedWidget(this);
    m_views->addWidget(m_sheetView->OuterPanel());
    m_cardEditor = new TCardEditor(this);
    m_cardEditor->Context = &m_unit->DrawingContext();
    m_views->addWidget(m_cardEditor->OuterPanel());
    setCentralWidget(m_views);
    m_sheetView->SetVisible(true);
    buildDrawModeBar();

    m_paperLabel = new QLabel(this);
    statusBar()->addWidget(m_paperLabel, 1);

    QMenu* file = menuBar()->addMenu(QStringLiteral(u"ファイル(&F)"));
    QAction* newDoc = file->addAction(QStringLiteral(u"新規作成(&N)..."), this, &TMainShell::newClicked);
    newDoc->setObjectName(QStringLiteral("NewAction"));
    newDoc->setShortcut(QKeySequence::New);
    QAction* open = file->addAction(QStringLiteral(u"開く(&O)..."), this, &TMainShell::openClicked);
    open->setShortcut(QKeySequence::Open);
    m_print = file->addAction(QStringLiteral(u"印刷(&P)..."), this, &TMainShell::printClicked);
    m_print->setObjectName(QStringLiteral("PrintAction"));
    m_print->setShortcut(QKeySequence::Print);
    m_print->setEnabled(false);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral(u"終了(&X)"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* view = menuBar()->addMenu(QStringLiteral(u"表示(&V)"));
    auto* sides = new QActionGroup(this);
    m_front = view->addAction(QStringLiteral(u"表面(&F)"), this, [this] { m_showBack = false; showSide(); });
    m_back = view->addAction(QStringLiteral(u"裏面(&B)"), this, [this] { m_showBack = true; showSide(); });
    for (QAction* a : {m_front, m_back}) {
        a->setCheckable(true);
        sides->addAction(a);
    }
    m_front->setChecked(true);
    m_back->setEnabled(false);
    view->addSeparator();
    m_sheetAction = view->addAction(QStringLiteral(u"シート表示(&S)"), this, [this] { ShowSheetView(); });
    m_cardAction = view->addAction(QStringLiteral(u"カード編集(&E)"), this, [this] {
        if (m_sheetView->CurrentCard()) ShowCardEditor(m_sheetView->CurrentCard());
    });
    for (QAction* a : {m_sheetAction, m_cardAction}) a->setCheckable(true);
    m_sheetAction->setChecked(true);
    view->addSeparator();
    QAction* zoomIn = view->addAction(QStringLiteral(u"拡大(&I)"), this, [this] {
        const int m = m_sheetView->Magnification();
        setZoom(m > 0 ? m * 5 / 4 : 125);
    });
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    QAction* zoomOut = view->addAction(QStringLiteral(u"縮小(&O)"), this, [this] {
        const int m = m_sheetView->Magnification();
        setZoom(m > 0 ? m * 4 / 5 : 80);
    });
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    QMenu* zoom = view->addMenu(QStringLiteral(u"表示倍率(&Z)"));
    for (int m : {50, 100, 150, 200, 250, 300})
        zoom->addAction(QStringLiteral(u"%1%").arg(m), this, [this, m] { setZoom(m); });
    zoom->addSeparator();
    zoom->addAction(QStringLiteral(u"狭い方に合わせる"), this, [this] { setZoom(kFitNarrower); });
    zoom->addAction(QStringLiteral(u"幅で調節"), this, [this] { setZoom(kFitWidth); });
    zoom->addAction(QStringLiteral(u"高さで調節"), this, [this] { setZoom(kFitHeight); });
    view->addAction(QStringLiteral(u"実寸(&A)"), this, [this] { setZoom(100); });

    QMenu* tools = menuBar()->addMenu(QStringLiteral(u"ツール(&T)"));
    tools->addAction(QStringLiteral(u"環境設定(&E)..."), this, [this] { ShowSettingsDialog(m_environ, this); });

    QMenu* help = menuBar()->addMenu(QStringLiteral(u"ヘルプ(&H)"));
    help->addAction(QStringLiteral(u"バージョン情報(&A)..."), this, [this] {
        QMessageBox::about(this, QApplication::applicationDisplayName(),
                           QStringLiteral(u"モリバンテラ２ for Linux\nバージョン %1").arg(QApplication::applicationVersion()));
    });

    resize(1024, 768);
    ApplyWindowSetting(m_environ.MainWindow(), *this);
}

TMainShell::~TMainShell() {
    m_cardEditor->SetCard(nullptr);
    delete m_cardEditor->OuterPanel();
    // The view lets go of the sheet and the unit before either goes.
    m_unit->SetSheet(nullptr);
    m_sheetView->SetEditingUnit(nullptr);
    m_unit->SheetView = nullptr;
    delete m_sheetView->OuterPanel();
}

bool TMainShell::OpenDocument(const QString& fileName) {
    std::unique_ptr<TSheetObject> sheet;
    {
        TBusyScope busy;
        sheet = TSheetObject::LoadFromFile(fileName);  // failures are shown by the loader
    }
    if (!sheet) return false;
    ShowDocument(std::move(sheet));
    return true;
}

void TMainShell::ShowDocument(std::unique_ptr<TSheetObject> sheet) {
    ShowSheetView();
    m_unit->SetCard(nullptr);
    m_unit->SetSheet(nullptr);
    m_sheet = std::move(sheet);
    m_showBack = false;
    m_front->setChecked(true);
    m_back->setEnabled(m_sheet->BackSide);
    m_print->setEnabled(true);
    setWindowTitle(m_sheet->GetTitle() + QStringLiteral(u" - ") + QApplication::applicationDisplayName());
    m_paperLabel->setText(m_sheet->PaperType()->Group + QStringLiteral(u" / ") + m_sheet->PaperType()->Name);
    showSide();
}

void TMainShell::newClicked() {
    if (auto sheet = RunNewSheetDialog(this)) ShowDocument(std::move(sheet));
}

void TMainShell::openClicked() {
    QString folder;
    if (m_environ.HasPaths()) folder = m_environ.GetDocumentFolder();
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral(u"開く"), folder,
                                                      QStringLiteral(u"モリバンテラ文書 (*.vmd *.VMD);;すべてのファイル (*)"));
    if (!name.isEmpty()) OpenDocument(name);
}

void TMainShell::printClicked() {
    if (!m_sheet) return;
    QPrinter printer(QPrinter::HighResolution);
    TQtPrinterDevice paper(printer);
    paper.SetPaper(PrintedPaperSize(*m_sheet));
    TPrintingInfo& info = m_sheet->PrintingInfo;
    printer.setCopyCount(std::max(info.copies, 1));
    printer.setCollateCopies(info.collate);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral(u"印刷"));
    if (dialog.exec() != QDialog::Accepted) return;
    // The copies chosen in the dialog are made by the commander (copy by copy) or the printer.
    info.copies = std::max(printer.copyCount(), 1);
    info.collate = printer.collateCopies();
    printer.setCopyCount(1);
    PrintOn(printer);
}

int TMainShell::PrintOn(QPrinter& printer) {
    if (!m_sheet) return 0;
    // A PDF file makes no copies itself: they are printed copy by copy.
    if (printer.outputFormat() == QPrinter::PdfFormat) m_sheet->PrintingInfo.collate = true;
    try {
        TPrintDocument document(*m_sheet);
        TQtPrinterDevice device(printer);
        TPrintCommander commander(device, UserPrompt());
        commander.JobTitle = m_sheet->GetTitle();
        commander.OnProgress = [this](TPrintCommander&, int64_t done, int64_t total) {
            statusBar()->showMessage(QStringLiteral(u"印刷中 %1 / %2").arg(done).arg(total));
        };
        const int pages = commander.Print(document);
        if (pages > 0) device.Finish();
        statusBar()->showMessage(pages > 0 ? QStringLiteral(u"印刷しました") : QStringLiteral(u"印刷を中止しました"), 5000);
        return pages;
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
        return 0;
    }
}

void TMainShell::showSide() {
    if (!m_sheet) return;
    m_sheetView->SetShowBack(m_showBack && m_sheet->BackSide);
    m_unit->SetSheet(m_sheet.get());
    TCardObjList* cards = m_sheetView->ShownCards();
    m_unit->SetCard(cards && !cards->IsEmpty() ? &cards->Items(0) : nullptr);
    showStatus();
}

void TMainShell::showStatus() {
    const int m = m_sheetView->Magnification();
    const QString zoom = m > 0 ? QStringLiteral(u"%1%").arg(m)
                       : m == kFitNarrower ? QStringLiteral(u"狭い方に合わせる")
                       : m == kFitWidth    ? QStringLiteral(u"幅で調節")
                                           : QStringLiteral(u"高さで調節");
    statusBar()->showMessage(QStringLiteral(u"%1  %2").arg(m_showBack ? QStringLiteral(u"裏面") : QStringLiteral(u"表面"), zoom));
}

void TMainShell::setZoom(int magnification) {
    m_sheetView->SetMagnification(magnification > 0 ? std::clamp(magnification, kMinZoom, kMaxZoom) : magnification);
    showStatus();
}

void TMainShell::closeEvent(QCloseEvent* event) {
    // Our data on the clipboard: ask whether a clipboard manager is to keep it.
    if (TOleTransferManager::Available() && !ConfirmClipboardOnExit(UserPrompt(), ClipboardManagerAvailable())) {
        event->ignore();
        return;
    }
    TakeWindowSetting(m_environ.MainWindow(), *this);
    m_environ.Save();
    event->accept();
}

void TMainShell::buildDrawModeBar() {
    m_drawModeBar = addToolBar(QStringLiteral(u"描画"));
    m_drawModeBar->setObjectName(QStringLiteral("DrawModeBar"));
    auto* group = new QActionGroup(this);
    auto add = [&](const QString& text, int mode) {
        QAction* a = m_drawModeBar->addAction(text, this, [this, mode] { m_cardEditor->SetDrawMode(mode); });
        a->setCheckable(true);
        a->setData(mode);
        group->addAction(a);
        return a;
    };
    add(QStringLiteral(u"選択"), -1)->setChecked(true);
    const std::vector<TDrawModeDef>& modes = DefaultDrawModes();
    for (size_t i = 0; i < modes.size(); ++i) add(modes[i].Hint, static_cast<int>(i))->setToolTip(modes[i].Hint);
    // The editor goes back to selection after each object: the bar follows.
    m_cardEditor->OnDrawModeChanged = [group](int mode) {
        for (QAction* a : group->actions())
            if (a->data().toInt() == mode) a->setChecked(true);
    };
    m_drawModeBar->setEnabled(false);
}

void TMainShell::ShowCardEditor(TCardObject* card) {
    if (!card) return;
    m_cardEditor->SetCard(card);
    m_views->setCurrentWidget(m_cardEditor->OuterPanel());
    m_cardEditor->FrameResize();
    m_drawModeBar->setEnabled(true);
    m_cardAction->setChecked(true);
    m_sheetAction->setChecked(false);
    m_cardEditor->setFocus();
}

void TMainShell::ShowSheetView() {
    m_cardEditor->SetDrawMode(-1);
    m_cardEditor->SetCard(nullptr);
    m_views->setCurrentWidget(m_sheetView->OuterPanel());
    m_drawModeBar->setEnabled(false);
    m_sheetAction->setChecked(true);
    m_cardAction->setChecked(false);
    m_sheetView->Invalidate();
}
