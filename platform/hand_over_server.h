// The running copy's end of the file hand-over: a local socket beside the single-instance lock
// in the private runtime folder, and the second start's end that sends its paths to it.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// The socket path that belongs to the lock called name: "<runtime folder>/<name>.socket", or
// "<runtime folder>/<digest>.socket" when that is too long for a socket address. Empty when
// there is no private runtime folder (see RuntimeDir).
QString HandOverSocketPath(const QString& name);

class CHandOverServer : public QObject {
    Q_OBJECT
public:
    explicit CHandOverServer(QObject* parent = nullptr);
    ~CHandOverServer() override;

    // Listens at socketPath, replacing a socket file left by a copy that ended without
    // removing it (call it only while holding the single-instance lock). False when the socket
    // cannot be made; the program then runs without taking hand-overs.
    bool Listen(const QString& socketPath);
    bool IsListening() const;

signals:
    // A second start handed over these paths (never empty).
    void pathsReceived(const QStringList& paths);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
    QHash<QLocalSocket*, QByteArray> m_pending;
};

// Hands paths to the copy listening at socketPath and waits until it has taken them; false
// when no copy answers within timeoutMs (connecting is retried, since the running copy may
// hold the lock a moment before it listens), or at once when the process listening there does
// not run as this process's user: nothing is sent to it then.
bool SendHandOver(const QString& socketPath, const QStringList& paths, int timeoutMs);
