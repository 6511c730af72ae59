// The histogram dialog (template 204, fixed size): the red, green, blue and gray counts of the
// picture file at m_path as four curves on a dotted grid, each switched by a flat toggle, on a
// logarithmic or linear scale. It changes nothing.
#pragma once

#include "image/picture.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class CFlatButton;
class QCheckBox;

class CHistogramDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHistogramDlg(QWidget* parent = nullptr);
    ~CHistogramDlg() override;

    // Initialises the dialog and runs it modally; the dialog's result.
    int DoModal();
    // Reads the picture at m_path; with one, creates the toggles (once), switches every curve
    // and the logarithmic scale on, counts the values and sets the title.
    bool OnInitDialog();

    bool HasPicture() const { return m_pPicture != nullptr; }
    // The toggle of channel i (0 red, 1 green, 2 blue, 3 gray), or nullptr before it exists.
    CFlatButton* Toggle(int i) const { return m_toggles[size_t(i)]; }
    QCheckBox* LogBox() const { return m_logBox; }
    int32_t MaxCount() const { return m_maxCount; }
    const std::array<int, 4>& Shown() const { return m_show; }
    bool LogScale() const { return m_logScale != 0; }

    QString m_path;  // set by the caller before the dialog runs

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    // A toggle or the "log" box was clicked: read their states and redraw.
    void OnCommand();
    void CreateToggles();

    std::unique_ptr<CPicture> m_pPicture;
    std::array<CFlatButton*, 4> m_toggles{};
    std::array<int, 4> m_show{{1, 1, 1, 1}};
    int m_logScale = 1;
    std::array<int32_t, 256> m_red{};
    std::array<int32_t, 256> m_green{};
    std::array<int32_t, 256> m_blue{};
    std::array<int32_t, 256> m_gray{};
    int32_t m_maxCount = 0;
    bool m_created = false;
    QCheckBox* m_logBox = nullptr;
};
