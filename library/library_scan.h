// The listing rules of the picture library: which entries of the library picture folder are
// pictures, which are clips, and the listing of one folder level.
#pragma once

#include <QString>
#include <QStringList>

// True when the last three characters of name are "JPG" in any case; no dot is required.
bool IsPictureName(const QString& name);

// True when the last three characters of name are "AVI" in any case; no dot is required.
bool IsClipName(const QString& name);

// The library's files as of one scan: names without folder, in the order the folder returned
// them.
struct LibraryListing {
    QStringList pictureNames;
    QStringList clipNames;
};

// Lists one level of folder: every regular file (symbolic links followed) whose name is a
// picture or a clip name. Folders, other files, and files that are not regular (pipes,
// sockets, devices, dangling links) are left out. A name that is not valid UTF-8 is listed
// by its FileNameText (platform/file_name.h), which opens the same file again and is shown
// with replacement characters. A folder that is missing, unreadable or a file gives an empty
// listing.
LibraryListing ScanLibrary(const QString& folder);
