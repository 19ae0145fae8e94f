#pragma once
// One running program per user. The first start takes a lock file and listens on a local
// socket in the user's runtime folder (user-only access); a later start connects, hands over
// its command line (EncodeCommandLine) and ends. Taking the lock and listening happen in one
// loop: whoever holds the lock listens, everyone else connects, waiting (bounded) for a
// first start that holds the lock but does not listen yet.

#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the socket and lock base name; folder: where they live (the runtime folder).
    TSingleInstance(const QString& name, const QString& folder);
    ~TSingleInstance() override;

    enum class TRole { Primary, HandedOver, Failed };
    // Primary: this process listens now. HandedOver: the running one accepted the block.
    // Failed: neither within timeoutMs (the caller starts on its own).
    TRole Start(const QByteArray& block, int timeoutMs = 10000);

    // The runtime folder: XDG_RUNTIME_DIR, else a private folder in the temporary folder.
    static QString RuntimeFolder();

signals:
    // A block handed over by a later start (already within the size limit).
    void Received(const QByteArray& block);

private:
    bool send(const QByteArray& block, const QDeadlineTimer& deadline);
    void accept();

    QString m_name, m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
