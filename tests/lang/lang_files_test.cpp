// Checks the language files shipped in lang/: each is UTF-8 text with one section "Kelvarin" of
// key=text lines, all seven hold the same keys, every key the program looks up is there with its
// English text, every text fits the buffer it is looked up into, and the translations are complete.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct LanguageFile {
  const char* fileName;
  const char* ownKey;  // the Language menu key naming this file's language
};

const LanguageFile kFiles[] = {
    {"English1252.ini", "English"},  {"Japanese932.ini", "Japanese"}, {"Chinese936.ini", "ChineseS"},
    {"Chinese950.ini", "ChineseT"},  {"Korean949.ini", "Korean"},     {"Russian1251.ini", "Russian"},
    {"Spanish1252.ini", "Spanish"},
};

// Usable text length of the buffer a key is looked up into, in UTF-16 units: menu items and
// messages use 128 units, tooltips 80 (the tooltip text is cut to 79), the settings dialog 64.
constexpr std::size_t kTextLimit = 127;
constexpr std::size_t kTooltipLimit = 79;
constexpr std::size_t kSettingsLimit = 63;

struct RequiredKey {
  const char* key;
  const char* english;
  std::size_t limit;
};

// Every key the program looks up, with the English text of English1252.ini.
const RequiredKey kRequiredKeys[] = {
    // Main menu (the top-level captions and the items of the six pop-ups); the command texts of
    // the string table double as toolbar tooltip keys.
    {"File", "File", kTextLimit},
    {"Load", "Load...", kTooltipLimit},
    {"Open Folder", "Open Folder", kTooltipLimit},
    {"Save As", "Save As", kTooltipLimit},
    {"Undo", "Undo", kTooltipLimit},
    {"Redo", "Redo", kTooltipLimit},
    {"Exit", "Exit", kTooltipLimit},
    {"Image", "Image", kTextLimit},
    {"Zoom In", "Zoom In", kTooltipLimit},
    {"Zoom Out", "Zoom Out", kTooltipLimit},
    {"Flip Horizontal", "Flip Horizontal", kTooltipLimit},
    {"Flip Vertical", "Flip Vertical", kTooltipLimit},
    {"Clockwise Rotation", "Rotate 90\u00B0CW", kTextLimit},
    {"Anti-Clockwise Rotation", "Rotate 90\u00B0CCW", kTextLimit},
    {"Rotate 90\u00B0CW", "Rotate 90\u00B0CW", kTooltipLimit},
    {"Rotate 90\u00B0CCW", "Rotate 90\u00B0CCW", kTooltipLimit},
    {"Sharpen", "Sharpen", kTooltipLimit},
    {"Smooth", "Smooth", kTooltipLimit},
    {"Rilievo", "Emboss", kTextLimit},
    {"Emboss", "Emboss", kTooltipLimit},
    {"Colour", "Colour", kSettingsLimit},
    {"Black-Write Image", "Threshold", kTextLimit},
    {"Threshold", "Threshold", kTooltipLimit},
    {"Grayscale", "Grayscale", kTooltipLimit},
    {"Invert", "Invert", kTooltipLimit},
    {"Histogram", "Histogram", kTooltipLimit},
    {"Measurement", "Measurement", kTextLimit},
    {"Measurement Calibration", "Measurement Calibration", kTooltipLimit},
    {"Measurement Line", "Measurement Line", kTooltipLimit},
    {"Measurement Continuous Line", "Measurement Continuous Line", kTooltipLimit},
    {"Measurement Dot-Line", "Measurement Dot-Line", kTooltipLimit},
    {"Measurement Radius Circle", "Measurement Radius Circle", kTooltipLimit},
    {"Measurement Diameter Circle", "Measurement Diameter Circle", kTooltipLimit},
    {"Measurement Three Point Circle", "Measurement Three Point Circle", kTooltipLimit},
    {"Measurement Arc", "Measurement Arc", kTooltipLimit},
    {"Measurement Polygon", "Measurement Polygon", kTooltipLimit},
    {"Measurement Three points Angle", "Measurement Three points Angle", kTooltipLimit},
    {"Measurement Four Points Angle", "Measurement Four Points Angle", kTooltipLimit},
    {"Setting", "Setting", kTooltipLimit},
    {"Clear Calibration data", "Clear Calibration data", kTooltipLimit},
    {"Language", "Language", kTextLimit},
    {"English", "English", kTooltipLimit},
    {"Japanese", "\u65E5\u672C\u8A9E (Japanese)", kTooltipLimit},
    {"ChineseS", "\u7B80\u4F53\u4E2D\u6587 (Chinese Simplified)", kTooltipLimit},
    {"ChineseT", "\u7E41\u9AD4\u4E2D\u6587 (Chinese Traditional)", kTooltipLimit},
    {"Korean", "\uD55C\uAD6D\uC5B4 (Korean)", kTextLimit},
    {"Russian", "\u0420\u0443\u0441\u0441\u043A\u0438\u0439 (Russian)", kTextLimit},
    {"Spanish", "Espa\u00F1ol (Spanish)", kTextLimit},
    {"Help", "Help", kTooltipLimit},
    {"About", "About", kTooltipLimit},
    // About box.
    {"About Lensora", "About Lensora", kTextLimit},
    {"About Version", "Version: %1", kTextLimit},
    {"About Copyright", "Copyright (C) 2026 Lensora Pro developers", kTextLimit},
    // Threshold dialog, calibration dialog, messages and notices.
    {"Explanation", "Range:[0,255] , 0:Black , 255:White", kTextLimit},
    {"Calibration", "Calibration", kTextLimit},
    {"EnterActualDistance", "Please enter actual distance", kTextLimit},
    {"EnterDigital", "Please enter digital!", kTextLimit},
    {"Processing", "Being processed,Please wait...", kTextLimit},
    {"EnterRate", "Please input the zoomIn scale!", kTextLimit},
    {"ClearCalibrationFailed", "The calibration data could not be cleared.", kTextLimit},
    {"CalibrationNotStored", "The calibration is not used: it could not be stored in %1 (%2).",
     kTextLimit},
    // On standard error, when a later start could not hand its file to the running copy.
    {"HandOverFailed", "Lensora Pro is running but did not take the file %1.", kTextLimit},
    {"SureSaveChanges", "Save changes to %1?", kTextLimit},
    {"SureClearCalibration", "Delete all stored calibrations (%1)? They cannot be restored.",
     kTextLimit},
    {"FullResolution", "Full resolution", kTextLimit},
    {"SureReplaceResized", "Replace %1? Its size changes from %2 to %3.", kTextLimit},
    {"HelpNotOpened", "No web browser opened the manual. You can open it yourself: %1",
     kTextLimit},
    {"CopyFileTip", "Copying data from the camera to the computer, Please wait...", kTextLimit},
    {"EmptyViewHint",
     "Choose File \u203A Load... to show the library, then double-click a picture",
     kTextLimit},
    // Tooltips of the player buttons and of the edits 1004 and 1006.
    {"PlayerPlayTip", "Play the clip", kTooltipLimit},
    {"PlayerPauseTip", "Pause the clip", kTooltipLimit},
    {"PlayerStopTip", "Stop and go back to the start", kTooltipLimit},
    {"PlayerFirstTip", "Go to the start of the clip", kTooltipLimit},
    {"PlayerBackTip", "Back 2 seconds", kTooltipLimit},
    {"PlayerForwardTip", "Forward 2 seconds", kTooltipLimit},
    {"PlayerLastTip", "Go to the end of the clip", kTooltipLimit},
    {"MagnificationTip", "Magnification typed, used when the picture has no calibration",
     kTooltipLimit},
    {"CalibrationFactorTip",
     "Calibration factor of this picture, used instead of the magnification", kTooltipLimit},
    // "n of m" files of a camera import, in status pane 3.
    {"CopyFileOf", "of", kTextLimit},
    // Fit to Window (menu) and what the selected measurement tool waits for (status pane 3).
    {"Fit to Window", "Fit to Window", kTextLimit},
    {"HintFirstPoint", "Click the first point", kTextLimit},
    {"HintSecondPoint", "Click the second point", kTextLimit},
    {"HintThirdPoint", "Click the third point", kTextLimit},
    {"HintNextPoint", "Click the next point", kTextLimit},
    {"HintNextPointOrFinish", "Click the next point, or double-click to finish", kTextLimit},
    {"HintNextPointOrClose", "Click the next point, or double-click to close the polygon", kTextLimit},
    {"HintCentre", "Click the centre of the circle", kTextLimit},
    {"HintPointOnCircle", "Click a point on the circle", kTextLimit},
    {"HintVertex", "Click the vertex of the angle", kTextLimit},
    {"HintPointToLine", "Click the point whose distance to the line is measured", kTextLimit},
    {"HintSecondLineFirst", "Click the first point of the second line", kTextLimit},
    {"HintSecondLineSecond", "Click the second point of the second line", kTextLimit},
    {"HintPlaceLabel", "Click where the label goes", kTextLimit},
    // What an import did, in status pane 3 at its end.
    {"CopyFileCopied", "Copied %1 of %2", kTextLimit},
    {"CopyFileSkipped", "Already in the library: %1", kTextLimit},
    {"CopyFileRenamed", "Under a new name: %1", kTextLimit},
    // A copy that did not bring every file: the message's first line and the reasons of our own.
    {"CopyFileIncomplete", "Not every file was copied from the camera.", kTextLimit},
    {"CopyFileChanged", "The file changed while it was copied.", kTextLimit},
    {"CopyFileOutside",
     "DCIM/100DSCIM on the card is a link or lies on another volume: nothing was copied.",
     kTextLimit},
    // Buttons of the message dialog.
    {"OK", "OK", kTextLimit},
    {"Cancel", "Cancel", kTextLimit},
    // Settings dialog ("Colour" above also labels its colour button).
    {"PenSetting", "Pen setting", kSettingsLimit},
    {"LineType", "Line Type", kSettingsLimit},
    {"SolidLine", "Solid Line", kSettingsLimit},
    {"DashLine", "Dash Line", kSettingsLimit},
    {"DotLine", "Dot Line", kSettingsLimit},
    {"DashDotLine", "DotDash Line1", kSettingsLimit},
    {"DashDotDotLine", "DotDash Line2", kSettingsLimit},
    {"LineColour", "Line Colour", kSettingsLimit},
    {"LineWidth", "Line Width", kSettingsLimit},
    {"LinePriview", "Preview", kSettingsLimit},
    {"Units", "Units", kSettingsLimit},
    {"Decimal", "Decimal", kSettingsLimit},
    {"Font", "Font", kSettingsLimit},
    {"WidthRange", "Please enter an integer between 1 and 3.", kTextLimit},
    // The live camera: its commands (menu items and toolbar tooltips), the device choice, the
    // size list and the messages of the live view and the capture.
    {"Live Camera", "Live Camera", kTooltipLimit},
    {"Capture", "Capture", kTooltipLimit},
    {"Capture and measure", "Capture and measure", kTooltipLimit},
    {"ChooseCamera", "Choose a camera", kTextLimit},
    {"CameraSize", "Picture size", kTextLimit},
    {"CameraBusy", "The camera is in use by another program. Close that program and try again.",
     kTextLimit},
    {"CameraNoSize", "The camera offers no picture size this program can show.", kTextLimit},
    {"CameraRemoved", "The camera was removed.", kTextLimit},
    {"CameraFailed", "The camera is not working. Plug it in again and try again.", kTextLimit},
    {"CaptureNumbersUsedUp",
     "No picture number is left: DSCI9999.JPG exists. Move pictures out of the library folder "
     "to capture again.",
     kTextLimit},
    {"Save failed", "Save failed", kTextLimit},
    {"Saved Successfully", "Saved Successfully", kTextLimit},
    {"Image Loaded fail!", "Image Loaded fail!", kTextLimit},
    {"Read Avi File fail!", "Read Avi File fail!", kTextLimit},
};

// The Language menu names each language in its own script first, so a user can find their
// language whatever language the menu is in.
const std::map<std::string, std::string> kNativeNames = {
    {"English", "English"},
    {"Japanese", "\u65E5\u672C\u8A9E"},
    {"ChineseS", "\u7B80\u4F53\u4E2D\u6587"},
    {"ChineseT", "\u7E41\u9AD4\u4E2D\u6587"},
    {"Korean", "\uD55C\uAD6D\uC5B4"},
    {"Russian", "\u0420\u0443\u0441\u0441\u043A\u0438\u0439"},
    {"Spanish", "Espa\u00F1ol"},
};

// Texts that stay the same in every language.
const std::set<std::string> kUntranslated = {"About Copyright", "OK"};

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decodes UTF-8 strictly (no overlong forms, no surrogates, nothing above U+10FFFF).
// Returns the code points, or nothing when the bytes are not UTF-8.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view bytes) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<std::uint8_t>(bytes[i]);
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      return std::nullopt;
    }
    if (i + extra >= bytes.size()) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<std::uint8_t>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::size_t Utf16Length(std::string_view utf8) {
  const auto cps = DecodeUtf8(utf8);
  if (!cps) return SIZE_MAX;
  std::size_t n = 0;
  for (char32_t cp : *cps) n += cp >= 0x10000 ? 2 : 1;
  return n;
}

std::string Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string AsciiLower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

struct Entry {
  std::string key;
  std::string value;  // as written after the first '=', untrimmed
};

struct ParsedFile {
  std::vector<Entry> entries;
  std::vector<std::string> problems;
};

// Reads the file the way a private-profile reader does: "[name]" starts a section, a line with
// '=' is key=text, blank lines and ';' comments are skipped. Anything else is a problem.
ParsedFile ParseLanguageFile(const std::string& bytes) {
  ParsedFile parsed;
  std::istringstream lines(bytes);
  std::string line;
  std::string section;
  bool sawSection = false;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (trimmed.empty() || trimmed.front() == ';') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      section = trimmed.substr(1, trimmed.size() - 2);
      if (sawSection) parsed.problems.push_back(where + "second section [" + section + "]");
      if (section != "Kelvarin") parsed.problems.push_back(where + "section is not [Kelvarin]");
      sawSection = true;
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      parsed.problems.push_back(where + "not a key=text line");
      continue;
    }
    if (!sawSection) parsed.problems.push_back(where + "key before the section header");
    parsed.entries.push_back({Trim(std::string_view(line).substr(0, eq)), line.substr(eq + 1)});
  }
  if (!sawSection) parsed.problems.push_back("no section header");
  return parsed;
}

struct LoadedFile {
  std::string bytes;
  ParsedFile parsed;
  std::map<std::string, std::string> texts;  // key -> text
};

const std::map<std::string, LoadedFile>& AllFiles() {
  static const std::map<std::string, LoadedFile> files = [] {
    std::map<std::string, LoadedFile> result;
    for (const LanguageFile& f : kFiles) {
      LoadedFile loaded;
      loaded.bytes = ReadFileBytes(std::string(LENSORA_LANG_DIR) + "/" + f.fileName);
      loaded.parsed = ParseLanguageFile(loaded.bytes);
      for (const Entry& e : loaded.parsed.entries) loaded.texts.emplace(e.key, e.value);
      result.emplace(f.fileName, std::move(loaded));
    }
    return result;
  }();
  return files;
}

const LoadedFile& English() { return AllFiles().at("English1252.ini"); }

std::set<std::string> KeysOf(const LoadedFile& file) {
  std::set<std::string> keys;
  for (const auto& [key, text] : file.texts) keys.insert(key);
  return keys;
}

TEST(LanguageFiles, AreNonEmptyUtf8WithoutByteOrderMark) {
  for (const LanguageFile& f : kFiles) {
    SCOPED_TRACE(f.fileName);
    const std::string& bytes = AllFiles().at(f.fileName).bytes;
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(DecodeUtf8(bytes).has_value());
    EXPECT_NE(bytes.rfind("\xEF\xBB\xBF", 0), 0u) << "starts with a byte order mark";
    EXPECT_EQ(bytes.find('\0'), std::string::npos);
  }
}

TEST(LanguageFiles, HoldOneKelvarinSectionOfKeyTextLines) {
  for (const LanguageFile& f : kFiles) {
    SCOPED_TRACE(f.fileName);
    const ParsedFile& parsed = AllFiles().at(f.fileName).parsed;
    for (const std::string& problem : parsed.problems) ADD_FAILURE() << problem;
    std::set<std::string> seen;
    for (const Entry& e : parsed.entries) {
      SCOPED_TRACE(e.key);
      EXPECT_FALSE(e.key.empty());
      // The lookup matches keys without regard to case, so keys differing only in case collide.
      EXPECT_TRUE(seen.insert(AsciiLower(e.key)).second) << "duplicate key";
      // The lookup drops blanks around a text and a pair of quotes enclosing it: a text must
      // neither be empty nor depend on those.
      EXPECT_FALSE(Trim(e.value).empty()) << "empty text";
      EXPECT_EQ(Trim(e.value), e.value) << "blanks around the text";
      EXPECT_FALSE(e.value.size() >= 2 && e.value.front() == '"' && e.value.back() == '"');
    }
  }
}

TEST(LanguageFiles, EnglishHoldsEveryLookedUpKeyWithItsEnglishText) {
  std::set<std::string> required;
  for (const RequiredKey& r : kRequiredKeys) {
    SCOPED_TRACE(r.key);
    required.insert(r.key);
    const auto it = English().texts.find(r.key);
    ASSERT_NE(it, English().texts.end()) << "missing key";
    EXPECT_EQ(it->second, r.english);
  }
  EXPECT_EQ(KeysOf(English()), required) << "English1252.ini holds keys the program never looks up";
}

TEST(LanguageFiles, AllHoldExactlyTheEnglishKeys) {
  const std::set<std::string> english = KeysOf(English());
  ASSERT_FALSE(english.empty());
  for (const LanguageFile& f : kFiles) {
    SCOPED_TRACE(f.fileName);
    const std::set<std::string> keys = KeysOf(AllFiles().at(f.fileName));
    std::vector<std::string> missing, extra;
    std::set_difference(english.begin(), english.end(), keys.begin(), keys.end(),
                        std::back_inserter(missing));
    std::set_difference(keys.begin(), keys.end(), english.begin(), english.end(),
                        std::back_inserter(extra));
    for (const std::string& k : missing) ADD_FAILURE() << "missing key " << k;
    for (const std::string& k : extra) ADD_FAILURE() << "unknown key " << k;
  }
}

TEST(LanguageFiles, EveryTextFitsTheBufferItIsLookedUpInto) {
  for (const LanguageFile& f : kFiles) {
    SCOPED_TRACE(f.fileName);
    const LoadedFile& file = AllFiles().at(f.fileName);
    for (const RequiredKey& r : kRequiredKeys) {
      const auto it = file.texts.find(r.key);
      if (it == file.texts.end()) continue;  // reported by the key set tests
      EXPECT_LE(Utf16Length(it->second), r.limit) << r.key << " = " << it->second;
    }
  }
}

TEST(LanguageFiles, TranslationsTranslateEveryText) {
  for (const LanguageFile& f : kFiles) {
    if (std::string_view(f.fileName) == "English1252.ini") continue;
    SCOPED_TRACE(f.fileName);
    const LoadedFile& file = AllFiles().at(f.fileName);
    for (const auto& [key, text] : file.texts) {
      const auto english = English().texts.find(key);
      if (english == English().texts.end() || kUntranslated.count(key) != 0) continue;
      EXPECT_NE(text, english->second) << "untranslated: " << key;
    }
  }
}

TEST(LanguageFiles, LanguageMenuNamesEachLanguageInItsOwnScriptFirst) {
  for (const LanguageFile& f : kFiles) {
    SCOPED_TRACE(f.fileName);
    const LoadedFile& file = AllFiles().at(f.fileName);
    for (const auto& [key, native] : kNativeNames) {
      const auto it = file.texts.find(key);
      ASSERT_NE(it, file.texts.end()) << key;
      EXPECT_EQ(it->second.rfind(native, 0), 0u) << key << " = " << it->second;
    }
    // A file names its own language by the native name alone.
    EXPECT_EQ(file.texts.at(f.ownKey), kNativeNames.at(f.ownKey));
  }
}

TEST(Utf8Decoder, RejectsMalformedSequences) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"plain", true},
      {"\xC3\xB1", true},              // U+00F1
      {"\xE6\x97\xA5", true},          // U+65E5
      {"\xF0\x9F\x94\xAC", true},      // U+1F52C, two UTF-16 units
      {"\xC3", false},                 // truncated
      {"\xE6\x97", false},             // truncated
      {"\xC0\xAF", false},             // overlong '/'
      {"\xED\xA0\x80", false},         // surrogate
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      {"\x80", false},                 // lone continuation byte
      {"\x93\x5C", false},             // a code page 932 byte pair
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeUtf8(c.bytes).has_value(), c.valid) << testing::PrintToString(c.bytes);
  }
  EXPECT_EQ(Utf16Length("Espa\xC3\xB1ol"), 7u);
  EXPECT_EQ(Utf16Length("\xF0\x9F\x94\xAC"), 2u);
}

}  // namespace
