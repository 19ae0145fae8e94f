/*
 * Builds the settings form in code and moves values between it and the TEnviron it was given. The
 * constructor only creates and connects the controls; the first show copies the six paths and the
 * input-method switch into them, and OK copies them back. Cancel closes the dialog without writing
 * to the store. One row index, 0 to 5, links the table, the edits, the browse buttons and the
 * store's path numbers.
 */
#include "foundation/ui/EnvironDlg.h"

#include "foundation/Environ.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Edit and Button become Qt object names, Label is the caption with its mnemonic, and Title is
// what the folder selection shows.
struct TPathRow {
    const char* Edit;
    const char* Button;
    const char16_t* Label;
    const char16_t* Title;
};

// The position of a row is the index given to GetPath and SetPath, so reordering the rows would
// put a path under another caption.
const TPathRow kRows[6] = {
    {"UserDataPathEdit", "UserDataPathBtn", u"データパス(&D)", u"データ・パス"},
    {"IllustDataPathEdit", "IllustDataPathBtn", u"イラスト・データパス(&I)", u"イラスト・データパス"},
    {"EyeDataPathEdit", "EyeDataPathBtn", u"アイキャッチ・データパス(&E)", u"アイキャッチ・データパス"},
    {"MarkDataPathEdit", "MarkDataPathBtn", u"マーク・データパス(&M)", u"マーク・データパス"},
    {"UserIllustDataPathEdit", "UserIllustDataPathBtn", u"ユーザーイラストパス(&U)", u"ユーザーイラスト・データパス"},
    {"BackImageDataPathEdit", "BackImageDataPathBtn", u"ラベル柄・データパス(&B)", u"ラベル柄・データパス"},
};

}  // namespace

// The dialog keeps a reference to environ, which must therefore outlive it.
TEnvironDlg::TEnvironDlg(TEnviron& environ, QWidget* parent)
    : QDialog(parent), m_environ(environ), m_chooser(&TEnvironDlg::ChooseFolder) {
    setObjectName(QStringLiteral("EnvironDlg"));
    setWindowTitle(QStringLiteral(u"環境設定"));

    auto* grid = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromUtf16(kRows[i].Label), this);
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(QLatin1String(kRows[i].Edit));
        m_edits[i]->setMinimumWidth(360);
        // The buddy makes the mnemonic work: Alt+D in the first label moves the focus to its edit
        // box.
        label->setBuddy(m_edits[i]);
        m_buttons[i] = new QPushButton(QStringLiteral(u"参照"), this);
        m_buttons[i]->setObjectName(QLatin1String(kRows[i].Button));
        m_buttons[i]->setProperty("tag", i);
        // Push buttons in a QDialog are auto-default, so without this Enter on a focused browse
        // button would press it instead of OK.
        m_buttons[i]->setAutoDefault(false);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { PathBtnClick(i); });
        grid->addWidget(label, i, 0);
        grid->addWidget(m_edits[i], i, 1);
        grid->addWidget(m_buttons[i], i, 2);
    }

    FepControlCheck = new QCheckBox(QStringLiteral(u"かな漢字変換を自動的にオンオフする(&F)"), this);
    FepControlCheck->setObjectName(QStringLiteral("FepControlCheck"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral(u"ｷｬﾝｾﾙ"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &TEnvironDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addSpacing(6);
    top->addWidget(FepControlCheck);
    top->addSpacing(6);
    top->addLayout(buttons);
    setLayout(top);
}

// An index outside 0 to 5 gives an empty title instead of reading past the table.
QString TEnvironDlg::PathTitle(int index) {
    return index >= 0 && index < 6 ? QString::fromUtf16(kRows[index].Title) : QString();
}

QString TEnvironDlg::ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
    QFileDialog dialog(parent, QStringLiteral(u"ディレクトリ選択"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::LookIn, title);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

void TEnvironDlg::showEvent(QShowEvent* event) {
    // Filling happens once, so hiding and showing the dialog again keeps what was typed.
    if (!m_filled) FormShow();
    QDialog::showEvent(event);
}

void TEnvironDlg::FormShow() {
    m_filled = true;
    for (int i = 0; i < 6; ++i) m_edits[i]->setText(m_environ.Paths().GetPath(i));
    FepControlCheck->setChecked(m_environ.FEPControl);
}

void TEnvironDlg::PathBtnClick(int index) {
    // The chooser starts from the text now in the box, saved or not. An empty answer means
    // cancelled and keeps that text; a chosen folder reaches the store only through OK.
    const QString chosen = m_chooser(this, PathTitle(index), m_edits[index]->text());
    if (!chosen.isEmpty()) m_edits[index]->setText(chosen);
}

void TEnvironDlg::OKBtnClick() {
    // Moving the focus commits an edit that is still being typed into (an input method's
    // pending composition included).
    OKBtn->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 6; ++i) m_environ.Paths().SetPath(i, m_edits[i]->text());
    m_environ.FEPControl = FepControlCheck->isChecked();
    accept();
}

void ShowSettingsDialog(TEnviron& environ, QWidget* parent) {
    TEnvironDlg dialog(environ, parent);
    dialog.exec();
}
