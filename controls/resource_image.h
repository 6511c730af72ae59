// Images compiled into the program by numeric resource id: icons and button bitmaps drawn for
// this program (":/icons/<kind>/<id>.svg", or ".png").
#pragma once

#include <QPixmap>

enum class ResourceKind { Icon, Bitmap };

// The image at its own size (an SVG's declared size); a null pixmap when there is none.
QPixmap LoadResourceImage(ResourceKind kind, int id);
