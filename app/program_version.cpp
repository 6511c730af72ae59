/*
 * Supplies the version compiled in as LENSORA_VERSION and reformats it for the About box. It also
 * handles the two informational command-line options before any window exists.
 */
#include "app/program_version.h"

#include <QStringList>

#include <cstdio>
#include <cstring>

#ifndef LENSORA_VERSION
#error "LENSORA_VERSION comes from project(VERSION) in CMakeLists.txt"
#endif

namespace {

const char kUsage[] =
    "usage: lensora [FILE]\n"
    "       lensora --help\n"
    "       lensora --version\n"
    "\n"
    "Lensora Pro: the picture library, picture view with measurements and clip player of a\n"
    "handheld USB microscope camera.\n"
    "\n"
    "  FILE       a JPEG or BMP picture, or a clip, to open at start (a path or a file: URL);\n"
    "             when the program already runs, that window opens it\n"
    "  --help     print this usage and exit\n"
    "  --version  print the version and exit\n";

}  // namespace

QString ProgramVersion()
{
    return QStringLiteral(LENSORA_VERSION);
}

QString AboutVersionNumber(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    const int widths[] = {1, 2, 4, 2};
    QStringList shown;
    for (int i = 0; i < 4; ++i)
        shown << parts.value(i, QStringLiteral("0")).rightJustified(widths[i], QLatin1Char('0'));
    return shown.join(QLatin1Char('.'));
}

std::optional<int> RunInfoOption(int argc, char** argv)
{
    // Only a lone argument is checked, so a file name, or "--help" with more arguments, goes on to
    // the window.
    if (argc != 2)
        return std::nullopt;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("lensora %s\n", LENSORA_VERSION);
        return 0;
    }
    return std::nullopt;
}
