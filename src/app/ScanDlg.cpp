/*
 * Runs a scan interactively and hands the resulting picture to the caller. ScanImage fills the
 * source list, shows the dialog modally and answers a picture only if the dialog was accepted with
 * an image present. The scan button passes control to the reader, which calls back into the same
 * dialog for the options, the window guard and the cancel check. The guard's cancel box and that
 * check share one flag: the box sets it while the check runs pending events, and each new scan
 * clears it. Scanner failures arrive as exceptions and end as messages here.
 */
#include "app/ScanDlg.h"

#include "foundation/Environ.h"
#include "foundation/UserPrompt.h"
#include "graphics/Illust.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QFont DialogFont() {
    // The size is in pixels, not points, so it doesn't change with the screen's logical
    // resolution.
    QFont font(QStringLiteral(u"ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    return font;
}

// Disables every enabled top-level window for the scan and shows a cancel box; the destructor
// undoes it all and brings the scanner dialog to the front, whatever way the scan ended.
class TScanWindowGuard : public IScanUi::TWindowGuard {
public:
    // Records only windows that are visible and enabled now, so one that was already disabled
    // stays so afterwards. The cancel box is created after the loop and therefore stays usable.
    // The flag behind the pointer must outlive the guard, as the box's handler writes through it.
    TScanWindowGuard(QDialog* dialog, bool* cancel) : m_dialog(dialog) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isEnabled()) {
                w->setEnabled(false);
                m_disabled.push_back(w);
            }
        // The range 0 to 0 gives a busy indicator without a percentage, as no progress is reported
        // to it.
        m_progress = new QProgressDialog(QStringLiteral(u"スキャナーから読み込んでいます…"),
                                         QStringLiteral(u"中止"), 0, 0);
        m_progress->setWindowTitle(QStringLiteral(u"スキャナー読込"));
        m_progress->setObjectName(QStringLiteral("ScanProgress"));
        m_progress->setMinimumDuration(300);
        QObject::connect(m_progress, &QProgressDialog::canceled, [cancel] { *cancel = true; });
    }
    ~TScanWindowGuard() override {
        // The cancel box goes first, and the windows are enabled before the raise so that the
        // dialog can take the focus.
        delete m_progress;
        // A window may be destroyed while events run during the scan; its QPointer is then null
        // and is skipped.
        for (const QPointer<QWidget>& w : m_disabled)
            if (w) w->setEnabled(true);
        if (m_dialog) {
            m_dialog->raise();
            m_dialog->activateWindow();
        }
    }

private:
    QPointer<QDialog> m_dialog;
    QProgressDialog* m_progress;
    std::vector<QPointer<QWidget>> m_disabled;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

TScanOptionsDlg::TScanOptionsDlg(const TScanCapabilities& caps, QWidget* parent) : QDialog(parent), m_caps(caps) {
    setWindowTitle(QStringLiteral(u"読み込みの設定"));
    setFont(DialogFont());
    auto* form = new QFormLayout;
    // A list of resolutions wins over a range. With neither there is no field, and Options passes
    // the device's current value on.
    if (!caps.Resolutions.isEmpty()) {
        m_resolutionList = new QComboBox(this);
        m_resolutionList->setObjectName(QStringLiteral("ResolutionList"));
        for (int r : caps.Resolutions) m_resolutionList->addItem(QString::number(r), r);
        // A current value missing from the list gives index -1, which becomes the first entry:
        // with 75, 150 and 300 offered and 200 current, 75 is selected.
        m_resolutionList->setCurrentIndex(std::max(0, int(caps.Resolutions.indexOf(caps.Current.Resolution))));
        form->addRow(QStringLiteral(u"解像度 (dpi)"), m_resolutionList);
    } else if (caps.MaxResolution > 0) {
        m_resolution = new QSpinBox(this);
        m_resolution->setObjectName(QStringLiteral("Resolution"));
        // The lower bound is at least 1 because Apply takes 0 as "leave the resolution alone".
        m_resolution->setRange(std::max(1, caps.MinResolution), caps.MaxResolution);
        m_resolution->setValue(caps.Current.Resolution);
        form->addRow(QStringLiteral(u"解像度 (dpi)"), m_resolution);
    }
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("Mode"));
    m_mode->addItems(caps.Modes);
    // Without a matching entry the selection stays on the first mode. With no modes at all the box
    // is disabled and its text empty, which Apply skips; the source below works the same way.
    m_mode->setCurrentText(caps.Current.Mode);
    m_mode->setEnabled(!caps.Modes.isEmpty());
    form->addRow(QStringLiteral(u"モード"), m_mode);
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("Source"));
    m_source->addItems(caps.Sources);
    m_source->setCurrentText(caps.Current.Source);
    m_source->setEnabled(!caps.Sources.isEmpty());
    form->addRow(QStringLiteral(u"原稿"), m_source);
    // The four area fields exist together or not at all, so later code tests m_left alone.
    if (caps.HasArea) {
        auto spin = [this](const char* name, double max, double value) {
            auto* s = new QDoubleSpinBox(this);
            s->setObjectName(QString::fromLatin1(name));
            // The range must come before the value: a spin box clamps to its range, which ends at
            // 99.99 by default, so a right edge of 210 mm would be cut.
            s->setRange(0, max);
            s->setDecimals(1);
            s->setSuffix(QStringLiteral(" mm"));
            s->setValue(value);
            return s;
        };
        m_left = spin("AreaLeft", caps.MaxX, caps.Current.Left);
        m_top = spin("AreaTop", caps.MaxY, caps.Current.Top);
        m_right = spin("AreaRight", caps.MaxX, caps.Current.Right);
        m_bottom = spin("AreaBottom", caps.MaxY, caps.Current.Bottom);
        form->addRow(QStringLiteral(u"範囲 左"), m_left);
        form->addRow(QStringLiteral(u"範囲 上"), m_top);
        form->addRow(QStringLiteral(u"範囲 右"), m_right);
        form->addRow(QStringLiteral(u"範囲 下"), m_bottom);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral(u"ｷｬﾝｾﾙ"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // An empty or reversed area, such as left 50 and right 50, keeps the dialog open for
        // correction. Apply makes the same test but raises, which would end the scan.
        if (m_left && (m_right->value() <= m_left->value() || m_bottom->value() <= m_top->value())) {
            UserPrompt().Error(QStringLiteral(u"読み込む範囲が正しくありません"));
            return;
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

TScanOptions TScanOptionsDlg::Options() const {
    // Starts from the device's current values and overwrites those that have a field, so an option
    // that couldn't be offered goes back unchanged.
    TScanOptions o = m_caps.Current;
    if (m_resolutionList) o.Resolution = m_resolutionList->currentData().toInt();
    if (m_resolution) o.Resolution = m_resolution->value();
    o.Mode = m_mode->currentText();
    o.Source = m_source->currentText();
    if (m_left) {
        o.HasArea = true;
        o.Left = m_left->value();
        o.Top = m_top->value();
        o.Right = m_right->value();
        o.Bottom = m_bottom->value();
    }
    return o;
}

// ---------------------------------------------------------------------------------------------

void TScanPreview::SetImage(const QImage& image) {
    m_image = image;
    // The widget takes the picture's pixel size and the scroll area leaves it so, which gives
    // scroll bars for a picture larger than the view.
    resize(image.size());
    setVisible(!image.isNull());
    update();
}

void TScanPreview::paintEvent(QPaintEvent*) {
    if (m_image.isNull()) return;
    QPainter p(this);
    p.drawImage(rect(), m_image);
}

// ---------------------------------------------------------------------------------------------

TScannerDlg::TScannerDlg(QWidget* parent) : QDialog(parent), m_reader(*this, Environ()) {
    // The reader holds this dialog as its callback interface; being a member, it can't outlive the
    // dialog.
    setWindowTitle(QStringLiteral(u"スキャナー読込"));
    setFont(DialogFont());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(450, 396);
    setMinimumSize(450, 320);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox"));
    // Created without a parent, since setWidget below makes the scroll area its owner.
    m_preview = new TScanPreview;
    m_preview->setObjectName(QStringLiteral("PaintBox"));
    m_scroll->setWidget(m_preview);
    m_scroll->setWidgetResizable(false);
    m_preview->hide();  // until there is a scan

    m_sources = new QComboBox(this);
    m_sources->setObjectName(QStringLiteral("SourceSelection"));
    m_sources->setMinimumWidth(180);
    m_scanBtn = new QPushButton(QStringLiteral(u"読み込み"), this);
    m_scanBtn->setObjectName(QStringLiteral("ScanBtn"));
    // Push buttons in a dialog are auto-default, so with the focus here Enter would start another
    // scan instead of pasting.
    m_scanBtn->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral(u"貼り付け"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    // Stays off until a scan has delivered a picture.
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral(u"ｷｬﾝｾﾙ"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_sources);
    bottom->addWidget(m_scanBtn);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(bottom);

    connect(m_scanBtn, &QPushButton::clicked, this, &TScannerDlg::ScanBtnClick);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TScannerDlg::~TScannerDlg() = default;

// Must run before the dialog is shown, as the constructor leaves the source list empty. If
// FillSources throws, the list stays disabled and the exception goes on to the caller.
void TScannerDlg::Prepare() {
    m_ok->setEnabled(false);
    m_sources->setEnabled(false);
    QList<TScanSource> sources;
    const int index = m_reader.FillSources(sources);
    m_sources->clear();
    // The label is for reading only; the device name travels as item data and is what ScanBtnClick
    // gives the reader.
    for (const TScanSource& s : sources) m_sources->addItem(s.Label, s.Name);
    m_sources->setCurrentIndex(index);
    m_sources->setEnabled(true);
}

void TScannerDlg::ScanBtnClick() {
    // Without this reset, a cancel from the previous scan would stop the new one at its first
    // check.
    m_cancelRequested = false;
    try {
        m_reader.Read(m_sources->currentData().toString());
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
    }
    // The reader keeps its last good picture, so after a cancelled or failed second scan the
    // earlier one is still shown and can be pasted.
    if (!m_reader.Image().isNull()) {
        m_preview->SetImage(m_reader.Image());
        m_ok->setEnabled(true);
    }
}

// An empty answer makes the reader finish as cancelled before any window is disabled.
std::optional<TScanOptions> TScannerDlg::AskOptions(const TScanCapabilities& caps) {
    if (OptionsHook) return OptionsHook(caps);
    TScanOptionsDlg dialog(caps, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Options();
}

bool TScannerDlg::CancelRequested() {
    // The transfer loop blocks the event loop, so events are run here; otherwise the click on the
    // cancel box would not reach its handler and the flag would stay false.
    QCoreApplication::processEvents();
    return m_cancelRequested;
}

std::unique_ptr<IScanUi::TWindowGuard> TScannerDlg::DisableWindows() {
    return std::make_unique<TScanWindowGuard>(this, &m_cancelRequested);
}

void TScannerDlg::DeviceOpened(TScannerSession& session) {
    if (DeviceHook) DeviceHook(session);
}

std::optional<TScanAnswer> ScanImage(QWidget* parent) {
    try {
        TScannerDlg dialog(parent);
        dialog.Prepare();
        // Closing the dialog by any way other than pasting answers nothing, even if a picture was
        // scanned.
        if (dialog.exec() != QDialog::Accepted || dialog.Reader().Image().isNull()) return std::nullopt;
        // The illustration is made while the dialog still exists, because Image() refers into its
        // reader.
        return TScanAnswer{TIllust::FromImage(dialog.Reader().Image()), dialog.Reader().Resolution()};
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
        return std::nullopt;
    }
}
