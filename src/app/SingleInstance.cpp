#include "app/SingleInstance.h"

#include "app/MainControl.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QtEndian>
#include <QFile>

#include <unistd.h>

namespace {
constexpr char kAck = 'A';
}

TSingleInstance::TSingleInstance(const QString& name, const QString& folder) : m_name(name), m_folder(folder) {}

TSingleInstance::~TSingleInstance() {
    if (m_server) m_server->close();
    if (m_lock) m_lock->unlock();
}

QString TSingleInstance::RuntimeFolder() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir(xdg).exists()) return xdg;
    const QString own = QDir::tempPath() + QStringLiteral("/moribantera-") + QString::number(getuid());
    QDir().mkpath(own);
    QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return own;
}

TSingleInstance::TRole TSingleInstance::Start(const QByteArray& block, int timeoutMs) {
    const QString socketPath = m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket");
    m_lock = std::make_unique<QLockFile>(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);  // stale only when its process is gone
    QDeadlineTimer deadline(timeoutMs);
    do {
        if (m_lock->tryLock(0)) {
            // Holding the lock, any socket left is from a process that died: take its place.
            QLocalServer::removeServer(socketPath);
            m_server = new QLocalServer(this);
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            if (m_server->listen(socketPath)) {
                connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::accept);
                return TRole::Primary;
            }
            delete m_server;
            m_server = nullptr;
            m_lock->unlock();
            return TRole::Failed;
        }
        // Someone holds the lock: hand over once it listens (it may still be starting).
        if (send(block, deadline)) return TRole::HandedOver;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return TRole::Failed;
}

bool TSingleInstance::send(const QByteArray& block, const QDeadlineTimer& deadline) {
    QLocalSocket socket;
    socket.connectToServer(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket"));
    if (!socket.waitForConnected(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)))) return false;
    // Connected: the first start is running; wait for its answer as long as the deadline allows
    // (a retry would hand the files over twice).
    const int timeoutMs = int(std::max<qint64>(1, deadline.remainingTime()));
    char size[4];
    qToLittleEndian<quint32>(static_cast<quint32>(block.size()), size);
    socket.write(size, 4);
    socket.write(block);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The block counts as handed over only when the first start confirms it.
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    char ack = 0;
    return socket.read(&ack, 1) == 1 && ack == kAck;
}

void TSingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() < 4) return;
            const quint32 n = qFromLittleEndian<quint32>(buffer->constData());
            if (n > static_cast<quint32>(kMaxCommandLineBytes) || buffer->size() > qsizetype(n) + 4) {
                socket->abort();  // over the limit or more than announced: refused
                return;
            }
            if (buffer->size() < qsizetype(n) + 4) return;
            const QByteArray block = buffer->mid(4);
            buffer->clear();
            socket->write(&kAck, 1);
            socket->flush();
            emit Received(block);
        });
    }
}
