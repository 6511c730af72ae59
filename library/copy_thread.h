// The thread of one card's copy: runs CopyWorker for its folder and tells what it did by
// signals that it emits from its own thread; receivers on the user-interface thread get them
// queued, in the order sent.
#pragma once

#include "library/copy_worker.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>

class CCopyThread : public QThread {
    Q_OBJECT
public:
    // The name the system shows for the thread (at most 15 bytes).
    static constexpr const char* kThreadName = "lensora-import";

    CCopyThread(const QString& cardFolder, const QString& libraryFolder,
                std::chrono::milliseconds pause, QObject* parent = nullptr);
    // Stops and joins a thread that still runs.
    ~CCopyThread() override;

    // Any thread. The copy stops after its current file (its pause is cut short).
    void Stop() { m_stop.store(true); }

signals:
    // After the listing (0, total) and after each file: files handled so far of those found.
    void progress(int done, int total);
    // The last thing the thread does: what the copy did.
    void copied(const CopyReport& report);

protected:
    void run() override;

private:
    const QString m_cardFolder;
    const QString m_libraryFolder;
    const std::chrono::milliseconds m_pause;
    std::atomic<bool> m_stop{false};
};
