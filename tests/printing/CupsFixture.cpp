/*
 * Runs a private cupsd as a child process and hands one prepared server to the whole test process.
 * TestCups makes it on first use: Start picks a port, writes two configuration files, forks cupsd
 * and polls the port until it accepts a connection, then lpadmin adds the queues. Address, and
 * Lpadmin through it, needs the port Start chose, and Stop acts only while m_pid holds a child. A
 * failure comes back as false with the reason in Error, which TestCups keeps for later callers.
 */
#include "CupsFixture.h"

#include "common/TestUtil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <arpa/inet.h>
#include <cups/cups.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr char kCupsd[] = "/usr/sbin/cupsd";
constexpr char kLpadmin[] = "/usr/sbin/lpadmin";

// A port nobody listens on now (the kernel's choice for port 0).
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof a;
    // Binding to port 0 makes the kernel choose, and getsockname reads the choice back in network
    // byte order, hence ntohs. The socket is closed again because cupsd has to bind the port
    // itself. When a call fails the result stays 0, which Start reports as no free port.
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

bool Answers(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // Only the connection is tried and nothing is sent: it succeeds once a process listens on the
    // port, which Start takes as the sign that cupsd is up.
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Truncates, so a second attempt in Start leaves nothing of the first port in the file. f is
// closed as the function returns, before Start forks the cupsd that reads it.
bool WriteText(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

}  // namespace

bool CupsInstalled() { return QFileInfo(QString::fromLatin1(kCupsd)).isExecutable() && QFileInfo(QString::fromLatin1(kLpadmin)).isExecutable(); }

// Suites of other folders that start the server name the folder of its fixtures.
#ifndef MB_PRINTING_FIXTURE_DIR
#define MB_PRINTING_FIXTURE_DIR MB_TEST_SOURCE_DIR "/fixtures"
#endif

QString PrintingFixture(const char* name) {
    return QStringLiteral(MB_PRINTING_FIXTURE_DIR "/") + QString::fromLatin1(name);
}

// QTemporaryDir replaces the XXXXXX and creates the folder here, so two servers do not share
// files. Start checks whether that worked.
TCupsServer::TCupsServer() : m_dir(QDir::tempPath() + QStringLiteral("/mb-cups-XXXXXX")) {}

// Members are destroyed after this body, so cupsd is stopped before m_dir removes the folder it
// writes to.
TCupsServer::~TCupsServer() { Stop(); }

QString TCupsServer::Address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

// At most the last 1500 bytes of the log, or an empty string when it cannot be opened, so error
// texts can append it without a check.
QString TCupsServer::LogTail() const {
    QFile f(m_dir.filePath(QStringLiteral("log/error_log")));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll().right(1500));
}

bool TCupsServer::Start() {
    if (!CupsInstalled()) {
        Error = QStringLiteral("cupsd or lpadmin is not installed (scripts/install-deps installs cups)");
        return false;
    }
    if (!m_dir.isValid()) {
        Error = QStringLiteral("no temporary folder");
        return false;
    }
    // The scheduler's helpers (filters, backends) run as lp and must reach the spool.
    ::chmod(m_dir.path().toLocal8Bit().constData(), 0755);
    QDir d(m_dir.path());
    for (const char* sub : {"etc", "etc/ppd", "spool", "spool/tmp", "cache", "state", "log"}) d.mkpath(QString::fromLatin1(sub));
    ::chmod(m_dir.filePath(QStringLiteral("spool")).toLocal8Bit().constData(), 0755);
    ::chmod(m_dir.filePath(QStringLiteral("spool/tmp")).toLocal8Bit().constData(), 01777);

    // Another process can take the port between FreePort's close and cupsd's own bind, so a start
    // that fails is repeated with a new port, three attempts in all. A missing port, an unwritable
    // file or a failed fork ends the loop at once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = FreePort();
        if (m_port <= 0) {
            Error = QStringLiteral("no free port");
            return false;
        }
        const QString root = m_dir.path();
        // arg puts the folder in place of every %1. FileDevice Yes is what lets a queue use a
        // file: device, as MB-Test does with file:/dev/null.
        const QString files = QStringLiteral(
                                  "ServerRoot %1/etc\n"
                                  "RequestRoot %1/spool\n"
                                  "TempDir %1/spool/tmp\n"
                                  "CacheDir %1/cache\n"
                                  "StateDir %1/state\n"
                                  "AccessLog %1/log/access_log\n"
                                  "ErrorLog %1/log/error_log\n"
                                  "PageLog %1/log/page_log\n"
                                  "FileDevice Yes\n"
                                  "SystemGroup root\n")
                                  .arg(root);
        // The policy asks for no authentication, so lpadmin can change queues without a password
        // prompt, and IdleExitTimeout 0 keeps cupsd running between tests.
        const QString conf = QStringLiteral(
                                 "LogLevel warn\n"
                                 "Listen 127.0.0.1:%1\n"
                                 "ServerName 127.0.0.1\n"
                                 "Browsing No\n"
                                 "BrowseLocalProtocols none\n"
                                 "DefaultShared No\n"
                                 "WebInterface No\n"
                                 "DefaultAuthType None\n"
                                 "IdleExitTimeout 0\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                 .arg(m_port);
        const QString filesPath = m_dir.filePath(QStringLiteral("etc/cups-files.conf"));
        const QString confPath = m_dir.filePath(QStringLiteral("etc/cupsd.conf"));
        if (!WriteText(filesPath, files) || !WriteText(confPath, conf)) {
            Error = QStringLiteral("cannot write the configuration");
            return false;
        }
        // The paths are converted before the fork, so the child has nothing left to allocate
        // between fork and exec.
        const QByteArray c = confPath.toLocal8Bit(), s = filesPath.toLocal8Bit();
        const pid_t pid = ::fork();
        if (pid < 0) {
            Error = QStringLiteral("fork failed");
            return false;
        }
        // With -f cupsd stays in the foreground, so the forked pid is the scheduler itself and
        // Stop can signal and reap it. If exec fails, _exit leaves without running the test
        // process's exit handlers in the child.
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the test process
            ::execl(kCupsd, kCupsd, "-f", "-c", c.constData(), "-s", s.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        m_pid = pid;
        QElapsedTimer timer;
        timer.start();
        bool up = false;
        while (timer.elapsed() < 15000) {
            int status = 0;
            // A cupsd that exits early, for example because its port is taken, is reaped here and
            // ends the wait at once instead of after 15 seconds. With m_pid at -1 the Stop below
            // does nothing.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            if (Answers(m_port)) {
                up = true;
                break;
            }
            QThread::msleep(50);
        }
        if (up) {
            // For libcups in this process (and for the programs a test starts): also when a
            // printer was asked for before, cupsSetServer replaces the server libcups keeps.
            qputenv("CUPS_SERVER", Address().toLatin1());
            cupsSetServer(Address().toLatin1().constData());
            return true;
        }
        // Built before Stop, while m_port is still this attempt's; the text of the last attempt is
        // what the caller sees.
        Error = QStringLiteral("cupsd did not answer on %1\n%2").arg(Address(), LogTail());
        Stop();
    }
    return false;
}

void TCupsServer::Stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    // 100 rounds of 50 ms give cupsd about 5 seconds to end by itself. After that SIGKILL cannot
    // be ignored, so the blocking waitpid returns and no zombie is left.
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        ::usleep(50000);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

bool TCupsServer::Lpadmin(const QStringList& args) {
    // -h stands before the caller's options, so they act on this server and not on the system's.
    const TProgramRun run = RunProgram(QString::fromLatin1(kLpadmin), QStringList{QStringLiteral("-h"), Address()} + args, 30000);
    if (run.code == 0) return true;
    Error = QStringLiteral("lpadmin %1: %2%3\n%4").arg(args.join(QLatin1Char(' ')), run.out, run.err, LogTail());
    return false;
}

bool TCupsServer::AddQueue(const QString& name, const QString& deviceUri, const QString& ppd) {
    // -E has to follow -p: there it enables the queue and makes it accept jobs, while before -p it
    // would ask for encryption.
    return Lpadmin({QStringLiteral("-p"), name, QStringLiteral("-v"), deviceUri, QStringLiteral("-P"), ppd, QStringLiteral("-E")});
}

bool TCupsServer::SetPpd(const QString& name, const QString& ppd) {
    // Without -v the queue keeps its device URI, so only the driver changes and the port stays the
    // same.
    return Lpadmin({QStringLiteral("-p"), name, QStringLiteral("-P"), ppd});
}

bool TCupsServer::RemoveQueue(const QString& name) { return Lpadmin({QStringLiteral("-x"), name}); }

TCupsServer* TestCups(QString* reason) {
    // Both live until the process ends; destroying server then stops cupsd. A failure is kept as
    // well, so later tests get the reason at once instead of waiting through three more attempts.
    static std::unique_ptr<TCupsServer> server;
    static QString failure;
    if (server) return server.get();
    if (!failure.isEmpty()) {
        if (reason) *reason = failure;
        return nullptr;
    }
    // The steps depend on their order: lpadmin needs a running server, and -d needs a queue that
    // exists. The first failure skips the rest, and s stops its cupsd as it goes out of scope, so
    // a half-prepared server is never handed out.
    auto s = std::make_unique<TCupsServer>();
    if (!s->Start() ||
        !s->AddQueue(QStringLiteral("MB-PDF"), QStringLiteral("cups-pdf:/"),
                     QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")) ||
        !s->AddQueue(QStringLiteral("MB-Test"), QStringLiteral("file:/dev/null"), PrintingFixture("MBTEST.ppd")) ||
        !s->Lpadmin({QStringLiteral("-d"), QStringLiteral("MB-Test")})) {
        failure = s->Error;
        if (reason) *reason = failure;
        return nullptr;
    }
    server = std::move(s);
    return server.get();
}
