// The files named on the program's command line ("lensora FILE...", or a file manager's
// "Open with", which passes paths or file URLs).
#pragma once

#include <QString>
#include <QStringList>

// The absolute paths of the arguments after the program name, in order: a file URL becomes its
// local path, a relative path is taken from currentDir; empty arguments and URLs of other
// schemes are left out.
QStringList CommandLineFiles(const QStringList& arguments, const QString& currentDir);
