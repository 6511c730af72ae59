// The threshold dialog (template 202): a level on a slider from 0 to 255 and a preview of the
// picture file at m_path thresholded at that level. The number follows the slider at once; the
// preview follows when the slider is released or the dialog repaints. The caller applies the
// level to its own picture on OK.
#pragma once

#include "image/picture.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class QLabel;
class QSlider;

class CThresholdDlg : public QDialog {
    Q_OBJECT
public:
    explicit CThresholdDlg(QWidget* parent = nullptr);
    ~CThresholdDlg() override;

    // Initialises the dialog and runs it modally; the dialog's result.
    int DoModal();
    // Reads the picture at m_path; with one, prepares the preview, the slider, the number and
    // the texts. Without one the template stays as it is.
    bool OnInitDialog();

    // The control of id (template 202), or nullptr.
    QWidget* Control(int id) const;
    bool HasPicture() const { return m_pSource != nullptr; }

    QString m_path;     // set by the caller before the dialog runs
    int32_t m_level = 128;

private:
    // The slider's position becomes the level; the preview starts again from the source.
    void TakeLevel();
    void OnReleasedCapture();
    void PaintPreview(QWidget* frame);
    void FreePictures();

    std::unique_ptr<CPicture> m_pSource;
    std::unique_ptr<CPicture> m_pPreviewImage;

    QSlider* m_slider = nullptr;
    QLabel* m_levelText = nullptr;
    QLabel* m_explanation = nullptr;
    QWidget* m_previewFrame = nullptr;

protected:
    void done(int result) override;
};
