#include "library/copy_thread.h"

CCopyThread::CCopyThread(const QString& cardFolder, const QString& libraryFolder,
                         std::chrono::milliseconds pause, QObject* parent)
    : QThread(parent), m_cardFolder(cardFolder), m_libraryFolder(libraryFolder), m_pause(pause)
{
    setObjectName(QString::fromLatin1(kThreadName));
}

CCopyThread::~CCopyThread()
{
    Stop();
    wait();
}

void CCopyThread::run()
{
    CopyReport report;
    try {
        report = CopyWorker(
            m_cardFolder, m_libraryFolder, m_stop,
            [this](int done, int total) { emit progress(done, total); }, m_pause);
    } catch (...) {
        // Out of memory while listing a huge folder: the copy ends with what it has.
    }
    emit copied(report);
}
