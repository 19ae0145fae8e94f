/*
 * A modal dialog that asks for a user name and a password, and the prompt that runs it for a
 * caller. AskPassword builds the dialog from the caller's strings, waits for it to close and
 * writes the edited texts back only on OK. An edit of either box passes through updateOk, which
 * decides whether OK can be pressed.
 */
#include "merge/ui/PasswordDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPasswordDlg::TPasswordDlg(const QString& location, const QString& userName, const QString& password, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral(u"ユーザ名とパスワードの入力"));
    m_location = new QLabel(location, this);
    m_location->setObjectName(QStringLiteral("LocationLabel"));
    m_user = new QLineEdit(userName, this);
    m_user->setObjectName(QStringLiteral("UserNameEdit"));
    m_password = new QLineEdit(password, this);
    m_password->setObjectName(QStringLiteral("PasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    // Shown as "*", as the note below the boxes says (the style's own mark is a dot).
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    // Enter in either box presses OK, and does nothing while updateOk keeps the button disabled.
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral(u"キャンセル"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral(u"ユーザ名"), this), 0, 0);
    grid->addWidget(m_user, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral(u"パスワード"), this), 1, 0);
    grid->addWidget(m_password, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral(u"このデータベースに接続するにはユーザ名かパスワード"), this));
    layout->addWidget(new QLabel(QStringLiteral(u"あるいはその両方が必要です"), this));
    layout->addWidget(m_location);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral(u"※パスワード入力は「*」文字で表示されます。"), this));
    layout->addLayout(buttons);

    connect(m_user, &QLineEdit::textChanged, this, &TPasswordDlg::updateOk);
    connect(m_password, &QLineEdit::textChanged, this, &TPasswordDlg::updateOk);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The boxes got their starting texts before the signals were connected, so the first state of
    // OK has to be set by hand: two empty strings leave it disabled, a user name alone enables it.
    updateOk();
}

QString TPasswordDlg::UserName() const { return m_user->text(); }
QString TPasswordDlg::Password() const { return m_password->text(); }

// OK only while at least one of the two fields holds something.
void TPasswordDlg::updateOk() { m_ok->setEnabled(!m_user->text().isEmpty() || !m_password->text().isEmpty()); }

bool TPasswordDlgPrompt::AskPassword(const QString& location, QString& userName, QString& password) {
    TPasswordDlg dlg(location, userName, password);
    // Cancel, Esc and closing the window end here, with both strings as the caller passed them.
    if (dlg.exec() != QDialog::Accepted) return false;
    // Either text may be empty here, since one filled box is enough for OK.
    userName = dlg.UserName();
    password = dlg.Password();
    return true;
}
