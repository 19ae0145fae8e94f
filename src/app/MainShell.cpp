/*
 * Builds the main window and connects it to TMainControl, which owns the open documents. Menu
 * commands, drops and handed-over command lines go to the control. It answers through the
 * IMainControlView methods here, which ask for file names, switch the shown sheet and refresh
 * captions and commands. A stack holds the sheet view and the card editor, and one editing unit
 * carries the current sheet and card for the sheet view and lends the editor its drawing context.
 * A sheet becoming current runs through ShowSheet, ShowSheetView and showSide, while opening a
 * card leads to ShowCardEditor.
 */
#include "app/MainShell.h"

#include "editor/CardEditor.h"
#include "editor/EditingUnit.h"
#include "editor/SheetEditor.h"
#include "editor/TVSheetEdPainter.h"

#include "document/sheet/PrintedSide.h"
#include "editor/ClipboardTransfer.h"
#include "document/sheet/SheetObject.h"
#include "edition/PrintDocument.h"
#include "foundation/Environ.h"
#include "foundation/UserPrompt.h"
#include "foundation/ui/EnvironDlg.h"
#include "foundation/ui/WindowPlacement.h"
#include "paper/PaperDef.h"
#include "document/sheet/CardObject.h"
#include "editor/BackSetDlg.h"
#include "editor/GuideGridDlg.h"
#include "edition/ui/PrintDlg.h"
#include "paper/ui/PaperSelectDlg.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <utility>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>

namespace {
// Limits in percent. setZoom applies them to positive values only, because the fit modes share the
// same integer.
constexpr int kMinZoom = 25, kMaxZoom = 800;
}  // namespace

// The window's editing unit: the views are refreshed by repainting them; opening a card (a
// double click on a label) shows it in the card editor.
class TShellEditingUnit : public TEditingUnit {
public:
    explicit TShellEditingUnit(TMainShell& shell) : m_shell(shell) {}
    // The sheet view is tested because its pointer is set after the unit is made and cleared again
    // in the window's destructor.
    void Changed() override {
        if (SheetView) SheetView->Invalidate();
        m_shell.m_cardEditor->update();
    }
    void OpenCard(TCardObject* card) override { m_shell.ShowCardEditor(card); }

private:
    TMainShell& m_shell;
};

// The order matters: the unit comes first because the sheet view is attached to it and the card
// editor borrows its drawing context, and the editor must exist before buildDrawModeBar hangs a
// callback on it.
TMainShell::TMainShell(TEnviron& environ) : m_environ(environ) {
    setWindowTitle(QApplication::applicationDisplayName());

    m_unit = std::make_unique<TShellEditingUnit>(*this);
    m_sheetView = new TInterfacedSheetEditor(this);
    m_sheetView->SetPainter(std::make_unique<TTVSheetEdPainter>());  // each label shows its merge record
    m_sheetView->SetDragDropper(std::make_unique<TTVSheetEdDragDropper>());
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

    // No sheet may be added until the menus below are built, since ShowSheet checks m_front and
    // UpdateCommands goes through the file and card actions.
    m_control = std::make_unique<TMainControl>(static_cast<IMainControlView&>(*this));
    // 新規作成 runs the paper selection.
    struct TShellOpenSheets : TOpenSheetList {
        QWidget* parent;
        std::unique_ptr<TSheetObject> NewSheet() override { return RunNewSheetDialog(parent); }
    };
    auto openSheets = std::make_unique<TShellOpenSheets>();
    // Set before the move below, which leaves openSheets empty. The member has no initial value of
    // its own, and the dialog uses it as its parent.
    openSheets->parent = this;
    m_control->SetOpenSheets(std::move(openSheets));
    setAcceptDrops(true);

    QMenu* file = menuBar()->addMenu(QStringLiteral(u"ファイル(&F)"));
    QAction* newDoc = file->addAction(QStringLiteral(u"新規作成(&N)..."), this, &TMainShell::newClicked);
    newDoc->setObjectName(QStringLiteral("NewAction"));
    newDoc->setShortcut(QKeySequence::New);
    QAction* open = file->addAction(QStringLiteral(u"開く(&O)..."), this, [this] { m_control->OpenDocument(); });
    open->setObjectName(QStringLiteral("OpenAction"));
    open->setShortcut(QKeySequence::Open);
    QAction* add = file->addAction(QStringLiteral(u"追加して開く(&D)..."), this, [this] { m_control->OpenDocumentAdd(); });
    add->setObjectName(QStringLiteral("OpenAddAction"));
    m_save = file->addAction(QStringLiteral(u"上書き保存(&S)"), this, [this] { m_control->Save(); });
    m_save->setObjectName(QStringLiteral("SaveAction"));
    m_save->setShortcut(QKeySequence::Save);
    m_saveAs = file->addAction(QStringLiteral(u"名前を付けて保存(&A)..."), this, [this] { m_control->SaveAs(); });
    m_saveAs->setObjectName(QStringLiteral("SaveAsAction"));
    m_print = file->addAction(QStringLiteral(u"印刷(&P)..."), this, &TMainShell::printClicked);
    m_print->setObjectName(QStringLiteral("PrintAction"));
    m_print->setShortcut(QKeySequence::Print);
    m_print->setEnabled(false);
    m_preview = file->addAction(QStringLiteral(u"印刷プレビュー(&V)..."), this, &TMainShell::previewClicked);
    m_preview->setObjectName(QStringLiteral("PreviewAction"));
    m_preview->setEnabled(false);
    file->addSeparator();
    // Goes through QWidget::close so that quitting runs closeEvent and its questions.
    QAction* quit = file->addAction(QStringLiteral(u"終了(&X)"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    // The grid, guides and background of the current card (the label chosen in the sheet view).
    QMenu* edit = menuBar()->addMenu(QStringLiteral(u"編集(&E)"));
    // The positions count: the object names below are given by index, 0 for the grid, 1 for the
    // guides and 2 for the background.
    m_cardActions = {
        edit->addAction(QStringLiteral(u"グリッドの設定(&G)..."), this, [this] {
            if (Sheet() && EditGrid(*Sheet(), this)) showSide();
        }),
        edit->addAction(QStringLiteral(u"ｶﾞｲﾄﾞﾊﾞｰの設定(&U)..."), this, [this] {
            TLabelGeometry g;
            if (TCardObject* card = currentCard()) {
                card->GetGeometry(g);
                EditGuides(*Sheet(), {g.Width, g.Height}, {g.InnerX, g.InnerY}, this);
            }
        }),
        edit->addAction(QStringLiteral(u"ラベル柄(&B)..."), this, [this] {
            if (TCardObject* card = currentCard(); card && EditLabelBackground(*card, this)) showSide();
        }),
    };
    for (QAction* a : m_cardActions) a->setEnabled(false);
    m_cardActions[0]->setObjectName(QStringLiteral("GridAction"));
    m_cardActions[1]->setObjectName(QStringLiteral("GuideAction"));
    m_cardActions[2]->setObjectName(QStringLiteral("BackAction"));

    QMenu* view = menuBar()->addMenu(QStringLiteral(u"表示(&V)"));
    // The group is exclusive, so checking m_front alone also unchecks m_back. setChecked does not
    // emit triggered, so ShowSheet can reset the mark without running these lambdas.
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
    // These two are in no group, so ShowCardEditor and ShowSheetView set both marks themselves.
    for (QAction* a : {m_sheetAction, m_cardAction}) a->setCheckable(true);
    m_sheetAction->setChecked(true);
    view->addSeparator();
    // Steps by a quarter in whole numbers: 100 becomes 125, then 156. From a fit mode, which has
    // no percentage to scale, it starts at 125.
    QAction* zoomIn = view->addAction(QStringLiteral(u"拡大(&I)"), this, [this] {
        const int m = m_sheetView->Magnification();
        setZoom(m > 0 ? m * 5 / 4 : 125);
    });
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    // Integer division makes this no exact inverse of zooming in: 125 goes up to 156, and 156
    // comes back down to 124. From a fit mode it starts at 80.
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

    m_documents = menuBar()->addMenu(QStringLiteral(u"ウィンドウ(&W)"));
    m_documents->setObjectName(QStringLiteral("DocumentMenu"));
    // Filled each time it opens, so titles, change marks and the check on the current sheet are up
    // to date without tracking every change.
    connect(m_documents, &QMenu::aboutToShow, this, &TMainShell::fillDocumentMenu);

    QMenu* tools = menuBar()->addMenu(QStringLiteral(u"ツール(&T)"));
    tools->addAction(QStringLiteral(u"環境設定(&E)..."), this, [this] { ShowSettingsDialog(m_environ, this); });

    QMenu* help = menuBar()->addMenu(QStringLiteral(u"ヘルプ(&H)"));
    help->addAction(QStringLiteral(u"バージョン情報(&A)..."), this, [this] {
        QMessageBox::about(this, QApplication::applicationDisplayName(),
                           QStringLiteral(u"モリバンテラ２ for Linux\nバージョン %1").arg(QApplication::applicationVersion()));
    });

    // The default size comes first so that whatever ApplyWindowSetting applies from the
    // environment wins over it.
    resize(1024, 768);
    ApplyWindowSetting(m_environ.MainWindow(), *this);
    UpdateCommands();
}

// The views are deleted by hand because Qt would delete child widgets only in the base destructor,
// after m_unit and m_control are already gone. The card editor goes first, then the unit drops its
// card and sheet. Only after that does resetting the control free the sheets, which its slots own.
// The sheet view and the unit are unlinked in both directions before the last panel is deleted.
TMainShell::~TMainShell() {
    m_cardEditor->SetCard(nullptr);
    delete m_cardEditor->OuterPanel();
    // The view lets go of the sheet and the unit before either goes.
    m_unit->SetCard(nullptr);
    m_unit->SetSheet(nullptr);
    m_control.reset();
    m_sheetView->SetEditingUnit(nullptr);
    m_unit->SheetView = nullptr;
    delete m_sheetView->OuterPanel();
}

bool TMainShell::OpenDocument(const QString& fileName) {
    TBusyScope busy;
    const bool ok = m_control->OpenFile(fileName);  // failures are shown by the loader
    // Runs after a failed load too, so caption and commands match whatever sheet is current then.
    UpdateCommands();
    return ok;
}

void TMainShell::ShowDocument(std::unique_ptr<TSheetObject> sheet) { m_control->AddSheet(std::move(sheet)); }

// The control calls this before it frees a shown sheet, so on return nothing here may still point
// to the old one: ShowSheetView takes the card from the editor, and the unit is emptied before the
// new sheet is set. The flag and the card index are ignored. The side goes back to the front,
// since the new sheet may have no back. With no sheet, the label is cleared and the empty view
// repainted.
void TMainShell::ShowSheet(TSheetObject* sheet, bool, int) {
    // A sheet becoming current is shown in the sheet view; a double click opens a card.
    ShowSheetView();
    m_unit->SetCard(nullptr);
    m_unit->SetSheet(nullptr);
    m_showBack = false;
    m_front->setChecked(true);
    if (!sheet) {
        m_paperLabel->clear();
        m_sheetView->Invalidate();
        return;
    }
    m_paperLabel->setText(sheet->PaperType()->Group + QStringLiteral(u" / ") + sheet->PaperType()->Name);
    showSide();
}

// Saving is enabled for any current sheet, changed or not. The back side can be chosen only where
// the sheet has one, the same condition showSide tests before showing it.
void TMainShell::UpdateCommands() {
    const TSheetObject* sheet = Sheet();
    const QString app = QStringLiteral(u"モリバンテラ２");
    setWindowTitle(sheet ? app + QStringLiteral(u" - ") + sheet->GetTitle() : app);
    for (QAction* a : {m_print, m_preview, m_save, m_saveAs}) a->setEnabled(sheet != nullptr);
    for (QAction* a : m_cardActions) a->setEnabled(sheet != nullptr);
    m_back->setEnabled(sheet && sheet->BackSide);
}

void TMainShell::fillDocumentMenu() {
    m_documents->clear();
    for (const auto& slot : m_control->Slots()) {
        TSheetObject* sheet = slot->sheet.get();
        QString title = sheet->GetTitle();
        if (sheet->IsModified()) title += QStringLiteral(" *");
        // The action holds a bare pointer that may outlive its sheet, so it is only compared with
        // the open slots and never dereferenced here.
        QAction* a = m_documents->addAction(title, this, [this, sheet] {
            for (const auto& s : m_control->Slots())
                if (s->sheet.get() == sheet) m_control->SetCurrentSheet(sheet);  // still open
        });
        a->setCheckable(true);
        a->setChecked(sheet == Sheet());
    }
    if (m_control->Slots().empty()) m_documents->addAction(QStringLiteral(u"なし"))->setEnabled(false);
}

// An empty result, when the environment has no paths, leaves the start folder to Qt.
QString TMainShell::documentFolder() const {
    return m_environ.HasPaths() ? m_environ.GetDocumentFolder() : QString();
}

// The folder argument is not used: the dialog starts at the sheet's own file name or, without one,
// in the environment's document folder. A name typed without a suffix gets one, so "cards" becomes
// "cards.VMD". An empty result means cancelled.
QString TMainShell::AskSaveFileName(const QString&, const QString& fileName) {
    const QString start = fileName.isEmpty() ? documentFolder() : fileName;
    QFileDialog dialog(this, QStringLiteral(u"名前を付けて保存"), start, QStringLiteral(u"モリバンテラ２ (*.VMD *.vmd)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("VMD"));
    // The control asks about overwriting and about other open documents itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString TMainShell::AskOpenFileName(const QString&) {
    return QFileDialog::getOpenFileName(this, QStringLiteral(u"開く"), documentFolder(),
                                        QStringLiteral(u"モリバンテラ２ (*.VMD *.vmd);;すべてのファイル (*)"));
}

void TMainShell::BringToFront() {
    // Raising or activating a window does not restore a minimized one, so that is done first.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

// A damaged block is dropped whole and does not even raise the window. Files are appended to the
// queue, so blocks arriving while a dialog is open keep their order. The started flag is decoded
// but not used here.
void TMainShell::ReceiveCommandLine(const QByteArray& block) {
    QStringList files;
    bool started = false;
    if (!DecodeCommandLine(block, files, started)) return;
    m_pendingFiles += files;
    BringToFront();
    processPending();
}

void TMainShell::processPending() {
    // Several retry timers can be pending when more than one block arrived during a dialog. The
    // first to get through takes the whole queue and the later ones stop here.
    if (m_pendingFiles.isEmpty()) return;
    if (QApplication::activeModalWidget()) {
        // Not while a dialog is open: kept and opened once it is closed.
        statusBar()->showMessage(QStringLiteral(u"ダイアログ表示中は処理できません"), 3000);
        QTimer::singleShot(500, this, &TMainShell::processPending);
        return;
    }
    // The queue is emptied before the files are opened, so a block that arrives while the control
    // is asking a question starts a new queue and no file is handled twice.
    const QStringList files = std::exchange(m_pendingFiles, {});
    m_control->ProcessCommandLine(files, false);
}

void TMainShell::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// dragEnterEvent accepts any URL, so the ones that are not local files are sorted out here. The
// final false tells the control that the drop hit the window and not the card editor.
void TMainShell::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    m_control->DropFiles(files, event->position().toPoint(), false);
}

void TMainShell::newClicked() { m_control->NewDocument(); }

// Without a chosen label this falls back to the first card of the side being shown, and gives null
// when there is no sheet or that side has no cards. The card belongs to the sheet, so the pointer
// must not be kept past it.
TCardObject* TMainShell::currentCard() {
    TSheetObject* sheet = Sheet();
    if (!sheet) return nullptr;
    if (TCardObject* card = m_unit->Card()) return card;  // the label chosen in the sheet view
    TCardObjList& cards = m_showBack && sheet->BackSide ? sheet->BackCards() : sheet->FrontCards();
    return cards.Count() > 0 ? &cards.Items(0) : nullptr;
}

void TMainShell::printClicked() {
    if (TSheetObject* sheet = Sheet()) ExecutePrintDialog(*sheet, this);
}

void TMainShell::previewClicked() {
    if (TSheetObject* sheet = Sheet()) ExecutePrintPreview(*sheet, this);
}

// The side is set before ShownCards is asked, as the list depends on it. Each call selects the
// first card of that side again, or none when the list is missing or empty.
void TMainShell::showSide() {
    TSheetObject* sheet = Sheet();
    if (!sheet) return;
    m_sheetView->SetShowBack(m_showBack && sheet->BackSide);
    m_unit->SetSheet(sheet);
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

// Values of zero or below are fit modes and pass unchanged, since clamping would turn them into 25
// percent. Percentages are limited: zooming in from 800 asks for 1000 and stays at 800.
void TMainShell::setZoom(int magnification) {
    m_sheetView->SetMagnification(magnification > 0 ? std::clamp(magnification, kMinZoom, kMaxZoom) : magnification);
    showStatus();
}

void TMainShell::closeEvent(QCloseEvent* event) {
    // Every question first (the save questions, then whether a clipboard manager is to keep
    // our data); only when none was cancelled are the documents freed.
    const bool close = m_control->CloseQuery([] {
        // True lets the close go on. When the transfer manager is not available, the clipboard
        // question is skipped.
        return !TOleTransferManager::Available() || ConfirmClipboardOnExit(UserPrompt(), ClipboardManagerAvailable());
    });
    if (!close) {
        // Qt delivers a close event already accepted, so a cancelled close has to be refused
        // explicitly.
        event->ignore();
        return;
    }
    // The window state is taken only on a real close, and before Save so that it is stored with
    // the rest.
    TakeWindowSetting(m_environ.MainWindow(), *this);
    m_environ.Save();
    event->accept();
}

void TMainShell::buildDrawModeBar() {
    m_drawModeBar = addToolBar(QStringLiteral(u"描画"));
    m_drawModeBar->setObjectName(QStringLiteral("DrawModeBar"));
    auto* group = new QActionGroup(this);
    // Each action carries its mode as data, which lets the callback below find the button for a
    // mode. Mode -1 is selection, and the others are indexes into DefaultDrawModes, so the order
    // of that list decides the numbers.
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

// The frame is resized and the focus set only after the editor's page has become the visible one.
// The drawing bar is enabled here and disabled again by ShowSheetView.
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

// Puts the editor back to selection and takes its card away before switching pages. ShowSheet
// relies on this, because the card's sheet may be freed right afterwards.
void TMainShell::ShowSheetView() {
    m_cardEditor->SetDrawMode(-1);
    m_cardEditor->SetCard(nullptr);
    m_views->setCurrentWidget(m_sheetView->OuterPanel());
    m_drawModeBar->setEnabled(false);
    m_sheetAction->setChecked(true);
    m_cardAction->setChecked(false);
    m_sheetView->Invalidate();
}
