// The picture commands of the main window: Save As, zoom, the image commands, undo and redo.
// Each takes the window's current view (null, or empty, when no picture is shown) and tells the
// window through signals what to change in its toolbar, status bar and saved flag.
#pragma once

#include "measure/ui/picture_document.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class CImageView;
class QWidget;

class CPictureFeature : public QObject {
    Q_OBJECT
public:
    // Toolbar button states asked for by the zoom commands.
    static constexpr unsigned kButtonEnabled = 0x04;
    static constexpr unsigned kButtonGreyed = 0x10;

    explicit CPictureFeature(QObject* parent = nullptr);

    // Save As: asks for a file (BMP or JPG) and writes the picture with its measurements at the
    // displayed zoom; reports "Saved Successfully" or "Save failed". Nothing without a view.
    void SaveAs(CImageView* view, QWidget* dialogParent);
    // The next larger / smaller of the eight zoom levels (g_zoom), whether or not a picture is
    // shown; the view follows when it holds a picture, keeping the picture point under window
    // point anchor in place (the centre of the shown part when none is given); the status
    // panes are renewed.
    void ZoomIn(CImageView* view, std::optional<QPoint> anchor = std::nullopt);
    void ZoomOut(CImageView* view, std::optional<QPoint> anchor = std::nullopt);
    // The largest zoom level that shows the whole picture; both zoom buttons follow the new
    // level. Nothing without a picture.
    void FitToWindow(CImageView* view);
    // An image command on the view's picture; Sharpen, Smooth and Emboss show the busy text in
    // pane 3 while they run and clear it when they succeed. Nothing without a picture.
    void Run(CImageView* view, ImageCommand command);
    // Undo (true) or Redo (false): the tool buttons are released, the measurement in progress
    // is dropped, then the view's history step. Nothing without a picture.
    void UndoRedo(CImageView* view, bool undo);

    // Asks for the path to save to; an empty path cancels. The default runs the file dialog.
    using PathQuestion = std::function<QString(QWidget* parent)>;
    void SetPathQuestion(PathQuestion question) { m_askPath = std::move(question); }
    // The Save As file dialog: filters "BMP Files(*.BMP)" and "JPG Files(*.JPG)", a name typed
    // without a suffix gets the chosen filter's, an existing file is replaced only when the
    // user confirms. The chosen path, or empty when cancelled.
    static QString AskSavePath(QWidget* parent);

signals:
    // Set the toolbar button of commandId to state (kButtonEnabled, kButtonGreyed).
    void buttonStateRequested(int commandId, unsigned state);
    // Renew status panes 0 to 2 (file name, size text, ratio).
    void statusPanesChanged();
    // Show text in status pane 3 (empty: clear it).
    void busyTextChanged(const QString& text);
    // Release the ten measurement tool buttons.
    void toolButtonsReleased();
    // The picture was saved (the window's m_saved becomes 1).
    void saved();
    // Show text in the message dialog (template 200).
    void messageRequested(const QString& text);

private:
    PathQuestion m_askPath;
};
