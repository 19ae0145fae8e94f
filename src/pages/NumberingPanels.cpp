/*
 * Builds the numbering dialog and the numbering page of the object settings; both show eleven
 * sample values made by the same helper. The dialog works on its own controls: Load fills them, a
 * change redraws the sample, and Store writes the result back after OK. The page editor works on
 * the property directly: a control's signal goes through UserEdit, which changes the property, and
 * Refresh then shows it again. The two meet in Respecify, which runs the dialog on a copy and
 * takes the copy over once it is accepted.
 */
#include "pages/NumberingPanels.h"
#include "pages/PageLayout.h"

#include "document/objects/Numbering.h"
#include "document/properties/NumberingProperty.h"
#include "editor/PropEditor.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Formats init + i × step for i = 0 to 10, so a start of 5 and a step of 5 run from 5 to 55. The
// sum is taken in 64 bits: with 2147483647 for both, the last value is 23622320117, which 32 bits
// could not hold.
QStringList SampleOf(const QString& format, bool fullWidth, int64_t init, int64_t step) {
    TNumbering n;
    n.FullWidth = fullWidth;
    n.SetDate(QDateTime::currentDateTime());
    n.SetFormat(format);
    QStringList lines;
    for (int i = 0; i <= 10; ++i) lines << n.FormatNumber(init + i * step);
    return lines;
}

QSpinBox* MakeSpin(QWidget* parent, const char* name, int low, int high) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(low, high);
    return spin;
}

// Two radio buttons in a row, the first one's caption first.
QWidget* MakeChoice(QWidget* parent, const QString& first, const QString& second, const char* name1, const char* name2,
                    QRadioButton*& a, QRadioButton*& b) {
    // Each pair has its own container and button group, so the comma and zero fill choices on one
    // page do not switch each other off. The buttons go back through a and b.
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    a = new QRadioButton(first, w);
    a->setObjectName(QString::fromLatin1(name1));
    b = new QRadioButton(second, w);
    b->setObjectName(QString::fromLatin1(name2));
    auto* group = new QButtonGroup(w);
    group->addButton(a);
    group->addButton(b);
    l->addWidget(a);
    l->addWidget(b);
    return w;
}

}  // namespace

// The stamp list is filled in this order and CurrentFormat uses the row number as an index here,
// so entries and rows must stay in step. The table is built on the first call; its strings are
// literals that live as long as the program.
const std::vector<TDateStamp>& DateStamps() {
    static const std::vector<TDateStamp> stamps = {
        {u"日付時刻(長)", u"yyyy/mm/dd hh:nn:ss"},
        {u"日付時刻(中)", u"yy/mm/dd hh:nn"},
        {u"日付時刻(短)", u"mm/dd hh:nn AM/PM"},
        {u"日付時刻(漢)", u"yy\"年\"mm\"月\"dd\"日(\"aaa\")\" ampm hh\"時\"nn\"分\""},
        {u"日付時刻(英)", u"m\"-\"mmm\"-\"yy\"(\"ddd\")\" hh:nn AM/PM"},
        {u"日付(長)", u"yyyy/mm/dd"},
        {u"日付(中)", u"yy/mm/dd"},
        {u"日付(短)", u"mm/dd"},
        {u"日付(漢)", u"yy\"年\"mm\"月\"dd\"日(\"aaa\")\""},
        {u"日付(英)", u"m\"-\"mmm\"-\"yy\"(\"ddd\")\""},
        {u"時刻(長)", u"hh:nn:ss"},
        {u"時刻(中)", u"hh:nn"},
        {u"時刻(短)", u"hh:nn AM/PM"},
        {u"時刻(漢)", u"ampm hh\"時\":nn\"分\""},
        {u"時刻(英)", u"hh:nn AM/PM"},
    };
    return stamps;
}

// ---------------------------------------------------------------------------------------------
// TNumberDlg

TNumberDlg::TNumberDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NumberDlg"));
    setWindowTitle(QStringLiteral(u"ナンバリング設定"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));

    auto* numberPage = new QWidget(m_pages);
    numberPage->setObjectName(QStringLiteral("NumberPage"));
    auto* np = new QVBoxLayout(numberPage);
    QGroupBox* format = MakePanelGroup(numberPage, QStringLiteral(u"ナンバリングの書式"), "FormatGroup");
    QGridLayout* g = MakePanelGrid(format);
    m_digits = MakeSpin(format, "DigitsSpin", 1, 100);
    AddPanelRow(g, 0, QStringLiteral(u"桁数(&D)"), m_digits);
    g->addWidget(new QLabel(QStringLiteral(u"ｶﾝﾏ区切り"), format), 1, 0);
    g->addWidget(MakeChoice(format, QStringLiteral(u"あり"), QStringLiteral(u"なし"), "CommaOn", "CommaOff", m_commaOn,
                            m_commaOff),
                 1, 1);
    g->addWidget(new QLabel(QStringLiteral(u"０埋め"), format), 2, 0);
    g->addWidget(MakeChoice(format, QStringLiteral(u"あり"), QStringLiteral(u"なし"), "ZeroOn", "ZeroOff", m_zeroOn,
                            m_zeroOff),
                 2, 1);
    np->addWidget(format);
    QGroupBox* text = MakePanelGroup(numberPage, QStringLiteral(u"前後の文字"), "TextGroup");
    g = MakePanelGrid(text);
    m_before = new QLineEdit(text);
    m_before->setObjectName(QStringLiteral("BeforeEdit"));
    m_after = new QLineEdit(text);
    m_after->setObjectName(QStringLiteral("AfterEdit"));
    AddPanelRow(g, 0, QStringLiteral(u"前文字(&B)"), m_before);
    AddPanelRow(g, 1, QStringLiteral(u"後文字(&A)"), m_after);
    np->addWidget(text);
    QGroupBox* values = MakePanelGroup(numberPage, QStringLiteral(u"値"), "ValueGroup");
    g = MakePanelGrid(values);
    m_init = MakeSpin(values, "InitSpin", 0, 1000000000);
    m_step = MakeSpin(values, "StepSpin", 1, 1000000000);
    AddPanelRow(g, 0, QStringLiteral(u"初期値(&I)"), m_init);
    AddPanelRow(g, 1, QStringLiteral(u"増分(&S)"), m_step);
    np->addWidget(values);
    np->addStretch(1);
    m_pages->addTab(numberPage, QStringLiteral(u"  ナンバリング  "));

    auto* datePage = new QWidget(m_pages);
    datePage->setObjectName(QStringLiteral("DatePage"));
    auto* dp = new QVBoxLayout(datePage);
    m_stamps = new QListWidget(datePage);
    m_stamps->setObjectName(QStringLiteral("StampList"));
    const QDateTime now = QDateTime::currentDateTime();
    for (const TDateStamp& s : DateStamps()) {
        TNumbering n;
        n.SetDate(now);
        n.SetFormat(QString::fromUtf16(s.Format));
        m_stamps->addItem(QString::fromUtf16(s.Name) + QLatin1Char(' ') + n.FormatNumber(0));
    }
    m_stamps->setCurrentRow(0);
    dp->addWidget(m_stamps);
    m_pages->addTab(datePage, QStringLiteral(u"日付･時刻ｽﾀﾝﾌﾟ"));
    layout->addWidget(m_pages);

    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("Description"));
    layout->addWidget(m_description);
    QGroupBox* sample = MakePanelGroup(this, QStringLiteral(u"サンプル"), "SampleGroup");
    auto* sl = new QVBoxLayout(sample);
    m_sample = new QLabel(sample);
    m_sample->setObjectName(QStringLiteral("SampleBox"));
    m_sample->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    sl->addWidget(m_sample);
    layout->addWidget(sample);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral(u"ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The starting values are set before the signals are connected, so they cause no redraw one by
    // one; the single Refresh at the end draws the first sample.
    m_digits->setValue(1);
    m_commaOff->setChecked(true);
    m_zeroOff->setChecked(true);
    m_init->setValue(1);
    m_step->setValue(1);
    // Refresh writes to the two labels and never to an input control, so it cannot set off these
    // signals again and needs no guard.
    const auto refresh = [this] { Refresh(); };
    connect(m_pages, &QTabWidget::currentChanged, this, refresh);
    connect(m_digits, &QSpinBox::valueChanged, this, refresh);
    // Watching the first button of a pair is enough: the pair is exclusive, so a click on the
    // second one switches the first one off, and its toggled signal comes as well.
    connect(m_commaOn, &QRadioButton::toggled, this, refresh);
    connect(m_zeroOn, &QRadioButton::toggled, this, refresh);
    connect(m_before, &QLineEdit::textChanged, this, refresh);
    connect(m_after, &QLineEdit::textChanged, this, refresh);
    connect(m_init, &QSpinBox::valueChanged, this, refresh);
    connect(m_step, &QSpinBox::valueChanged, this, refresh);
    connect(m_stamps, &QListWidget::currentRowChanged, this, refresh);
    Refresh();
}

// Values outside the spin boxes' ranges are brought to the nearest bound, so a step of 0 or -5
// shows as 1. The property's format is not taken apart into the number controls. Refresh is called
// because setValue sends no signal when the number stays the same.
void TNumberDlg::Load(const TNumberingProperty& property) {
    m_init->setValue(std::clamp<int32_t>(property.InitValue, 0, 1000000000));
    m_step->setValue(std::clamp<int32_t>(property.StepValue, 1, 1000000000));
    Refresh();
}

// Page 1 is the date page, by the order of the addTab calls. The list reports row -1 when it has
// no current row, and max turns that into the first stamp instead of an index out of range.
QString TNumberDlg::CurrentFormat() const {
    if (m_pages->currentIndex() == 1) {
        const int row = std::max(0, m_stamps->currentRow());
        return QString::fromUtf16(DateStamps()[size_t(row)].Format);
    }
    return BuildNumberFormat(m_digits->value(), m_commaOn->isChecked(), m_zeroOn->isChecked(), m_before->text(),
                             m_after->text());
}

QStringList TNumberDlg::SampleLines() const {
    return SampleOf(CurrentFormat(), false, m_init->value(), m_step->value());
}

void TNumberDlg::Refresh() {
    if (m_pages->currentIndex() == 1) {
        m_description->setText(QStringLiteral(u"日付・時刻の形式を指定します"));
    } else {
        m_description->setText(QStringLiteral(u"桁数を指定し、ナンバーの前後につける文字を入力します。\n"
                                              u"初期値(ナンバーの開始値)、増分(増加する値)をそれぞれ指定します。\n"
                                              u"例) 桁数:5 前文字:VEMDOR 後文字:A 初期値:5 増分:5の場合\n"
                                              u"    VEMDOR00005A、VEMDOR00010A、VEMDOR00015A・・・となります"));
    }
    m_sample->setText(SampleLines().join(QLatin1Char('\n')));
}

// The initial and step values are written for a date stamp too; they then come from the spin boxes
// of the number page, which keep their values while the date page is in front.
void TNumberDlg::Store(TNumberingProperty& property) const {
    property.Format = CurrentFormat();
    property.InitValue = m_init->value();
    property.StepValue = m_step->value();
}

// Load only reads the property, and Store writes to it after OK alone. After a cancel or a closed
// window the property is as it was and the result is false.
bool EditNumbering(TNumberingProperty& property, QWidget* parent) {
    TNumberDlg dialog(parent);
    dialog.Load(property);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.Store(property);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TNumberingPropEditor

TNumberingPropEditor::TNumberingPropEditor(QWidget* parent) : TShapePropEditor(TNumberingProperty::Class()) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("NumberingEditor"));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    QGroupBox* format = MakePanelGroup(widget, QStringLiteral(u"書式"), "NumberingFormatGroup");
    QGridLayout* g = MakePanelGrid(format);
    m_format = new QLineEdit(format);
    m_format->setObjectName(QStringLiteral("FormatEdit"));
    AddPanelRow(g, 0, QStringLiteral(u"書式(&F)"), m_format);
    g->addWidget(new QLabel(QStringLiteral(u"文字"), format), 1, 0);
    g->addWidget(MakeChoice(format, QStringLiteral(u"全角"), QStringLiteral(u"半角"), "FullWidthOn", "FullWidthOff",
                            m_fullOn, m_fullOff),
                 1, 1);
    // Unlike the dialog's boxes these take the whole 32-bit range, so a negative start or a step
    // that counts down can be shown and typed without being clamped.
    m_init = MakeSpin(format, "InitSpin", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    m_step = MakeSpin(format, "StepSpin", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    AddPanelRow(g, 2, QStringLiteral(u"初期値(&I)"), m_init);
    AddPanelRow(g, 3, QStringLiteral(u"増分(&S)"), m_step);
    auto* again = new QPushButton(QStringLiteral(u"再指定(&R)"), format);
    again->setObjectName(QStringLiteral("RespecifyBtn"));
    g->addWidget(again, 4, 1, Qt::AlignLeft);
    layout->addWidget(format);
    QGroupBox* sample = MakePanelGroup(widget, QStringLiteral(u"サンプル"), "NumberingSampleGroup");
    // The eleven lines in two columns (the page is not tall enough for one).
    auto* sl = new QHBoxLayout(sample);
    m_sample = new QLabel(sample);
    m_sample->setObjectName(QStringLiteral("SampleBox"));
    m_sample->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_sampleMore = new QLabel(sample);
    m_sampleMore->setObjectName(QStringLiteral("SampleBoxMore"));
    m_sampleMore->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    sl->addWidget(m_sample, 1);
    sl->addWidget(m_sampleMore, 1);
    layout->addWidget(sample);
    SetWidget(widget);

    QObject::connect(again, &QPushButton::clicked, Context(), [this] { Respecify(); });
    // textEdited comes from typing, not from the setText in Refresh. The signals below also fire
    // when Refresh sets a value; UserEdit ignores those because the loading guard is on.
    QObject::connect(m_format, &QLineEdit::textEdited, Context(), [this](const QString& t) {
        UserEdit([this, t] {
            Numbering().Format = t;
            Refresh();
        });
    });
    QObject::connect(m_fullOn, &QRadioButton::toggled, Context(), [this](bool on) {
        UserEdit([this, on] {
            Numbering().FullWidth = on;
            Refresh();
        });
    });
    QObject::connect(m_init, &QSpinBox::valueChanged, Context(), [this](int v) {
        UserEdit([this, v] {
            Numbering().InitValue = v;
            Refresh();
        });
    });
    QObject::connect(m_step, &QSpinBox::valueChanged, Context(), [this](int v) {
        UserEdit([this, v] {
            Numbering().StepValue = v;
            Refresh();
        });
    });
}

TNumberingProperty& TNumberingPropEditor::Numbering() const { return static_cast<TNumberingProperty&>(*Property); }

// The setters below can raise change signals, so this has to run under the loading guard that Load
// and UserEdit hold; otherwise showing a value would count as a new edit.
void TNumberingPropEditor::Refresh() {
    const TNumberingProperty& p = Numbering();
    // Refresh also runs after each typed character. setText moves the cursor to the end, so the
    // text is written only when it differs, and typing in the middle of a format keeps its place.
    if (m_format->text() != p.Format) m_format->setText(p.Format);
    (p.FullWidth ? m_fullOn : m_fullOff)->setChecked(true);
    m_init->setValue(p.InitValue);
    m_step->setValue(p.StepValue);
    const QStringList lines = SampleOf(p.Format, p.FullWidth, p.InitValue, p.StepValue);
    // Values 0 to 5 go to the left column and 6 to 10 to the right one: with start 1 and step 1
    // that is 1 to 6 and 7 to 11.
    m_sample->setText(lines.mid(0, 6).join(QLatin1Char('\n')));
    m_sampleMore->setText(lines.mid(6).join(QLatin1Char('\n')));
}

// The dialog changes a copy, so a cancel leaves the property and the page alone. Once accepted,
// the copy is assigned inside UserEdit, which reports one change for format, initial value and
// step together.
void TNumberingPropEditor::Respecify() {
    if (!Property || !OpenDialog) return;
    TNumberingProperty edited = Numbering();
    if (!OpenDialog(edited, Widget())) return;
    UserEdit([this, &edited] {
        Numbering() = edited;
        Refresh();
    });
}

// ---------------------------------------------------------------------------------------------

TNumberingPropPanels::TNumberingPropPanels() {
    // The editor's widget is placed in the page before the editor is moved into the panel, because
    // the local pointer is empty afterwards. The cast holds because MakePanelPage gives the page a
    // QVBoxLayout; the stretch keeps the group at the top.
    QWidget* page = MakePanelPage(Form(), "NumberingPage");
    auto editor = std::make_unique<TNumberingPropEditor>(page);
    page->layout()->addWidget(editor->Widget());
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    NumberingEditor = &AddPanel(QString::fromUtf16(kPanelNumbering), page).AddEditor(std::move(editor));
}

// What is registered is a factory for the tab name; each call of it builds a new form.
void RegisterNumberingPanelForms(TPropPanelRegistry& registry) {
    registry.RegisterForm({QString::fromUtf16(kPanelNumbering)}, [] { return std::make_unique<TNumberingPropPanels>(); });
}

void RegisterNumberingPanelForms() { RegisterNumberingPanelForms(PropPanelRegistry()); }
