// Running external commands from tests: the program under test and the independent tools
// (ImageMagick, libjpeg-turbo's cjpeg/djpeg) that make fixtures and check results.
#pragma once

#include <filesystem>
#include <string>

struct CommandResult {
    int status = -1;      // exit status, -1 when the command could not run or was killed
    std::string out;      // standard output
    std::string err;      // standard error
};

// Runs `command` through /bin/sh with stdout and stderr captured.
CommandResult RunCommand(const std::string& command);

// Quotes `text` for /bin/sh.
std::string ShellQuote(const std::string& text);

// ImageMagick's convert from Debian (never a stand-in found earlier on the PATH).
std::string ImageMagick();

// A fresh, empty folder for one test; removed by the caller or left for inspection.
std::filesystem::path MakeTempDir(const std::string& name);

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
