/*
 * Converts between byte arrays and readable text, and runs external programs for the tests. The
 * shorter RunProgram overloads fill in the system environment and forward to the longest one,
 * which does the work and blocks until the program ends or the timeout passes.
 */
#include "common/TestUtil.h"

#include <QProcess>

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

QByteArray HexBytes(const char* hex) {
    QByteArray compact = QByteArray(hex).replace(' ', "").replace('\n', "");
    return QByteArray::fromHex(compact);
}

QByteArray HexBytes(std::initializer_list<const char*> parts) {
    QByteArray out;
    for (const char* p : parts) out += HexBytes(p);
    return out;
}

QString ToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

TProgramRun RunProgram(const QString& program, const QStringList& args, int timeoutMs) {
    return RunProgram(program, args, QProcessEnvironment::systemEnvironment(), timeoutMs, {});
}

TProgramRun RunProgram(const QString& program, const QStringList& args, int timeoutMs, const std::function<void()>& inChild) {
    return RunProgram(program, args, QProcessEnvironment::systemEnvironment(), timeoutMs, inChild);
}

TProgramRun RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs,
                       const std::function<void()>& inChild) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (inChild) p.setChildProcessModifier(inChild);
    p.start(program, args);
    const bool finished = p.waitForFinished(timeoutMs);
    if (!finished) p.kill();
    // A program that could not be started also gives -1, since waitForFinished then returns false.
    // Output read up to that point is still returned.
    return {finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must sit in the
// namespace of the Qt types, which these macros open when Qt is built with one.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QByteArray& b, std::ostream* os) { *os << '[' << b.toHex(' ').toStdString() << ']'; }
QT_END_NAMESPACE
