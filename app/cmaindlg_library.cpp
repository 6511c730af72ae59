// The library feature's entries of the main window: Load, Open Folder, the tree's
// notifications, and opening a picture with the calibration stored for it.
#include "app/cmaindlg.h"

#include "app/app_globals.h"
#include "library/ui/clibrarytree.h"
#include "library/ui/cthumbnailbox.h"
#include "measure/calibration_store.h"
#include "measure/measure_list.h"
#include "measure/ui/cimageview.h"
#include "settings/text_lookup.h"
#include "ui_common/cmessagedlg.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QTreeWidget>
#include <QUrl>

void CMainDlg::OnLoad() { m_library->ScanLibrary(); }
void CMainDlg::OnOpenFolder() { QDesktopServices::openUrl(QUrl::fromLocalFile(m_libraryFolder)); }
void CMainDlg::OnTreeSelChanged() { m_library->OnSelChanged(); }
void CMainDlg::OnTreeDblClk() { m_library->OnDblClk(); }
void CMainDlg::OnTreeRClick() { m_library->OnRClick(); }
void CMainDlg::OnTreeReturn() { m_library->OnDblClk(); }

void CMainDlg::WireLibrary()
{
    // A selected picture shows its thumbnail; a selected clip, a root item and a double-clicked
    // clip only become the current path (the clip player adds its part).
    connect(m_library, &CLibraryTree::pictureSelected, this, [this](const QString& path) {
        m_currentPath = path;
        m_thumbnail->ShowPicture(m_currentPath);
    });
    connect(m_library, &CLibraryTree::clipSelected, this, &CMainDlg::SetCurrentPath);
    connect(m_library, &CLibraryTree::rootSelected, this, &CMainDlg::SetCurrentPath);
    connect(m_library, &CLibraryTree::pictureActivated, this, &CMainDlg::OpenPicture);
    connect(m_library, &CLibraryTree::clipActivated, this, &CMainDlg::SetCurrentPath);
}

void CMainDlg::OpenPicture(const QString& path)
{
    // The picture takes the place of the live view.
    StopLiveView();
    m_currentPath = path;
    // 1. Measurements not saved yet: OK saves them instead of opening, Cancel discards them.
    if (!SaveChangesFirst(false))
        return;
    // 2., 3.
    ShowPictureMode();
    m_thumbnail->ShowPicture(m_currentPath);
    // 4. A fresh view over control 1002 loads the picture; the old one goes with its picture
    // and the measurements on it.
    if (m_pView == nullptr)
        return;
    delete m_pView;
    m_pView = nullptr;
    g_measurements.Clear();
    g_undoneMeasurements.Clear();
    const QRect frame = m_viewFrame->geometry();
    m_pView = NewView();
    m_pView->setObjectName(QStringLiteral("view"));
    m_pView->SetPath(m_currentPath);
    m_pView->SetFrameSize(frame.size());
    WireView();
    m_pView->Create(m_client);
    m_pView->setGeometry(frame);
    m_pView->show();
    m_saved = 0;
    // 5., 6.
    LookUpCalibration();
    UpdateStatusPanes();
}

bool CMainDlg::SaveChangesFirst(bool goOnAfterSave)
{
    if (g_measurements.IsEmpty() || m_saved != 0 || m_pView == nullptr)
        return true;
    CMessageDlg question(CMessageDlg::IDD_OK_CANCEL, this);
    question.setObjectName(QStringLiteral("saveChangesQuestion"));
    question.m_text = LookUpText(QStringLiteral("SureSaveChanges"), kTextCapacity,
                                 QStringLiteral("Save changes to %1?"))
                          .replace(QStringLiteral("%1"), QFileInfo(m_pView->Path()).fileName());
    if (question.DoModal() == CMessageDlg::IDOK) {
        OnSaveAs();
        return goOnAfterSave && m_saved != 0;
    }
    // Dropped now, so that nothing asks about them again.
    g_measurements.Clear();
    g_undoneMeasurements.Clear();
    m_pView->update();
    return true;
}

void CMainDlg::ShowInTree(const QString& path)
{
    m_library->ScanLibrary();
    const QString name = QFileInfo(path).fileName();
    QTreeWidgetItem* pictures = m_library->Root(0);
    for (int i = 0; pictures != nullptr && i < pictures->childCount(); ++i) {
        if (pictures->child(i)->text(0) == name) {
            m_tree->setCurrentItem(pictures->child(i));
            return;
        }
    }
}

void CMainDlg::LookUpCalibration()
{
    m_pictureNumber = PictureNumberFromPath(m_currentPath);
    const CalibrationLookup found = LookUpStoredCalibration(g_calibrationIniPath, m_pictureNumber);
    if (!found.calibKey.isEmpty())
        m_calibKey = found.calibKey;
    if (!found.value.isEmpty())
        m_calibEdit->setText(found.value);
}
