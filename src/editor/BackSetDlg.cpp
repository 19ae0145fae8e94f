/*
 * Lets the user replace, delete, save or exclude from printing the background of a card, and
 * supplies the picker that finds a new one. TBackSetDlg passes clicks to m_logic and refreshes its
 * controls from it; EditLabelBackground applies the result to the card after OK. TLabelBackDlg
 * offers three sources on tabs plus a scanner button; each route leaves its choice in m_result and
 * closes with Accepted if there is one, and Execute hands it over. The library and scanner hooks
 * are globals consulted while a picker is built, so they must be installed before that.
 */
#include "editor/BackSetDlg.h"

#include "document/sheet/CardObject.h"
#include "foundation/Environ.h"
#include "foundation/LBLEnviron.h"
#include "foundation/UserPrompt.h"
#include "foundation/ui/PaintablePanel.h"
#include "graphics/Canvas.h"
#include "graphics/Illust.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// TLabelBackDlg chooses its first page by this pointer when it is built and reads the pointer
// again in updateOk and Paste. It must stay the same while a picker lives, or SelectedImage could
// be handed a page that the library did not create.
IBackImageLibrary* g_library = nullptr;
IBackImageScanner* g_scanner = nullptr;

constexpr QSize kImagePanel{221, 165};
constexpr int kThumb = 100;

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QString UserIllustFolder() {
    TEnviron* env = Environ();
    return env && env->HasPaths() ? env->GetUserIllustFolder() : QString();
}

// Without autoFillBackground a child widget does not paint the palette's Window colour, and the
// sample would show its parent instead.
void FillSample(QFrame* sample, const QColor& color) {
    sample->setAutoFillBackground(true);
    QPalette p = sample->palette();
    p.setColor(QPalette::Window, color);
    sample->setPalette(p);
}

// A thumbnail of a picture file kept within the square, white around it; a file that cannot be
// read gets an empty square.
QIcon Thumbnail(const QString& fileName) {
    QImage square(kThumb, kThumb, QImage::Format_RGB32);
    square.fill(Qt::white);
    try {
        auto illust = TIllust::FromFile(fileName);
        if (illust->Graphic() && illust->Width() > 0 && illust->Height() > 0) {
            QSize size(illust->Width(), illust->Height());
            // Scaling works both ways: 400 x 200 becomes 100 x 50, centred 25 pixels down, and 50
            // x 50 grows to 100 x 100. A very flat 1000 x 4 would come out as 100 x 0, so
            // expandedTo raises it to 100 x 1 before rendering.
            size.scale(kThumb, kThumb, Qt::KeepAspectRatio);
            const QImage image = illust->Graphic()->RenderImage(size.expandedTo({1, 1}));
            QPainter p(&square);
            p.drawImage((kThumb - image.width()) / 2, (kThumb - image.height()) / 2, image);
        }
    } catch (const Exception&) {
    }
    return QIcon(QPixmap::fromImage(square));
}
}  // namespace

void SetBackImageLibrary(IBackImageLibrary* library) { g_library = library; }
void SetBackImageScanner(IBackImageScanner* scanner) { g_scanner = scanner; }

// ---------------------------------------------------------------------------------------------
// background dialog

QString TBackSetDlg::LabelWord = QStringLiteral(u"ラベル");

// The captions take LabelWord at this moment, so a change of the word shows in dialogs made later,
// not in one already open.
TBackSetDlg::TBackSetDlg(TCardObject& card, IBackImagePicker& picker, QWidget* parent)
    : QDialog(parent), m_logic(card), m_picker(picker) {
    setObjectName(QStringLiteral("BackSetDlg"));
    setWindowTitle(LabelWord + QStringLiteral(u"柄設定"));
    auto* group = new QGroupBox(LabelWord + QStringLiteral(u"柄画像"), this);
    group->setObjectName(QStringLiteral("GroupBox"));
    m_imagePanel = new QLabel(QStringLiteral(u"なし"), group);
    m_imagePanel->setObjectName(QStringLiteral("ImagePanel"));
    m_imagePanel->setAlignment(Qt::AlignCenter);
    m_imagePanel->setFrameShape(QFrame::StyledPanel);
    m_imagePanel->setFrameShadow(QFrame::Sunken);
    m_imagePanel->setFixedSize(kImagePanel);
    // The preview is a child of the label and lies over its text, so "なし" comes into view when
    // updateControls hides the preview.
    m_preview = new TPaintablePanel(m_imagePanel);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setGeometry(m_logic.PreviewRect(kImagePanel));
    m_preview->OnPaint = [this](TPaintablePanel& panel, QPainter& painter) {
        TCanvas canvas(painter, false);
        m_logic.Working().Paint(canvas, TRect::FromQRect(panel.rect()));
    };
    QPushButton* read = Button(group, "ReadBtn", QStringLiteral(u"読込(&R)"));
    m_delete = Button(group, "DeleteBtn", QStringLiteral(u"削除(&D)"));
    m_save = Button(group, "SaveBtn", QStringLiteral(u"画像保存(&S)"));
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_imagePanel);
    auto* groupButtons = new QVBoxLayout;
    groupButtons->addWidget(read);
    groupButtons->addWidget(m_delete);
    groupButtons->addWidget(m_save);
    groupButtons->addStretch();
    groupLayout->addLayout(groupButtons);

    m_noPrint = new QCheckBox(QStringLiteral(u"印刷しない"), this);
    m_noPrint->setObjectName(QStringLiteral("NoPrintCheck"));
    QPushButton* ok = Button(this, "OKBtn", QStringLiteral("OK"));
    QPushButton* cancel = Button(this, "CancelBtn", QStringLiteral(u"ｷｬﾝｾﾙ"));
    ok->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_noPrint);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(group);
    all->addLayout(bottom);

    connect(read, &QPushButton::clicked, this, [this] {
        if (m_logic.Read(m_picker)) updateControls();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_logic.Delete();
        updateControls();
    });
    connect(m_save, &QPushButton::clicked, this, &TBackSetDlg::saveImage);
    // Unlike toggled, clicked is not emitted by setChecked, so updateControls can set the box
    // without calling SetNoPrint back.
    connect(m_noPrint, &QCheckBox::clicked, this, [this](bool checked) { m_logic.SetNoPrint(checked); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    updateControls();
    adjustSize();
    resize(size().expandedTo({335, 235}));
}

// Call this after a change in m_logic that can alter the picture. The final update() is needed
// because swapping one picture for another leaves visibility and geometry as they were.
void TBackSetDlg::updateControls() {
    m_preview->setVisible(m_logic.PreviewVisible() && !m_preview->geometry().isEmpty());
    m_delete->setEnabled(m_logic.DeleteEnabled());
    m_save->setEnabled(m_logic.SaveEnabled());
    m_noPrint->setEnabled(m_logic.NoPrintEnabled());
    m_noPrint->setChecked(m_logic.NoPrintChecked());
    m_preview->update();
}

void TBackSetDlg::saveImage() {
    const QString ext = m_logic.SaveExtension();
    QFileDialog dialog(this, QStringLiteral(u"画像保存"), UserIllustFolder(), m_logic.SaveFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added to a name typed without one: with the extension "BMP", "photo" becomes
    // "photo.bmp", and the existence check below looks at that completed name.
    dialog.setDefaultSuffix(ext.toLower());
    // We ask about overwriting ourselves, in the program's words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString fileName = dialog.selectedFiles().constFirst();
    if (QFileInfo::exists(fileName) &&
        UserPrompt().YesNo(QStringLiteral(u"既存のファイルに上書きして良いのですね？")) != TPromptAnswer::Yes)
        return;
    if (!m_logic.SaveImage(fileName)) UserPrompt().Error(QStringLiteral(u"保存できませんでした"));
}

// Cancel returns before Apply is reached; after OK the answer is Apply's own.
bool EditLabelBackground(TCardObject& card, IBackImagePicker& picker, QWidget* parent) {
    TBackSetDlg dialog(card, picker, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    return dialog.Logic().Apply(card);
}

// One picker serves the whole edit. If the user reads a picture several times, the folder and
// colour chosen before are still set, because Execute resets just the result and the tab.
bool EditLabelBackground(TCardObject& card, QWidget* parent) {
    TLabelBackDlg picker(parent);
    return EditLabelBackground(card, picker, parent);
}

// ---------------------------------------------------------------------------------------------
// picker

TLabelBackDlg::TLabelBackDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LabelBackDlg"));
    setWindowTitle(QStringLiteral(u"画像一覧"));
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabControl"));
    // Tabs and pages are matched by position: this order, the order of the addWidget calls below
    // and the tab constants must agree, as ShowTab uses one number for both. The tab bar is
    // connected further down, so adding the first tab does not call ShowTab before the pages and
    // buttons exist.
    m_tabs->addTab(QStringLiteral(u"   イメージ   "));
    m_tabs->addTab(QStringLiteral(u"     カラー   "));
    m_tabs->addTab(QStringLiteral(u"  他フォルダ   "));
    m_tabs->setDrawBase(false);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Notebook"));
    m_pages->setFrameShape(QFrame::StyledPanel);

    if (g_library) {
        // The callback may run only once m_ok has been made below, because updateOk uses it. A
        // page should therefore report later changes of selection, not its starting state.
        m_libraryPage = g_library->CreatePage(m_pages, [this](bool selected) {
            m_librarySelected = selected;
            updateOk();
        });
    } else {
        auto* empty = new QLabel(m_pages);
        empty->setObjectName(QStringLiteral("LibraryPage"));
        m_libraryPage = empty;
    }
    m_pages->addWidget(m_libraryPage);
    m_pages->addWidget(makeColorPage());
    m_pages->addWidget(makeOtherPage());

    m_ok = Button(this, "OKBtn", QStringLiteral(u"貼り付け"));
    m_ok->setDefault(true);
    QPushButton* cancel = Button(this, "CancelBtn", QStringLiteral(u"ｷｬﾝｾﾙ"));
    m_scan = Button(this, "ScanBtn", QStringLiteral(u"ｽｷｬﾅ読込"));
    m_scan->setEnabled(g_scanner != nullptr);
    auto* buttons = new QVBoxLayout;
    buttons->addSpacing(m_tabs->sizeHint().height());
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_scan);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(m_tabs);
    left->addWidget(m_pages, 1);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(buttons);

    connect(m_tabs, &QTabBar::currentChanged, this, &TLabelBackDlg::ShowTab);
    connect(m_ok, &QPushButton::clicked, this, &TLabelBackDlg::Paste);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_scan, &QPushButton::clicked, this, [this] {
        if (!g_scanner) return;
        // A scan without a picture, or one that yields no background, leaves the picker open. A
        // successful one closes it at once, without going through Paste.
        if (auto image = g_scanner->ScanImage(this)) {
            m_result = ImageBackground(std::move(image));
            if (m_result) QDialog::done(Accepted);
        }
    });

    // This has to come after m_ok is made, because refreshFiles ends in updateOk.
    SetOtherFolder(LastOtherFolder(Environ()));
    ShowTab(kLibraryTab);
    resize(616, 358);
}

TLabelBackDlg::~TLabelBackDlg() = default;

QWidget* TLabelBackDlg::makeColorPage() {
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("ColorPage"));
    m_selectedSample = new QFrame(page);
    m_selectedSample->setObjectName(QStringLiteral("SelectedColor"));
    m_selectedSample->setFrameShape(QFrame::Box);
    m_selectedSample->setFixedSize(160, 100);
    FillSample(m_selectedSample, m_selectedColor);
    auto* samples = new QHBoxLayout;
    for (size_t i = 0; i < kBackColorSamples.size(); ++i) {
        auto* sample = new QFrame(page);
        // The number in the name is the index plus 2, and eventFilter takes the 2 off again:
        // "Shape3" stands for kBackColorSamples[1]. Change both places together.
        sample->setObjectName(QStringLiteral("Shape%1").arg(i + 2));
        sample->setFrameShape(QFrame::Box);
        sample->setFixedSize(50, 50);
        sample->setCursor(Qt::PointingHandCursor);
        FillSample(sample, QColor(kBackColorSamples[i]));
        sample->installEventFilter(this);
        samples->addWidget(sample);
    }
    samples->addStretch();
    QPushButton* palette = Button(page, "ColorPaletteBtn", QStringLiteral(u"カラーパレット"));
    connect(palette, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(m_selectedColor, this, QStringLiteral(u"色の設定"));
        if (chosen.isValid()) SetSelectedColor(chosen);
    });
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(m_selectedSample);
    top->addStretch();
    top->addWidget(palette, 0, Qt::AlignBottom);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(samples);
    layout->addStretch();
    return page;
}

QWidget* TLabelBackDlg::makeOtherPage() {
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("OtherPage"));
    m_folderModel = new QFileSystemModel(page);
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folderModel->setRootPath(QStringLiteral("/"));
    m_folderView = new QTreeView(page);
    m_folderView->setObjectName(QStringLiteral("FolderView"));
    m_folderView->setModel(m_folderModel);
    for (int c = 1; c < m_folderModel->columnCount(); ++c) m_folderView->hideColumn(c);
    m_folderView->header()->hide();
    // Deep folders scroll sideways instead of cutting their names.
    m_folderView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_folderView->header()->setStretchLastSection(false);
    m_folderView->setIndentation(12);
    m_filter = new QComboBox(page);
    m_filter->setObjectName(QStringLiteral("FilterComboBox"));
    // The list is filled before currentIndexChanged is connected, so the first entry does not
    // start refreshFiles while m_files and m_ok are still missing.
    m_filter->addItems(BackFilterNames());
    m_files = new QListWidget(page);
    m_files->setObjectName(QStringLiteral("OtherButtons"));
    m_files->setViewMode(QListView::IconMode);
    m_files->setIconSize({kThumb, kThumb});
    m_files->setGridSize({kThumb + 12, kThumb + 28});
    m_files->setResizeMode(QListView::Adjust);
    m_files->setMovement(QListView::Static);
    m_files->setUniformItemSizes(true);
    auto* leftCol = new QVBoxLayout;
    leftCol->addWidget(m_folderView, 1);
    leftCol->addWidget(m_filter);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(leftCol, 2);
    layout->addWidget(m_files, 3);
    connect(m_folderView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                m_folder = m_folderModel->filePath(index);
                refreshFiles();
            });
    // The model reads folders in the background: the tree opens at the folder once its
    // parents are known.
    connect(m_folderModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // With m_folder "/data/pics/red", the loading of "/data" and later of "/data/pics" each
        // starts a new attempt, while "/music" is ignored.
        if (m_folder.startsWith(loaded)) revealFolder();
    });
    // Its delayed sorting moves rows under a fixed scroll position: keep the chosen folder in view.
    connect(m_folderModel, &QAbstractItemModel::layoutChanged, this, [this] {
        if (m_folderView->currentIndex().isValid()) m_folderView->scrollTo(m_folderView->currentIndex());
    });
    connect(m_filter, &QComboBox::currentIndexChanged, this, &TLabelBackDlg::refreshFiles);
    connect(m_files, &QListWidget::currentItemChanged, this, &TLabelBackDlg::updateOk);
    connect(m_files, &QListWidget::itemDoubleClicked, this, &TLabelBackDlg::Paste);
    return page;
}

// canonicalFilePath resolves links and ".." and answers an empty string for a folder that does not
// exist; the given text is kept then. In that case revealFolder leaves the tree alone, while
// refreshFiles still rebuilds the list from m_folder.
void TLabelBackDlg::SetOtherFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    m_folder = canonical.isEmpty() ? folder : canonical;
    revealFolder();
    refreshFiles();
}

void TLabelBackDlg::revealFolder() {
    const QModelIndex index = m_folderModel->index(m_folder);
    if (!index.isValid()) return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) m_folderView->expand(up);
    // Without the blocker, setting the current index would run the currentChanged handler, which
    // builds the thumbnail list again although the folder is the same.
    const QSignalBlocker quiet(m_folderView->selectionModel());
    m_folderView->setCurrentIndex(index);
    // Scrolled once the tree has its size.
    QTimer::singleShot(0, m_folderView, [view = m_folderView, index = QPersistentModelIndex(index)] {
        // The persistent index follows its row if the model sorts before the timer fires, and
        // turns invalid if the row goes away.
        if (index.isValid()) view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    });
}

// Each picture is loaded for its thumbnail before the method returns. The full path is kept in
// UserRole, where Paste reads it; the visible text is just the file name. Clearing the list drops
// the current item, so on this tab OK stays disabled until a picture is chosen.
void TLabelBackDlg::refreshFiles() {
    m_files->clear();
    for (const QString& file : FilterImageFiles(m_folder, m_filter->currentIndex())) {
        auto* item = new QListWidgetItem(Thumbnail(file), QFileInfo(file).fileName(), m_files);
        item->setData(Qt::UserRole, file);
        item->setToolTip(file);
    }
    updateOk();
}

// When the tab differs, the first call just moves the tab bar, and the second call, made by its
// signal, does the work. QTabBar ignores an index outside its tabs, so nothing changes then.
// Entering the folder tab drops the earlier picture choice, which disables OK.
void TLabelBackDlg::ShowTab(int tab) {
    if (m_tabs->currentIndex() != tab) {
        m_tabs->setCurrentIndex(tab);  // comes back here through the tab bar
        return;
    }
    m_pages->setCurrentIndex(tab);
    m_scan->setVisible(tab != kColorTab);
    if (tab == kOtherTab) {
        m_files->setCurrentItem(nullptr);
        revealFolder();
    }
    updateOk();
}

int TLabelBackDlg::Tab() const { return m_tabs->currentIndex(); }

// This must run after each change of tab or selection. The colour tab needs no check, since
// m_selectedColor starts as white; the other two need a chosen picture.
void TLabelBackDlg::updateOk() {
    switch (Tab()) {
    case kColorTab: m_ok->setEnabled(true); break;
    case kOtherTab: m_ok->setEnabled(m_files->currentItem() != nullptr); break;
    default: m_ok->setEnabled(g_library && m_librarySelected); break;
    }
}

void TLabelBackDlg::SetSelectedColor(const QColor& color) {
    m_selectedColor = color;
    FillSample(m_selectedSample, color);
}

// The call mid(5) skips "Shape". A name without a number after it reads as 0 and gives -2, which
// the range test rejects. Returning true ends the press here in both cases.
bool TLabelBackDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->objectName().startsWith(QLatin1String("Shape"))) {
        const int i = watched->objectName().mid(5).toInt() - 2;
        if (i >= 0 && i < static_cast<int>(kBackColorSamples.size())) SetSelectedColor(QColor(kBackColorSamples[i]));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The earlier result is dropped first, so a failed attempt cannot close the dialog with an older
// choice. Both the OK button and a double click in m_files lead here.
void TLabelBackDlg::Paste() {
    m_result.reset();
    switch (Tab()) {
    case kColorTab: m_result = ColorBackground(m_selectedColor); break;
    case kOtherTab:
        if (QListWidgetItem* item = m_files->currentItem())
            m_result = ImageBackground(item->data(Qt::UserRole).toString(), UserPrompt());
        break;
    default:
        if (g_library) m_result = ImageBackground(g_library->SelectedImage(m_libraryPage));
        break;
    }
    // A picture that could not be loaded has been reported; the dialog stays open so that the
    // card keeps its background unless another choice is made.
    if (m_result) QDialog::done(Accepted);
}

void TLabelBackDlg::done(int result) {
    SetLastOtherFolder(Environ(), m_folder);
    QDialog::done(result);
}

// The picker can be run repeatedly: the last result is cleared and the first tab shown, while the
// colour, the folder and m_librarySelected carry over. The caller becomes the owner of the
// background; nullptr means that the dialog was cancelled.
std::unique_ptr<TCardBackImage> TLabelBackDlg::Execute() {
    m_result.reset();
    ShowTab(kLibraryTab);
    if (exec() != Accepted) return nullptr;
    return std::move(m_result);
}
