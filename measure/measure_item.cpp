/*
 * Builds and edits stored measurements: MakeMeasureItem creates an item, copies the current
 * settings' look into it through TakeLook, then moves in the points and labels; the label anchor
 * accessors read and move the last point.
 */
#include "measure/measure_item.h"

#include "measure/measure_geometry.h"

CMeasureItem::~CMeasureItem() = default;

QPoint CMeasureItem::LabelAnchor() const
{
    return points.isEmpty() ? QPoint() : points.constLast();
}

void CMeasureItem::SetLabelAnchor(QPoint picturePoint)
{
    if (!points.isEmpty())
        points.last() = picturePoint;
}

void CMeasureItem::TakeLook(const MeasureSettings& look)
{
    penWidth = look.lineWidth;
    penStyle = look.lineType;
    penColor = look.lineColor;
    labelColor = look.textColor;
    font = look.labelFont;
    // The step is worked out here once, so a later change of font size leaves the item alone.
    lineStep = LabelLineStep(look.fontSize);
}

std::unique_ptr<CMeasureItem> MakeMeasureItem(int kind, QList<QPoint> points, QStringList labels,
                                              const MeasureSettings& look)
{
    auto item = std::make_unique<CMeasureItem>();
    item->kind = kind;
    item->TakeLook(look);
    item->points = std::move(points);
    item->labels = std::move(labels);
    return item;
}
