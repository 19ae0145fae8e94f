/*
 * Puts messages and questions to the user in modal message boxes and turns the button pressed into
 * a TPromptAnswer. The public methods differ only in icon and in the answers offered; all of them
 * go through ask, which blocks until the box closes. The busy cursor methods at the end push and
 * pop the application's override cursor, which ask covers with an arrow while a box is up.
 */
#include "controls/MessageBoxPrompt.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

// A "\r" in a message is one line break.
QString displayText(const QString& message) {
    QString t = message;
    // The pair is replaced first; otherwise "a\r\nb" would end up with two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString buttonText(TPromptAnswer a) {
    switch (a) {
        case TPromptAnswer::Ok: return QStringLiteral("OK");
        case TPromptAnswer::Yes: return QStringLiteral(u"はい(&Y)");
        case TPromptAnswer::No: return QStringLiteral(u"いいえ(&N)");
        case TPromptAnswer::Cancel: return QStringLiteral(u"キャンセル");
        case TPromptAnswer::YesToAll: return QStringLiteral(u"すべてはい(&A)");
        case TPromptAnswer::NoToAll: return QStringLiteral(u"すべていいえ(&O)");
    }
    return QString();
}

// Roles let the platform style arrange the buttons; they do not decide the answer, so several
// buttons may share one.
QMessageBox::ButtonRole roleOf(TPromptAnswer a) {
    switch (a) {
        case TPromptAnswer::Ok:
        case TPromptAnswer::Yes:
        case TPromptAnswer::YesToAll: return QMessageBox::YesRole;
        case TPromptAnswer::No:
        case TPromptAnswer::NoToAll: return QMessageBox::NoRole;
        case TPromptAnswer::Cancel: return QMessageBox::RejectRole;
    }
    return QMessageBox::NoRole;
}

// The list of answers must not be empty, and its order is the order in which buttons are added. A
// default that is not in the list marks no button.
TPromptAnswer ask(QWidget* parent, QMessageBox::Icon icon, const QString& message,
                  std::initializer_list<TPromptAnswer> answers, TPromptAnswer defaultAnswer) {
    QMessageBox box(icon, QApplication::applicationDisplayName(), displayText(message), QMessageBox::NoButton, parent);
    // Pairs each button with its answer, because the result of exec() does not identify custom
    // buttons in a usable way.
    std::vector<std::pair<QAbstractButton*, TPromptAnswer>> buttons;
    for (TPromptAnswer a : answers) {
        QPushButton* b = box.addButton(buttonText(a), roleOf(a));
        buttons.emplace_back(b, a);
        if (a == defaultAnswer) box.setDefaultButton(b);
        if (a == TPromptAnswer::Cancel) box.setEscapeButton(b);
    }
    // While a box is up, the busy cursor must not hide the pointer.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    // Override cursors form a stack: the arrow lies on top of the busy cursor, and the restore
    // after exec() removes only the arrow, so the caller's cursor returns.
    if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy) QGuiApplication::restoreOverrideCursor();
    for (const auto& [b, a] : buttons)
        if (box.clickedButton() == b) return a;
    // Closed by the window manager: the escape answer, or the last one offered.
    for (TPromptAnswer a : answers)
        if (a == TPromptAnswer::Cancel) return a;
    // Without Cancel this is No for YesNo and Ok for a box with one button.
    return *(answers.end() - 1);
}

}  // namespace

// Returns once the box is closed; with a single button the answer carries nothing and is dropped.
void TMessageBoxPrompt::Error(const QString& message) {
    ask(m_parent, QMessageBox::Critical, message, {TPromptAnswer::Ok}, TPromptAnswer::Ok);
}

void TMessageBoxPrompt::Warning(const QString& message) {
    ask(m_parent, QMessageBox::Warning, message, {TPromptAnswer::Ok}, TPromptAnswer::Ok);
}

void TMessageBoxPrompt::Information(const QString& message) {
    ask(m_parent, QMessageBox::Information, message, {TPromptAnswer::Ok}, TPromptAnswer::Ok);
}

TPromptAnswer TMessageBoxPrompt::YesNo(const QString& message, TPromptAnswer defaultAnswer) {
    return ask(m_parent, QMessageBox::Question, message, {TPromptAnswer::Yes, TPromptAnswer::No}, defaultAnswer);
}

TPromptAnswer TMessageBoxPrompt::YesNoCancel(const QString& message, TPromptAnswer defaultAnswer) {
    return ask(m_parent, QMessageBox::Question, message, {TPromptAnswer::Yes, TPromptAnswer::No, TPromptAnswer::Cancel},
               defaultAnswer);
}

// YesToAll and NoToAll are only reported; applying them to later questions is up to the caller.
TPromptAnswer TMessageBoxPrompt::YesAllNoAllCancel(const QString& message, TPromptAnswer defaultAnswer) {
    return ask(m_parent, QMessageBox::Question, message,
               {TPromptAnswer::Yes, TPromptAnswer::YesToAll, TPromptAnswer::No, TPromptAnswer::NoToAll,
                TPromptAnswer::Cancel},
               defaultAnswer);
}

TPromptAnswer TMessageBoxPrompt::OkCancel(const QString& message, TPromptAnswer defaultAnswer) {
    return ask(m_parent, QMessageBox::Question, message, {TPromptAnswer::Ok, TPromptAnswer::Cancel}, defaultAnswer);
}

// Each call adds an entry to the cursor stack, so it needs one matching Restore; calling Show
// twice and Restore once leaves the wait cursor on.
void TOverrideBusyCursor::Show() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void TOverrideBusyCursor::Restore() { QGuiApplication::restoreOverrideCursor(); }
