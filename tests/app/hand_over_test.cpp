// A later start of the real program hands its file to the running copy, which is this test's
// process: its window (wired as the program wires it) opens the picture as a double click in
// the library does and comes to the front; a missing file gives the library's message; a
// connection that does not speak the hand-over is dropped.
#include "tests/app/test_window.h"

#include "app/capp.h"
#include "app/cstatusbar.h"
#include "platform/hand_over_server.h"
#include "platform/named_mutex.h"
#include "resources/lensora_resources.h"
#include "settings/settings_store.h"
#include "tests/library/library_fixtures.h"

#include <QDir>
#include <QLabel>
#include <QLocalSocket>
#include <QAbstractButton>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the built program as a second, separate start with its working folder set to folder, so a
// relative file name resolves there. The offscreen platform lets it run without a display. Only
// standard error is forwarded, so standard output stays readable for the tests that expect it to
// be empty.
void StartProgram(QProcess& process, const QStringList& arguments, const QString& folder)
{
    process.setProgram(QStringLiteral(LENSORA_EXECUTABLE));
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
}

}  // namespace

// The test process plays the running copy: it holds the named lock and listens on the hand-over
// socket. Each test then starts the real program, which finds the lock taken and passes its
// arguments here.
class HandOverTest : public QObject {
    Q_OBJECT

private slots:
    // The settings store goes into the temporary folder before any window reads it. The lock is
    // taken before the server listens on the socket path derived from the same name.
    void initTestCase()
    {
        InitLensoraResources();
        CApp::SetDialogColours();
        QVERIFY(m_dir.isValid());
        SetSettingsStorePath(m_dir.filePath(QStringLiteral("registry.ini")));
        // The running copy: it holds the lock and listens beside it.
        m_lock = std::make_unique<CNamedMutex>(QString::fromLatin1(kSingleInstanceMutex));
        // This fails if some other copy of the program already holds the lock, because then this
        // process cannot be the running copy.
        QVERIFY(m_lock->IsHeld());
        QVERIFY(m_server.Listen(HandOverSocketPath(QString::fromLatin1(kSingleInstanceMutex))));
    }

    void laterStartHandsItsFileToTheWindowAndEndsWithoutOne()
    {
        const QString folder = m_dir.filePath(QStringLiteral("a folder/Größe ☃"));
        QVERIFY(QDir().mkpath(folder));
        const QString picture = folder + QStringLiteral("/DSCI 0023 写真.jpg");
        QVERIFY(WriteJpeg(picture, 64, 48, QColor(40, 120, 200)));

        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // Connects the server to this window in the same way the program does at start-up.
        CApp::ServeHandOver(m_server, dlg);
        // A second window takes the focus first, so the later check that dlg is active shows that
        // the hand-over brought it to the front.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        QVERIFY(!dlg.isActiveWindow());

        QSignalSpy received(&m_server, &CHandOverServer::pathsReceived);
        QProcess second;
        // A relative name: the later start resolves it in its own working folder.
        StartProgram(second, {QStringLiteral("DSCI 0023 写真.jpg")}, folder);
        QVERIFY(second.waitForStarted());
        // The second start may take up to 60 seconds. Exit code 0 with nothing on standard output
        // means it handed over and ended quietly.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 60000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());

        QCOMPARE(received.size(), 1);
        // The path arrives absolute: the relative name joined to the folder, with its spaces and
        // non-ASCII characters kept.
        QCOMPARE(received.at(0).at(0).toStringList(), QStringList{picture});
        QTRY_VERIFY(dlg.isActiveWindow());
        QVERIFY(dlg.isVisible());
        // Opened as the library's double click opens a picture.
        QTRY_VERIFY(dlg.View() != nullptr && dlg.View()->Path() == picture);
        QCOMPARE(dlg.CurrentPath(), picture);
        // Pane 0 holds the file name and pane 1 the size as width X height, matching the 64 by 48
        // picture written above.
        QCOMPARE(dlg.StatusBar()->Pane(0)->text(), QStringLiteral("DSCI 0023 写真.jpg"));
        QCOMPARE(dlg.StatusBar()->Pane(1)->text(), QStringLiteral("64X48"));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void handedOverFileThatIsMissingGivesTheLibrarysMessage()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        CApp::ServeHandOver(m_server, dlg);
        QString text;
        // Answers whatever modal appears so the test cannot hang. A message box has its text kept
        // and OK clicked; any other modal is closed.
        ModalAnswer answer([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                text = box->text();
                ClickButton(box->button(QMessageBox::Ok));
            } else {
                modal->close();
            }
        });
        QProcess second;
        StartProgram(second, {QStringLiteral("/nowhere/gone.jpg")}, m_dir.path());
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 60000);
        // The later start still ends with 0 for a missing file; the failure shows only in the
        // running copy's message.
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(answer.answered());
        QCOMPARE(text, QStringLiteral("Image Loaded fail!"));
        QVERIFY(dlg.isVisible());
    }

    void laterStartWithoutAFileHandsNothingOver()
    {
        QSignalSpy received(&m_server, &CHandOverServer::pathsReceived);
        QProcess second;
        StartProgram(second, {}, m_dir.path());
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 60000);
        QCOMPARE(second.exitCode(), 0);
        // Runs the event loop once, so a late pathsReceived would be counted before the check for
        // zero.
        QCoreApplication::processEvents();
        QCOMPARE(received.size(), 0);
    }

    void foreignBytesAreDroppedAndTheServerStillAnswers()
    {
        QSignalSpy received(&m_server, &CHandOverServer::pathsReceived);
        QLocalSocket foreign;
        foreign.connectToServer(HandOverSocketPath(QString::fromLatin1(kSingleInstanceMutex)));
        QTRY_COMPARE(foreign.state(), QLocalSocket::ConnectedState);
        // Bytes that are not the hand-over make the server close the connection without answering
        // and without emitting a signal.
        foreign.write("GET / HTTP/1.1\r\n\r\n");
        QTRY_COMPARE(foreign.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(foreign.readAll(), QByteArray());
        QCOMPARE(received.size(), 0);

        // After the dropped connection, a real hand-over still gets through; the absolute path is
        // passed on as given, even though no such file exists.
        QProcess second;
        StartProgram(second, {QStringLiteral("/nowhere/x.bmp")}, m_dir.path());
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 60000);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("/nowhere/x.bmp")});
    }

private:
    // Members are destroyed in reverse order, so the server and then the lock go before the
    // temporary folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<CNamedMutex> m_lock;
    CHandOverServer m_server;
};

QTEST_MAIN(HandOverTest)
#include "hand_over_test.moc"
