#pragma once
// A private CUPS scheduler for one test: its own folders and Unix socket under a temporary
// folder, one cups-pdf queue, stopped when the object goes. Clients reach it through
// CUPS_SERVER (Environment()).

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TPrivateCups {
public:
    TPrivateCups();
    ~TPrivateCups();

    // Starts cupsd and adds the queue; false with Reason() when it cannot (not root, no cupsd
    // or cups-pdf, the scheduler did not come up).
    bool Start(const QString& queue);
    QString Reason() const { return m_reason; }
    // The environment of a client of this scheduler.
    QProcessEnvironment Environment() const;
    // Waits until no job is left pending or processing; false on timeout.
    bool WaitIdle(int timeoutMs);
    // The scheduler's error log (for failure messages).
    QString ErrorLog() const;

private:
    bool run(const QString& program, const QStringList& args, QString* out = nullptr);

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_cupsd;
    QString m_socket, m_reason;
};
