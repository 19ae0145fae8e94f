/*
 * Builds a dialog that lists clipboard formats and shows what pasting the current one would
 * produce. The list rows run parallel to the stored candidates, so the current row number is the
 * index of the chosen flavour. Each change of row refreshes the result text, and the caller reads
 * the choice through Selected once the dialog has been accepted.
 */
#include "editor/PasteFormatDlg.h"

#include "document/transfer/DataFlavor.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

// Only the vector of pointers is copied. The flavours stay the caller's and must live as long as
// the dialog and any use of Selected's result.
TPasteSpecialDlg::TPasteSpecialDlg(const std::vector<const TDataFlavor*>& candidates, QWidget* parent)
    : QDialog(parent), m_candidates(candidates) {
    setObjectName(QStringLiteral("PasteSpecialDlg"));
    setWindowTitle(QStringLiteral(u"形式を選択して貼り付け"));

    m_pasteBtn = new QRadioButton(QStringLiteral(u"貼り付け(&P)"), this);
    m_pasteBtn->setObjectName(QStringLiteral("PasteBtn"));
    m_pasteBtn->setChecked(true);

    m_formatList = new QListWidget(this);
    m_formatList->setObjectName(QStringLiteral("FormatList"));
    for (const TDataFlavor* flavor : m_candidates) m_formatList->addItem(flavor->DisplayName());

    auto* resultBox = new QGroupBox(QStringLiteral(u"結果"), this);
    m_resultText = new QLabel(resultBox);
    m_resultText->setObjectName(QStringLiteral("ResultText"));
    m_resultText->setWordWrap(true);
    auto* resultLayout = new QVBoxLayout(resultBox);
    resultLayout->addWidget(m_resultText);

    m_okBtn = new QPushButton(QStringLiteral("OK"), this);
    m_okBtn->setObjectName(QStringLiteral("OKBtn"));
    m_okBtn->setDefault(true);
    m_cancelBtn = new QPushButton(QStringLiteral(u"キャンセル"), this);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* left = new QVBoxLayout;
    left->addWidget(m_pasteBtn);
    left->addStretch();
    auto* middle = new QVBoxLayout;
    middle->addWidget(new QLabel(QStringLiteral(u"形式(&A):"), this));
    middle->addWidget(m_formatList);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_okBtn);
    buttons->addWidget(m_cancelBtn);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(middle, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(resultBox);

    // Connected before the first row is made current, so that selection already runs through the
    // handler. A double click accepts without passing through the OK button.
    connect(m_formatList, &QListWidget::currentRowChanged, this, [this] { SelectionChanged(); });
    connect(m_formatList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    if (!m_candidates.empty()) m_formatList->setCurrentRow(0);
    m_okBtn->setEnabled(!m_candidates.empty());
    // With no candidates the row never changes and no signal comes, so this call sets the empty
    // result text.
    SelectionChanged();
}

const TDataFlavor* TPasteSpecialDlg::Selected() const {
    const int row = m_formatList->currentRow();
    // Qt reports row -1 when nothing is current, which becomes a null flavour here.
    if (row < 0 || row >= int(m_candidates.size())) return nullptr;
    return m_candidates[size_t(row)];
}

void TPasteSpecialDlg::SelectionChanged() {
    const TDataFlavor* flavor = Selected();
    m_resultText->setText(flavor ? flavor->ResultText() : QString());
}

void TPasteSpecialDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog, or its top-level window when it is embedded, at the centre a third down.
    QWidget* window = this->window();
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    // A third of the free height goes above the window: on a 1920 by 1080 screen, a 520 by 480
    // window lands 700 from the left and (1080 - 480) / 3 = 200 from the top. The frame is counted
    // in the size, because move places the frame's corner.
    window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 3);
}
