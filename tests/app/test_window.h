// Shared pieces of the main window tests: a window whose picture view counts the cancel
// requests it receives and whose cameras are test patterns (none until a test adds one), and
// language files written by the tests.
#pragma once

#include "measure/ui/cimageview.h"
#include "app/cmaindlg.h"
#include "tests/test_camera/test_pattern_source.h"

#include <QByteArray>
#include <QString>

#include <memory>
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
    // The window's camera source (made at the start-up), where a test plugs its cameras in.
    CTestPatternSource* Cameras() const { return m_cameras; }

protected:
    CImageView* NewView() override { return new CountingView; }
    // The machine's own cameras never reach a test.
    std::unique_ptr<CCameraSource> NewCameraSource() override
    {
        auto source = std::make_unique<CTestPatternSource>();
        m_cameras = source.get();
        return source;
    }

private:
    CTestPatternSource* m_cameras = nullptr;
};

using TextLines = std::vector<std::pair<QString, QString>>;

// The bytes of a language file: section "Kelvarin" with one "key=text" line per entry, in
// UTF-8, or converted to codePage ("CP932", ...) through iconv when one is given.
QByteArray LanguageFileBytes(const TextLines& lines, const char* codePage = nullptr);

// Writes bytes to path; false when the file cannot be written.
bool WriteFile(const QString& path, const QByteArray& bytes);
