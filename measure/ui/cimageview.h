// The picture view: a child window over the main window's picture area that shows one picture,
// scrolls and zooms it, forwards the mouse to the selected measurement tool and draws the
// measurements over the picture. A view lives exactly as long as one opened picture.
#pragma once

#include "measure/ui/measure_surface.h"
#include "measure/ui/picture_document.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class CMeasureItem;
class CMeasureTool;
class CPicture;
class QScrollBar;
class QTimer;

// Display ratio of the picture view, 1.0 at start; one of the eight zoom levels; survives the
// view.
extern double g_zoom;
// 1 while a camera import runs (the view shows the copy tip), else 0.
extern int g_copying;

class CImageView : public QWidget, public CMeasureSurface {
    Q_OBJECT
public:
    // While a measurement holds the mouse and the pointer pushes against an edge of the
    // visible picture, the picture scrolls this many picture pixels (a multiple of 4, so that
    // the window points of the measurement stay whole pixels at every zoom level) ...
    static constexpr int kEdgeStep = 8;
    // ... every this many milliseconds.
    static constexpr int kEdgeInterval = 30;

    // Reads the stored pen width, style and colour, label colour and font, unit and decimals
    // into g_settings: a value the store lacks stays as it is, the label font record becomes
    // all zero when its file holds none.
    explicit CImageView(QWidget* parent = nullptr);
    ~CImageView() override;

    // The picture Create loads, and the size the view takes there.
    void SetPath(const QString& path) { m_path = path; }
    const QString& Path() const { return m_path; }
    void SetFrameSize(QSize size) { m_width = size.width(); m_height = size.height(); }
    QSize FrameSize() const { return {m_width, m_height}; }

    // Reads the stored label font size into g_settings, makes the view a child of parent at
    // (0, 0) with the frame size and loads the picture at Path(). False when the picture
    // cannot be loaded: the view then stays empty (grey, no picture, no copy, no bars).
    bool Create(QWidget* parent);

    // The display ratio becomes ratio (g_zoom); the bars follow and the scroll offsets become
    // the old track positions divided by the new ratio.
    void SetZoom(double ratio);
    // The display ratio becomes ratio (g_zoom), keeping the picture point under window point
    // anchor where it is as far as the scroll ranges allow (the zoom commands: the centre of
    // the client area or the point under the mouse).
    void ZoomAt(double ratio, QPoint anchor);
    // The centre of the client area (the view less its shown bars).
    QPoint ClientCentre() const;
    // Ranges and pages of both bars from the picture size, g_zoom and the view size.
    void UpdateScrollRanges();
    // The history step: undo puts the picture back as loaded and moves the newest measurement
    // to the undone list; redo moves the newest undone measurement back. Repaints.
    void UndoRedo(bool undo);
    // Writes the picture with every stored measurement at the displayed zoom, whole (not
    // cropped by scrolling), 24 bits, as BMP or JPEG by the last three characters of path.
    // With fullResolution the picture keeps its own size and the measurements are drawn at
    // their places on it (pens, fonts and label steps as at zoom 1). False when there is no
    // picture, the ending is neither or the file cannot be written.
    bool SaveWithMeasurements(const QString& path, bool fullResolution = false);
    // The size SaveWithMeasurements writes; empty without a picture.
    QSize SavedSize(bool fullResolution) const;
    // The size of the picture as opened (its file's); empty without a picture.
    QSize OpenedSize() const;

    // Abandons the measurement in progress (Escape in the main window, the right button): the
    // item whose label is still being placed is removed, the chain forgotten, the tool
    // deselected, the mouse freed; measureEnded() is emitted.
    virtual void CancelMeasurement();
    // Forgets the measurement in progress and deselects the tool (m_tool = 0). The mouse stays
    // as it is.
    virtual void ResetToolState();
    // Makes tool (1 line ... 10 four-point angle; 0 none) the current measurement tool, the line
    // tool measuring a calibration when calibrating is 1.
    virtual void SelectTool(int tool, int calibrating = 0);

    // The divisor in force: the calibration factor, or the magnification while calibrating or
    // without a factor.
    void UpdateDivisor();
    // The unit scale: the length in the settings' unit of one window pixel, before the factor
    // 10 and the divisor, for the picture's size as loaded and g_zoom.
    void UpdateUnitScale();
    // The magnification the user entered, the divisor without a calibration factor.
    double Magnification() const { return m_magnification; }
    void SetMagnification(double magnification) { m_magnification = magnification; }
    // The selected tool's number (1 line ... 10 four-point angle), 0 without a tool.
    int ToolNumber() const { return m_tool; }
    // True while the pointer pushes against an edge and the picture scrolls.
    bool IsEdgeScrolling() const;

    // What the tools ask of the view (CMeasureSurface). Window points are client pixels.
    QPoint PicturePoint(QPoint p) const override;
    // The shown part's top left corner in picture pixels.
    QPoint ScrollOffset() const override { return {m_scrollX, m_scrollY}; }
    double Zoom() const override { return g_zoom; }
    // The visible picture in window pixels: the client area limited to the zoomed picture from
    // the scroll offsets on. Empty without a picture.
    QRect VisiblePictureRect() const override;
    // Takes the mouse until EndCapture; every point the tool sees meanwhile lies inside
    // confinement (window pixels), and on a desktop that allows it the cursor stays in it.
    // A dialog that opens meanwhile (a question of the main window) gets the mouse while it is
    // shown; the view takes it back when the dialog closes.
    void BeginCapture(const QRect& confinement) override;
    void EndCapture() override;
    bool IsCapturing() const override { return m_capturing; }
    void StoreMeasurement(std::unique_ptr<CMeasureItem> item) override;
    void MoveLabel(int kind, QPoint p) override;
    void PlaceLabel(int kind, QPoint p) override;
    // Repaints the window pixels of rect (at least), nothing else.
    void RepaintArea(const QRect& rect) override;
    void RepaintAll() override { update(); }
    double UnitScale() const override { return m_unitScale; }
    double Divisor() const override { return m_divisor; }
    bool IsCalibrating() const override { return m_calibrating == 1; }
    // The calibration of the line just stored, length s window pixels: asks the real distance
    // with the mouse free for the dialog (the capture ends first and is taken again for the
    // label that follows); on OK the divisor becomes s x UnitScale() x 10 / distance,
    // g_calibrationFactor follows and calibrated() is emitted. Then calibration mode ends and
    // the line's label is made with the divisor in force.
    void Calibrate(double s) override;
    MeasureProgress& Progress() override { return m_progress; }
    const MeasureProgress& Progress() const { return m_progress; }
    // A camera import begins (true) or has ended (false): g_copying follows and the view
    // shows or drops the copy tip.
    void SetCopying(bool copying);

    // Runs an image command on the picture and repaints; the operation's result (false
    // without a picture). A command that changes the size renews what opening set up.
    bool Apply(ImageCommand command);
    // Runs the threshold command (1 bit, black up to level, white above it) on the picture
    // and repaints; the operation's result (false without a picture).
    bool ApplyThreshold(uint8_t level);
    // The open picture.
    const CPictureDocument& Document() const { return m_document; }
    // The shown picture and its copy as loaded, owned by the document; null while empty.
    bool HasPicture() const { return m_document.IsLoaded(); }
    const CPicture* Picture() const { return m_document.Picture(); }
    const CPicture* Original() const { return m_document.Original(); }
    // Width and height of the shown picture; (0, 0) while empty.
    QSize ImageSize() const { return {m_imageWidth, m_imageHeight}; }
    // Width "X" height of the picture, as shown in status pane 1; empty without a picture.
    QString SizeText() const { return m_sizeText; }
    // What the selected tool waits for, in the language's words; empty without a tool.
    QString ToolHintText() const;
    // The current measurement tool, or null.
    CMeasureTool* Tool() const { return m_currentTool.get(); }
    // The view less its shown scroll bars.
    QSize ClientSize() const;
    QScrollBar* HorizontalBar() const { return m_hBar; }
    QScrollBar* VerticalBar() const { return m_vBar; }

signals:
    // The picture's size text changed (opening, a quarter turn, undo).
    void sizeTextChanged(const QString& sizeText);
    // Ctrl+wheel over the picture: one zoom level in (step 1) or out (step -1), keeping the
    // picture point under window point anchor in place.
    void zoomStepRequested(int step, QPoint anchor);
    // What the selected tool waits for changed (empty: no tool is selected).
    void toolHintChanged(const QString& hint);
    // A measurement was abandoned (CancelMeasurement).
    void measureEnded();
    // A calibration distance was entered: the divisor and g_calibrationFactor hold the new
    // factor.
    void calibrated();

protected:
    // While capturing: lends the mouse to a dialog being shown and takes it back when it hides.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The wheel scrolls (Shift: sideways); with Ctrl it asks for a zoom step.
    void wheelEvent(QWheelEvent* event) override;

    // Asks the real length of the calibration line in the settings' unit; false when the user
    // cancels. The calibration dialog (CCalibrationDlg), which takes only a distance that gives
    // a sound factor for the line being calibrated (m_calibrationLength).
    virtual bool AskCalibrationDistance(double& distance);
    // While Calibrate asks: the line's length s x UnitScale() x 10, before the divisor.
    double m_calibrationLength = 0.0;

    // Draws the chain in progress and the stored measurements into painter: picture point p at
    // (trunc(scale * p.x - offset.x), trunc(scale * p.y - offset.y)); pens, fonts and label
    // steps are not scaled.
    virtual void DrawStoredMeasurements(QPainter& painter, double scale, QPoint offset);

private:
    // Tests set the measuring state directly.
    friend class CImageViewTestAccess;

    void OnScrollAction(QScrollBar* bar, int action);
    void OnScrollValue(QScrollBar* bar, int value);
    // Size, bars, offsets and size text from the document, as opening sets them.
    void TakePictureSize();
    // Follows a change of the document's picture: its size when it changed; repaints.
    void FollowPicture();
    int LineStep() const;
    // Invalidates the client area; the bars, outside it, repaint themselves when they change.
    void UpdateClient();
    // point limited to the confinement while capturing.
    QPoint Confine(QPoint point) const;
    // Window pixels of the newest measurement's label (with room around it), or empty.
    QRect LabelArea() const;
    // Scrolls by delta picture pixels, limited to the scroll ranges; the measurement in
    // progress keeps its window points on the same picture points. The scrolled distance.
    QPoint ScrollBy(QPoint delta);
    // The largest scroll offsets the bars allow at g_zoom.
    QPoint MaxScrollOffset() const;
    // Tells the window when the selected tool's hint changed.
    void NotifyToolHint();
    // A crosshair over the visible picture while a tool is selected, the arrow elsewhere.
    void UpdateCursor(QPoint p);
    // The pointer at p (not confined) while the mouse is held: pushing against an edge of the
    // confinement, when that is the whole visible picture, starts the edge scrolling; leaving
    // the edge stops it.
    void FollowEdge(QPoint p);
    // One tick of the edge scrolling: the picture moves, the tool follows the pointer.
    void OnEdgeTick();

    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    QString m_path;
    int m_width = 640;
    int m_height = 480;
    double m_magnification = 1.0;
    double m_unitScale = 1.0;
    int m_tool = 0;
    double m_divisor = 1.0;
    int m_calibrating = 0;
    // The measurement in progress, which the tools build.
    MeasureProgress m_progress;
    CPictureDocument m_document;
    std::unique_ptr<CMeasureTool> m_currentTool;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    bool m_capturing = false;
    QRect m_confinement;
    // The dialog that has the mouse while the view captures, or null.
    QPointer<QWidget> m_mouseLentTo;
    // Set while the view itself moves the bars, so the moves are not taken as scroll requests.
    bool m_movingBars = false;
    QString m_sizeText;
    QString m_copyTipText;
    // The edge scrolling: its timer, the direction pushed (-1, 0, 1 in each axis), the last
    // pointer position, and whether the confinement allows it.
    QTimer* m_edgeTimer = nullptr;
    QPoint m_edgeDirection;
    QPoint m_pointer;
    bool m_edgeScroll = false;
    // The zoom of the last layout of the bars, in which the scroll offsets count.
    double m_laidOutZoom = 1.0;
    // The hint last told to the window.
    QString m_toolHint;
    // Wheel turns not yet taken, in eighths of a degree: Ctrl+wheel zooms by whole notches.
    int m_wheelZoomRemainder = 0;
    // The bold font of the copy tip, as the main window makes it.
    QFont m_tipFont;
};
