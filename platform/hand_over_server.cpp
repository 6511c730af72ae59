#include "platform/hand_over_server.h"

#include "platform/hand_over_message.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The running copy's answer once it has taken the paths.
constexpr char kAck = '\x06';
// Bytes a connection may send before it is dropped: the largest valid message.
constexpr qsizetype kMaxPendingBytes =
    8 + static_cast<qsizetype>(kMaxHandOverPaths) * (4 + kMaxHandOverPathBytes);
// A local socket address holds at most 107 bytes of path and a terminating zero.
constexpr qsizetype kMaxSocketPathBytes = 108;
// Pause between two attempts to connect.
constexpr unsigned long kRetryMs = 50;

// True when the process at the other end of the connected local socket fd runs as this
// process's user.
bool PeerIsThisUser(int fd)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
}

}  // namespace

QString HandOverSocketPath(const QString& name)
{
    const QString folder = RuntimeDir();
    if (folder.isEmpty())
        return {};
    const QString file = name + QStringLiteral(".socket");
    const QString path = folder + QLatin1Char('/') + file;
    if (QFile::encodeName(path).size() < kMaxSocketPathBytes)
        return path;
    // Too long for a socket address: a short name made of a digest of the long one.
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(file), QCryptographicHash::Sha256).toHex();
    return folder + QLatin1Char('/') + QString::fromLatin1(digest.left(24)) +
           QStringLiteral(".socket");
}

CHandOverServer::CHandOverServer(QObject* parent) : QObject(parent) {}

CHandOverServer::~CHandOverServer()
{
    if (m_server != nullptr)
        m_server->close();
}

bool CHandOverServer::Listen(const QString& socketPath)
{
    if (m_server == nullptr) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &CHandOverServer::OnNewConnection);
    }
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

bool CHandOverServer::IsListening() const
{
    return m_server != nullptr && m_server->isListening();
}

void CHandOverServer::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void CHandOverServer::OnReadyRead(QLocalSocket* socket)
{
    auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    it->append(socket->readAll());
    QStringList paths;
    const HandOverDecode result =
        it->size() > kMaxPendingBytes ? HandOverDecode::Invalid : DecodeHandOver(*it, paths);
    if (result == HandOverDecode::Incomplete)
        return;
    m_pending.erase(it);
    if (result == HandOverDecode::Complete) {
        socket->write(&kAck, 1);
        socket->flush();
    }
    socket->disconnectFromServer();
    if (result == HandOverDecode::Complete && !paths.isEmpty())
        emit pathsReceived(paths);
}

bool SendHandOver(const QString& socketPath, const QStringList& paths, int timeoutMs)
{
    if (socketPath.isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryMs);
    }
    // Whoever listens there gets the paths only when it runs as this user.
    if (!PeerIsThisUser(static_cast<int>(socket.socketDescriptor())))
        return false;
    socket.write(EncodeHandOver(paths));
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(static_cast<int>(
                                         std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(
                                         std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kAck;
}
