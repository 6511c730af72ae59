// The picture library's folders under the documents folder.
#pragma once

#include <QString>

// True when path names an existing folder (symbolic links followed); false for a null or
// empty path.
bool IsDirectory(const QString& path);

// Makes the folder path together with every missing parent ('/'-separated). True when the
// folder exists afterwards; false for a null or empty path or when a level cannot be made.
bool CreateDirectories(const QString& path);

// Makes "<documentsDir>/Lensora files" and "<documentsDir>/Lensora files/Picture" (existing
// folders are no error) and returns the latter, the library picture folder.
QString SetupLibraryFolders(const QString& documentsDir);
