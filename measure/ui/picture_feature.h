// The picture commands of the main window: Save As, zoom, the image commands, undo and redo.
// Each takes the window's current view (null, or empty, when no picture is shown) and tells the
// window through signals what to change in its toolbar, status bar and saved flag.
#pragma once

#include "measure/ui/picture_document.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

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
    // displayed zoom, or at the picture's own size when the user chose full resolution; reports
    // "Saved Successfully" or "Save failed". A file that is the opened picture and would change
    // its size is replaced only after a question naming both sizes. Nothing without a view.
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
    // The Threshold command at level on the view's picture. Nothing without a picture.
    void Threshold(CImageView* view, uint8_t level);
    // Undo (true) or Redo (false): the tool buttons are released, the measurement in progress
    // is dropped, then the view's history step. Nothing without a picture.
    void UndoRedo(CImageView* view, bool undo);

    // The library picture folder, where the Save As dialog starts.
    void SetLibraryFolder(const QString& folder) { m_libraryFolder = folder; }

    // What the Save As dialog returns: the path (empty when cancelled) and whether the picture
    // is saved at its own size instead of the displayed zoom.
    struct SaveChoice {
        SaveChoice(QString chosenPath = {}, bool full = false)
            : path(std::move(chosenPath)), fullResolution(full)
        {
        }
        QString path;
        bool fullResolution = false;
    };
    // What the Save As dialog starts with.
    struct SaveSetup {
        QString folder;        // the folder it shows first
        QString proposedName;  // the file name it proposes
        QString openedPath;    // the picture shown, which a save under its name replaces
        QSize openedSize;      // that file's size (the picture as opened)
        QSize zoomedSize;      // the saved size at the displayed zoom
        QSize fullSize;        // the saved size at full resolution
    };
    // Asks where to save; the default runs the file dialog with the setup of the current save.
    using PathQuestion = std::function<SaveChoice(QWidget* parent)>;
    void SetPathQuestion(PathQuestion question) { m_askPath = std::move(question); }
    // The Save As file dialog: filters "BMP Files(*.BMP)" and "JPG Files(*.JPG)", a name typed
    // without a suffix gets the chosen filter's; it starts in setup.folder with
    // setup.proposedName, and offers "Full resolution" (off). An existing file is replaced only
    // when the user confirms; for the opened picture changing its size that question is left to
    // SaveAs, which names the sizes.
    static SaveChoice AskSavePath(QWidget* parent, const SaveSetup& setup);
    // The name proposed for saving the picture at openedPath: its name without the suffix,
    // "_measured" and the first filter's suffix ("DSCI0001.JPG" gives "DSCI0001_measured.BMP").
    static QString ProposedSaveName(const QString& openedPath);
    // True when both paths name one existing file.
    static bool SameFile(const QString& a, const QString& b);

signals:
    // Set the toolbar button of commandId to state (kButtonEnabled, kButtonGreyed).
    void buttonStateRequested(int commandId, unsigned state);
    // Renew status panes 0 to 2 (file name, size text, ratio).
    void statusPanesChanged();
    // Show text in status pane 3 (empty: clear it).
    void busyTextChanged(const QString& text);
    // Release the ten measurement tool buttons.
    void toolButtonsReleased();
    // The picture was saved to path (the window's m_saved becomes 1).
    void saved(const QString& path);
    // Show text in the message dialog (template 200).
    void messageRequested(const QString& text);

private:
    // The question before the opened picture is replaced by one of another size; true to go on.
    static bool ConfirmResize(const SaveSetup& setup, const SaveChoice& choice, QWidget* parent);

    PathQuestion m_askPath;
    QString m_libraryFolder;
    SaveSetup m_setup;
};
