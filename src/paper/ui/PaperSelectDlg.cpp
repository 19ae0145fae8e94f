/*
 * Runs the modal paper dialog that picks the paper for a new sheet or changes an existing sheet's
 * paper. Two catalogues are loaded, each with its own TPaperListEditor, which drives a combo box
 * of groups and a list box of papers through the adapters. User choices go from the widgets to the
 * editor, whose OnChange calls UpdateSelection; that feeds the preview, the information lines and
 * the OK and design controls from the current catalogue's selection. ExecuteNew and ExecuteChange
 * preset these controls, run the dialog and hand a clone of the chosen paper to the sheet. The two
 * Run functions at the end build a dialog for one call and report a failed construction.
 */
#include "paper/ui/PaperSelectDlg.h"

#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "foundation/Environ.h"
#include "foundation/UserPrompt.h"
#include "graphics/MetafilePlayer.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------------
// Selector adapters

void TComboBoxPaperListAdapter::Clear() {
    // The dialog connects this box's currentIndexChanged to the editor that calls the adapter.
    // Blocking the signals in each operation keeps the editor's own updates from coming back to it
    // as if the user had made a choice.
    QSignalBlocker block(m_box);
    m_box->clear();
}
void TComboBoxPaperListAdapter::SetItemIndex(int index) {
    QSignalBlocker block(m_box);
    m_box->setCurrentIndex(index);
}
void TComboBoxPaperListAdapter::Insert(int index, const QString& text, int32_t data) {
    QSignalBlocker block(m_box);
    // A negative index means append, so it becomes the item count. In a box of 5 items, -1 inserts
    // at position 5.
    m_box->insertItem(index < 0 ? m_box->count() : index, text, data);
}
void TComboBoxPaperListAdapter::Delete(int index) {
    QSignalBlocker block(m_box);
    m_box->removeItem(index);
}
void TComboBoxPaperListAdapter::Put(int index, const QString& text, int32_t data) {
    QSignalBlocker block(m_box);
    m_box->setItemText(index, text);
    m_box->setItemData(index, data);
}

namespace {

// Each item filled with the list's brush (the highlight when selected), the text 2 pixels from
// the left edge at the top of the item.
class TPaperItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the whole item without the base class, so the look depends on the option's palette and
    // font and not on the widget style.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        painter->setFont(option.font);
        const QRect r = option.rect.adjusted(2, 0, 0, 0);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The width stays the standard one; the height is the font's line height but at least 12
        // pixels. A font 10 pixels high gives rows of 12, one of 16 gives rows of 16.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), std::max(12, option.fontMetrics.height()));
    }
};

}  // namespace

// setItemDelegate does not take ownership, so the delegate is made a child of the list and the
// destructor deletes it explicitly. Uniform sizes let the view measure one item for the whole
// list, which fits because the row height comes from the font alone.
TListBoxPaperListAdapter::TListBoxPaperListAdapter(QListWidget* box) : m_box(box) {
    m_box->setItemDelegate(new TPaperItemDelegate(m_box));
    m_box->setUniformItemSizes(true);
}

// Uses the list widget, which must therefore still exist when the adapter goes. That is why the
// dialog releases its editors, and with them the adapters, in its own destructor.
TListBoxPaperListAdapter::~TListBoxPaperListAdapter() {
    // The list goes back to standard items.
    QAbstractItemDelegate* own = m_box->itemDelegate();
    // The replacement is installed before the old delegate is deleted, so the list is not left
    // without a delegate in between.
    m_box->setItemDelegate(new QStyledItemDelegate(m_box));
    delete own;
}

void TListBoxPaperListAdapter::Clear() {
    QSignalBlocker block(m_box);
    m_box->clear();
}
void TListBoxPaperListAdapter::SetItemIndex(int index) {
    QSignalBlocker block(m_box);
    m_box->setCurrentRow(index);
    // Index -1 clears the current row and has nothing to scroll to; an index without an item is
    // skipped as well.
    if (index >= 0 && m_box->item(index)) m_box->scrollToItem(m_box->item(index));
}
void TListBoxPaperListAdapter::Insert(int index, const QString& text, int32_t data) {
    QSignalBlocker block(m_box);
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, data);
    // The list takes ownership of the item here.
    m_box->insertItem(index < 0 ? m_box->count() : index, item);
}
void TListBoxPaperListAdapter::Delete(int index) {
    QSignalBlocker block(m_box);
    // takeItem hands the item back to the caller, so it must be deleted here. For a row that does
    // not exist it gives null, and the delete does nothing.
    delete m_box->takeItem(index);
}
void TListBoxPaperListAdapter::Put(int index, const QString& text, int32_t data) {
    QSignalBlocker block(m_box);
    // A row that does not exist is ignored.
    if (QListWidgetItem* item = m_box->item(index)) {
        item->setText(text);
        item->setData(Qt::UserRole, data);
    }
}

// ---------------------------------------------------------------------------------------------
// Preview

namespace {

// The widget holds no paper or state of its own: each paint event asks the previewer to draw at
// the widget's current size.
class TPaintBox : public QWidget {
public:
    TPaintBox(QWidget* parent, const TPaperPreviewer& owner) : QWidget(parent), m_owner(owner) {
        setObjectName(QStringLiteral("PaintBox"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_owner.Paint(painter, size());
    }

private:
    const TPaperPreviewer& m_owner;
};

}  // namespace

// The paint box is a child of the panel and starts hidden, because no paper is set yet. It is
// placed once here, since the event filter installed afterwards reports later resizes alone.
TPaperPreviewer::TPaperPreviewer(QWidget* panel, QString dataFolder)
    : QObject(panel), m_panel(panel), m_dataFolder(std::move(dataFolder)) {
    m_paintBox = new TPaintBox(panel, *this);
    m_paintBox->hide();
    place();
    panel->installEventFilter(this);
}

// Keeps a border of 10 pixels on each side: the dialog's panel of 253 × 285 gives a paint box of
// 233 × 265. A panel smaller than the borders gives size 0 instead of a negative one.
void TPaperPreviewer::place() { m_paintBox->setGeometry(10, 10, std::max(0, m_panel->width() - 20), std::max(0, m_panel->height() - 20)); }

// Watches the panel from outside, so that the panel can stay a plain QWidget. The event is passed
// on to the base class and not consumed.
bool TPaperPreviewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

// Papers are compared by address and not copied, so the paper must stay alive as long as it is
// shown. A paper changed in place under the same pointer causes no repaint here.
void TPaperPreviewer::PreviewPaper(const TPaperType* paper) {
    if (paper == m_paper) return;
    m_paper = paper;
    m_paintBox->setVisible(paper != nullptr);
    if (paper) m_paintBox->update();
}

void TPaperPreviewer::SetTurned(bool turned) {
    if (turned == m_turned) return;
    m_turned = turned;
    m_paintBox->update();
}

// Called from the paint box's paint event. The order matters: the sheet is filled white first,
// then come the label outlines, the printable area and the guide images, each drawn over what was
// there before.
void TPaperPreviewer::Paint(QPainter& painter, QSize size) const {
    if (!m_paper) return;
    const TPaperPreviewFit fit = PaperPreviewFit(*m_paper, m_turned, size.width(), size.height());
    if (!fit.Valid) return;
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    // With a pen one pixel wide, drawRect covers one pixel more than the given width and height.
    // Taking 1 off keeps the outline inside the fitted area: a width of 200 is drawn with 199.
    painter.drawRect(QRect(fit.Left, fit.Top, fit.Width - 1, fit.Height - 1));
    // The fit's scale is pixels per millimetre, while paper lengths are in 0.01 mm. A scale of 0.8
    // becomes 0.008 pixels per unit, so a label 8640 units (86.4 mm) wide takes about 69 pixels.
    const double perUnit = fit.Scale / 100.0;
    m_paper->DrawPreview(painter, QPointF(fit.Left, fit.Top), m_turned ? kPaperTurned : kPaperUpright, perUnit, perUnit);
    if (const auto* one = dynamic_cast<const TOnePaperType*>(m_paper)) {
        const QRect r = PreviewPrintArea(*one, fit, m_turned);
        if (r.width() > 0 && r.height() > 0) painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    drawGuideImages(painter, fit);
    painter.restore();
}

void TPaperPreviewer::drawGuideImages(QPainter& painter, const TPaperPreviewFit& fit) const {
    const uint8_t orientation = m_turned ? kPaperTurned : kPaperUpright;
    // A repeated paper's one image serves every label: each file is read once per paint.
    QHash<QString, QByteArray> files;
    for (int i = 0; i < m_paper->LabelCount(); ++i) {
        const QString path = FindGuideImage(*m_paper, orientation, i, m_dataFolder);
        if (path.isEmpty()) continue;  // a missing image is simply not drawn
        auto it = files.find(path);
        if (it == files.end()) {
            QFile f(path);
            // A file that cannot be opened is stored as empty data, so its other labels skip it
            // without trying to open it again during this paint.
            it = files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        }
        const QByteArray& data = it.value();
        if (data.isEmpty()) continue;
        const QRect dest = PreviewLabelRect(*m_paper, fit, i, m_turned);
        if (dest.width() <= 0 || dest.height() <= 0) continue;
        TMetafileHeader header;
        // The content decides how the image is drawn: data with a readable metafile header is
        // played into the label's rectangle, anything else is tried as a raster image. Data that
        // is neither leaves the label without a picture.
        if (TMetafilePlayer::ReadHeader(data, header)) {
            TMetafilePlayer::Play(painter, data, QRectF(dest));
        } else {
            const QImage image = QImage::fromData(data);
            if (!image.isNull()) painter.drawImage(dest, image);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Information lines

TPaperInfoViewer::TPaperInfoViewer(std::array<QLabel*, 3> captions, std::array<QLabel*, 3> values)
    : m_captions(captions), m_values(values) {}

// Without a paper all three rows disappear, captions included. With one, the first Count rows are
// shown: a Count of 1 leaves the size line and hides the other two.
void TPaperInfoViewer::ShowInfo(const TPaperType* paper) {
    if (!paper) {
        for (int k = 0; k < 3; ++k) {
            m_captions[k]->setVisible(false);
            m_values[k]->setVisible(false);
        }
        return;
    }
    const TPaperInfoLines info = PaperInfoLines(*paper);
    for (int k = 0; k < 3; ++k) {
        const bool visible = k < info.Count;
        // Hidden rows keep their old text, which does no harm because a row gets its new text
        // before it is shown again.
        if (visible) m_values[k]->setText(info.Values[k]);
        m_captions[k]->setVisible(visible);
        m_values[k]->setVisible(visible);
    }
}

// ---------------------------------------------------------------------------------------------
// Radio group

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent) : QGroupBox(caption, parent) {
    m_group = new QButtonGroup(this);
    auto* layout = new QHBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), this);
        // The button's id is its position in the list, which is what lets ItemIndex and
        // SetItemIndex work with plain ids.
        m_group->addButton(b, i);
        layout->addWidget(b);
    }
    // idClicked comes from clicks, not from setChecked. Code that checks a button directly
    // therefore does not run OnClick.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) {
        if (OnClick) OnClick();
    });
}

// Gives -1 when no button is checked.
int TRadioGroup::ItemIndex() const { return m_group->checkedId(); }

// Runs OnClick even when the index is already checked, so a caller can use it to bring dependent
// state, such as the preview's orientation, into line with the button.
void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = m_group->button(index)) b->setChecked(true);
    if (OnClick) OnClick();
}

QRadioButton* TRadioGroup::Button(int index) const { return static_cast<QRadioButton*>(m_group->button(index)); }

// ---------------------------------------------------------------------------------------------
// The dialog

namespace {

// Image1: a small sheet of labels; a right click with Alt or Ctrl runs the maintenance commands.
class TImageLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void(Qt::KeyboardModifiers)> OnRightClick;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The modifier keys are passed on so that the dialog can choose the command; other mouse
        // buttons get the standard handling alone.
        if (e->button() == Qt::RightButton && OnRightClick) OnRightClick(e->modifiers());
        QLabel::mousePressEvent(e);
    }
};

// Paints the icon in code: a white sheet with 2 columns of 4 labels, 13 pixels apart across and 9
// down. The last label (r = 3, c = 1) starts at 21, 33.
QPixmap sheetPicture() {
    QPixmap pm(40, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::white);
    p.drawRect(4, 2, 31, 43);
    p.setBrush(QColor(0xBF, 0xD8, 0xF0));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) p.drawRect(8 + c * 13, 6 + r * 9, 10, 6);
    return pm;
}

// The header is needed for the call and then dropped. An exception from the load passes through
// the dialog's constructor to the Run functions, which show its message.
void loadCatalogue(TPaperList& list, int n, const QString& folder) {
    TPaperHeader header = TPaperHeader::Standard();
    list.LoadFromFile(PaperCatalogPath(n, folder), header, false);
}

}  // namespace

TPaperSelectDlg::TPaperSelectDlg(QWidget* parent, const QString& dataFolder, TEnviron* environ)
    : QDialog(parent), m_dataFolder(dataFolder), m_environ(environ ? environ : Environ()) {
    // The catalogues are loaded before anything else because the editors keep references to them.
    // A null environ falls back to the program-wide one.
    loadCatalogue(m_catalog0, 0, m_dataFolder);
    loadCatalogue(m_catalog1, 1, m_dataFolder);
    buildForm();

    // FormCreate
    m_previewer = std::make_unique<TPaperPreviewer>(m_previewPanel, m_dataFolder);
    // The adapters need the widgets, so the editors can be created only after buildForm.
    m_editor0 = std::make_unique<TPaperListEditor>(m_catalog0, std::make_shared<TListBoxPaperListAdapter>(m_paperSelector0),
                                                   std::make_shared<TComboBoxPaperListAdapter>(m_groupSelector0));
    m_editor1 = std::make_unique<TPaperListEditor>(m_catalog1, std::make_shared<TListBoxPaperListAdapter>(m_paperSelector1),
                                                   std::make_shared<TComboBoxPaperListAdapter>(m_groupSelector1));
    // Connected after both editors exist and before they are filled, because UpdateSelection needs
    // both of them.
    m_editor0->OnChange = m_editor1->OnChange = [this](TPaperListEditor&) { UpdateSelection(); };
    m_editor0->Fill();
    m_editor1->Fill();
    // The search box starts empty and has not sent textChanged yet, so the button's first state is
    // set by hand.
    m_findBtn->setEnabled(false);
}

TPaperSelectDlg::~TPaperSelectDlg() {
    // The editors go before the widgets their adapters hold.
    m_editor0.reset();
    m_editor1.reset();
}

// Creates, connects and lays out the widgets. The editors and the previewer do not exist yet, and
// the connected lambdas use them without a check. So nothing here may fill a selector or run the
// orientation's OnClick.
void TPaperSelectDlg::buildForm() {
    setObjectName(QStringLiteral("PaperSelectDlg"));
    setWindowTitle(QStringLiteral(u"用紙設定"));

    auto* image1 = new TImageLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setPixmap(sheetPicture());
    image1->OnRightClick = [this](Qt::KeyboardModifiers m) {
        // Alt is tested first and wins when both keys are held; a right click without either key
        // does nothing.
        if (m & Qt::AltModifier)
            ExportSearchNames();
        else if (m & Qt::ControlModifier)
            ImportSearchNames();
    };
    m_image1 = image1;

    auto* label1 = new QLabel(QStringLiteral(u"品番検索(&F)"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("FindEdit"));
    label1->setBuddy(m_findEdit);
    m_findBtn = new QPushButton(QStringLiteral(u"検索"), this);
    m_findBtn->setObjectName(QStringLiteral("FindBtn"));
    m_findBtn->setAutoDefault(false);
    connect(m_findEdit, &QLineEdit::textChanged, this, [this] { FindEditChange(); });
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] {
        if (m_findBtn->isEnabled()) FindBtnClick();
    });
    connect(m_findBtn, &QPushButton::clicked, this, [this] { FindBtnClick(); });

    auto* groupBox1 = new QGroupBox(QStringLiteral(u"用紙グループ選択(&G)"), this);
    groupBox1->setObjectName(QStringLiteral("GroupBox1"));
    m_category0 = new QRadioButton(QStringLiteral(u"用紙名で選択"), groupBox1);
    m_category0->setObjectName(QStringLiteral("Category0"));
    m_category1 = new QRadioButton(QStringLiteral(u"用途で選択"), groupBox1);
    m_category1->setObjectName(QStringLiteral("Category1"));
    m_groupSelector0 = new QComboBox(groupBox1);
    m_groupSelector0->setObjectName(QStringLiteral("GroupSelector0"));
    m_groupSelector1 = new QComboBox(groupBox1);
    m_groupSelector1->setObjectName(QStringLiteral("GroupSelector1"));
    {
        auto* l = new QGridLayout(groupBox1);
        l->addWidget(m_category0, 0, 0);
        l->addWidget(m_category1, 0, 1);
        // Both lists at the same place; only the current catalogue's is shown.
        l->addWidget(m_groupSelector0, 1, 0, 1, 2);
        l->addWidget(m_groupSelector1, 1, 0, 1, 2);
    }
    // Switching the category toggles both buttons, one off and one on. Reacting to the one that
    // goes on runs CategoryClick once per switch.
    connect(m_category0, &QRadioButton::toggled, this, [this](bool on) {
        if (on) CategoryClick();
    });
    connect(m_category1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) CategoryClick();
    });
    // Carries the user's choice to the editor. Changes that the editor makes itself do not arrive
    // here, because the adapters block the box's signals.
    connect(m_groupSelector0, &QComboBox::currentIndexChanged, this, [this](int i) { m_editor0->SetGroupIndex(i); });
    connect(m_groupSelector1, &QComboBox::currentIndexChanged, this, [this](int i) { m_editor1->SetGroupIndex(i); });

    auto* paperBox = new QGroupBox(QStringLiteral(u"品番・面付け数(&Y)"), this);
    paperBox->setObjectName(QStringLiteral("PaperBox"));
    m_paperSelector0 = new QListWidget(paperBox);
    m_paperSelector0->setObjectName(QStringLiteral("PaperSelector0"));
    m_paperSelector1 = new QListWidget(paperBox);
    m_paperSelector1->setObjectName(QStringLiteral("PaperSelector1"));
    {
        auto* l = new QGridLayout(paperBox);
        l->addWidget(m_paperSelector0, 0, 0);
        l->addWidget(m_paperSelector1, 0, 0);
    }
    // Room for a whole product name ("MB-2112 A4 12面 86.4×42.3mm 余白付き").
    const int listWidth = m_paperSelector0->fontMetrics().horizontalAdvance(QStringLiteral(u"MB-0000 A4 00面 000.0×000.0mm ノーカット")) + 40;
    m_paperSelector0->setMinimumWidth(listWidth);
    m_paperSelector1->setMinimumWidth(listWidth);
    connect(m_paperSelector0, &QListWidget::currentRowChanged, this, [this](int i) { m_editor0->SetPaperIndex(i); });
    connect(m_paperSelector1, &QListWidget::currentRowChanged, this, [this](int i) { m_editor1->SetPaperIndex(i); });

    m_direction = new TRadioGroup(QStringLiteral(u"用紙方向(&R)"), {QStringLiteral(u"縦(回転なし)"), QStringLiteral(u"横(90度回転)")}, this);
    m_direction->setObjectName(QStringLiteral("PaperDirectionSelector"));
    m_direction->OnClick = [this] { m_previewer->SetTurned(m_direction->ItemIndex() != 0); };
    m_design = new TRadioGroup(QStringLiteral(u"デザイン(&S)"), {QStringLiteral(u"全ラベル同一"), QStringLiteral(u"ラベル別デザイン")}, this);
    m_design->setObjectName(QStringLiteral("CardDesignSelector"));
    // The first choices are checked on the buttons directly. SetItemIndex would run OnClick, and
    // the orientation's handler needs the previewer, which is created later.
    m_design->Button(0)->setChecked(true);
    m_direction->Button(0)->setChecked(true);

    auto* imageBox = new QGroupBox(QStringLiteral(u"用紙イメージ"), this);
    imageBox->setObjectName(QStringLiteral("ImageBox"));
    m_previewPanel = new QWidget(imageBox);
    m_previewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    m_previewPanel->setFixedSize(253, 285);
    // A child widget does not paint its background by default; without this the grey palette
    // colour set below would not be seen.
    m_previewPanel->setAutoFillBackground(true);
    {
        QPalette pal = m_previewPanel->palette();
        pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        m_previewPanel->setPalette(pal);
        auto* l = new QVBoxLayout(imageBox);
        l->addWidget(m_previewPanel, 0, Qt::AlignCenter);
    }

    auto* infoBox = new QGroupBox(QStringLiteral(u"用紙情報"), this);
    infoBox->setObjectName(QStringLiteral("InfoBox"));
    std::array<QLabel*, 3> captions{}, values{};
    {
        const QString captionTexts[3] = {QStringLiteral(u"用紙サイズ"), QStringLiteral(u"ﾗﾍﾞﾙ面付数"), QStringLiteral(u"ﾗﾍﾞﾙ面ｻｲｽﾞ")};
        auto* l = new QGridLayout(infoBox);
        for (int k = 0; k < 3; ++k) {
            captions[k] = new QLabel(captionTexts[k], infoBox);
            captions[k]->setObjectName(QStringLiteral("InfoLabel%1").arg(k + 1));
            values[k] = new QLabel(infoBox);
            values[k]->setObjectName(QStringLiteral("InfoData%1").arg(k + 1));
            l->addWidget(captions[k], k, 0);
            l->addWidget(values[k], k, 1);
        }
        l->setColumnStretch(1, 1);
        QPalette pal = values[0]->palette();
        pal.setColor(QPalette::WindowText, Qt::blue);
        values[0]->setPalette(pal);
    }
    // The viewer gets bare pointers; the labels belong to the information box.
    m_infoViewer = std::make_unique<TPaperInfoViewer>(captions, values);

    m_unknownComment = new QLabel(QStringLiteral(u"この用紙は用紙情報ファイルに登録されていません"), this);
    m_unknownComment->setObjectName(QStringLiteral("UnknownComment"));
    m_unknownComment->setAutoFillBackground(true);
    {
        QPalette pal = m_unknownComment->palette();
        pal.setColor(QPalette::Window, Qt::yellow);
        pal.setColor(QPalette::WindowText, Qt::black);
        m_unknownComment->setPalette(pal);
    }
    m_unknownComment->setWordWrap(true);
    m_unknownComment->hide();

    m_okBtn = new QPushButton(QStringLiteral("OK"), this);
    m_okBtn->setObjectName(QStringLiteral("OKBtn"));
    m_okBtn->setDefault(true);
    m_cancelBtn = new QPushButton(QStringLiteral(u"ｷｬﾝｾﾙ"), this);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    m_cancelBtn->setAutoDefault(false);
    connect(m_okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Left: search, catalogue and lists, orientation and design. Right: preview and information.
    auto* left = new QVBoxLayout;
    {
        auto* find = new QGridLayout;
        find->addWidget(m_image1, 0, 0, 2, 1, Qt::AlignTop);
        find->addWidget(label1, 0, 1, 1, 2);
        find->addWidget(m_findEdit, 1, 1);
        find->addWidget(m_findBtn, 1, 2);
        find->setColumnStretch(1, 1);
        left->addLayout(find);
    }
    left->addWidget(groupBox1);
    left->addWidget(paperBox, 1);
    left->addWidget(m_direction);
    left->addWidget(m_design);
    auto* right = new QVBoxLayout;
    right->addWidget(imageBox);
    right->addWidget(infoBox);
    right->addWidget(m_unknownComment);
    right->addStretch(1);
    {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(m_okBtn);
        buttons->addWidget(m_cancelBtn);
        right->addLayout(buttons);
    }
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(right);
    // The window opens at 529 × 470 or larger, when fonts or texts need more room.
    resize(std::max(529, sizeHint().width()), std::max(470, sizeHint().height()));
}

// Catalogue 0 is also the answer while neither radio button is checked, as during construction.
TPaperListEditor& TPaperSelectDlg::CurrentEditor() const { return m_category1->isChecked() ? *m_editor1 : *m_editor0; }

// Switches which pair of selectors is visible. The editors are not touched, so each catalogue
// keeps its own selection while the other one is shown.
void TPaperSelectDlg::CategoryClick() {
    const bool first = !m_category1->isChecked();
    m_groupSelector0->setVisible(first);
    m_paperSelector0->setVisible(first);
    m_groupSelector1->setVisible(!first);
    m_paperSelector1->setVisible(!first);
    UpdateSelection();
}

// Brings every control that depends on the paper into line with the current editor. It can be
// called repeatedly, and the Execute methods rely on that after presetting the controls.
void TPaperSelectDlg::UpdateSelection() {
    if (!m_editor0 || !m_editor1) return;  // still being created
    const TPaperType* p = CurrentEditor().Selected();
    // OK needs a paper from the catalogue. The sheet's own unregistered paper is shown below with
    // a notice, but it cannot be confirmed.
    m_okBtn->setEnabled(p != nullptr);
    if (p) {
        m_unknownComment->hide();
    } else if (m_unknownPaper) {
        m_unknownComment->show();
        p = m_unknownPaper;
    }
    m_previewer->PreviewPaper(p);
    m_infoViewer->ShowInfo(p);
    // Such a paper forces the per-label design and locks the choice. Moving on to another paper
    // unlocks it but leaves the per-label option checked. Without any paper the choice is
    // disabled.
    if (p && p->PerLabelDesign) {
        m_design->Button(1)->setChecked(true);
        m_design->setEnabled(false);
    } else {
        m_design->setEnabled(p != nullptr);
    }
}

// Trimming serves this test alone: a text of blanks cannot be searched, but FindBtnClick passes
// the text on as typed.
void TPaperSelectDlg::FindEditChange() { m_findBtn->setEnabled(!m_findEdit->text().trimmed().isEmpty()); }

void TPaperSelectDlg::FindBtnClick() {
    const QString text = m_findEdit->text();
    TPaperListEditor& editor = CurrentEditor();
    int g = -1, p = -1;
    // Searches the catalogue now shown and not the other one. If nothing is found, the selection
    // stays as it was.
    if (FindPaper(editor.List(), text, g, p)) {
        // The group comes first because the paper index counts within the group.
        editor.SetGroupIndex(g);
        editor.SetPaperIndex(p);
    } else {
        UserPrompt().Information(PaperNotFoundMessage(text));
    }
}

void TPaperSelectDlg::ExportSearchNames() {
    // Any answer but Yes ends the command before a file is written.
    if (UserPrompt().YesNo(QStringLiteral(u"用紙の裏情報をファイルに出力しますか？"), TPromptAnswer::No) != TPromptAnswer::Yes) return;
    try {
        ExportSearchNameFiles(m_catalog0, m_catalog1, m_dataFolder);
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
    }
}

void TPaperSelectDlg::ImportSearchNames() {
    if (UserPrompt().YesNo(QStringLiteral(u"用紙の裏情報を取り込みますか？"), TPromptAnswer::No) != TPromptAnswer::Yes) return;
    try {
        // Changes the loaded catalogues as well as their files, so a search in this dialog uses
        // the imported names at once.
        ImportSearchNameFiles(m_catalog0, m_catalog1, m_dataFolder);
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
    }
}

// Updates the settings object in memory; writing it out is left to TEnvPaperExt::SaveSettings.
// Without an environment or without the extension nothing is remembered.
void TPaperSelectDlg::rememberPaper(const TPaperType& p) const {
    TEnvPaperExt* ext = m_environ ? m_environ->FindExtension<TEnvPaperExt>() : nullptr;
    if (!ext) return;
    ext->DefaultPaperGroup = p.Group;
    ext->DefaultPaperName = p.Name;
}

// Answers null when the user cancels, when no paper is selected or when the sheet cannot be made;
// in the last case a message has been shown.
std::unique_ptr<TSheetObject> TPaperSelectDlg::ExecuteNew() {
    // A new sheet starts upright. Going through SetItemIndex also resets the previewer's
    // orientation.
    m_direction->SetItemIndex(0);
    const TEnvPaperExt* ext = m_environ ? m_environ->FindExtension<TEnvPaperExt>() : nullptr;
    const QString group = ext ? ext->DefaultPaperGroup : QString(), name = ext ? ext->DefaultPaperName : QString();
    // The remembered paper is looked up in catalogue 0 first, so a paper found in both opens
    // there. If neither has it, catalogue 0 is shown.
    if (m_editor0->SelectByName(group, name))
        m_category0->setChecked(true);
    else if (m_editor1->SelectByName(group, name))
        m_category1->setChecked(true);
    else
        m_category0->setChecked(true);
    // setChecked sends no signal when the button was already checked, so the visible lists and the
    // selection are brought up to date explicitly.
    CategoryClick();
    if (exec() != QDialog::Accepted) return nullptr;
    const TPaperType* p = CurrentEditor().Selected();
    if (!p) return nullptr;
    rememberPaper(*p);
    try {
        std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
        // The sheet gets its own clone, because the catalogue's paper goes away with the dialog.
        // In both radio groups item 1 is the positive choice: separate designs and turned paper.
        sheet->SetPaper(p->Clone(), m_design->ItemIndex() == 1, m_direction->ItemIndex() == 1, false);
        return sheet;
    } catch (const Exception& e) {
        // The user chose a paper and pressed OK: a sheet that cannot be made is said so.
        UserPrompt().Error(QStringLiteral(u"新しい文書を作成できません") + u'\r' + e.Message());
        return nullptr;
    }
}

// Answers true only after the change has gone through. Cancelling, having no selection, refusing
// to lose cards and a failed change all answer false.
bool TPaperSelectDlg::ExecuteChange(TSheetObject& sheet, const TChangePaperFn& change) {
    m_unknownPaper = nullptr;
    const TPaperType* own = sheet.PaperType();
    // A paper of the same name is not enough: SelectSame also compares the definition. A sheet
    // whose paper differs from the catalogue's is therefore treated as unregistered.
    if (own && m_editor0->SelectSame(*own)) {
        m_category0->setChecked(true);
    } else if (own && m_editor1->SelectSame(*own)) {
        m_category1->setChecked(true);
    } else {
        // Points to the sheet's own paper, which stays in place while the dialog runs. Catalogue 0
        // is deselected so that UpdateSelection falls back to this paper. A sheet without a paper
        // leaves it null, and then no notice is shown.
        m_unknownPaper = own;
        m_category0->setChecked(true);
        m_editor0->Deselect();
    }
    CategoryClick();
    m_direction->SetItemIndex(sheet.Landscape ? 1 : 0);
    m_design->SetItemIndex(sheet.SeparateFaces ? 1 : 0);
    // Setting the design from the sheet may have undone the choice that a per-label paper forces.
    // For such a paper and a sheet without separate faces, the line above checks item 0 and this
    // call goes back to item 1.
    UpdateSelection();
    if (exec() != QDialog::Accepted) return false;
    const TPaperType* p = CurrentEditor().Selected();
    if (!p) return false;
    // Done before the question below, so the paper is remembered even if the user then answers No
    // or the change fails.
    rememberPaper(*p);
    const bool separate = m_design->ItemIndex() == 1;
    // With separate faces a 12-label paper holds 12 cards, so a sheet with 20 front cards would
    // lose 8 and the user is asked. With one common design a single card remains, so 2 front cards
    // are enough to ask.
    if (PaperChangeDropsCards(*p, separate, sheet.FrontCards().Count()) &&
        UserPrompt().YesNo(PaperReductionQuestion(), TPromptAnswer::No) != TPromptAnswer::Yes)
        return false;
    try {
        // A caller's function takes the place of the direct SetPaper call and receives the same
        // arguments, including its own clone of the paper.
        if (change)
            change(p->Clone(), separate, m_direction->ItemIndex() == 1, false);
        else
            sheet.SetPaper(p->Clone(), separate, m_direction->ItemIndex() == 1, false);
    } catch (const Exception& e) {
        UserPrompt().Error(QStringLiteral(u"用紙を変更できません") + u'\r' + e.Message());
        return false;
    }
    return true;
}

// The catch covers the construction alone, where the catalogues are loaded; ExecuteNew reports its
// own failure to make the sheet. The returned sheet does not depend on the dialog, which ends with
// this call.
std::unique_ptr<TSheetObject> RunNewSheetDialog(QWidget* parent, const QString& dataFolder) {
    std::unique_ptr<TPaperSelectDlg> dlg;
    try {
        dlg = std::make_unique<TPaperSelectDlg>(parent, dataFolder);
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
        return nullptr;
    }
    return dlg->ExecuteNew();
}

// A dialog that cannot be built answers false, the same as a cancelled one, and the sheet is left
// untouched.
bool RunPaperSettingsDialog(TSheetObject& sheet, QWidget* parent, const TChangePaperFn& change, const QString& dataFolder) {
    std::unique_ptr<TPaperSelectDlg> dlg;
    try {
        dlg = std::make_unique<TPaperSelectDlg>(parent, dataFolder);
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
        return false;
    }
    return dlg->ExecuteChange(sheet, change);
}
