/*
 * Holds the prompt that SetUserPrompt returned and puts it back on destruction, so nested
 * instances must end in reverse order; questions are logged before an answer is taken.
 */
#include "common/ScriptedPrompt.h"

TScriptedPrompt::TScriptedPrompt() : m_previous(SetUserPrompt(this)) {}

TScriptedPrompt::~TScriptedPrompt() { SetUserPrompt(m_previous); }

QStringList TScriptedPrompt::Messages() const {
    QStringList out;
    for (const auto& e : m_log) out << e.Message;
    return out;
}

TPromptAnswer TScriptedPrompt::ask(const QString& kind, const QString& message, TPromptAnswer d) {
    record(kind, message);
    if (m_answers.empty()) return d;
    TPromptAnswer a = m_answers.front();
    m_answers.pop_front();
    return a;
}
