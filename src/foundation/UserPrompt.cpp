/*
 * Holds the current prompt, the busy cursor and the nesting count as state shared by the whole
 * program. Questions and messages go through UserPrompt() to the installed prompt or, failing one,
 * to the console prompt.
 */
#include "foundation/UserPrompt.h"

#include <cstdio>

namespace {

void writeLine(const char* tag, const QString& message) {
    QString text = message;
    // A CR LF becomes two line feeds, so it shows as an empty line between.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(stderr, "%s%s\n", tag, text.toUtf8().constData());
}

TConsolePrompt g_console;
// Kept non-null, since UserPrompt() dereferences it unchecked.
IUserPrompt* g_prompt = &g_console;
IBusyCursor* g_cursor = nullptr;
int g_busy = 0;

}  // namespace

void TConsolePrompt::Error(const QString& message) { writeLine("", message); }
void TConsolePrompt::Warning(const QString& message) { writeLine("", message); }
void TConsolePrompt::Information(const QString& message) { writeLine("", message); }

TPromptAnswer TConsolePrompt::YesNo(const QString& message, TPromptAnswer defaultAnswer) {
    writeLine("", message);
    return defaultAnswer;
}

TPromptAnswer TConsolePrompt::YesNoCancel(const QString& message, TPromptAnswer defaultAnswer) {
    writeLine("", message);
    return defaultAnswer;
}

TPromptAnswer TConsolePrompt::YesAllNoAllCancel(const QString& message, TPromptAnswer defaultAnswer) {
    writeLine("", message);
    return defaultAnswer;
}

TPromptAnswer TConsolePrompt::OkCancel(const QString& message, TPromptAnswer defaultAnswer) {
    writeLine("", message);
    return defaultAnswer;
}

TPromptAnswer IUserPrompt::OkCancel(const QString& message, TPromptAnswer defaultAnswer) {
    const TPromptAnswer d = defaultAnswer == TPromptAnswer::Ok ? TPromptAnswer::Yes : TPromptAnswer::No;
    // Any answer other than Yes, such as No, counts as Cancel.
    return YesNo(message, d) == TPromptAnswer::Yes ? TPromptAnswer::Ok : TPromptAnswer::Cancel;
}

IUserPrompt& UserPrompt() { return *g_prompt; }

IUserPrompt* SetUserPrompt(IUserPrompt* prompt) {
    // The console prompt is reported as nullptr, so the result can be passed back later to restore
    // the earlier state.
    IUserPrompt* old = g_prompt == &g_console ? nullptr : g_prompt;
    g_prompt = prompt ? prompt : &g_console;
    return old;
}

void SetBusyCursor(IBusyCursor* cursor) { g_cursor = cursor; }

void BeginBusy() {
    // Counts even without a cursor; one set while busy is not shown until the next rise from 0.
    if (g_busy++ == 0 && g_cursor) g_cursor->Show();
}

void EndBusy() {
    // A surplus call is ignored: a count of -1 would keep the next BeginBusy from showing the
    // cursor.
    if (g_busy <= 0) return;
    if (--g_busy == 0 && g_cursor) g_cursor->Restore();
}

int BusyCount() { return g_busy; }
