// The stored settings: the registry operations on the per-user store file and the label font
// file. Every operation reads the store file once, does its one job and writes the file back
// atomically when it changed something. Reads report nothing; writes return false when the
// file could not be written (a full disk, no permission), the old file then being whole. A key that is missing, a value that is
// missing, of another type or too large for its field leaves the field as it was; a write to a
// missing key stores nothing.
//
// Keys, values (in first-start order) and types, below HKEY_CURRENT_USER:
//   SOFTWARE\Brevantix\font        fontcolor, LineColor, MeasureTxtColor, fontsize, Linewidth,
//                                  Linetype (REG_DWORD)
//   SOFTWARE\Brevantix\LanguageID  LanID, SubLanIDD, SWITCH (REG_DWORD)
//   SOFTWARE\Brevantix\Units       unit (REG_SZ), decimal (REG_DWORD)
//   SOFTWARE\Brevantix             LastCamera (REG_SZ): the camera last shown live, written
//                                  at its first use (not at the first start)
#pragma once

#include <QString>

#include <cstdint>

// Name of the store file in the per-user configuration folder.
inline constexpr char kSettingsStoreFileName[] = "registry.ini";
// Name of the label font file in the per-user configuration folder.
inline constexpr char kLabelFontFileName[] = "Measurefont.ini";

// An empty path restores the default, UserConfigDir() + "/registry.ini".
void SetSettingsStorePath(const QString& path);
QString SettingsStorePath();
// An empty path restores the default, UserConfigDir() + "/Measurefont.ini".
void SetLabelFontPath(const QString& path);
QString LabelFontPath();

// Creates the three keys with their first-start values when the program key
// "SOFTWARE\Brevantix" is missing; otherwise writes nothing (and returns true). g_settings is
// not changed.
bool EnsureSettingsKey();

// "LanID" and "SubLanIDD"; each stays as it was when it cannot be read.
void ReadLanguage(uint32_t& langId, uint32_t& subLangId);
bool WriteLanguage(uint32_t primary, uint32_t sub);

// Reads into g_settings. A value whose last write failed is not read back: the choice in
// g_settings is newer than the store and holds until the program ends, or until a write of it
// succeeds or the store's path is set again. Numbers are limited where they are read: the width
// to 1..kMaxPenWidth, the font size to 0..kMaxFontSize, the decimals to 0..kMaxDecimals.
void ReadLineWidth();
void ReadLineType();
void ReadLineColor();
void ReadTextColor();
void ReadFontSize();
// "unit" (at most 64 bytes, 31 characters) then "decimal".
void ReadUnitSettings();
// Clears g_settings.labelFont, then fills it from section "FONT", key "LOGFONT" of the label
// font file when that entry is well formed; does nothing while the last write of the record
// failed (as above).
void ReadLabelFont();

// "LastCamera": the id of the camera last shown live; empty when none is stored or the value
// is not a REG_SZ.
QString ReadLastCamera();
// Stores id as "LastCamera" (nothing when the program key is missing); false when the file
// could not be written.
bool WriteLastCamera(const QString& id);

// Write from g_settings.
bool WriteLineWidth();
bool WriteLineType();
bool WriteLineColor();
bool WriteTextColor();
// "unit" as 12 bytes (text, terminator and zero units) and "decimal", together.
bool WriteUnitSettings();
// Sets g_settings.fontSize to the magnitude of the label font's height, writes "fontsize" and
// the label font record (false when either write failed).
bool SaveLabelFont();
