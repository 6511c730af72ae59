// The program's version, set once in the top-level CMakeLists.txt (project VERSION), and the
// options that print it or the usage instead of opening the window.
#pragma once

#include <QString>

#include <optional>

// "1.0.0.2": the version as the package and `lensora --version` give it.
QString ProgramVersion();

// "1.00.0000.02": the same version as the About box shows it (minor two digits, patch four,
// tweak two).
QString AboutVersionNumber(const QString& version);

// `lensora --help` and `lensora --version` (alone on the command line): prints the usage or the
// version on standard output and gives the exit status 0; any other command line gives nothing
// and the program goes on to its window.
std::optional<int> RunInfoOption(int argc, char** argv);
