/*
 * Runs the picture commands of the main window on an image view and reports back by signals:
 * button states, status-pane refreshes, busy text and messages. In SaveAs, m_setup is filled from
 * the view, a path is asked through m_askPath, and a save that would change the size of the opened
 * file is confirmed. The view then saves with measurements, and success or failure is reported.
 * The dialog turns off Qt's general overwrite question in exactly the case ConfirmResize asks, so
 * the user is asked at most once. The zoom commands change g_zoom and enable or grey the zoom
 * buttons as the level reaches either end.
 */
#include "measure/ui/picture_feature.h"

#include "measure/ui/cimageview.h"
#include "measure/view_transform.h"
#include "resources/ids.h"
#include "settings/text_lookup.h"
#include "ui_common/cmessagedlg.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>

namespace {

// The filter-selected lambda compares against these same strings, so the filters and the suffix
// switch must stay in step.
const QString kBmpFilter = QStringLiteral("BMP Files(*.BMP)");
const QString kJpgFilter = QStringLiteral("JPG Files(*.JPG)");

QString SizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Qt's own file dialog with the full resolution option below its controls. The general
// question before an existing file is replaced is left out when the file is the opened picture
// and its size would change: SaveAs asks then, naming the sizes.
class CSaveAsDialog : public QFileDialog {
public:
    CSaveAsDialog(QWidget* parent, const CPictureFeature::SaveSetup& setup)
        : QFileDialog(parent), m_setup(setup)
    {
        setObjectName(QStringLiteral("saveAsDialog"));
        // Qt's own dialog on every desktop, so that the suffix follows the chosen filter.
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setNameFilters({kBmpFilter, kJpgFilter});
        setDefaultSuffix(QStringLiteral("BMP"));
        connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
            setDefaultSuffix(filter == kJpgFilter ? QStringLiteral("JPG") : QStringLiteral("BMP"));
        });
        if (!setup.folder.isEmpty())
            setDirectory(setup.folder);
        if (!setup.proposedName.isEmpty())
            selectFile(setup.proposedName);
        m_full = new QCheckBox(
            LookUpText(QStringLiteral("FullResolution"), kTextCapacity,
                       QStringLiteral("Full resolution")),
            this);
        m_full->setObjectName(QStringLiteral("fullResolution"));
        // The check box goes in a new bottom row spanning every column of Qt's dialog grid. If the
        // layout is not a grid, the box stays a child but is not placed.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(m_full, grid->rowCount(), 0, 1, grid->columnCount());
    }

    bool FullResolution() const { return m_full->isChecked(); }

protected:
    void showEvent(QShowEvent* event) override
    {
        QFileDialog::showEvent(event);
        // The proposed name is selected, so that typing replaces it.
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->selectAll();
    }

    // The flag is set just before Qt's accept, where Qt would ask its overwrite question. Example:
    // the opened file is 2560x1920 and the zoomed size is 1280x960. Saving over it with full
    // resolution off skips Qt's question, and ConfirmResize asks instead, naming both sizes.
    void accept() override
    {
        const QStringList files = selectedFiles();
        const QSize saved = FullResolution() ? m_setup.fullSize : m_setup.zoomedSize;
        setOption(QFileDialog::DontConfirmOverwrite,
                  !files.isEmpty() && CPictureFeature::SameFile(files.first(), m_setup.openedPath)
                      && saved != m_setup.openedSize);
        QFileDialog::accept();
    }

private:
    CPictureFeature::SaveSetup m_setup;
    QCheckBox* m_full = nullptr;
};

}  // namespace

// The lambda reads m_setup when it is called, so SaveAs fills m_setup before calling m_askPath.
CPictureFeature::CPictureFeature(QObject* parent)
    : QObject(parent), m_askPath([this](QWidget* owner) { return AskSavePath(owner, m_setup); })
{
}

// An empty path means cancel; SaveAs stops on it.
CPictureFeature::SaveChoice CPictureFeature::AskSavePath(QWidget* parent, const SaveSetup& setup)
{
    CSaveAsDialog dialog(parent, setup);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return {};
    return {files.first(), dialog.FullResolution()};
}

// completeBaseName drops only the last suffix, so "a.b.jpg" proposes "a.b_measured.BMP". With no
// base name, no file is proposed.
QString CPictureFeature::ProposedSaveName(const QString& openedPath)
{
    const QString base = QFileInfo(openedPath).completeBaseName();
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("_measured.BMP");
}

// canonicalFilePath resolves links and relative parts, and is empty for a file that does not
// exist, so a new file never matches.
bool CPictureFeature::SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// Returns true without asking when the target is another file or the size stays the same. The
// placeholders are replaced as plain text, so a translated message may place them in any order.
bool CPictureFeature::ConfirmResize(const SaveSetup& setup, const SaveChoice& choice,
                                    QWidget* parent)
{
    const QSize saved = choice.fullResolution ? setup.fullSize : setup.zoomedSize;
    if (!SameFile(choice.path, setup.openedPath) || saved == setup.openedSize)
        return true;
    CMessageDlg question(CMessageDlg::IDD_OK_CANCEL, parent);
    question.setObjectName(QStringLiteral("replaceResizedQuestion"));
    question.m_text =
        LookUpText(QStringLiteral("SureReplaceResized"), kTextCapacity,
                   QStringLiteral("Replace %1? Its size changes from %2 to %3."))
            .replace(QStringLiteral("%1"), QFileInfo(choice.path).fileName())
            .replace(QStringLiteral("%2"), SizeText(setup.openedSize))
            .replace(QStringLiteral("%3"), SizeText(saved));
    return question.DoModal() == CMessageDlg::IDOK;
}

void CPictureFeature::SaveAs(CImageView* view, QWidget* dialogParent)
{
    if (view == nullptr)
        return;
    m_setup = SaveSetup{m_libraryFolder, ProposedSaveName(view->Path()), view->Path(),
                        view->OpenedSize(), view->SavedSize(false), view->SavedSize(true)};
    const SaveChoice choice = m_askPath(dialogParent);
    if (choice.path.isEmpty())
        return;
    if (!ConfirmResize(m_setup, choice, dialogParent))
        return;
    if (view->SaveWithMeasurements(choice.path, choice.fullResolution)) {
        emit saved(choice.path);
        emit messageRequested(
            LookUpText(QStringLiteral("Saved Successfully"), kTextCapacity,
                       QStringLiteral("Saved Successfully")));
    } else {
        emit messageRequested(
            LookUpText(QStringLiteral("Save failed"), kTextCapacity, QStringLiteral("Save failed")));
    }
}

void CPictureFeature::ZoomIn(CImageView* view, std::optional<QPoint> anchor)
{
    const double old = g_zoom;
    g_zoom = ZoomInLevel(old);
    // Only two starting levels change buttons. Leaving 0.25 re-enables zoom out, and leaving 1.75
    // greys zoom in.
    if (old == 0.25)
        emit buttonStateRequested(ID_IMAGE_ZOOM_OUT, kButtonEnabled);
    else if (old == 1.75)
        emit buttonStateRequested(ID_IMAGE_ZOOM_IN, kButtonGreyed);
    if (view != nullptr && view->HasPicture())
        view->ZoomAt(g_zoom, anchor.value_or(view->ClientCentre()));
    emit statusPanesChanged();
}

void CPictureFeature::ZoomOut(CImageView* view, std::optional<QPoint> anchor)
{
    const double old = g_zoom;
    g_zoom = ZoomOutLevel(old);
    // The mirror of ZoomIn: leaving 0.5 greys zoom out, and leaving 2.0 re-enables zoom in.
    if (old == 0.5)
        emit buttonStateRequested(ID_IMAGE_ZOOM_OUT, kButtonGreyed);
    else if (old == 2.0)
        emit buttonStateRequested(ID_IMAGE_ZOOM_IN, kButtonEnabled);
    if (view != nullptr && view->HasPicture())
        view->ZoomAt(g_zoom, anchor.value_or(view->ClientCentre()));
    emit statusPanesChanged();
}

void CPictureFeature::FitToWindow(CImageView* view)
{
    if (view == nullptr || !view->HasPicture())
        return;
    // The fitted level can be any level, so both buttons are set from where it lies against the
    // ends of kZoomLevels.
    g_zoom = FitZoomLevel(view->ImageSize(), view->size());
    emit buttonStateRequested(ID_IMAGE_ZOOM_IN,
                              g_zoom < kZoomLevels.back() ? kButtonEnabled : kButtonGreyed);
    emit buttonStateRequested(ID_IMAGE_ZOOM_OUT,
                              g_zoom > kZoomLevels.front() ? kButtonEnabled : kButtonGreyed);
    view->ZoomAt(g_zoom, view->ClientCentre());
    emit statusPanesChanged();
}

void CPictureFeature::Run(CImageView* view, ImageCommand command)
{
    if (view == nullptr || !view->HasPicture())
        return;
    // Only the three filters show the busy text.
    const bool busy = command == ImageCommand::Sharpen || command == ImageCommand::Smooth
                      || command == ImageCommand::Emboss;
    if (busy)
        emit busyTextChanged(LookUpText(QStringLiteral("Processing"), kTextCapacity,
                                        QStringLiteral("Being processed,Please wait...")));
    // Comparing size texts catches the rotations, which swap width and height and need the status
    // panes renewed.
    const QString sizeBefore = view->SizeText();
    const bool ok = view->Apply(command);
    // A failed filter leaves its busy text until a later filter succeeds.
    if (busy && ok)
        emit busyTextChanged(QString());
    if (view->SizeText() != sizeBefore)
        emit statusPanesChanged();
}

void CPictureFeature::Threshold(CImageView* view, uint8_t level)
{
    if (view == nullptr || !view->HasPicture())
        return;
    // The result is ignored and no signal is sent.
    view->ApplyThreshold(level);
}

void CPictureFeature::UndoRedo(CImageView* view, bool undo)
{
    if (view == nullptr || !view->HasPicture())
        return;
    // The measurement in progress is dropped before the picture changes.
    emit toolButtonsReleased();
    view->ResetToolState();
    const QString sizeBefore = view->SizeText();
    view->UndoRedo(undo);
    if (view->SizeText() != sizeBefore)
        emit statusPanesChanged();
}
