/*
 * Supplies the background picker with pictures from a folder or from the scanner. The library page
 * is the view of a TIllustDlgControl: button presses and scroll bar moves go to the control, and
 * the control calls back through SlotChanged, PageChanged and ButtonsChanged to have the widgets
 * updated. The chosen picture is later fetched from the same control.
 */
#include "app/BackImageHooks.h"

#include "app/IllDlg.h"
#include "app/ScanDlg.h"
#include "foundation/Environ.h"
#include "foundation/LBLEnviron.h"
#include "foundation/UserPrompt.h"
#include "graphics/Illust.h"

#include <QGridLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// An empty answer means that there is no environment or that it has no paths; the page is created
// all the same.
QString BackImageFolder() {
    const TEnviron* env = Environ();
    return env && env->HasPaths() ? env->Paths().GetPath(dpBackImage) : QString();
}

}  // namespace

TBackImageLibraryPage::TBackImageLibraryPage(const QString& folder, std::function<void(bool)> selectionChanged,
                                             QWidget* parent)
    : QWidget(parent), m_folder(folder), m_selectionChanged(std::move(selectionChanged)) {
    setObjectName(QStringLiteral("LibraryPage"));
    m_control = std::make_unique<TIllustDlgControl>(static_cast<IIllustDlgView&>(*this));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < 8; ++i) {
        auto* b = new TMyImageButton(2, this);
        b->setObjectName(QStringLiteral("MyImageButton%1").arg(7 + i));
        b->setFixedSize(117, 117);
        grid->addWidget(b, i / 4, i % 4);
        m_buttons.push_back(b);
        connect(b, &TMyImageButton::Pressed, this, [this, i] { m_control->PressSlot(i); });
    }
    layout->addLayout(grid);
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setObjectName(QStringLiteral("IllustScrollBar"));
    layout->addWidget(m_scroll);
    layout->addStretch();
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) {
        // A value equal to the control's own position asks for nothing, so a page that is already
        // current is not requested again.
        if (v != m_control->Scroll().Position) m_control->ShowPage(v);
    });
    // The buttons share one fixed size, so the first can answer for all eight. It is looked up
    // when the sizer runs, and exists by then because the loop has filled the list.
    m_control->SetThumbnailSizer([this](int w, int h) { return m_buttons[0]->ThumbnailSizeFor(w, h); });
}

void TBackImageLibraryPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The folder is listed when the page first shows: the picker is still being built when
    // it creates the page, and its paste button is told of the selection only from then on.
    if (m_configured) return;
    // Set before Configure, so a folder that fails to list is reported once and not tried again at
    // each later show.
    m_configured = true;
    try {
        m_control->Configure(m_folder, int(m_buttons.size()), QString(), 0);
    } catch (const Exception& ex) {
        UserPrompt().Error(ex.Message());
    }
}

TBackImageLibraryPage::~TBackImageLibraryPage() = default;

void TBackImageLibraryPage::SlotChanged(int index) {
    // The index is checked against the buttons, so a slot without a button is ignored.
    if (index >= 0 && index < int(m_buttons.size())) m_buttons[size_t(index)]->SetSlot(m_control->Slots()[size_t(index)]);
}

void TBackImageLibraryPage::PageChanged() {
    for (int i = 0; i < int(m_buttons.size()); ++i) SlotChanged(i);
    const TIllustScroll& s = m_control->Scroll();
    // Changing the range or value can emit valueChanged, which would ask the control for a page
    // while it is still reporting this one.
    const QSignalBlocker block(m_scroll);
    // The range comes before the value because QScrollBar clamps a value to its current range; the
    // other order could cut off a position valid only in the new range.
    m_scroll->setRange(0, s.Maximum);
    m_scroll->setPageStep(s.Page);
    // The arrows move by a whole page too, so the view does not stop between pages.
    m_scroll->setSingleStep(s.Page);
    m_scroll->setValue(s.Position);
    m_scroll->setVisible(s.Visible);
    ButtonsChanged();
}

void TBackImageLibraryPage::ButtonsChanged() {
    if (m_selectionChanged) m_selectionChanged(m_control->ActionsEnabled());
}

QWidget* TBackImageLibrary::CreatePage(QWidget* parent, std::function<void(bool)> selectionChanged) {
    return new TBackImageLibraryPage(BackImageFolder(), std::move(selectionChanged), parent);
}

std::shared_ptr<TIllust> TBackImageLibrary::SelectedImage(QWidget* page) {
    // The cast gives null for a null pointer or a widget of another class, and the answer is then
    // no picture.
    auto* library = qobject_cast<TBackImageLibraryPage*>(page);
    return library ? library->Control().GetSelectedIllust() : nullptr;
}

std::shared_ptr<TIllust> TBackImageScanner::ScanImage(QWidget* parent) {
    // The leading :: selects the free function; the plain name would find this member instead.
    const std::optional<TScanAnswer> scan = ::ScanImage(parent);
    return scan ? scan->Image : nullptr;
}

// The hooks hold the addresses of this object's members, so the object must stay alive while they
// are installed. That is also why it cannot be copied, and why the destructor clears both hooks
// before the members go.
TBackImageHooks::TBackImageHooks() {
    SetBackImageLibrary(&m_library);
    SetBackImageScanner(&m_scanner);
}

TBackImageHooks::~TBackImageHooks() {
    SetBackImageScanner(nullptr);
    SetBackImageLibrary(nullptr);
}
