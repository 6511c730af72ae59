// The running copy's end of the file hand-over: a local socket beside the single-instance lock
// in the private runtime folder, and the second start's end that sends its paths to it.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalSocket;
class QSocketNotifier;

// The socket path that belongs to the lock called name: "<runtime folder>/<name>.socket", or
// "<runtime folder>/<digest>.socket" when that is too long for a socket address. Empty
// when there is no private runtime folder (see RuntimeDir).
QString HandOverSocketPath(const QString& name);

// At most this many connections are served at once; more are closed as they come.
inline constexpr int kMaxHandOverConnections = 8;
// A connection that has not delivered a whole message this long after it came is closed.
inline constexpr int kHandOverConnectionMs = 5000;

class CHandOverServer : public QObject {
    Q_OBJECT
public:
    explicit CHandOverServer(QObject* parent = nullptr);
    ~CHandOverServer() override;

    // Listens at socketPath, replacing a socket file left by a copy that ended without
    // removing it (call it only while holding the single-instance lock). The socket file is
    // the user's only (mode 0600), and connections of processes of other users are closed at
    // once. False when the socket cannot be made; the program then runs without taking
    // hand-overs.
    bool Listen(const QString& socketPath);
    bool IsListening() const;
    // For tests: other limits than kMaxHandOverConnections and kHandOverConnectionMs.
    void SetLimits(int maxConnections, int connectionMs);
    // Connections being served now.
    int ConnectionCount() const { return static_cast<int>(m_pending.size()); }

signals:
    // A second start handed over these paths (never empty).
    void pathsReceived(const QStringList& paths);

private:
    void Close();
    void OnAcceptable();
    void Serve(int fd);
    void OnReadyRead(QLocalSocket* socket);
    void Drop(QLocalSocket* socket);

    int m_listenFd = -1;
    // Held open so that a connection can still be taken and closed when the process has run
    // out of file descriptors (else it would wake the server again and again).
    int m_spareFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QString m_path;
    int m_maxConnections = kMaxHandOverConnections;
    int m_connectionMs = kHandOverConnectionMs;
    QHash<QLocalSocket*, QByteArray> m_pending;
};

// Hands paths to the copy listening at socketPath and waits until it has taken them; false
// when no copy answers within timeoutMs (connecting is retried, since the running copy may
// hold the lock a moment before it listens), or at once when the process listening there does
// not run as this process's user: nothing is sent to it then.
bool SendHandOver(const QString& socketPath, const QStringList& paths, int timeoutMs);
