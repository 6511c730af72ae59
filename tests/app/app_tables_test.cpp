// The main window's pure parts: control placement, status pane edges and texts, the command
// set and the menu, toolbar and string tables.
#include "app/command_line.h"
#include "app/command_table.h"
#include "app/control_layout.h"
#include "app/program_version.h"
#include "app/status_pane_text.h"
#include "resources/ids.h"
#include "resources/menu_table.h"
#include "resources/string_table.h"
#include "resources/toolbar_211.h"
#include "resources/toolbar_camera.h"
#include "settings/language_commands.h"

#include <QKeySequence>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Checks the main window's table-driven and pure helpers against hand-made values: control
// placement, status pane edges and texts, the About version format, the command set, the menu,
// toolbar, shortcut and string tables, command-line files and language command pairs. The menu
// tests share PopupItems, which regroups the flat MainMenuTable rows per pop-up and checks their
// positions on the way. Several counts tie the tables together: the menu holds 45 distinct
// commands, and the toolbars add none to them.
struct Expected {
    int id;
    int x, y, width, height;
};

// One client size and the placement expected for each control at that size; a width and height of
// -1 are compared as written.
struct LayoutCase {
    int w, h;
    std::vector<Expected> controls;
};

// Worked by hand from the placement rules for three client sizes.
const LayoutCase kLayoutCases[] = {
    {1016, 680,
     {{1000, 10, 30, 165, 440},
      {1001, 10, 480, 165, 160},
      {1002, 180, 30, 826, 610},
      {1041, 278, 100, 640, 480},
      {1045, 430, 602, -1, -1},
      {1046, 490, 602, -1, -1},
      {1044, 550, 602, -1, -1},
      {1040, 610, 602, -1, -1},
      {1043, 645, 602, -1, -1},
      {1047, 670, 602, -1, -1},
      {1048, 730, 602, -1, -1},
      {1042, 425, 570, 360, 25},
      {1004, 880, 3, 60, 23},
      {1006, 946, 3, 60, 23}}},
    // Odd sizes: every half truncates.
    {1279, 731,
     {{1000, 10, 30, 165, 491},
      {1001, 10, 531, 165, 160},
      {1002, 180, 30, 1089, 661},
      {1041, 409, 125, 640, 480},
      {1045, 562, 653, -1, -1},
      {1046, 622, 653, -1, -1},
      {1044, 682, 653, -1, -1},
      {1040, 742, 653, -1, -1},
      {1043, 777, 653, -1, -1},
      {1047, 802, 653, -1, -1},
      {1048, 862, 653, -1, -1},
      {1042, 557, 621, 360, 25},
      {1004, 1143, 3, 60, 23},
      {1006, 1209, 3, 60, 23}}},
    // Smaller than the video frame: halves of negative numbers truncate toward zero.
    {100, 151,
     {{1000, 10, 30, 165, -89},
      {1001, 10, -49, 165, 160},
      {1002, 180, 30, -90, 81},
      {1041, -180, -165, 640, 480},
      {1045, -27, 73, -1, -1},
      {1046, 32, 73, -1, -1},
      {1044, 92, 73, -1, -1},
      {1040, 152, 73, -1, -1},
      {1043, 187, 73, -1, -1},
      {1047, 212, 73, -1, -1},
      {1048, 272, 73, -1, -1},
      {1042, -32, 41, 360, 25},
      {1004, -36, 3, 60, 23},
      {1006, 30, 3, 60, 23}}},
};

// Each dotted field is padded to a fixed width (1, 2, 4 and 2 digits), and missing fields become
// zeros: "2.13.7" gives 2, 13, 0007 and 00. The widths add up to 1+2+4+2 digits plus three dots,
// which is 12. So the size check on the running version also requires its first field to be a
// single digit.
TEST(ProgramVersion, AboutBoxShowsItWithFixedWidths)
{
    const struct {
        const char* version;
        const char* shown;
    } cases[] = {
        {"1.0.0.2", "1.00.0000.02"},
        {"2.13.7", "2.13.0007.00"},
        {"3.1.2024.15", "3.01.2024.15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AboutVersionNumber(QString::fromLatin1(c.version)).toStdString(), c.shown)
            << c.version;
    EXPECT_EQ(AboutVersionNumber(ProgramVersion()).size(), 12);
}

TEST(ControlLayout, PlacesEveryControlByTheTable)
{
    for (const LayoutCase& c : kLayoutCases) {
        // The placement list must hold exactly the table's controls, no more and no fewer, before
        // each one is looked up by id.
        const auto placements = PlaceControls(c.w, c.h);
        ASSERT_EQ(placements.size(), c.controls.size());
        for (const Expected& e : c.controls) {
            // Names the size and control in any failure, since one loop covers all three cases.
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " control " << e.id);
            const ControlPlacement* p = FindPlacement(placements, e.id);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->x, e.x);
            EXPECT_EQ(p->y, e.y);
            EXPECT_EQ(p->width, e.width);
            EXPECT_EQ(p->height, e.height);
        }
    }
}

// At 1016x680 the frame 1041 sits at x 278 with width 640, so its centre is 278+320 = 598 =
// 508+90. At y 100 with height 480 its centre is 340 = 680/2.
TEST(ControlLayout, VideoFrameSitsRightOfTheCentre)
{
    // Its centre lies 90 pixels right of the client area's centre, at the vertical centre.
    for (int w : {800, 1016, 1280, 1920}) {
        for (int h : {600, 680, 1040}) {
            const auto placements = PlaceControls(w, h);
            const ControlPlacement* p = FindPlacement(placements, IDC_VIDEO_FRAME);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->x + p->width / 2, w / 2 + 90);
            EXPECT_EQ(p->y + p->height / 2, h / 2);
        }
    }
}

TEST(ControlLayout, UnknownControlHasNoPlacement)
{
    const auto placements = PlaceControls(800, 600);
    // Id 1003 lies between placed ids (1002 and 1004), yet it gets no placement.
    EXPECT_EQ(FindPlacement(placements, 1003), nullptr);
}

// Each edge is k*width/10 truncated, not k times (width/10). At 1016 this gives 101, 203 and 304,
// where 101, 202 and 303 would come from the other order. At 9 it gives 0, 1 and 2. The last pane
// runs to the end (-1).
TEST(StatusPanes, RightEdgesAreTenthsOfTheWidth)
{
    EXPECT_EQ(StatusPaneEdges(1016), (std::array<int, 4>{101, 203, 304, -1}));
    EXPECT_EQ(StatusPaneEdges(1280), (std::array<int, 4>{128, 256, 384, -1}));
    EXPECT_EQ(StatusPaneEdges(9), (std::array<int, 4>{0, 1, 2, -1}));
}

// JPEG and BMP files, in any letter case, get their name, the given size text and the zoom as a
// whole percentage (0.25 gives 25%). AVI clips, and even a name that merely ends in "avi" with no
// dot, get only their name. Any other file, or an empty path, sets change to false and every text
// to empty.
TEST(StatusPanes, TextsForPictureClipAndOtherFiles)
{
    const struct {
        const char* path;
        double zoom;
        bool change;
        const char* name;
        const char* size;
        const char* ratio;
    } cases[] = {
        {"/home/u/Documents/Lensora files/Picture/IMG_0001.JPG", 1.0, true, "IMG_0001.JPG",
         "640X480", "Ratio:100%"},
        {"/p/small.jpg", 1.5, true, "small.jpg", "640X480", "Ratio:150%"},
        {"/p/tiny.Jpg", 0.25, true, "tiny.Jpg", "640X480", "Ratio:25%"},
        {"/p/scan.bmp", 1.75, true, "scan.bmp", "640X480", "Ratio:175%"},
        {"/p/SCAN.BMP", 2.0, true, "SCAN.BMP", "640X480", "Ratio:200%"},
        {"/p/clip0001.AVI", 2.0, true, "clip0001.AVI", "", ""},
        {"/p/clipavi", 1.0, true, "clipavi", "", ""},
        {"/p/notes.txt", 1.0, false, "", "", ""},
        {"", 1.0, false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const StatusPaneTexts t =
            ComputeStatusPaneTexts(QString::fromUtf8(c.path), QStringLiteral("640X480"), c.zoom);
        EXPECT_EQ(t.change, c.change);
        EXPECT_EQ(t.fileName.toStdString(), c.name);
        EXPECT_EQ(t.size.toStdString(), c.size);
        EXPECT_EQ(t.ratio.toStdString(), c.ratio);
    }
}

TEST(MenuTable, EveryToolbarCommandIsAMenuItemToo)
{
    std::set<int> commands;
    for (const MenuRow& row : MainMenuTable()) {
        // Id 0 marks separators and pop-up headings, which are not commands.
        if (row.commandId != 0)
            commands.insert(row.commandId);
    }
    EXPECT_EQ(commands.size(), 45u);
    for (int id : kToolbar211) {
        if (id != 0)
            commands.insert(id);
    }
    for (int id : kToolbarCamera) {
        if (id != 0)
            commands.insert(id);
    }
    // The count stays at 45 after the toolbar ids are added, so every toolbar button's command is
    // already a menu item.
    EXPECT_EQ(commands.size(), 45u) << "every toolbar command is in the menu too";
    // 32791 is also absent from the string table (checked below).
    EXPECT_EQ(commands.count(32791), 0u);
}

TEST(CommandTable, CommandSetLeavesOutClearCalibrationAndThreeLanguages)
{
    const std::set<int> set(kCommandSet.begin(), kCommandSet.end());
    // 37 distinct ids; 32825 and 32822 to 32824 are left out, while the whole run 32793 to 32801
    // is in.
    EXPECT_EQ(set.size(), 37u);
    for (int id : {32825, 32822, 32823, 32824})
        EXPECT_EQ(set.count(id), 0u) << id;
    for (int id = 32793; id <= 32801; ++id)
        EXPECT_EQ(set.count(id), 1u) << id;
}

// The items of each pop-up in position order (command id 0 for a separator); fails when the
// rows of a pop-up do not count their positions 0, 1, 2, ... in order.
std::vector<std::vector<int>> PopupItems()
{
    // One list per pop-up, indexed by the row's popup field; rows with a negative popup are the
    // pop-up headings, which are skipped here.
    std::vector<std::vector<int>> popups(kMenuPopupCount);
    for (const MenuRow& row : MainMenuTable()) {
        if (row.popup < 0)
            continue;
        // The failure is recorded, and the next line's skip keeps an out-of-range index from
        // reaching popups[].
        EXPECT_LT(row.popup, kMenuPopupCount);
        if (row.popup >= kMenuPopupCount)
            continue;
        auto& items = popups[static_cast<size_t>(row.popup)];
        // A row's position must equal the number of items already gathered for its pop-up. This
        // holds only when the rows come in position order with no gaps or repeats.
        EXPECT_EQ(static_cast<size_t>(row.position), items.size())
            << "pop-up " << row.popup << " command " << row.commandId;
        items.push_back(row.commandId);
    }
    return popups;
}

TEST(MenuTable, SeparatorsAtTheFixedPositions)
{
    // The File menu keeps its separators at 2, 4 and 7; the live camera's items follow Exit
    // behind a fourth.
    const std::vector<std::vector<int>> separators = {
        {2, 4, 7, 9}, {2, 5, 8, 11, 13}, {2, 4}, {1, 5, 9, 12, 15}, {}, {}};
    // Six pop-ups; the separator positions above must lie inside these sizes. For example, File
    // has 13 items with separators at 2, 4, 7 and 9.
    const std::vector<size_t> sizes = {13, 15, 6, 18, 7, 2};
    const auto popups = PopupItems();
    for (size_t m = 0; m < popups.size(); ++m) {
        ASSERT_EQ(popups[m].size(), sizes[m]) << m;
        for (size_t i = 0; i < popups[m].size(); ++i) {
            const bool isSeparator = popups[m][i] == 0;
            // A position is expected to be a separator exactly when it appears in that pop-up's
            // list.
            const bool expected = std::count(separators[m].begin(), separators[m].end(),
                                             static_cast<int>(i)) > 0;
            EXPECT_EQ(isSeparator, expected) << "menu " << m << " position " << i;
        }
    }
}

TEST(MenuTable, EveryRowCarriesItsKeyAndText)
{
    size_t itemRows = 0;
    int popupRows = 0;
    for (const MenuRow& row : MainMenuTable()) {
        // Heading rows number their pop-ups 0, 1, 2 in table order, carry no command and must have
        // a key.
        if (row.popup < 0) {
            EXPECT_EQ(row.position, popupRows++);
            EXPECT_EQ(row.commandId, 0);
            EXPECT_NE(row.key, nullptr);
            continue;
        }
        // A separator row has neither a key nor a default text.
        if (row.commandId == 0) {
            EXPECT_EQ(row.key, nullptr);
            EXPECT_EQ(row.defaultText, nullptr);
            continue;
        }
        ++itemRows;
        ASSERT_NE(row.key, nullptr) << row.commandId;
        ASSERT_NE(row.defaultText, nullptr) << row.commandId;
        EXPECT_GT(std::strlen(row.key), 0u);
    }
    EXPECT_EQ(popupRows, kMenuPopupCount);
    // 45 item rows against the 45 distinct commands counted earlier means no command appears in
    // two menu rows.
    EXPECT_EQ(itemRows, 45u) << "one keyed row per item";
}

TEST(MenuTable, FitToWindowAfterTheImageItemsAndASeparator)
{
    // Pop-up 1; its separator at 13 matches the list {2, 5, 8, 11, 13} checked above.
    const auto image = PopupItems()[1];
    ASSERT_EQ(image.size(), 15u);
    EXPECT_EQ(image[12], ID_IMAGE_EMBOSS);
    EXPECT_EQ(image[13], 0);
    EXPECT_EQ(image[14], ID_IMAGE_FIT_WINDOW);
}

TEST(MenuTable, ShortcutsBelongToMenuItemsAndAreUnique)
{
    std::set<int> items;
    for (const MenuRow& row : MainMenuTable()) {
        if (row.popup >= 0 && row.commandId != 0)
            items.insert(row.commandId);
    }
    std::set<int> commands;
    std::set<QString> keys;
    size_t count = 0;
    for (const MenuShortcut& shortcut : MenuShortcutTable()) {
        // Every shortcut must name a command that is a menu item, and no command may appear in two
        // shortcut rows.
        EXPECT_EQ(items.count(shortcut.commandId), 1u) << shortcut.commandId;
        EXPECT_TRUE(commands.insert(shortcut.commandId).second) << shortcut.commandId;
        ASSERT_NE(shortcut.keys[0], nullptr) << shortcut.commandId;
        for (const char* key : shortcut.keys) {
            if (key == nullptr)
                continue;
            const QKeySequence sequence = QKeySequence::fromString(
                QString::fromLatin1(key), QKeySequence::PortableText);
            EXPECT_EQ(sequence.count(), 1) << key;
            // Reading the key and printing it back must give the same string, so the table writes
            // each key in Qt's portable form, as one key combination.
            EXPECT_EQ(sequence.toString(QKeySequence::PortableText), QString::fromLatin1(key));
            keys.insert(sequence.toString(QKeySequence::PortableText));
            ++count;
        }
    }
    // The set of keys matches the count only if no key appears twice, whether in one row or across
    // rows.
    EXPECT_EQ(keys.size(), count) << "a key that runs two commands";
    EXPECT_EQ(commands.size(), 9u);
}

TEST(ToolbarTable, TwentySixButtonsAndThreeSeparatorsInOrder)
{
    // 26 commands with separators (0) at indexes 5, 16 and 26.
    const std::array<int, 29> expected = {
        32807, 32821, 32786, 32805, 32804, 0,     32776, 32777, 32778, 32780,
        32781, 32782, 32783, 32779, 32784, 32785, 0,     32793, 32794, 32795,
        32796, 32799, 32800, 32789, 32792, 32790, 0,     32825, 32803};
    EXPECT_EQ(kToolbar211, expected);
}

TEST(ToolbarTable, LiveCameraAndCaptureAfterASeparator)
{
    // This toolbar starts with a separator, so it is set apart from whatever precedes it.
    const std::array<int, 3> expected = {0, ID_FILE_LIVE_CAMERA, ID_FILE_CAPTURE};
    EXPECT_EQ(kToolbarCamera, expected);
}

TEST(MenuTable, LiveCameraItemsFollowExitBehindASeparator)
{
    const auto file = PopupItems()[0];
    // Separators at 2, 4, 7 and 9, as in the separator test; the camera items come after Exit and
    // the fourth separator.
    const std::vector<int> expected = {ID_FILE_LOAD,    ID_FILE_OPEN_FOLDER, 0,
                                       ID_FILE_SAVE_AS, 0,                   ID_FILE_UNDO,
                                       ID_FILE_REDO,    0,                   ID_FILE_EXIT,
                                       0,               ID_FILE_LIVE_CAMERA, ID_FILE_CAPTURE,
                                       ID_FILE_CAPTURE_MEASURE};
    EXPECT_EQ(file, expected);
}

TEST(StringTable, EnglishNamesAndMissingEntries)
{
    EXPECT_STREQ(StringTableText(32776), "Measurement Line");
    EXPECT_STREQ(StringTableText(32797), "Rotate 90°CW");
    EXPECT_STREQ(StringTableText(32815), "ChineseT");
    EXPECT_STREQ(StringTableText(32825), "Clear Calibration data");
    // The three language commands left out of the command set, 32791 and 0 all have no text, so
    // StringTableText returns nullptr for an unknown id.
    for (int id : {32822, 32823, 32824, 32791, 0})
        EXPECT_EQ(StringTableText(id), nullptr) << id;
    // Every toolbar button needs a text.
    for (int id : kToolbar211) {
        if (id != 0) {
            EXPECT_NE(StringTableText(id), nullptr) << id;
        }
    }
    EXPECT_STREQ(StringTableText(ID_FILE_LIVE_CAMERA), "Live Camera");
    EXPECT_STREQ(StringTableText(ID_FILE_CAPTURE), "Capture");
    EXPECT_STREQ(StringTableText(ID_FILE_CAPTURE_MEASURE), "Capture and measure");
}

TEST(CommandLine, FilesAreAbsoluteInOrderAndUrlsBecomePaths)
{
    const QString here = QStringLiteral("/home/u/Pictures");
    const struct {
        QStringList arguments;
        QStringList files;
    } cases[] = {
        {{"lensora"}, {}},
        {{"lensora", "DSCI0023.JPG"}, {"/home/u/Pictures/DSCI0023.JPG"}},
        {{"lensora", "../a b/Größe.jpg", "/abs/x.bmp"},
         {"/home/u/a b/Größe.jpg", "/abs/x.bmp"}},
        {{"lensora", "file:///tmp/a%20b/%E5%86%99.jpg"}, {"/tmp/a b/写.jpg"}},
        {{"lensora", "", "https://example.org/x.jpg", "./y.jpg"}, {"/home/u/Pictures/y.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(CommandLineFiles(c.arguments, here), c.files);
    }
}

TEST(LanguageCommands, SevenCommandsWithTheirLanguagePairs)
{
    const struct {
        int id;
        uint32_t primary, sub;
    } cases[] = {{32814, 9, 0},  {32813, 17, 0}, {32816, 4, 2},  {32815, 4, 1},
                 {32822, 18, 0}, {32823, 25, 0}, {32824, 10, 0}};
    for (const auto& c : cases) {
        const LanguageCommand* command = FindLanguageCommand(c.id);
        ASSERT_NE(command, nullptr) << c.id;
        EXPECT_EQ(command->primary, c.primary);
        EXPECT_EQ(command->sub, c.sub);
    }
    // An ordinary command such as 32807 is not a language command.
    EXPECT_EQ(FindLanguageCommand(32807), nullptr);
}

}  // namespace
