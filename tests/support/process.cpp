/*
 * Helpers for tests that run shell commands and handle files: RunCommand captures output and
 * status, ShellQuote makes arguments shell-safe, and the rest make temporary folders and read or
 * write whole files.
 */
#include "tests/support/process.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    // popen reads only standard output, so standard error goes to a private temporary file that is
    // read once the command has ended.
    char errName[] = "/tmp/lensora-stderr-XXXXXX";
    const int errFd = mkstemp(errName);
    // No temporary file: nothing runs and the result keeps status -1.
    if (errFd < 0)
        return result;
    close(errFd);
    // The parentheses make the redirection cover the whole command, even one joined with ; or &&.
    const std::string full = "( " + command + " ) 2>" + ShellQuote(errName);
    FILE* pipe = popen(full.c_str(), "r");
    if (pipe) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.out.append(buffer, n);
        const int status = pclose(pipe);
        // A command killed by a signal, or a failed pclose, reads as -1.
        result.status = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    }
    result.err = ReadFileBytes(errName);
    unlink(errName);
    return result;
}

std::string ShellQuote(const std::string& text)
{
    // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string ImageMagick()
{
    return fs::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
}

fs::path MakeTempDir(const std::string& name)
{
    std::string pattern = (fs::temp_directory_path() / ("lensora-" + name + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place; a test cannot go on without its folder, so failure
    // aborts.
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
