/*
 * Shows folders of pictures as pages of thumbnail buttons and returns the picture the user pastes
 * or scans. TIllustDlg builds the widgets and passes clicks, scrolling and filter changes to
 * TIllustDlgControl, which keeps the file list and the selection and calls back through
 * SlotChanged, PageChanged and ButtonsChanged. Two button sets share this one control, and
 * m_buttons tells which set is live, so it has to be switched before the control is configured.
 * The first showEvent opens tab 0 and so starts the listing. SelectIllust runs the dialog modally,
 * and InstallIllustLibrarySelector offers the same dialog to illustration objects.
 */
#include "app/IllDlg.h"

#include "app/ScanDlg.h"
#include "foundation/Environ.h"
#include "foundation/LBLEnviron.h"
#include "foundation/UserPrompt.h"
#include "graphics/Illust.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The other-folder page's folder, until the program ends.
QString g_lastOtherFolder;

// A size in pixels keeps the text in proportion to the fixed pixel sizes of the buttons and the
// dialog. TMyImageButton measures its text rows with this font, which it inherits from the dialog.
QFont DialogFont() {
    QFont font(QStringLiteral(u"ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    return font;
}

// The position is the tab index that TabFolder, TabFlags and configureTab test: 3 must stay the
// other folder and 4 the registered pictures.
const char* const kTabTexts[] = {"    イラスト     ", "     マーク     ", "  アイキャッチ ", "  他フォルダ   ",
                                 "ユーザー登録 "};

}  // namespace

// ---------------------------------------------------------------------------------------------

TMyImageButton::TMyImageButton(int group, QWidget* parent) : QWidget(parent), m_group(group) {}

void TMyImageButton::SetSlot(const TThumbSlot& slot) {
    m_slot = slot;
    setVisible(slot.Visible);
    setEnabled(slot.Enabled);
    update();
}

// Measures a fixed sample with a kanji, a capital and a descender instead of the real file name,
// so the row height is the same on buttons of one font.
int TMyImageButton::textHeight() const { return QFontMetrics(font()).boundingRect(QStringLiteral(u"漢Wg")).height(); }

QSize TMyImageButton::ThumbnailSizeFor(int w, int h) const {
    return ThumbnailSize(w, h, width(), height(), textHeight(), ShowFileName);
}

// Draws the frame first, then the thumbnail at its own size, then the name. The thumbnail is not
// scaled here, so its size must come from ThumbnailSizeFor for this same button.
void TMyImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton frame;
    frame.initFrom(this);
    frame.rect = rect();
    frame.state |= m_slot.Down ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &frame, &p, this);
    const int W = width(), H = height(), th = textHeight();
    if (!m_slot.Thumbnail.isNull()) {
        const QImage& t = m_slot.Thumbnail;
        const int top = ThumbnailTop(t.height(), H, th, ShowFileName);
        p.drawImage(QPoint((W - t.width()) / 2, top), t);
    }
    if (ShowFileName && !m_slot.File.isEmpty()) {
        const QString name = QFileInfo(m_slot.File).fileName();
        const QFontMetrics fm(font());
        // Leaves 4 pixels free on each side; the two-line case below starts at x = 4 to match.
        const TNameLines lines = SplitName(name, W - 8, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        // Both rows are counted up from the bottom edge. With H = 117 and a text height of 12, the
        // first row starts at 117 - 24 - 2 = 91 and the second at 103.
        const int line1 = H - 2 * th - 2, line2 = H - th - 2;
        if (!lines.TwoLines) {
            p.drawText(QRect(0, line1, W, th), Qt::AlignHCenter | Qt::AlignTop, lines.First);
        } else {
            p.drawText(QRect(4, line1, W - 4, th), Qt::AlignLeft | Qt::AlignTop, lines.First);
            p.drawText(QRect(4, line2, W - 4, th), Qt::AlignLeft | Qt::AlignTop, lines.Second);
        }
    }
}

void TMyImageButton::mousePressEvent(QMouseEvent* e) {
    // The button does not press itself: Down changes only when the control answers with a new slot
    // through SetSlot. A button that is already down stays silent, so a second click cannot
    // release it.
    if (e->button() == Qt::LeftButton && isEnabled() && !m_slot.Down) emit Pressed();
}

// ---------------------------------------------------------------------------------------------

TIllustDlg::TIllustDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral(u"画像一覧"));
    setFont(DialogFont());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // IIllustDlgView is a private base, so this conversion is possible only inside the class. The
    // control reports back to the dialog through it.
    m_control = std::make_unique<TIllustDlgControl>(static_cast<IIllustDlgView&>(*this));

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabControl"));
    for (const char* t : kTabTexts) m_tabs->addTab(QString::fromUtf8(t));
    m_notebook = new QStackedWidget(this);
    m_notebook->setObjectName(QStringLiteral("Notebook"));

    // Page 0: the library page, two rows of four.
    auto* library = new QWidget;
    auto* libLayout = new QVBoxLayout(library);
    auto* libGrid = new QGridLayout;
    libGrid->setSpacing(2);
    // The position in m_libraryButtons is the control's slot number, filled row by row: i = 5
    // lands in row 1, column 1. The object names continue after the six buttons of the other page,
    // from 7 to 14.
    for (int i = 0; i < 8; ++i) {
        auto* b = new TMyImageButton(2, library);
        b->setObjectName(QStringLiteral("MyImageButton%1").arg(7 + i));
        b->setFixedSize(117, 117);
        libGrid->addWidget(b, i / 4, i % 4);
        m_libraryButtons.push_back(b);
    }
    libLayout->addLayout(libGrid);
    m_illustScroll = new QScrollBar(Qt::Horizontal, library);
    m_illustScroll->setObjectName(QStringLiteral("IllustScrollBar"));
    libLayout->addWidget(m_illustScroll);
    libLayout->addStretch();
    m_notebook->addWidget(library);

    // Page 1: the other-folder page: the folder tree and the filter, two rows of three.
    auto* other = new QWidget;
    auto* otherLayout = new QHBoxLayout(other);
    auto* left = new QVBoxLayout;
    m_folderModel = new QFileSystemModel(this);
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folderModel->setRootPath(QStringLiteral("/"));
    m_folderView = new QTreeView(other);
    m_folderView->setObjectName(QStringLiteral("FolderView"));
    m_folderView->setModel(m_folderModel);
    // Leaves just the name column, which is column 0, in the narrow tree.
    for (int c = 1; c < m_folderModel->columnCount(); ++c) m_folderView->hideColumn(c);
    m_folderView->header()->hide();
    m_folderView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_folderView->setFixedWidth(190);
    left->addWidget(m_folderView);
    m_filter = new QComboBox(other);
    m_filter->setObjectName(QStringLiteral("FilterComboBox"));
    // The combo box index is passed straight to SetFilterIndex, so the items must keep the order
    // of IllustFilters().
    for (const TIllustFilter& f : IllustFilters()) m_filter->addItem(f.Description);
    m_filter->setFixedWidth(190);
    left->addWidget(m_filter);
    otherLayout->addLayout(left);
    auto* right = new QVBoxLayout;
    auto* otherGrid = new QGridLayout;
    otherGrid->setSpacing(2);
    for (int i = 0; i < 6; ++i) {
        auto* b = new TMyImageButton(1, other);
        b->setObjectName(QStringLiteral("MyImageButton%1").arg(1 + i));
        b->setFixedSize(100, 100);
        otherGrid->addWidget(b, i / 3, i % 3);
        m_otherButtons.push_back(b);
    }
    right->addLayout(otherGrid);
    m_otherScroll = new QScrollBar(Qt::Horizontal, other);
    m_otherScroll->setObjectName(QStringLiteral("OtherScrollBar"));
    right->addWidget(m_otherScroll);
    right->addStretch();
    otherLayout->addLayout(right);
    m_notebook->addWidget(other);

    // The action column.
    auto* actions = new QVBoxLayout;
    auto button = [this, actions](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press whichever has the focus. With this off, Enter goes to the default button, m_ok.
        b->setAutoDefault(false);
        actions->addWidget(b);
        return b;
    };
    m_ok = button("OKBtn", "貼り付け");
    m_ok->setDefault(true);
    m_cancel = button("CancelBtn", "ｷｬﾝｾﾙ");
    actions->addSpacing(12);
    m_scan = button("ScanBtn", "ｽｷｬﾅ読込");
    m_user = button("UserBtn", "ﾕｰｻﾞｰ登録");
    m_delete = button("DeleteBtn", "削除");
    actions->addStretch();

    auto* body = new QHBoxLayout;
    auto* centre = new QVBoxLayout;
    centre->setSpacing(0);
    centre->addWidget(m_tabs);
    centre->addWidget(m_notebook);
    m_saveAspect = new QCheckBox(QStringLiteral(u"画像の縦横比を保持する"), this);
    m_saveAspect->setObjectName(QStringLiteral("SaveAspectCheck"));
    centre->addWidget(m_saveAspect);
    body->addLayout(centre);
    body->addLayout(actions);
    setLayout(body);
    setFixedSize(616, 358);

    // Both sets report slot numbers from 0. That is unambiguous because the notebook shows one
    // page at a time and the control is configured for that page.
    for (size_t i = 0; i < m_libraryButtons.size(); ++i)
        connect(m_libraryButtons[i], &TMyImageButton::Pressed, this, [this, i] { m_control->PressSlot(int(i)); });
    for (size_t i = 0; i < m_otherButtons.size(); ++i)
        connect(m_otherButtons[i], &TMyImageButton::Pressed, this, [this, i] { m_control->PressSlot(int(i)); });
    for (QScrollBar* bar : {m_illustScroll, m_otherScroll})
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int v) {
            // Ignores the bar of the hidden page, and a value the control already has, so a page
            // is not rebuilt (and its selection lost) without need.
            if (bar == currentScrollBar() && v != m_control->Scroll().Position) m_control->ShowPage(v);
        });
    // Until the first show, a tab change is not acted on; showEvent does the first configuration.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        if (m_shown) configureTab(i);
    });
    connect(m_folderView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                // The folder is remembered on any tab, but the listing is rebuilt only while the
                // other-folder page is in front.
                m_otherFolder = m_folderModel->filePath(index);
                if (m_tabs->currentIndex() == 3) configureOther(m_otherFolder);
            });
    connect(m_filter, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int i) { m_control->SetFilterIndex(i); });
    connect(m_user, &QPushButton::clicked, this, [this] { m_control->RegisterSelected(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { m_control->DeleteSelected(); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The result is null when the file cannot be read. The dialog closes all the same, and
        // SelectIllust then returns none.
        m_result = m_control->GetSelectedIllust();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_scan, &QPushButton::clicked, this, [this] {
        const std::optional<TScanAnswer> scan = ScanImage(this);
        // A scan that gives no image leaves the chooser open, so the user can still pick a file.
        if (scan && scan->Image) {
            m_result = scan->Image;
            accept();
        }
    });
    // The setting is written at the moment of the click, so it stays changed even if the dialog is
    // then cancelled.
    connect(m_saveAspect, &QCheckBox::toggled, this, [](bool on) {
        if (Environ()) Environ()->KeepIllustAspect = on;
    });
    // Looks up m_buttons on each call, so the size follows the live page: 117 pixel buttons in the
    // library, 100 pixel ones on the other-folder page. One button can stand for its whole set
    // because they are equal in size.
    m_control->SetThumbnailSizer([this](int w, int h) { return (*m_buttons)[0]->ThumbnailSizeFor(w, h); });
}

TIllustDlg::~TIllustDlg() = default;

void TIllustDlg::SetSaveAspectVisible(bool visible) { m_saveAspect->setVisible(visible); }

// Gives an empty string for the data folders when there is no environment or it has no paths; the
// control lists nothing for an empty folder.
QString TIllustDlg::TabFolder(int index) const {
    const TEnviron* env = Environ();
    auto path = [env](int dp) { return env && env->HasPaths() ? env->Paths().GetPath(dp) : QString(); };
    switch (index) {
        case 0: return path(dpIllust);
        case 1: return path(dpMark);
        case 2: return path(dpEye);
        case 3: return m_otherFolder;
        default: return path(dpMyIllust);
    }
}

// Registering and deleting exclude each other, since Configure throws when idUser and idDelete
// come together. idOther is what makes the file filter count, so the filter works on tab 3 alone.
int TIllustDlg::TabFlags(int index) {
    if (index == 3) return idUser | idOther;
    if (index == 4) return idDelete;
    return idUser;
}

void TIllustDlg::SetOtherFolder(const QString& folder) {
    m_otherFolder = folder;
    const QModelIndex index = m_folderModel->index(folder);
    // A folder the model does not know leaves the tree as it was, but it is still the folder that
    // gets listed.
    if (index.isValid()) {
        m_folderView->setCurrentIndex(index);
        m_folderView->scrollTo(index);
    }
    if (m_tabs->currentIndex() == 3) configureOther(folder);
}

void TIllustDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    // Must be set before SelectTab(0) below, as both ways from there to configureTab test it.
    // Later shows return above and keep the tab and listing.
    m_shown = true;
    m_saveAspect->setChecked(Environ() ? Environ()->KeepIllustAspect : true);
    SetOtherFolder(g_lastOtherFolder.isEmpty() ? QDir::currentPath() : g_lastOtherFolder);
    m_result.reset();
    SelectTab(0);
}

void TIllustDlg::SelectTab(int index) {
    if (m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index);  // configures the tab through currentChanged
    else if (m_shown)
        configureTab(index);
}

void TIllustDlg::configureTab(int index) {
    // Has to precede Configure, which calls PageChanged before it returns; the callback would
    // otherwise fill the buttons and scroll bar of the previous page.
    m_buttons = index == 3 ? &m_otherButtons : &m_libraryButtons;
    m_notebook->setCurrentIndex(index == 3 ? 1 : 0);
    const TEnviron* env = Environ();
    const QString user = env && env->HasPaths() ? env->Paths().GetPath(dpMyIllust) : QString();
    try {
        m_control->Configure(TabFolder(index), int(m_buttons->size()), user, TabFlags(index));
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
    }
}

void TIllustDlg::configureOther(const QString& folder) {
    m_otherFolder = folder;
    configureTab(3);
}

QScrollBar* TIllustDlg::currentScrollBar() const { return m_buttons == &m_otherButtons ? m_otherScroll : m_illustScroll; }

// accept(), reject() and closing the window all end here, so the folder is remembered whatever the
// outcome.
void TIllustDlg::done(int r) {
    g_lastOtherFolder = m_otherFolder;
    QDialog::done(r);
}

void TIllustDlg::SlotChanged(int index) {
    if (index >= 0 && index < int(m_buttons->size())) (*m_buttons)[size_t(index)]->SetSlot(m_control->Slots()[size_t(index)]);
}

// Takes over a complete new page: all slots, the scroll bar and the action buttons. It calls
// ButtonsChanged itself because the control drops the selection on a page change without a
// separate notice.
void TIllustDlg::PageChanged() {
    for (int i = 0; i < int(m_buttons->size()); ++i) SlotChanged(i);
    QScrollBar* bar = currentScrollBar();
    const TIllustScroll& s = m_control->Scroll();
    // Setting the range and value would otherwise emit valueChanged while the control is still in
    // the middle of its own page change.
    const QSignalBlocker block(bar);
    bar->setRange(0, s.Maximum);
    bar->setPageStep(s.Page);
    // An arrow click moves a whole page too. With 20 files on 8 buttons the positions are 0, 8 and
    // 12, the last being cut to the maximum.
    bar->setSingleStep(s.Page);
    bar->setValue(s.Position);
    bar->setVisible(s.Visible);
    ButtonsChanged();
}

void TIllustDlg::ButtonsChanged() {
    m_user->setVisible(m_control->RegisterVisible());
    m_delete->setVisible(m_control->DeleteVisible());
    const bool on = m_control->ActionsEnabled();
    m_ok->setEnabled(on);
    m_user->setEnabled(on);
    m_delete->setEnabled(on);
}

// None means cancelled, which ends the registration; an empty text is a real answer, which
// RegisterSelected rejects before asking again.
std::optional<QString> TIllustDlg::InputName(const QString& caption, const QString& prompt, const QString& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
    if (!ok) return std::nullopt;
    return text;
}

// ---------------------------------------------------------------------------------------------

std::optional<TIllustSelection> SelectIllust(bool hideSaveAspect, QWidget* parent) {
    TIllustDlg dialog(parent ? parent : QApplication::activeWindow());
    dialog.SetSaveAspectVisible(!hideSaveAspect);
    dialog.exec();
    if (!dialog.Result()) return std::nullopt;
    // The shared pointer keeps the picture alive after the dialog is destroyed. Without an
    // environment, keeping the proportions is assumed, as in showEvent.
    return TIllustSelection{dialog.Result(), Environ() ? Environ()->KeepIllustAspect : true};
}

// The leading :: is needed: inside the class the plain name finds this member, which takes no
// arguments.
std::optional<TIllustSelection> TLBLIllustSelection::SelectIllust() { return ::SelectIllust(false, m_parent); }

// The selector holds the parent as a plain pointer, so the widget must live as long as the chooser
// can be opened through it.
void InstallIllustLibrarySelector(QWidget* parent) {
    TDrawIllustPlugins::Instance().SetSelector(std::make_shared<TLBLIllustSelection>(parent));
}
