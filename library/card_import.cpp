#include "library/card_import.h"

#include "library/copy_worker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

// The way from the workers to the import object; cut when the object goes.
struct ImportChannel {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

namespace {

class ImportEvent : public QEvent {
public:
    enum class Kind { Progress, Ended };

    ImportEvent(Kind kind_, uint64_t import_, int done_ = 0, int total_ = 0)
        : QEvent(Type()), kind(kind_), import(import_), done(done_), total(total_)
    {
    }

    static QEvent::Type Type()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    Kind kind;
    uint64_t import;
    int done;
    int total;
    CopyReport report;
};

void Post(const std::shared_ptr<ImportChannel>& channel, ImportEvent* event)
{
    const std::lock_guard lock(channel->mutex);
    if (channel->receiver == nullptr) {
        delete event;
        return;
    }
    QCoreApplication::postEvent(channel->receiver, event);
}

}  // namespace

CCardImport::CCardImport(QObject* parent)
    : QObject(parent), m_pause(kPauseAfterFile), m_channel(std::make_shared<ImportChannel>())
{
    m_channel->receiver = this;
    qRegisterMetaType<CopyReport>();
}

CCardImport::~CCardImport()
{
    {
        const std::lock_guard lock(m_channel->mutex);
        m_channel->receiver = nullptr;
    }
    if (m_stop != nullptr)
        m_stop->store(true);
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
    m_running.store(import);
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
    m_stop = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread([channel = m_channel, stop = m_stop, card = job.folder,
                     library = m_libraryFolder, pause = m_pause, import = job.import] {
            auto* ended = new ImportEvent(ImportEvent::Kind::Ended, import);
            try {
                ended->report = CopyWorker(
                    card, library, *stop,
                    [&](int done, int total) {
                        Post(channel,
                             new ImportEvent(ImportEvent::Kind::Progress, import, done, total));
                    },
                    pause);
            } catch (...) {
                // Out of memory while listing a huge folder: the import ends with what it has.
            }
            Post(channel, ended);
        }).detach();
    } catch (const std::system_error&) {
        Post(m_channel, new ImportEvent(ImportEvent::Kind::Ended, job.import));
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
    if (m_running.exchange(0) == 0)
        return;
    emit copyFinished();
}

void CCardImport::StopCopy(const QString& cardFolder)
{
    if (m_worker.import != 0 && m_worker.folder == cardFolder && m_stop != nullptr)
        m_stop->store(true);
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

bool CCardImport::event(QEvent* event)
{
    if (event->type() != ImportEvent::Type())
        return QObject::event(event);
    const auto* importEvent = static_cast<ImportEvent*>(event);
    if (importEvent->kind == ImportEvent::Kind::Progress) {
        if (importEvent->import == m_worker.import && m_running.load() != 0)
            emit copyProgress(importEvent->done, importEvent->total);
    } else {
        WorkerEnded(importEvent->import, importEvent->report);
    }
    return true;
}

void CCardImport::WorkerEnded(uint64_t import, const CopyReport& report)
{
    if (import != m_worker.import)
        return;
    m_worker = Job();
    m_stop.reset();
    if (m_folderImport == import)
        m_cardFolder.clear();
    // The bookkeeping ends with the last card's copy.
    const bool importEnded = m_waiting.empty() && m_running.exchange(0) != 0;
    // A receiver may delete this object (closing the window at the end of an import).
    const QPointer guard(this);
    if (importEnded)
        emit copyFinished();
    if (!guard.isNull())
        emit workerEnded(report, importEnded);
    if (!guard.isNull())
        StartNextWorker();
}
