// What a measurement tool sees of the picture view: the few services a tool needs to turn
// presses into a stored measurement. The view implements it; the tools know nothing else of the
// view. Window points are client pixels of the view.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class CMeasureItem;

// The measurement in progress as the tools build it, shared with the view, which keeps its
// window points on their picture points while it scrolls and draws the chain.
struct MeasureProgress {
    // The presses and the rubber band's end, in window pixels.
    QPoint ptStart, ptLast, ptSecond, ptThird, ptFourth;
    QString label1, label2, label3;
    // The chain being measured (1 continuous line, 2 polygon, 0 none): its points in picture
    // pixels and the labels of its finished segments.
    int chainKind = 0;
    QList<QPoint> chain;
    QStringList chainLabels;

    // Forgets the chain.
    void ClearChain()
    {
        chain.clear();
        chainLabels.clear();
        chainKind = 0;
    }
    // The picture moved under the window by offset window pixels: the window points follow.
    void Translate(QPoint offset)
    {
        for (QPoint* point : {&ptStart, &ptLast, &ptSecond, &ptThird, &ptFourth})
            *point += offset;
    }
};

class CMeasureSurface {
public:
    // The picture point under window point p, limited to the picture.
    virtual QPoint PicturePoint(QPoint p) const = 0;
    // The shown part's top left corner in picture pixels, and the display ratio.
    virtual QPoint ScrollOffset() const = 0;
    virtual double Zoom() const = 0;
    // The visible picture in window pixels; empty without a picture.
    virtual QRect VisiblePictureRect() const = 0;

    // Takes the mouse until EndCapture; every point the tool sees meanwhile lies inside
    // confinement (window pixels).
    virtual void BeginCapture(const QRect& confinement) = 0;
    virtual void EndCapture() = 0;
    virtual bool IsCapturing() const = 0;

    // Appends item to the shown measurements and shows it.
    virtual void StoreMeasurement(std::unique_ptr<CMeasureItem> item) = 0;
    // The label of the newest measurement follows window point p, when that item is of kind.
    virtual void MoveLabel(int kind, QPoint p) = 0;
    // Ends the capture; the label of the newest measurement stays at window point p when that
    // item is of kind.
    virtual void PlaceLabel(int kind, QPoint p) = 0;

    // Repaints the window pixels of rect (at least).
    virtual void RepaintArea(const QRect& rect) = 0;
    // Repaints the whole view (the chain in progress changed).
    virtual void RepaintAll() = 0;

    // The length in the settings' unit of one window pixel, before the factor 10 and the
    // divisor; and the divisor in force (the calibration factor, or the magnification).
    virtual double UnitScale() const = 0;
    virtual double Divisor() const = 0;
    // True while the line tool measures a calibration.
    virtual bool IsCalibrating() const = 0;
    // The calibration of the line just stored, length s window pixels: asks the real distance
    // and renews the divisor and the line's label.
    virtual void Calibrate(double s) = 0;

    // The measurement in progress.
    virtual MeasureProgress& Progress() = 0;

protected:
    ~CMeasureSurface() = default;
};
