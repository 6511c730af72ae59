#include "platform/hand_over_server.h"

#include "platform/hand_over_message.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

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

}  // namespace

QString HandOverSocketPath(const QString& name)
{
    const QString path = RuntimeDir() + QLatin1Char('/') + name + QStringLiteral(".socket");
    // With UserAccessOption Qt first listens at a temporary "<path>XXXXXX/s": 8 bytes more.
    if (QFile::encodeName(path).size() + 8 < kMaxSocketPathBytes)
        return path;
    // Too long for a local socket address: a short name in the temporary folder made of the
    // user id and a digest of the long path, so that each user and runtime folder has its own.
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex();
    return QDir::tempPath() + QStringLiteral("/lensora-%1-%2.socket")
                                  .arg(getuid())
                                  .arg(QString::fromLatin1(digest.left(24)));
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
