/*
 * Builds the threshold dialog's controls at their template positions and keeps two pictures, the
 * source and a working copy for the preview. Each slider move copies the source afresh into the
 * copy and updates the number, a release repaints the frame, and the frame's paint thresholds the
 * copy at the level and draws it. Closing frees both pictures, so the next DoModal reads the file
 * again.
 */
#include "image/ui/cthresholddlg.h"

#include "image/picture_qt.h"
#include "image/ui/dialog_picture.h"
#include "resources/ids.h"
#include "settings/text_lookup.h"
#include "ui_common/dialog_units.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <functional>
#include <utility>

namespace {

// Template 202 in dialog units.
constexpr QSize kDialogSize(200, 173);
// Control rectangles in the same dialog units; the constructor converts them to pixels with the
// base units of the dialog's font.
constexpr QRect kPreview(7, 7, 186, 110);
constexpr QRect kSlider(7, 122, 150, 15);
constexpr QRect kLevelText(160, 124, 33, 10);
constexpr QRect kExplanation(7, 140, 186, 10);
constexpr QRect kOkButton(87, 152, 50, 14);
constexpr QRect kCancelButton(143, 152, 50, 14);

// A static frame whose client area is painted by its owner.
class PaintedFrame : public QFrame {
public:
    // paint runs on every repaint of the frame, after the frame has drawn its own box, with the
    // frame as its widget.
    PaintedFrame(QWidget* parent, std::function<void(QWidget*)> paint)
        : QFrame(parent), m_paint(std::move(paint))
    {
        setFrameShape(QFrame::Box);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        m_paint(this);
    }

private:
    std::function<void(QWidget*)> m_paint;
};

// Names the widget "c<id>" so that Control(id) finds it among the dialog's direct children, and
// sets its pixel geometry from the dialog-unit rectangle; id 1027, for instance, gives "c1027".
template <typename Widget>
Widget* Place(Widget* widget, int id, const QRect& units, DialogBaseUnits base)
{
    widget->setObjectName(QStringLiteral("c%1").arg(id));
    widget->setGeometry(DialogUnitsToPixels(units, base));
    return widget;
}

}  // namespace

CThresholdDlg::CThresholdDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CThresholdDlg"));
    setWindowTitle(QStringLiteral("Black-Write Image"));
    const DialogBaseUnits base = BaseUnitsOf(fontMetrics());
    setFixedSize(DialogUnitsToPixels(QRect(QPoint(0, 0), kDialogSize), base).size());

    m_previewFrame = Place(new PaintedFrame(this, [this](QWidget* frame) { PaintPreview(frame); }),
                           IDC_THRESHOLD_PREVIEW, kPreview, base);
    m_slider = Place(new QSlider(Qt::Horizontal, this), IDC_THRESHOLD_SLIDER, kSlider, base);
    m_slider->setTickPosition(QSlider::NoTicks);
    m_levelText = Place(new QLabel(this), IDC_THRESHOLD_LEVEL_TEXT, kLevelText, base);
    m_levelText->setAlignment(Qt::AlignCenter);
    m_explanation = Place(new QLabel(QStringLiteral("Range:[0,255] , 0:Black , 255:White"), this),
                          IDC_THRESHOLD_EXPLANATION, kExplanation, base);
    // OK and Cancel are named c1 and c2, so Control(1) and Control(2) return them.
    auto* ok = Place(new QPushButton(QStringLiteral("OK"), this), 1, kOkButton, base);
    ok->setDefault(true);
    auto* cancel = Place(new QPushButton(QStringLiteral("Cancel"), this), 2, kCancelButton, base);
    // The number follows every change of the slider; the preview is repainted on release.
    connect(m_slider, &QSlider::valueChanged, this, &CThresholdDlg::TakeLevel);
    connect(m_slider, &QSlider::sliderReleased, this, &CThresholdDlg::OnReleasedCapture);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CThresholdDlg::~CThresholdDlg() = default;

int CThresholdDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

bool CThresholdDlg::OnInitDialog()
{
    // A picture read already is kept; once done() has freed it, the file is read again.
    if (!m_pSource)
        m_pSource = ReadDialogPicture(m_path);
    // Without a picture the slider, number and texts stay as built, and the preview stays empty
    // because PaintPreview returns at once.
    if (!m_pSource)
        return true;
    // The preview is a separate copy because thresholding changes it in place, which leaves the
    // source untouched.
    m_pPreviewImage = std::make_unique<CPicture>();
    m_pPreviewImage->Copy(*m_pSource, true);

    m_slider->setRange(0, 255);
    m_slider->setValue(m_level);
    m_levelText->setText(QString::number(uint32_t(m_level)));

    setWindowTitle(LookUpText(QStringLiteral("Black-Write Image"), kTextCapacity,
                              QStringLiteral("Black-Write Image")));
    m_explanation->setText(LookUpText(QStringLiteral("Explanation"), kTextCapacity,
                                      QStringLiteral("Range:[0,255] , 0:Black , 255:White")));
    return true;
}

QWidget* CThresholdDlg::Control(int id) const
{
    return findChild<QWidget*>(QStringLiteral("c%1").arg(id), Qt::FindDirectChildrenOnly);
}

void CThresholdDlg::TakeLevel()
{
    m_level = m_slider->value();
    // The fresh copy means the next paint thresholds the original picture rather than one already
    // turned black and white.
    if (m_pSource && m_pPreviewImage)
        m_pPreviewImage->Copy(*m_pSource, true);
    m_levelText->setText(QString::number(uint32_t(m_level)));
}

void CThresholdDlg::OnReleasedCapture()
{
    TakeLevel();
    // Only the release repaints: while dragging, the number and the copy change but the shown
    // preview does not until the next paint.
    m_previewFrame->update();
}

void CThresholdDlg::PaintPreview(QWidget* frame)
{
    if (!m_pPreviewImage)
        return;
    // Thresholding is repeatable: a repaint without a new copy shows the same result.
    m_pPreviewImage->Threshold(uint8_t(m_level));
    QPainter painter(frame);
    Draw(*m_pPreviewImage, &painter, static_cast<QFrame*>(frame)->contentsRect());
}

void CThresholdDlg::FreePictures()
{
    m_pPreviewImage.reset();
    m_pSource.reset();
}

// Both pictures go before the dialog closes, whichever way it ends.
void CThresholdDlg::done(int result)
{
    FreePictures();
    QDialog::done(result);
}
