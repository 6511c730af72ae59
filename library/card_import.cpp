#include "library/card_import.h"

#include "library/copy_thread.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <utility>

CCardImport::CCardImport(QObject* parent) : QObject(parent), m_pause(kPauseAfterFile)
{
    qRegisterMetaType<CopyReport>();
}

CCardImport::~CCardImport()
{
    if (m_thread == nullptr)
        return;
    // Nothing the worker still sends is wanted; its thread ends after the current file.
    disconnect(m_thread, nullptr, this, nullptr);
    delete m_thread;
    m_thread = nullptr;
}

void CCardImport::SetLibraryFolder(const QString& folder)
{
    m_libraryFolder = folder;
}

void CCardImport::SetPauseAfterFile(std::chrono::milliseconds pause)
{
    m_pause = pause;
}

void CCardImport::StartCopy(const QString& cardFolder)
{
    const uint64_t import = ++m_lastImport;
    m_cardFolder = cardFolder;
    m_folderImport = import;
    FinishCopy();
    m_running = import;
    const Job job{import, cardFolder};
    if (m_worker.import == 0) {
        StartWorker(job);
        return;
    }
    const bool waiting = std::any_of(m_waiting.begin(), m_waiting.end(),
                                     [&](const Job& other) { return other.folder == cardFolder; });
    if (!waiting)
        m_waiting.push_back(job);
}

void CCardImport::StartWorker(const Job& job)
{
    m_worker = job;
    m_thread = new CCopyThread(job.folder, m_libraryFolder, m_pause, this);
    const uint64_t import = job.import;
    connect(
        m_thread, &CCopyThread::progress, this,
        [this, import](int done, int total) {
            if (import == m_worker.import && m_running != 0)
                emit copyProgress(done, total);
        },
        Qt::QueuedConnection);
    connect(
        m_thread, &CCopyThread::copied, this,
        [this, import](const CopyReport& report) { WorkerEnded(import, report); },
        Qt::QueuedConnection);
    m_thread->start();
    if (!m_thread->isRunning() && !m_thread->isFinished()) {
        // No thread could be started: the import ends as one that found no files.
        QMetaObject::invokeMethod(
            this, [this, import] { WorkerEnded(import, CopyReport()); }, Qt::QueuedConnection);
    }
}

void CCardImport::StartNextWorker()
{
    if (m_worker.import != 0 || m_waiting.empty())
        return;
    const Job next = m_waiting.front();
    m_waiting.pop_front();
    StartWorker(next);
}

void CCardImport::FinishCopy()
{
    if (std::exchange(m_running, 0) == 0)
        return;
    emit copyFinished();
}

void CCardImport::StopCopy(const QString& cardFolder)
{
    if (m_worker.import != 0 && m_worker.folder == cardFolder && m_thread != nullptr)
        m_thread->Stop();
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->folder != cardFolder) {
            ++it;
            continue;
        }
        if (it->import == m_folderImport)
            m_cardFolder.clear();
        it = m_waiting.erase(it);
    }
}

QString CCardImport::ProgressText(int done, int total, const QString& of)
{
    return QString::number(done) + QLatin1Char(' ') + of + QLatin1Char(' ')
           + QString::number(total);
}

void CCardImport::WorkerEnded(uint64_t import, const CopyReport& report)
{
    if (import != m_worker.import)
        return;
    m_worker = Job();
    // The report is the thread's last word: it is joined at once and goes when control is
    // back in the event loop (it is the sender of this call).
    if (m_thread != nullptr) {
        m_thread->wait();
        m_thread->deleteLater();
        m_thread = nullptr;
    }
    if (m_folderImport == import)
        m_cardFolder.clear();
    // The bookkeeping ends with the last card's copy.
    const bool importEnded = m_waiting.empty() && std::exchange(m_running, 0) != 0;
    // A receiver may delete this object (closing the window at the end of an import).
    const QPointer guard(this);
    if (importEnded)
        emit copyFinished();
    if (!guard.isNull())
        emit workerEnded(report, importEnded);
    if (!guard.isNull())
        StartNextWorker();
}
