/*
 * Finds an image in the Qt resources at a path built from kind and id, preferring an SVG rendered
 * at its declared size over a PNG. A null pixmap means neither file exists or the SVG cannot be
 * rendered.
 */
#include "controls/resource_image.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

QPixmap LoadResourceImage(ResourceKind kind, int id)
{
    const QString base = QStringLiteral(":/icons/%1/%2")
                             .arg(kind == ResourceKind::Icon ? QStringLiteral("icon")
                                                             : QStringLiteral("bitmap"))
                             .arg(id);
    const QString svgPath = base + QStringLiteral(".svg");
    if (QFile::exists(svgPath)) {
        QSvgRenderer renderer(svgPath);
        const QSize size = renderer.defaultSize();
        // An unreadable SVG, or one with no declared size, gives null rather than falling back to
        // the PNG.
        if (!renderer.isValid() || size.isEmpty())
            return QPixmap();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        return QPixmap::fromImage(image);
    }
    const QString pngPath = base + QStringLiteral(".png");
    if (QFile::exists(pngPath))
        return QPixmap(pngPath);
    return QPixmap();
}
