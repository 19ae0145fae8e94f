/*
 * A dialog that picks the kind and path of a merge database and opens it. The controls hold no
 * rules: a change is written to m_logic, and refresh then reads the path label and the state of OK
 * back from it. accept closes the dialog only when m_logic.Ok succeeds, so ExecuteDatabaseChoice
 * can take the opened database from the logic right after an accepted run.
 */
#include "merge/ui/PutinDBDlg.h"

#include "foundation/UserPrompt.h"

#include "merge/ui/DialogParts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Shared by all dialogs of this class; while it is empty, the button runs Browse.
std::function<QString(TPutinDBDlg&)> TPutinDBDlg::BrowseHook;

TPutinDBDlg::TPutinDBDlg(IUserPrompt& prompt, QWidget* parent, TPutinDBChoice::TOpener opener)
    : QDialog(parent), m_logic(prompt, std::move(opener)) {
    setObjectName(QStringLiteral("PutinDBDlg"));
    setWindowTitle(QStringLiteral(u"差込データベース選択"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("KindCombo"));
    m_kind->addItems(m_logic.KindNames());
    m_pathLabel = new QLabel(this);
    m_pathLabel->setObjectName(QStringLiteral("PathLabel"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("PathEdit"));
    m_path->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral(u"参照..."), this);
    browse->setObjectName(QStringLiteral("BrowseBtn"));
    // Buttons in a QDialog are auto-default, so without this Enter could open the chooser instead
    // of pressing OK.
    browse->setAutoDefault(false);
    m_ok = OkButton(this);
    QPushButton* cancel = CancelButton(this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral(u"データベース種類"), this), 0, 0);
    grid->addWidget(m_kind, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_pathLabel, 1, 0);
    grid->addWidget(m_path, 1, 1);
    grid->addWidget(browse, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_logic.SetKindIndex(i);
        refresh();
    });
    connect(m_path, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_logic.path = t;
        refresh();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = BrowseHook ? BrowseHook(*this) : Browse();
        // An empty answer means cancelled and keeps the old path; a new one reaches m_logic.path
        // through textChanged.
        if (!chosen.isEmpty()) m_path->setText(chosen);
    });
    connect(m_ok, &QPushButton::clicked, this, &TPutinDBDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

// The position in DBDefinitions is used as the combo index, so KindNames has to list the kinds in
// the same order. A kind not found there leaves the current choice.
void TPutinDBDlg::SetStart(uint8_t kind, const QString& location) {
    for (int i = 0; i < static_cast<int>(DBDefinitions().size()); ++i)
        if (DBDefinitions()[static_cast<size_t>(i)].kind == kind) m_kind->setCurrentIndex(i);
    m_path->setText(location);
}

QString TPutinDBDlg::Browse() {
    const QString start = m_logic.path;
    if (m_logic.NamesFile())
        return QFileDialog::getOpenFileName(this, m_pathLabel->text(), start, m_logic.FileFilter());
    return QFileDialog::getExistingDirectory(this, m_logic.FolderTitle(), start);
}

void TPutinDBDlg::refresh() {
    m_pathLabel->setText(m_logic.PathLabel());
    m_ok->setEnabled(m_logic.OkEnabled());
}

void TPutinDBDlg::accept() {
    if (m_logic.Ok()) QDialog::accept();
}

std::unique_ptr<TPutinDatabase> ExecuteDatabaseChoice(QWidget* parent, uint8_t kind, const QString& location) {
    TPutinDBDlg dlg(UserPrompt(), parent);
    dlg.SetStart(kind, location);
    if (dlg.exec() != QDialog::Accepted) return nullptr;
    // The database has to be taken out before dlg, which owns the logic, is destroyed.
    return dlg.Logic().TakeDatabase();
}
