// Shared pieces of the main window tests: a window whose picture view counts the cancel
// requests it receives, and language files written by the tests.
#pragma once

#include "measure/ui/cimageview.h"
#include "app/cmaindlg.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class CountingView : public CImageView {
public:
    void CancelMeasurement() override { ++cancelCount; }
    int cancelCount = 0;
};

class TestDlg : public CMainDlg {
public:
    CountingView* View() const { return static_cast<CountingView*>(CMainDlg::View()); }

protected:
    CImageView* NewView() override { return new CountingView; }
};

using TextLines = std::vector<std::pair<QString, QString>>;

// The bytes of a language file: section "Kelvarin" with one "key=text" line per entry, in
// UTF-8, or converted to codePage ("CP932", ...) through iconv when one is given.
QByteArray LanguageFileBytes(const TextLines& lines, const char* codePage = nullptr);

// Writes bytes to path; false when the file cannot be written.
bool WriteFile(const QString& path, const QByteArray& bytes);
