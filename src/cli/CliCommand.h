#pragma once
// The command-line tool's subcommands. Each command lives in its own file and registers
// itself with MB_CLI_COMMAND, so that subsystems add commands without touching a shared table.

#include <QString>
#include <QStringList>

#include <functional>

struct TCliCommand {
    const char* Name;
    const char* Usage;  // the arguments, for the usage text
    // Runs with the arguments after the command name; returns the exit code. Errors are
    // thrown as Exception and printed by the dispatcher (message on stderr, exit 1).
    std::function<int(const QStringList& args)> Run;
};

bool RegisterCliCommand(TCliCommand command);

// Writes UTF-8 to standard output / standard error.
void CliOut(const QString& text);
void CliErr(const QString& text);

// Raised by a command for wrong arguments: prints the usage and exits 2.
struct TCliUsageError {
    QString Message;
};

// The whole number after option args[i] (i moves onto it), from minimum to maximum; a usage
// error otherwise.
int CliWholeNumber(const QStringList& args, int& i, const QString& option, int minimum, int maximum);

#define MB_CLI_CONCAT2(a, b) a##b
#define MB_CLI_CONCAT(a, b) MB_CLI_CONCAT2(a, b)
#define MB_CLI_COMMAND(name, usage, fn) \
    static const bool MB_CLI_CONCAT(mb_cli_registered_, __LINE__) = RegisterCliCommand({name, usage, fn})
