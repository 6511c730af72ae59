// The texts of status panes 0 to 2 for the file last opened from the library.
#pragma once

#include <QString>

struct StatusPaneTexts {
    bool change = false;  // false: the file is neither a picture nor a clip; panes stay
    QString fileName;     // pane 0
    QString size;         // pane 1: the picture's size text, empty for a clip
    QString ratio;        // pane 2: "Ratio:" zoom x 100 "%", empty for a clip
};

// currentPath: the file's full path; a picture ends in "JPG" or "BMP", a clip in "AVI" (last
// three characters, any case). sizeText: width "X" height. zoom: the display ratio (1.0 = 100%).
StatusPaneTexts ComputeStatusPaneTexts(const QString& currentPath, const QString& sizeText,
                                       double zoom);
