// The camera card import as the main window drives it: StartCopy begins an import whose worker
// copies the card's folder on its own thread; FinishCopy ends the import's bookkeeping. The
// window does its part (the view's copy notices, the command set, the library scan) in the
// slots of this object's signals, which always arrive on the user-interface thread.
#pragma once

#include "library/copy_worker.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

struct ImportChannel;

class CCardImport : public QObject {
    Q_OBJECT
public:
    explicit CCardImport(QObject* parent = nullptr);
    // Tells every worker still running to stop after its current file and waits for none;
    // nothing a worker sends afterwards reaches anyone.
    ~CCardImport() override;

    // The library picture folder every later import copies into.
    void SetLibraryFolder(const QString& folder);
    // The pause of the workers after each file (20 ms unless changed).
    void SetPauseAfterFile(std::chrono::milliseconds pause);

    // User-interface thread. Ends the bookkeeping of a running import (FinishCopy), then starts
    // a worker that copies cardFolder's files into the library folder with its own copy of
    // both folders; an older worker goes on until its folder is done. When no thread can be
    // started, the import ends as one that found no files.
    void StartCopy(const QString& cardFolder);

    // User-interface thread. When an import is running, marks it ended and emits copyFinished,
    // once per import: the first of this call, a removal or the end of its worker wins.
    void FinishCopy();

    // True from StartCopy until the import's bookkeeping ends.
    bool IsCopying() const { return m_running.load() != 0; }
    // The folder of the newest import while its worker runs; empty otherwise.
    QString CardFolder() const { return m_cardFolder; }

    // "n of m": files handled so far and files found, with the looked-up word for "of".
    static QString ProgressText(int done, int total, const QString& of);

signals:
    // The import's bookkeeping ended: the window posts the end notice to the view, enables
    // the commands and scans the library.
    void copyFinished();
    // The running import's worker handled done of total files.
    void copyProgress(int done, int total);
    // A worker (of the running import or an older one) has ended; report tells what it did.
    void workerEnded(const CopyReport& report);

protected:
    bool event(QEvent* event) override;

private:
    void WorkerEnded(uint64_t import, const CopyReport& report);

    // The running import's number; 0 when none runs. Cleared by one atomic exchange so that a
    // removal, a newer import and the end of the worker never end an import twice.
    std::atomic<uint64_t> m_running{0};
    uint64_t m_lastImport = 0;
    uint64_t m_folderImport = 0;  // the import whose worker m_cardFolder belongs to
    QString m_cardFolder;
    QString m_libraryFolder;
    std::chrono::milliseconds m_pause;
    std::shared_ptr<ImportChannel> m_channel;
    std::map<uint64_t, std::shared_ptr<std::atomic<bool>>> m_stopFlags;
};
