#pragma once
// A private CUPS server for the printing tests: cupsd in a temporary folder of its own,
// listening on a free port of 127.0.0.1 only, with its own configuration, spool, cache, state
// and logs. It never touches the system's queues. The client side (libcups, and Qt through it)
// is pointed at it with CUPS_SERVER and cupsSetServer when it starts.
//
// Use the process's server through TestCups(); it has two queues:
//   "MB-PDF"  a CUPS-PDF queue (cups-pdf:/, the package's own PPD)
//   "MB-Test" a queue with tests/printing/fixtures/MBTEST.ppd (A4, A5, Postcard, a 91 × 55 mm
//             card; known printable areas) on file:/dev/null
// and "MB-Test" is the server's default printer. It is stopped when the process ends.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

class TCupsServer {
public:
    TCupsServer();
    ~TCupsServer();
    TCupsServer(const TCupsServer&) = delete;
    TCupsServer& operator=(const TCupsServer&) = delete;

    // Starts cupsd and waits until it answers; false with the reason in Error.
    bool Start();
    void Stop();
    bool Running() const { return m_pid > 0; }

    // "127.0.0.1:port".
    QString Address() const;
    QString Folder() const { return m_dir.path(); }
    // The last error (with the end of cupsd's error log, when there is one).
    QString Error;

    // lpadmin against this server; false with Error set.
    bool AddQueue(const QString& name, const QString& deviceUri, const QString& ppd);
    bool SetPpd(const QString& name, const QString& ppd);
    bool RemoveQueue(const QString& name);
    bool Lpadmin(const QStringList& args);

private:
    QString LogTail() const;

    QTemporaryDir m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
};

// The process's server with its two queues, started on first use (CUPS_SERVER is set then);
// none when it cannot start, with the reason in reason.
TCupsServer* TestCups(QString* reason);

// The fixture files of the printing tests.
QString PrintingFixture(const char* name);

// In a test: the server, or the test is skipped when the machine has no cupsd to start, and
// fails when cupsd is there but does not come up.
#define MB_REQUIRE_CUPS(var)                                                         \
    QString var##Reason;                                                             \
    TCupsServer* var = TestCups(&var##Reason);                                       \
    if (!var) {                                                                      \
        if (CupsInstalled()) FAIL() << "cupsd did not start: " << var##Reason.toStdString(); \
        GTEST_SKIP() << "no CUPS server for the test: " << var##Reason.toStdString(); \
    }

// True when cupsd and lpadmin are installed.
bool CupsInstalled();
