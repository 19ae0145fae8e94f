#pragma once
// The user-name and password dialog of the password loop ("ユーザ名とパスワードの入力"), and the
// prompt that shows it for the merge model.

#include "merge/PutinDB.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    // location: shown as the title line; the fields start with the given values.
    TPasswordDlg(const QString& location, const QString& userName, const QString& password, QWidget* parent = nullptr);

    QString UserName() const;
    QString Password() const;

private:
    void updateOk();

    QLabel* m_location;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_ok;
};

// Shows TPasswordDlg; OK stores both values.
class TPasswordDlgPrompt : public IPasswordPrompt {
public:
    bool AskPassword(const QString& location, QString& userName, QString& password) override;
};
