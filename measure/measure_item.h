// One stored measurement: what it measures, how it looks, its points in picture coordinates
// and its label texts.
#pragma once

#include "settings/measure_settings.h"

#include <QList>
#include <QPoint>
#include <QStringList>

#include <cstdint>
#include <memory>

// Measurement kinds; each is made by one tool.
enum MeasureKind : int {
    kMeasureLine = 1,
    kMeasureContinuousLine = 2,
    kMeasurePointToLine = 3,
    kMeasureRadiusCircle = 4,
    kMeasureDiameterCircle = 5,
    kMeasureThreePointCircle = 6,
    kMeasureArc = 7,
    kMeasurePolygon = 8,
    kMeasureThreePointAngle = 9,
    kMeasureFourPointAngle = 10,
};

class CMeasureItem {
public:
    CMeasureItem() = default;
    CMeasureItem(const CMeasureItem&) = default;
    CMeasureItem& operator=(const CMeasureItem&) = default;
    virtual ~CMeasureItem();

    int kind = 0;                 // MeasureKind, 1..10
    int penWidth = 1;             // pixels, not scaled when drawn
    int penStyle = kPenSolid;     // pen style code 0..4
    uint32_t penColor = 255;      // 0x00BBGGRR
    // Picture points (top-down), in the order of the kind; the last one is the label anchor.
    QList<QPoint> points;
    QStringList labels;           // one text per label line
    uint32_t labelColor = 255;    // 0x00BBGGRR
    LogFontW font;                // label font
    int lineStep = 12;            // pixels between the tops of two label lines

    // The point at which the first label line is drawn: the last point; (0, 0) without points.
    QPoint LabelAnchor() const;
    // Moves the label anchor (the last point); does nothing without points.
    void SetLabelAnchor(QPoint picturePoint);
    // Takes the pen, label colour and font of look, and the label line step of its font size.
    void TakeLook(const MeasureSettings& look);
};

// A finished measurement of kind with the look of the settings at this moment; later changes of
// the settings do not alter it.
std::unique_ptr<CMeasureItem> MakeMeasureItem(int kind, QList<QPoint> points, QStringList labels,
                                              const MeasureSettings& look);
