#include "platform/hand_over_server.h"

#include "platform/hand_over_message.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The running copy's answer once it has taken the paths.
constexpr char kAck = '\x06';
// Bytes a connection may send before it is dropped: the largest valid message.
constexpr qsizetype kMaxPendingBytes =
    8 + static_cast<qsizetype>(kMaxHandOverPaths) * (4 + kMaxHandOverPathBytes);
// Connections the system keeps waiting before they are taken.
constexpr int kBacklog = 16;
// Pause between two attempts to connect.
constexpr unsigned long kRetryMs = 50;
// Pause before taking connections again after the system refused one for lack of resources.
constexpr int kAcceptPauseMs = 100;

// True when the process at the other end of the connected local socket fd runs as this
// process's user.
bool PeerIsThisUser(int fd)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
}

bool FillAddress(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

}  // namespace

QString HandOverSocketPath(const QString& name)
{
    const QString folder = RuntimeDir();
    if (folder.isEmpty())
        return {};
    const QString file = name + QStringLiteral(".socket");
    const QString path = folder + QLatin1Char('/') + file;
    if (QFile::encodeName(path).size() <= kMaxSocketPathBytes)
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
    Close();
}

void CHandOverServer::Close()
{
    for (QLocalSocket* socket : m_pending.keys())
        Drop(socket);
    delete m_notifier;
    m_notifier = nullptr;
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        ::unlink(QFile::encodeName(m_path).constData());
    }
    if (m_spareFd >= 0) {
        ::close(m_spareFd);
        m_spareFd = -1;
    }
}

bool CHandOverServer::Listen(const QString& socketPath)
{
    Close();
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address {};
    if (!FillAddress(path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A socket file left by a copy that ended without removing it.
    struct stat existing {};
    if (::lstat(path.constData(), &existing) == 0 && S_ISSOCK(existing.st_mode))
        ::unlink(path.constData());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    if (::chmod(path.constData(), 0600) != 0 || ::listen(fd, kBacklog) != 0) {
        ::close(fd);
        ::unlink(path.constData());
        return false;
    }
    m_listenFd = fd;
    m_path = socketPath;
    m_spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CHandOverServer::OnAcceptable);
    return true;
}

bool CHandOverServer::IsListening() const
{
    return m_listenFd >= 0;
}

void CHandOverServer::SetLimits(int maxConnections, int connectionMs)
{
    m_maxConnections = maxConnections;
    m_connectionMs = connectionMs;
}

void CHandOverServer::OnAcceptable()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            Serve(fd);
            continue;
        }
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED)
            continue;
        if ((error == EMFILE || error == ENFILE) && m_spareFd >= 0) {
            // Out of descriptors: the waiting connection is taken with the spare one and closed
            // (its sender sees the end of the connection), and the server keeps listening.
            ::close(m_spareFd);
            const int taken = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (taken >= 0)
                ::close(taken);
            m_spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (taken >= 0)
                continue;
        }
        if (error != EAGAIN && error != EWOULDBLOCK && m_notifier != nullptr) {
            // Still out of resources (or the spare descriptor is gone): listen again shortly
            // rather than being woken at once for the same connection.
            m_notifier->setEnabled(false);
            QTimer::singleShot(kAcceptPauseMs, m_notifier, [notifier = m_notifier] {
                notifier->setEnabled(true);
            });
        }
        return;
    }
}

void CHandOverServer::Serve(int fd)
{
    if (!PeerIsThisUser(fd) || m_pending.size() >= m_maxConnections) {
        ::close(fd);
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        delete socket;
        return;
    }
    m_pending.insert(socket, QByteArray());
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        if (m_pending.remove(socket) > 0)
            socket->deleteLater();
    });
    // Whatever it has sent by then, a connection does not stay longer.
    QTimer::singleShot(m_connectionMs, socket, [this, socket] { Drop(socket); });
    if (socket->bytesAvailable() > 0)
        OnReadyRead(socket);
}

void CHandOverServer::Drop(QLocalSocket* socket)
{
    if (m_pending.remove(socket) == 0)
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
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
    if (result == HandOverDecode::Complete) {
        socket->write(&kAck, 1);
        socket->flush();
    }
    m_pending.erase(it);
    socket->disconnect(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromServer();
    if (socket->state() == QLocalSocket::UnconnectedState)
        socket->deleteLater();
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
