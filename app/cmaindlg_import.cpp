// The main window's part of the camera card import: a newly mounted removable volume starts an
// import of its camera folder half a second later (cards are copied one after the other); the
// end of the import, or the removal of any volume, gives the commands back and rescans the
// library, and the end of each copy says what it did.
#include "app/cmaindlg.h"

#include "app/cstatusbar.h"
#include "library/card_import.h"
#include "library/copy_worker.h"
#include "library/gio_mount_source.h"
#include "library/library_folders.h"
#include "library/removable_volume.h"
#include "library/ui/clibrarytree.h"
#include "library/volume_watcher.h"
#include "measure/ui/cimageview.h"
#include "platform/file_name.h"
#include "resources/ids.h"
#include "settings/text_lookup.h"

#include <QStringList>

#include <cstring>
#include <QTimer>

namespace {

// The wait between a volume's arrival and the start of its import.
constexpr int kImportDelayMs = 500;
// The status pane that counts the files of an import.
constexpr int kImportPane = 3;

QString ImportText(const char* key, const char* english)
{
    return LookUpText(QString::fromLatin1(key), kTextCapacity, QString::fromUtf8(english));
}

// The reason the first file (or the camera folder) did not arrive, or an empty text.
QString FailureText(const CopyReport& report)
{
    const QString name = report.fileName.isEmpty() ? QStringLiteral("DCIM/100DSCIM")
                                                   : DisplayFileName(FileNameText(report.fileName));
    switch (report.failure) {
    case CopyReport::Failure::None:
        return {};
    case CopyReport::Failure::System:
        return name + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(report.error));
    case CopyReport::Failure::FileChanged:
        return name + QStringLiteral(": ")
               + ImportText("CopyFileChanged", "The file changed while it was copied.");
    case CopyReport::Failure::FolderOutside:
        return ImportText("CopyFileOutside",
                          "DCIM/100DSCIM on the card is a link or lies on another volume: "
                          "nothing was copied.");
    }
    return {};
}

// What an import did, one line per fact: the files copied of those found, those skipped and
// those renamed, and the first failure.
QStringList ImportReportLines(const CopyReport& report)
{
    if (report.failure == CopyReport::Failure::FolderOutside)
        return {FailureText(report)};
    QStringList lines{ImportText("CopyFileCopied", "Copied %1 of %2")
                          .arg(report.Arrived())
                          .arg(report.found)};
    if (report.skipped > 0)
        lines << ImportText("CopyFileSkipped", "Already in the library: %1").arg(report.skipped);
    if (report.renamed > 0)
        lines << ImportText("CopyFileRenamed", "Under a new name: %1").arg(report.renamed);
    if (report.failure != CopyReport::Failure::None)
        lines << FailureText(report);
    return lines;
}

}  // namespace

std::unique_ptr<CVolumeWatcher> CMainDlg::NewVolumeWatcher()
{
    return std::make_unique<CVolumeWatcher>(std::make_unique<CGioMountSource>());
}

void CMainDlg::SetupImport()
{
    if (m_import != nullptr)
        return;
    m_import = new CCardImport(this);
    m_import->SetLibraryFolder(m_libraryFolder);
    connect(m_import, &CCardImport::copyFinished, this, &CMainDlg::OnCopyFinished);
    connect(m_import, &CCardImport::copyProgress, this, &CMainDlg::OnCopyProgress);
    connect(m_import, &CCardImport::workerEnded, this, &CMainDlg::OnCopyWorkerEnded);
    // The hidden files of an import that was killed go at the next start.
    RemoveImportLeftovers(m_libraryFolder);
    std::unique_ptr<CVolumeWatcher> volumes = NewVolumeWatcher();
    if (volumes == nullptr)
        return;
    m_volumes = volumes.release();
    m_volumes->setParent(this);
    connect(m_volumes, &CVolumeWatcher::volumeArrived, this, &CMainDlg::OnVolumeArrived);
    connect(m_volumes, &CVolumeWatcher::volumeRemoved, this, &CMainDlg::OnVolumeRemoved);
}

void CMainDlg::ReleaseImport()
{
    // The worker stops after its current file and its thread is joined before the window goes.
    delete m_volumes;
    m_volumes = nullptr;
    delete m_import;
    m_import = nullptr;
}

void CMainDlg::OnVolumeArrived(const QString& root)
{
    if (!IsDirectory(root))
        return;
    // The wait runs in the event loop: the window stays responsive, and a window closed
    // meanwhile starts nothing.
    QTimer::singleShot(kImportDelayMs, this, [this, root] {
        if (m_import == nullptr)
            return;
        StartCopy(CameraFolder(root));
        if (m_pView != nullptr)
            m_pView->SetCopying(true);
        DisableCommands();
    });
}

void CMainDlg::OnVolumeRemoved(const QString& root)
{
    if (m_import != nullptr)
        m_import->StopCopy(CameraFolder(root));
    FinishCopy();
}

void CMainDlg::StartCopy(const QString& cardFolder)
{
    if (m_import != nullptr)
        m_import->StartCopy(cardFolder);
}

void CMainDlg::FinishCopy()
{
    if (m_import != nullptr)
        m_import->FinishCopy();
}

void CMainDlg::OnCopyFinished()
{
    if (m_pView != nullptr)
        m_pView->SetCopying(false);
    EnableCommands();
    if (m_library != nullptr)
        m_library->ScanLibrary();
    if (m_statusBar != nullptr)
        m_statusBar->SetText(kImportPane, QString());
}

void CMainDlg::OnCopyProgress(int done, int total)
{
    if (m_statusBar == nullptr)
        return;
    const QString of =
        LookUpText(QStringLiteral("CopyFileOf"), kTextCapacity, QStringLiteral("of"));
    m_statusBar->SetText(kImportPane, CCardImport::ProgressText(done, total, of));
}

void CMainDlg::OnCopyWorkerEnded(const CopyReport& report, bool importEnded)
{
    if (!importEnded && m_library != nullptr)
        m_library->ScanLibrary();
    const QStringList lines = ImportReportLines(report);
    if (m_statusBar != nullptr)
        m_statusBar->SetText(kImportPane, lines.join(QStringLiteral("; ")));
    if (report.failure == CopyReport::Failure::None)
        return;
    const QString text =
        ImportText("CopyFileIncomplete", "Not every file was copied from the camera.")
        + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    // From the window's own event, not from inside the import's notice.
    QMetaObject::invokeMethod(this, [this, text] { ShowMessage(text); }, Qt::QueuedConnection);
}
