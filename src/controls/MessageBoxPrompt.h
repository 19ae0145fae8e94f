#pragma once
// The program's user prompt: Japanese message boxes, and the busy cursor as an override cursor.

#include "foundation/UserPrompt.h"

class QWidget;

class TMessageBoxPrompt : public IUserPrompt {
public:
    // parent: the window the boxes belong to (may be null).
    explicit TMessageBoxPrompt(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    void Error(const QString& message) override;
    void Warning(const QString& message) override;
    void Information(const QString& message) override;
    TPromptAnswer YesNo(const QString& message, TPromptAnswer defaultAnswer) override;
    TPromptAnswer YesNoCancel(const QString& message, TPromptAnswer defaultAnswer) override;
    TPromptAnswer YesAllNoAllCancel(const QString& message, TPromptAnswer defaultAnswer) override;
    TPromptAnswer OkCancel(const QString& message, TPromptAnswer defaultAnswer) override;

private:
    QWidget* m_parent;
};

class TOverrideBusyCursor : public IBusyCursor {
public:
    void Show() override;
    void Restore() override;
};
