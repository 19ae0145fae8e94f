#include "app/MainShell.h"

#include "document/sheet/PrintedSide.h"
#include "document/sheet/SheetObject.h"
#include "edition/ui/PrintDlg.h"
#include "foundation/Environ.h"
#include "foundation/UserPrompt.h"
#include "foundation/ui/EnvironDlg.h"
#include "foundation/ui/WindowPlacement.h"
#include "paper/PaperDef.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollArea>
#include <QStatusBar>

namespace {
constexpr int kScreenDpi = 96;
constexpr int kMinZoom = 25, kMaxZoom = 400;
}  // namespace

TMainShell::TMainShell(TEnviron& environ) : m_environ(environ) {
    setWindowTitle(QApplication::applicationDisplayName());

    m_view = new QLabel(this);
    m_view->setObjectName(QStringLiteral("SideView"));
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setText(QStringLiteral(u"ファイル メニューの「開く」で文書を開いてください"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("SideScroll"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);
    m_view->adjustSize();
    setCentralWidget(m_scroll);

    m_paperLabel = new QLabel(this);
    statusBar()->addWidget(m_paperLabel, 1);

    QMenu* file = menuBar()->addMenu(QStringLiteral(u"ファイル(&F)"));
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
    QAction* zoomIn = view->addAction(QStringLiteral(u"拡大(&I)"), this, [this] { setZoom(m_zoomPercent * 5 / 4); });
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    QAction* zoomOut = view->addAction(QStringLiteral(u"縮小(&O)"), this, [this] { setZoom(m_zoomPercent * 4 / 5); });
    zoomOut->setShortcut(QKeySequence::ZoomOut);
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

TMainShell::~TMainShell() = default;

bool TMainShell::OpenDocument(const QString& fileName) {
    std::unique_ptr<TSheetObject> sheet;
    {
        TBusyScope busy;
        sheet = TSheetObject::LoadFromFile(fileName);  // failures are shown by the loader
    }
    if (!sheet) return false;
    m_sheet = std::move(sheet);
    m_showBack = false;
    m_front->setChecked(true);
    m_back->setEnabled(m_sheet->BackSide);
    m_print->setEnabled(true);
    m_preview->setEnabled(true);
    setWindowTitle(m_sheet->GetTitle() + QStringLiteral(u" - ") + QApplication::applicationDisplayName());
    m_paperLabel->setText(m_sheet->PaperType()->Group + QStringLiteral(u" / ") + m_sheet->PaperType()->Name);
    showSide();
    return true;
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
    const int dpi = std::max(1, kScreenDpi * m_zoomPercent / 100);
    try {
        TBusyScope busy;
        const auto recording = RecordPrintedSide(*m_sheet, m_showBack && m_sheet->BackSide, 0, false);
        const QImage image = RenderPrintedSide(*recording, PrintedPaperSize(*m_sheet), dpi);
        m_view->setPixmap(QPixmap::fromImage(image));
        m_view->adjustSize();
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
    }
    statusBar()->showMessage(QStringLiteral(u"%1  %2%").arg(m_showBack ? QStringLiteral(u"裏面") : QStringLiteral(u"表面")).arg(m_zoomPercent));
}

void TMainShell::setZoom(int percent) {
    m_zoomPercent = std::clamp(percent, kMinZoom, kMaxZoom);
    showSide();
}

void TMainShell::closeEvent(QCloseEvent* event) {
    TakeWindowSetting(m_environ.MainWindow(), *this);
    m_environ.Save();
    event->accept();
}
