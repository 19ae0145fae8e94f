/*
 * Runs a cupsd whose configuration, spool, logs and socket sit in one temporary folder, with a
 * cups-pdf queue for tests to print to. Start checks the preconditions, writes the two
 * configuration files, launches the daemon, waits for its socket and then adds the queue with
 * lpadmin. Client programs find the scheduler through CUPS_SERVER, which Environment sets to the
 * socket path, so it is of use only after Start has succeeded. Failing steps leave their
 * explanation in m_reason, and the destructor stops the daemon before the folder is deleted.
 */
#include "PrivateCups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// False when the file cannot be opened or written; writing an empty text still counts as success.
bool writeFile(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// Start tests for this file before launching anything and later hands the same path to lpadmin.
const char kPpd[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

}  // namespace

TPrivateCups::TPrivateCups() = default;

// Asks cupsd to end and waits up to 10 s before killing it. Members are destroyed after this body,
// and m_dir last because it is declared first, so the daemon is gone before its folder is removed.
TPrivateCups::~TPrivateCups() {
    if (m_cupsd && m_cupsd->state() != QProcess::NotRunning) {
        m_cupsd->terminate();
        if (!m_cupsd->waitForFinished(10000)) {
            m_cupsd->kill();
            m_cupsd->waitForFinished(5000);
        }
    }
}

QProcessEnvironment TPrivateCups::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), m_socket);
    return env;
}

// Runs a client program against this scheduler. The output of both channels goes to out even when
// the exit code is not 0, but out stays untouched when the program does not start or finish within
// 30 s. A success does not clear m_reason, so Reason() has a meaning only after a call that
// returned false.
bool TPrivateCups::run(const QString& program, const QStringList& args, QString* out) {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        m_reason = program + QStringLiteral(" did not finish");
        return false;
    }
    const QString text = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    if (out) *out = text;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_reason = program + QStringLiteral(" failed: ") + text;
        return false;
    }
    return true;
}

bool TPrivateCups::Start(const QString& queue) {
    // Checked first, so without root no folder is set up and no process started.
    if (geteuid() != 0) {
        m_reason = QStringLiteral("cupsd with the cups-pdf backend needs root");
        return false;
    }
    const QString cupsd = QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd")) ? QStringLiteral("/usr/sbin/cupsd") : QString();
    if (cupsd.isEmpty() || !QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")) || !QFileInfo::exists(QLatin1String(kPpd))) {
        m_reason = QStringLiteral("cups or printer-driver-cups-pdf is not installed");
        return false;
    }
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder");
        return false;
    }
    const QString d = m_dir.path();
    // These names match the paths under %1 in the second configuration file below; renaming one
    // means changing both.
    for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log"}) QDir(d).mkpath(QLatin1String(sub));
    // The filters run as the scheduler's user (lp): they need the folder and its temp folder.
    QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    ::chmod(QFile::encodeName(d + QStringLiteral("/tmp")).constData(), 01777);
    // The one path is used for Listen in the configuration and for CUPS_SERVER, so scheduler and
    // clients agree on it.
    m_socket = d + QStringLiteral("/cups.sock");
    // The socket is the only Listen entry, so no network port is opened, and the open policy lets
    // lpadmin and the print jobs through without a password prompt.
    const QString conf = QStringLiteral(
                             "Listen %1\nLogLevel info\nWebInterface No\nBrowsing No\nBrowseLocalProtocols none\n"
                             "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n")
                             .arg(m_socket);
    // The single arg call fills in each %1. Only the programs and data of the installed CUPS are
    // used from outside the folder.
    const QString files = QStringLiteral(
                              "ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                              "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nErrorLog %1/log/error_log\n"
                              "AccessLog %1/log/access_log\nPageLog %1/log/page_log\nPrintcap %1/printcap\n"
                              "SystemGroup root\nSandboxing Relaxed\nFileDevice No\n")
                              .arg(d);
    if (!writeFile(d + QStringLiteral("/etc/cupsd.conf"), conf) || !writeFile(d + QStringLiteral("/etc/cups-files.conf"), files)) {
        m_reason = QStringLiteral("cannot write the configuration");
        return false;
    }
    m_cupsd = std::make_unique<QProcess>();
    // Merged, so that readAll in the failure message below also has what cupsd wrote to standard
    // error.
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    // With -f the daemon stays in the foreground as a child of this QProcess. If it went to the
    // background, state() and terminate() would no longer act on the scheduler.
    m_cupsd->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/etc/cupsd.conf"), QStringLiteral("-s"),
                           d + QStringLiteral("/etc/cups-files.conf")});
    if (!m_cupsd->waitForStarted(10000)) {
        m_reason = QStringLiteral("cupsd did not start");
        return false;
    }
    const QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(m_socket)) {
        // Gives up as soon as the daemon has died instead of waiting out the 20 s.
        if (deadline.hasExpired() || m_cupsd->state() == QProcess::NotRunning) {
            m_reason = QStringLiteral("cupsd did not come up: ") + QString::fromUtf8(m_cupsd->readAll()) + ErrorLog();
            return false;
        }
        QThread::msleep(50);
    }
    // The socket may exist a moment before the scheduler answers.
    for (int attempt = 0;; ++attempt) {
        // After -p, the option -E enables the queue and makes it accept jobs; without it the print
        // jobs would be refused.
        if (run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                                            QLatin1String(kPpd), QStringLiteral("-E")}))
            break;
        // Allows 41 tries with 250 ms between them, about 10 s of waiting besides the calls. The
        // reason left behind is that of the last lpadmin run.
        if (attempt >= 40) return false;
        QThread::msleep(250);
    }
    return true;
}

// A failing lpstat counts as not idle and is tried again. The deadline is tested only between
// calls, so a slow lpstat can stretch the wait beyond timeoutMs.
bool TPrivateCups::WaitIdle(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QString out;
        // lpstat -o lists the jobs not yet completed.
        if (run(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &out) && out.trimmed().isEmpty()) return true;
        QThread::msleep(200);
    }
    return false;
}

// Empty when there is no log yet, so it can be appended to a message at any stage.
QString TPrivateCups::ErrorLog() const {
    QFile f(m_dir.path() + QStringLiteral("/log/error_log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
