// The layers of the source tree, read from its #include lines: lower folders never reach up
// into app/, the model folders know no widget (neither a ui folder's header nor Qt Widgets),
// and test code stays in tests/ and bench/. First the checker on small made-up trees, then the
// real tree, whose every breach is listed with file, line and rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One #include line of a source file; `path` is the text between the quotes or angle brackets.
struct Include {
    std::string file;  // relative to the source root, with '/'
    int line;
    bool angled;
    std::string path;
};

// A rule over the include graph. A file is covered when its path starts with one of `from`
// and with none of `except`. A covered file breaks the rule with a quoted include that starts
// with one of `forbidden`, or, when `noQtWidgets` is set, with a Qt Widgets header.
struct IncludeRule {
    const char* what;
    std::vector<std::string> from;
    std::vector<std::string> except;
    std::vector<std::string> forbidden;
    bool noQtWidgets = false;
};

// The folders with the dialogs and widgets: every ui sub-folder, the shared ui code, the
// buttons and the window.
const std::vector<std::string> kUiFolders = {
    "app/", "camera/ui/", "controls/", "image/ui/", "library/ui/", "measure/ui/",
    "playback/ui/", "settings/ui/", "ui_common/",
};

// The folders of the program below app/.
const std::vector<std::string> kLowerFolders = {
    "camera/", "controls/", "image/", "library/", "measure/", "platform/", "playback/",
    "resources/", "settings/", "tools/", "ui_common/",
};

// The model folders: the lower folders without their widgets.
const std::vector<std::string> kModelFolders = {
    "camera/", "image/", "library/", "measure/", "platform/", "playback/", "resources/",
    "settings/", "tools/",
};
const std::vector<std::string> kModelExcept = {
    "camera/ui/", "image/ui/", "library/ui/", "measure/ui/", "playback/ui/", "settings/ui/",
};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The rules. A row the tree does not keep yet stays commented, with what it waits for, until
// the tree keeps it.
const std::vector<IncludeRule>& Rules()
{
    static const std::vector<IncludeRule> rules = {
        {"a lower folder includes the window (app/)", kLowerFolders, {}, {"app/"}},
        {"a model folder includes a ui folder's header", kModelFolders, kModelExcept,
         kUiFolders},
        {"a model folder includes Qt Widgets", kModelFolders, kModelExcept, {}, true},
        {"the program includes test code", Joined(kLowerFolders, {"app/"}), {}, {"tests/"}},
        {"the fuzz targets include test or window code", {"fuzz/"}, {},
         Joined(kUiFolders, {"tests/"}), true},
        {"a model file includes the ids", kModelFolders, Joined(kModelExcept, {"resources/"}),
         {"resources/ids.h"}},
        {"a button includes the ids", {"controls/"}, {}, {"resources/ids.h"}},
        {"a measurement tool includes the picture view",
         {"measure/ui/tools/", "measure/ui/measure_tool."}, {}, {"measure/ui/cimageview.h"}},
    };
    return rules;
}

bool StartsWithAny(const std::string& text, const std::vector<std::string>& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string& prefix) { return text.starts_with(prefix); });
}

// True for a header of Qt's Widgets module: <QtWidgets>, <QtWidgets/...>, or a class header
// (<QWidget>) found in the module's include folder `widgetsDir` (empty: class headers unknown).
bool IsQtWidgetsHeader(const std::string& path, const std::string& widgetsDir)
{
    if (path == "QtWidgets" || path.starts_with("QtWidgets/"))
        return true;
    if (widgetsDir.empty() || path.empty() || path[0] != 'Q' || path.find('/') != std::string::npos)
        return false;
    return fs::exists(fs::path(widgetsDir) / path);
}

// "file:line: #include <path>: rule" for each include that breaks a rule.
std::vector<std::string> Breaches(const std::vector<Include>& includes,
                                  const std::vector<IncludeRule>& rules,
                                  const std::string& widgetsDir)
{
    std::vector<std::string> found;
    for (const Include& include : includes) {
        for (const IncludeRule& rule : rules) {
            if (!StartsWithAny(include.file, rule.from) || StartsWithAny(include.file, rule.except))
                continue;
            const bool breaks =
                (!include.angled && StartsWithAny(include.path, rule.forbidden)) ||
                (include.angled && rule.noQtWidgets && IsQtWidgetsHeader(include.path, widgetsDir));
            if (breaks) {
                found.push_back(include.file + ":" + std::to_string(include.line) + ": #include " +
                                (include.angled ? "<" : "\"") + include.path +
                                (include.angled ? ">" : "\"") + ": " + rule.what);
            }
        }
    }
    return found;
}

bool IsSourceFile(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp" || extension == ".hpp" || extension == ".cc";
}

// Every #include of the C++ files under root, skipping build trees and version control.
std::vector<Include> ReadTree(const fs::path& root)
{
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    fs::recursive_directory_iterator it(root), end;
    for (; it != end; ++it) {
        const fs::path& path = it->path();
        if (it->is_directory()) {
            const std::string name = path.filename().string();
            if (name.starts_with(".") || name.starts_with("build") ||
                fs::exists(path / "CMakeCache.txt"))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || !IsSourceFile(path))
            continue;
        const std::string file = path.lexically_relative(root).generic_string();
        std::ifstream in(path);
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            std::smatch match;
            if (std::regex_search(text, match, includeLine))
                includes.push_back({file, line, match[1] == "<", match[2]});
        }
    }
    std::sort(includes.begin(), includes.end(), [](const Include& a, const Include& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return includes;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

struct CheckerCase {
    const char* file;
    bool angled;
    const char* path;
    const char* breaches;  // the rules it breaks, joined by '|'; "" for none
};

const CheckerCase kCheckerCases[] = {
    {"image/ui/cthresholddlg.cpp", false, "app/cmaindlg.h",
     "a lower folder includes the window (app/)"},
    {"image/picture.cpp", false, "app/cmaindlg.h",
     "a lower folder includes the window (app/)|a model folder includes a ui folder's header"},
    {"ui_common/cmessagedlg.cpp", false, "app/dialog_units.h",
     "a lower folder includes the window (app/)"},
    {"app/cmaindlg.cpp", false, "app/ctoolbar.h", ""},
    {"measure/measure_item.cpp", false, "measure/ui/cimageview.h",
     "a model folder includes a ui folder's header"},
    {"library/card_import.cpp", false, "ui_common/cmessagedlg.h",
     "a model folder includes a ui folder's header"},
    {"measure/ui/calibration_dialog.cpp", false, "ui_common/cmessagedlg.h", ""},
    {"settings/text_lookup.cpp", true, "QtWidgets/QWidget", "a model folder includes Qt Widgets"},
    {"settings/ui/csettingdlg.cpp", true, "QtWidgets", ""},
    {"settings/text_lookup.cpp", true, "QString", ""},
    {"camera/live_camera.cpp", false, "tests/test_camera/test_pattern_source.h",
     "the program includes test code"},
    {"app/cmaindlg_camera.cpp", false, "tests/test_camera/test_pattern_source.h",
     "the program includes test code"},
    {"tests/app/test_window.h", false, "tests/test_camera/test_pattern_source.h", ""},
    {"bench/camera_bench.cpp", false, "tests/test_camera/test_pattern_source.h", ""},
    {"fuzz/fuzz_bmp_decode.cpp", false, "library/ui/clibrarytree.h",
     "the fuzz targets include test or window code"},
    {"playback/clip_player.cpp", false, "resources/ids.h", "a model file includes the ids"},
    {"resources/menu_table.cpp", false, "resources/ids.h", ""},
    {"playback/ui/player_controls.cpp", false, "resources/ids.h", ""},
    {"controls/cflatbutton.cpp", false, "resources/ids.h", "a button includes the ids"},
    {"measure/ui/tools/line_tool.cpp", false, "measure/ui/cimageview.h",
     "a measurement tool includes the picture view"},
    {"measure/ui/measure_tool.cpp", false, "measure/ui/cimageview.h",
     "a measurement tool includes the picture view"},
    {"measure/ui/tools/line_tool.cpp", false, "measure/ui/measure_surface.h", ""},
    {"measure/ui/cimageview.cpp", false, "measure/ui/measure_tool.h", ""},
};

TEST(IncludeGraphTest, CheckerNamesTheRuleEachMadeUpIncludeBreaks)
{
    for (const CheckerCase& c : kCheckerCases) {
        const std::string quoted = c.angled ? std::string("<") + c.path + ">"
                                            : std::string("\"") + c.path + "\"";
        std::string expected;
        const std::string breaches = c.breaches;
        for (size_t start = 0; start < breaches.size();) {
            const size_t end = std::min(breaches.find('|', start), breaches.size());
            expected += std::string(c.file) + ":7: #include " + quoted + ": " +
                        breaches.substr(start, end - start) + "\n";
            start = end + 1;
        }
        EXPECT_EQ(Lines(Breaches({{c.file, 7, c.angled, c.path}}, Rules(), LENSORA_QT_WIDGETS_DIR)),
                  expected);
    }
}

TEST(IncludeGraphTest, CheckerKnowsQtWidgetsClassHeadersFromTheModulesFolder)
{
    if (std::string(LENSORA_QT_WIDGETS_DIR).empty())
        GTEST_SKIP() << "built without Qt Widgets: class headers are not known";
    const std::vector<Include> includes = {
        {"measure/view_transform.cpp", 3, true, "QWidget"},
        {"measure/view_transform.cpp", 4, true, "QPoint"},
        {"measure/view_transform.cpp", 5, false, "QWidget"},
    };
    EXPECT_EQ(Lines(Breaches(includes, Rules(), LENSORA_QT_WIDGETS_DIR)),
              "measure/view_transform.cpp:3: #include <QWidget>: a model folder includes Qt "
              "Widgets\n");
}

TEST(IncludeGraphTest, SourceTreeKeepsItsLayers)
{
    const fs::path root = LENSORA_SOURCE_DIR;
    const std::vector<Include> includes = ReadTree(root);

    // Each folder a rule names holds sources, so that a moved folder cannot empty a rule.
    for (const IncludeRule& rule : Rules()) {
        for (const std::string& from : rule.from) {
            const bool covered = std::any_of(includes.begin(), includes.end(),
                                             [&](const Include& i) { return i.file.starts_with(from); });
            EXPECT_TRUE(covered) << rule.what << ": no include under " << from;
        }
    }

    EXPECT_EQ(Lines(Breaches(includes, Rules(), LENSORA_QT_WIDGETS_DIR)), "");
}

}  // namespace
