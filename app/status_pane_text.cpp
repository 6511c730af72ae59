#include "app/status_pane_text.h"

#include "platform/file_name.h"

#include <cstdio>

StatusPaneTexts ComputeStatusPaneTexts(const QString& currentPath, const QString& sizeText,
                                       double zoom)
{
    StatusPaneTexts texts;
    const QString fileName =
        DisplayFileName(currentPath.mid(currentPath.lastIndexOf(QLatin1Char('/')) + 1));
    const QString type = fileName.right(3);
    // A BMP reaches the view only from the command line; it is described as a JPG is.
    if (type.compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0
        || type.compare(QLatin1String("BMP"), Qt::CaseInsensitive) == 0) {
        char ratio[64];
        // "%.0f" writes no decimal separator, so the locale cannot change the text.
        std::snprintf(ratio, sizeof ratio, "%s%.0f%s", "Ratio:", zoom * 100, "%");
        texts.change = true;
        texts.fileName = fileName;
        texts.size = sizeText;
        texts.ratio = QString::fromLatin1(ratio);
    } else if (type.compare(QLatin1String("AVI"), Qt::CaseInsensitive) == 0) {
        texts.change = true;
        texts.fileName = fileName;
    }
    return texts;
}
