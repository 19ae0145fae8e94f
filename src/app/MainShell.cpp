#include "app/MainShell.h"

#include "editor/EditingUnit.h"
#include "editor/SheetEditor.h"

#include "document/sheet/PrintedSide.h"
#include "editor/ClipboardTransfer.h"
#include "document/sheet/SheetObject.h"
#include "document/sheet/CardObject.h"
#include "edition/PrintDocument.h"
#include "editor/BackSetDlg.h"
#include "editor/GuideGridDlg.h"
#include "edition/ui/PrintDlg.h"
#include "foundation/Environ.h"
#include "foundation/UserPrompt.h"
#include "foundation/ui/EnvironDlg.h"
#include "foundation/ui/WindowPlacement.h"
#include "paper/PaperDef.h"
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
#include <QStatusBar>

namespace {
constexpr int kMinZoom = 25, kMaxZoom = 800;
}  // namespace

// The window's editing unit: the views are refreshed by repainting the sheet view; opening a card
// waits for the card editor and says so in the status bar.
class TShellEditingUnit : public TEditingUnit {
public:
    explicit TShellEditingUnit(TMainShell& shell) : m_shell(shell) {}
    void Changed() override {
        if (SheetView) SheetView->Invalidate();
    }
    void OpenCard(TCardObject*) override {
        m_shell.statusBar()->showMessage(QStringLiteral(u"カードの編集画面はまだありません"), 3000);
    }

private:
    TMainShell& m_shell;
};

TMainShell::TMainShell(TEnviron& environ) : m_environ(environ) {
    setWindowTitle(QApplication::applicationDisplayName());

    m_unit = std::make_unique<TShellEditingUnit>(*this);
    m_sheetView = new TInterfacedSheetEditor(this);
    m_unit->SheetView = m_sheetView;
    m_sheetView->SetEditingUnit(m_unit.get());
    setCentralWidget(m_sheetView->OuterPanel());
    m_sheetView->SetVisible(true);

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
    m_preview = file->addAction(QStringLiteral(u"印刷プレビュー(&V)..."), this, &TMainShell::previewClicked);
    m_preview->setObjectName(QStringLiteral("PreviewAction"));
    m_preview->setEnabled(false);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral(u"終了(&X)"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    // The grid, guides and background of the current card (card 0 until the sheet view chooses one).
    QMenu* edit = menuBar()->addMenu(QStringLiteral(u"編集(&E)"));
    m_cardActions = {
        edit->addAction(QStringLiteral(u"グリッドの設定(&G)..."), this, [this] {
            if (m_sheet && EditGrid(*m_sheet, this)) showSide();
        }),
        edit->addAction(QStringLiteral(u"ｶﾞｲﾄﾞﾊﾞｰの設定(&U)..."), this, [this] {
            TLabelGeometry g;
            if (TCardObject* card = currentCard()) {
                card->GetGeometry(g);
                EditGuides(*m_sheet, {g.Width, g.Height}, {g.InnerX, g.InnerY}, this);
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
    m_unit->SetCard(nullptr);
    m_unit->SetSheet(nullptr);
    m_sheet = std::move(sheet);
    m_showBack = false;
    m_front->setChecked(true);
    m_back->setEnabled(m_sheet->BackSide);
    m_print->setEnabled(true);
    for (QAction* a : m_cardActions) a->setEnabled(currentCard() != nullptr);
    m_preview->setEnabled(true);
    setWindowTitle(m_sheet->GetTitle() + QStringLiteral(u" - ") + QApplication::applicationDisplayName());
    m_paperLabel->setText(m_sheet->PaperType()->Group + QStringLiteral(u" / ") + m_sheet->PaperType()->Name);
    showSide();
}

void TMainShell::newClicked() {
    if (auto sheet = RunNewSheetDialog(this)) ShowDocument(std::move(sheet));
}

TCardObject* TMainShell::currentCard() {
    if (!m_sheet) return nullptr;
    if (TCardObject* card = m_unit->Card()) return card;  // the label chosen in the sheet view
    TCardObjList& cards = m_showBack && m_sheet->BackSide ? m_sheet->BackCards() : m_sheet->FrontCards();
    return cards.Count() > 0 ? &cards.Items(0) : nullptr;
}

void TMainShell::openClicked() {
    QString folder;
    if (m_environ.HasPaths()) folder = m_environ.GetDocumentFolder();
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral(u"開く"), folder,
                                                      QStringLiteral(u"モリバンテラ文書 (*.vmd *.VMD);;すべてのファイル (*)"));
    if (!name.isEmpty()) OpenDocument(name);
}

void TMainShell::printClicked() {
    if (m_sheet) ExecutePrintDialog(*m_sheet, this);
}

void TMainShell::previewClicked() {
    if (m_sheet) ExecutePrintPreview(*m_sheet, this);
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
