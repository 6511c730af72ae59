#include "measure/ui/picture_feature.h"

#include "measure/ui/cimageview.h"
#include "measure/view_transform.h"
#include "resources/ids.h"
#include "settings/text_lookup.h"

#include <QFileDialog>

CPictureFeature::CPictureFeature(QObject* parent)
    : QObject(parent), m_askPath(&CPictureFeature::AskSavePath)
{
}

QString CPictureFeature::AskSavePath(QWidget* parent)
{
    static const QString kBmpFilter = QStringLiteral("BMP Files(*.BMP)");
    static const QString kJpgFilter = QStringLiteral("JPG Files(*.JPG)");
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("saveAsDialog"));
    // Qt's own dialog on every desktop, so that the suffix follows the chosen filter.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({kBmpFilter, kJpgFilter});
    dialog.setDefaultSuffix(QStringLiteral("BMP"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == kJpgFilter ? QStringLiteral("JPG")
                                                     : QStringLiteral("BMP"));
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void CPictureFeature::SaveAs(CImageView* view, QWidget* dialogParent)
{
    if (view == nullptr)
        return;
    const QString path = m_askPath(dialogParent);
    if (path.isEmpty())
        return;
    if (view->SaveWithMeasurements(path)) {
        emit saved();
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
    if (old == 0.25)
        emit buttonStateRequested(ID_IMAGE_ZOOM_OUT, kButtonEnabled);
    else if (old == 1.75)
        emit buttonStateRequested(ID_IMAGE_ZOOM_IN, kButtonGreyed);
    if (view != nullptr && view->m_pImage != nullptr)
        view->ZoomAt(g_zoom, anchor.value_or(view->ClientCentre()));
    emit statusPanesChanged();
}

void CPictureFeature::ZoomOut(CImageView* view, std::optional<QPoint> anchor)
{
    const double old = g_zoom;
    g_zoom = ZoomOutLevel(old);
    if (old == 0.5)
        emit buttonStateRequested(ID_IMAGE_ZOOM_OUT, kButtonGreyed);
    else if (old == 2.0)
        emit buttonStateRequested(ID_IMAGE_ZOOM_IN, kButtonEnabled);
    if (view != nullptr && view->m_pImage != nullptr)
        view->ZoomAt(g_zoom, anchor.value_or(view->ClientCentre()));
    emit statusPanesChanged();
}

void CPictureFeature::FitToWindow(CImageView* view)
{
    if (view == nullptr || view->m_pImage == nullptr)
        return;
    g_zoom = FitZoomLevel(QSize(view->m_imageWidth, view->m_imageHeight), view->size());
    emit buttonStateRequested(ID_IMAGE_ZOOM_IN,
                              g_zoom < kZoomLevels.back() ? kButtonEnabled : kButtonGreyed);
    emit buttonStateRequested(ID_IMAGE_ZOOM_OUT,
                              g_zoom > kZoomLevels.front() ? kButtonEnabled : kButtonGreyed);
    view->ZoomAt(g_zoom, view->ClientCentre());
    emit statusPanesChanged();
}

void CPictureFeature::Run(CImageView* view, ImageCommand command)
{
    if (view == nullptr || view->m_pImage == nullptr)
        return;
    const bool busy = command == ImageCommand::Sharpen || command == ImageCommand::Smooth
                      || command == ImageCommand::Emboss;
    if (busy)
        emit busyTextChanged(LookUpText(QStringLiteral("Processing"), kTextCapacity,
                                        QStringLiteral("Being processed,Please wait...")));
    const QString sizeBefore = view->SizeText();
    const bool ok = view->Apply(command);
    // A failed filter leaves its busy text until a later filter succeeds.
    if (busy && ok)
        emit busyTextChanged(QString());
    if (view->SizeText() != sizeBefore)
        emit statusPanesChanged();
}

void CPictureFeature::UndoRedo(CImageView* view, bool undo)
{
    if (view == nullptr || view->m_pImage == nullptr)
        return;
    emit toolButtonsReleased();
    view->ResetToolState();
    const QString sizeBefore = view->SizeText();
    view->UndoRedo(undo);
    if (view->SizeText() != sizeBefore)
        emit statusPanesChanged();
}
