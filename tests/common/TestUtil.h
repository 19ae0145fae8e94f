#pragma once
// Small helpers shared by the test suites.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <ostream>

// Bytes from a list of values 0..255.
QByteArray Bytes(std::initializer_list<int> values);
// Bytes from a hex string ("56 44 52" or "564452").
QByteArray HexBytes(const char* hex);
// The bytes of several hex strings, one after the other.
QByteArray HexBytes(std::initializer_list<const char*> parts);
// "56 44 52 ..." for failure messages.
QString ToHex(const QByteArray& bytes);

// What a program run by a test printed and how it ended (code -1: it crashed or timed out).
struct TProgramRun {
    int code;
    QString out, err;
};
// Runs the program with the arguments and waits for it (UTF-8 output).
TProgramRun RunProgram(const QString& program, const QStringList& args, int timeoutMs = 60000);
// The same with a step run in the child just before the program starts (a resource limit).
TProgramRun RunProgram(const QString& program, const QStringList& args, int timeoutMs, const std::function<void()>& inChild);
// The same with the program's environment given.
TProgramRun RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                       int timeoutMs = 60000, const std::function<void()>& inChild = {});

// Readable QString and QByteArray in GoogleTest failure output.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QByteArray& b, std::ostream* os);
QT_END_NAMESPACE
