#pragma once
// A user prompt for tests: records every message and answers from a script.

#include "foundation/UserPrompt.h"

#include <QString>
#include <QStringList>

#include <deque>

class TScriptedPrompt : public IUserPrompt {
public:
    struct Entry {
        QString Kind;  // "error", "warning", "information", "yesno", "yesnocancel", "yesall", "okcancel"
        QString Message;
    };

    TScriptedPrompt();   // installs itself as the program-wide prompt
    ~TScriptedPrompt() override;  // restores the previous prompt

    // Answers for the next questions, in order; when the script is empty the default answer is used.
    void Answer(TPromptAnswer a) { m_answers.push_back(a); }

    void Error(const QString& message) override { record(QStringLiteral("error"), message); }
    void Warning(const QString& message) override { record(QStringLiteral("warning"), message); }
    void Information(const QString& message) override { record(QStringLiteral("information"), message); }
    TPromptAnswer YesNo(const QString& message, TPromptAnswer d) override { return ask(QStringLiteral("yesno"), message, d); }
    TPromptAnswer YesNoCancel(const QString& message, TPromptAnswer d) override { return ask(QStringLiteral("yesnocancel"), message, d); }
    TPromptAnswer YesAllNoAllCancel(const QString& message, TPromptAnswer d) override { return ask(QStringLiteral("yesall"), message, d); }
    TPromptAnswer OkCancel(const QString& message, TPromptAnswer d) override { return ask(QStringLiteral("okcancel"), message, d); }

    const std::deque<Entry>& Log() const { return m_log; }
    QStringList Messages() const;
    void Clear() { m_log.clear(); }

private:
    void record(const QString& kind, const QString& message) { m_log.push_back({kind, message}); }
    TPromptAnswer ask(const QString& kind, const QString& message, TPromptAnswer d);

    std::deque<Entry> m_log;
    std::deque<TPromptAnswer> m_answers;
    IUserPrompt* m_previous;
};
