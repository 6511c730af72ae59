// The running copy's hand-over server on real local sockets: it serves a limited number of
// connections for a limited time, keeps listening when the process runs out of file
// descriptors, and talks to processes of its own user only; a later start sends nothing to a
// listener of another user.
#include "platform/hand_over_message.h"
#include "platform/hand_over_server.h"
#include "tests/support/other_user.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

sockaddr_un AddressOf(const QString& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(),
                std::min<size_t>(static_cast<size_t>(bytes.size()), sizeof address.sun_path - 1));
    return address;
}

// A client on a plain socket, so that the test's own event loop serves the server meanwhile.
class RawClient {
public:
    RawClient() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Connect(const QString& path)
    {
        const sockaddr_un address = AddressOf(path);
        return ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    bool Send(const QByteArray& bytes)
    {
        return ::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) ==
               bytes.size();
    }
    // Takes what has arrived without waiting; true once the server has ended the connection.
    bool Ended()
    {
        char buffer[256];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                m_received.append(buffer, n);
                continue;
            }
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }
    const QByteArray& Received() const { return m_received; }
    int Fd() const { return m_fd; }

private:
    int m_fd;
    QByteArray m_received;
};

// True once the child has ended; its exit status in status.
bool ChildEnded(pid_t child, int& status)
{
    int raw = 0;
    if (::waitpid(child, &raw, WNOHANG) != child)
        return false;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}

// A listening socket at path made by the calling process (in a child of another user).
int ListenAt(const QByteArray& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), 0666) != 0 || ::listen(fd, 4) != 0)
        return -1;
    return fd;
}

}  // namespace

class HandOverServerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir {QStringLiteral("/tmp/hos-XXXXXX")};
    QString Socket() const { return m_dir.filePath(QStringLiteral("s.socket")); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void connectionsAreLimitedInNumberAndTime()
    {
        CHandOverServer server;
        server.SetLimits(3, 600000);
        QVERIFY(server.Listen(Socket()));
        QSignalSpy received(&server, &CHandOverServer::pathsReceived);

        // Three that say nothing (one only half a message) are served, a fourth is closed.
        RawClient idle[3];
        for (RawClient& client : idle)
            QVERIFY(client.Connect(Socket()));
        QVERIFY(idle[2].Send(EncodeHandOver({QStringLiteral("/half.jpg")}).left(10)));
        QTRY_COMPARE(server.ConnectionCount(), 3);
        RawClient extra;
        QVERIFY(extra.Connect(Socket()));
        QTRY_VERIFY(extra.Ended());
        QCOMPARE(extra.Received(), QByteArray());
        QCOMPARE(server.ConnectionCount(), 3);

        // One that goes makes room; one that stays too long is closed without an answer.
        ::shutdown(idle[0].Fd(), SHUT_RDWR);
        QTRY_COMPARE(server.ConnectionCount(), 2);
        server.SetLimits(3, 100);
        RawClient slow;
        QVERIFY(slow.Connect(Socket()));
        QVERIFY(slow.Send(EncodeHandOver({QStringLiteral("/slow.jpg")}).left(6)));
        QTRY_VERIFY(slow.Ended());
        QCOMPARE(slow.Received(), QByteArray());
        QCOMPARE(server.ConnectionCount(), 2);
        QCOMPARE(received.size(), 0);

        // The server still takes a whole message and answers it.
        RawClient later;
        QVERIFY(later.Connect(Socket()));
        QVERIFY(later.Send(EncodeHandOver({QStringLiteral("/later.jpg")})));
        QTRY_VERIFY(later.Ended());
        QCOMPARE(later.Received(), QByteArray("\x06"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("/later.jpg")});
    }

    void keepsListeningWhenTheProcessRunsOutOfFileDescriptors()
    {
        CHandOverServer server;
        QVERIFY(server.Listen(Socket()));
        QSignalSpy received(&server, &CHandOverServer::pathsReceived);

        // Every descriptor taken while a connection comes in.
        rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        RawClient starved;
        std::vector<int> fillers;
        rlimit low = saved;
        low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 512);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers.push_back(fd);
        QCOMPARE(errno, EMFILE);
        QVERIFY(starved.Connect(Socket()));
        // The connection is taken and closed; the server is not woken for it again and again.
        QTRY_VERIFY(starved.Ended());
        QCOMPARE(starved.Received(), QByteArray());
        for (int fd : fillers)
            ::close(fd);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);

        QVERIFY(server.IsListening());
        RawClient later;
        QVERIFY(later.Connect(Socket()));
        QVERIFY(later.Send(EncodeHandOver({QStringLiteral("/after.jpg")})));
        QTRY_VERIFY(later.Ended());
        QCOMPARE(later.Received(), QByteArray("\x06"));
        QCOMPARE(received.size(), 1);
    }

    void anotherUsersConnectionIsClosedUnheard()
    {
        CThrowawayUser other;
        if (!other.IsValid())
            QSKIP(other.SkipReason().c_str());
        // The socket file is the user's only; opened to all here, the check of the peer
        // remains.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ExeOther));
        CHandOverServer server;
        QVERIFY(server.Listen(Socket()));
        QCOMPARE(::chmod(QFile::encodeName(Socket()).constData(), 0666), 0);
        QSignalSpy received(&server, &CHandOverServer::pathsReceived);

        const QByteArray message = EncodeHandOver({QStringLiteral("/planted.jpg")});
        const sockaddr_un address = AddressOf(Socket());
        // The other user's child: 0 when the connection ended without an answer.
        const pid_t child = other.Start([&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 ||
                ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                return 2;
            (void)::send(fd, message.constData(), static_cast<size_t>(message.size()),
                         MSG_NOSIGNAL);
            // Closed at once: the end of the connection (or a reset, as the message was never
            // read), never an answer.
            char answer = 0;
            return ::recv(fd, &answer, 1, 0) <= 0 ? 0 : 1;
        });
        QVERIFY(child > 0);
        int status = -1;
        bool ended = false;
        QTRY_VERIFY(ended || (ended = ChildEnded(child, status)));
        QCOMPARE(status, 0);
        QCOMPARE(received.size(), 0);
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner));
    }

    void aLaterStartSendsNothingToAnotherUsersListener()
    {
        CThrowawayUser other;
        if (!other.IsValid())
            QSKIP(other.SkipReason().c_str());
        QTemporaryDir shared(QStringLiteral("/tmp/hos-XXXXXX"));
        QVERIFY(shared.isValid());
        QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
        const QByteArray path = QFile::encodeName(shared.filePath(QStringLiteral("s")));

        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        // The other user's listener: how many bytes it was sent (at most 255).
        const pid_t child = other.Start([&] {
            ::close(ready[0]);
            const int listener = ListenAt(path);
            if (listener < 0)
                return 255;
            (void)::write(ready[1], "r", 1);
            ::close(ready[1]);
            const int fd = ::accept(listener, nullptr, nullptr);
            int total = 0;
            char buffer[256];
            for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                total += static_cast<int>(n);
            return std::min(total, 254);
        });
        QVERIFY(child > 0);
        ::close(ready[1]);
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);

        QVERIFY(!SendHandOver(QString::fromLocal8Bit(path), {QStringLiteral("/private/a.jpg")},
                              60000));
        const std::optional<int> sent = FinishChild(child);
        QVERIFY(sent.has_value());
        QCOMPARE(*sent, 0);
    }
};

QTEST_GUILESS_MAIN(HandOverServerTest)
#include "hand_over_server_test.moc"
