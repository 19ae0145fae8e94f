#pragma once
// The one port through which model code asks questions and reports errors and notices.
// The program answers with message boxes, the command-line tool on the console, tests with a
// scripted fake. Model code never opens a widget.

#include <QString>

enum class TPromptAnswer { Ok, Yes, No, Cancel, YesToAll, NoToAll };

class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;
    virtual void Error(const QString& message) = 0;
    virtual void Warning(const QString& message) = 0;
    virtual void Information(const QString& message) = 0;
    // Yes or No.
    virtual TPromptAnswer YesNo(const QString& message, TPromptAnswer defaultAnswer = TPromptAnswer::No) = 0;
    // Yes, No or Cancel.
    virtual TPromptAnswer YesNoCancel(const QString& message, TPromptAnswer defaultAnswer = TPromptAnswer::Cancel) = 0;
    // Yes, Yes to all, No, No to all or Cancel.
    virtual TPromptAnswer YesAllNoAllCancel(const QString& message, TPromptAnswer defaultAnswer = TPromptAnswer::Cancel) = 0;
    // OK or Cancel (a confirmation). A prompt without OK/Cancel boxes asks Yes/No: Yes is OK.
    virtual TPromptAnswer OkCancel(const QString& message, TPromptAnswer defaultAnswer = TPromptAnswer::Cancel);
};

// Writes every message to standard error and answers questions with their default answer.
class TConsolePrompt : public IUserPrompt {
public:
    void Error(const QString& message) override;
    void Warning(const QString& message) override;
    void Information(const QString& message) override;
    TPromptAnswer YesNo(const QString& message, TPromptAnswer defaultAnswer) override;
    TPromptAnswer YesNoCancel(const QString& message, TPromptAnswer defaultAnswer) override;
    TPromptAnswer YesAllNoAllCancel(const QString& message, TPromptAnswer defaultAnswer) override;
    TPromptAnswer OkCancel(const QString& message, TPromptAnswer defaultAnswer) override;
};

// The program-wide prompt (a console prompt until the program installs its own).
IUserPrompt& UserPrompt();
// Installs a prompt (not owned); nullptr restores the console prompt. Returns the previous one.
IUserPrompt* SetUserPrompt(IUserPrompt* prompt);

// The busy cursor: the first BeginBusy shows it, the EndBusy that returns the nesting counter
// to 0 restores the normal cursor.
class IBusyCursor {
public:
    virtual ~IBusyCursor() = default;
    virtual void Show() = 0;
    virtual void Restore() = 0;
};
void SetBusyCursor(IBusyCursor* cursor);  // not owned; nullptr: no cursor
void BeginBusy();
void EndBusy();
int BusyCount();

// Begins busy for its lifetime.
class TBusyScope {
public:
    TBusyScope() { BeginBusy(); }
    ~TBusyScope() { EndBusy(); }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
};
