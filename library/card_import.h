// The camera card import as the main window drives it: StartCopy begins an import whose worker
// copies the card's folder on a thread of its own (CCopyThread), which reports by queued
// signals; FinishCopy ends the import's bookkeeping. The window does its part (the view's copy
// notices, the command set, the library scan) in the slots of this object's signals, which
// always arrive on the user-interface thread. No worker outlives this object.
#pragma once

#include "library/copy_worker.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>

class CCopyThread;

class CCardImport : public QObject {
    Q_OBJECT
public:
    explicit CCardImport(QObject* parent = nullptr);
    // Tells the running worker to stop after its current file and joins its thread; the
    // imports waiting their turn are dropped; nothing the worker sent reaches anyone.
    ~CCardImport() override;

    // The library picture folder every later import copies into.
    void SetLibraryFolder(const QString& folder);
    // The pause of the workers after each file (20 ms unless changed).
    void SetPauseAfterFile(std::chrono::milliseconds pause);

    // User-interface thread. Ends the bookkeeping of a running import (FinishCopy) and begins
    // the one of cardFolder's import. One card is copied at a time: its worker starts at once
    // when no worker runs, otherwise when the running one and those before it have ended
    // (a folder waiting already is not queued twice). When no thread can be started, the
    // import ends as one that found no files.
    void StartCopy(const QString& cardFolder);

    // User-interface thread. When an import is running, marks it ended and emits copyFinished,
    // once per import: the first of this call, a newer import or the end of its worker wins.
    void FinishCopy();

    // User-interface thread. The volume of cardFolder is gone: its worker stops after its
    // current file (removing its temporary) and its thread is joined when it has ended (before
    // workerEnded); an import of it that waits is dropped.
    void StopCopy(const QString& cardFolder);

    // True from StartCopy until the import's bookkeeping ends.
    bool IsCopying() const { return m_running != 0; }
    // The folder of the newest import until its worker ends (or it is dropped); empty otherwise.
    QString CardFolder() const { return m_cardFolder; }
    // The folder whose worker runs now; empty when none runs.
    QString CopyingFolder() const { return m_worker.folder; }

    // "n of m": files handled so far and files found, with the looked-up word for "of".
    static QString ProgressText(int done, int total, const QString& of);

signals:
    // The import's bookkeeping ended: the window tells the view that the copy ended, enables
    // the commands and scans the library.
    void copyFinished();
    // The running worker handled done of total files (while an import's bookkeeping runs).
    void copyProgress(int done, int total);
    // A worker has ended; report tells what it did. importEnded: this end also ended the
    // bookkeeping (copyFinished came just before, and its library scan with it); otherwise
    // the window scans the library itself, so every end of a copy thread rebuilds the tree
    // once.
    void workerEnded(const CopyReport& report, bool importEnded);

private:
    struct Job {
        uint64_t import = 0;
        QString folder;
    };
    void StartWorker(const Job& job);
    void StartNextWorker();
    void WorkerEnded(uint64_t import, const CopyReport& report);

    // The newest import whose bookkeeping runs; 0 when none. Whichever comes first of a
    // removal, a newer import and the end of the worker clears it and ends the import, once.
    uint64_t m_running = 0;
    uint64_t m_lastImport = 0;
    uint64_t m_folderImport = 0;  // the import m_cardFolder belongs to
    QString m_cardFolder;
    QString m_libraryFolder;
    std::chrono::milliseconds m_pause;
    // The running worker (import 0: none) with its thread, and the imports waiting.
    Job m_worker;
    CCopyThread* m_thread = nullptr;
    std::deque<Job> m_waiting;
};
