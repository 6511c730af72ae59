/*
 * Shows a picture's red, green, blue and gray histograms as four curves, with a toggle button for
 * each curve and a log-scale checkbox. DoModal runs OnInitDialog before exec: it reads the picture
 * from m_path when none is set, creates the toggles once, shows every curve and fills the four
 * 256-entry count arrays. Clicks go to OnCommand, which copies the controls' states and repaints.
 * paintEvent draws the grid and frame, finds the maximum count on the first paint that has a
 * picture, and plots the curves on later paints. done releases the picture.
 */
#include "image/ui/chistogramdlg.h"

#include "controls/button_styles.h"
#include "controls/cflatbutton.h"
#include "controls/system_colours.h"
#include "image/histogram_scale.h"
#include "image/ui/dialog_picture.h"
#include "resources/ids.h"
#include "settings/text_lookup.h"
#include "ui_common/dialog_units.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Template 204 in dialog units.
constexpr QSize kDialogSize(170, 125);
// The log checkbox's rectangle, in dialog units like kDialogSize, converted with the same base
// units.
constexpr QRect kLogBox(128, 9, 36, 10);

struct ToggleSpec {
    const char* text;
    QRect pixels;  // left, top, width, height
    int iconId;
};
// Index order red, green, blue, gray is shared with m_toggles, m_show, the count arrays and
// kCurveColours. These rectangles are pixels and are set unconverted.
constexpr ToggleSpec kToggles[4] = {
    {"R", QRect(10, 8, 49, 27), 205},
    {"G", QRect(60, 8, 49, 27), 206},
    {"B", QRect(110, 8, 49, 27), 207},
    {"gray", QRect(160, 8, 49, 27), 32812},
};

const QColor kCurveColours[4] = {QColor(222, 0, 0), QColor(0, 222, 0), QColor(0, 0, 222),
                                 QColor(64, 64, 64)};

}  // namespace

CHistogramDlg::CHistogramDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CHistogramDlg"));
    setWindowTitle(QStringLiteral("Histogram"));
    const DialogBaseUnits base = BaseUnitsOf(fontMetrics());
    setFixedSize(DialogUnitsToPixels(QRect(QPoint(0, 0), kDialogSize), base).size());
    m_logBox = new QCheckBox(QStringLiteral("log"), this);
    m_logBox->setObjectName(QStringLiteral("c%1").arg(IDC_HISTOGRAM_LOG));
    m_logBox->setGeometry(DialogUnitsToPixels(kLogBox, base));
    connect(m_logBox, &QCheckBox::clicked, this, &CHistogramDlg::OnCommand);
}

CHistogramDlg::~CHistogramDlg() = default;

// Runs first so that the toggles and counts exist before the first paint.
int CHistogramDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

bool CHistogramDlg::OnInitDialog()
{
    if (!m_pPicture)
        m_pPicture = ReadDialogPicture(m_path);
    if (!m_pPicture)
        return true;
    // Toggles are made once per dialog, so a second DoModal reuses them.
    if (!m_created)
        CreateToggles();
    m_show = {1, 1, 1, 1};
    m_logBox->setChecked(true);
    m_logScale = 1;
    m_created = true;
    // The return value is dropped here; the first paint calls Histogram again for m_maxCount.
    m_pPicture->Histogram(m_red.data(), m_green.data(), m_blue.data(), m_gray.data());
    setWindowTitle(
        LookUpText(QStringLiteral("Histogram"), kTextCapacity, QStringLiteral("Histogram")));
    return true;
}

void CHistogramDlg::CreateToggles()
{
    // kToggles is indexed with the same i, so m_toggles must not hold more than its four entries.
    for (size_t i = 0; i < m_toggles.size(); ++i) {
        auto* toggle =
            new CFlatButton(QString::fromLatin1(kToggles[i].text), BS_PUSHBUTTON, this);
        toggle->setGeometry(kToggles[i].pixels);
        toggle->SetButtonMode(BS_FLAT | BS_PUSHLIKE | BS_AUTOCHECKBOX, false);
        toggle->SetCornerMarks(false);
        toggle->SetCheck(1);
        toggle->setEnabled(true);
        toggle->SetIcon(kToggles[i].iconId, kIconLeft);
        toggle->show();
        connect(toggle, &QAbstractButton::clicked, this, &CHistogramDlg::OnCommand);
        m_toggles[i] = toggle;
    }
}

void CHistogramDlg::OnCommand()
{
    // Every state is read again, whatever was clicked; a toggle not yet created hides its curve.
    for (size_t i = 0; i < m_toggles.size(); ++i)
        m_show[i] = m_toggles[i] != nullptr ? m_toggles[i]->GetCheck() : 0;
    m_logScale = m_logBox->isChecked() ? 1 : 0;
    update();
}

void CHistogramDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int h = height();

    QPen grid(GetSysColor(COLOR_APPWORKSPACE), 0, Qt::DotLine);
    painter.setPen(grid);
    // Lines without their end points, as the grid was designed.
    for (int x = 41; x <= 233; x += 32)
        painter.drawLine(x, 40, x, h - 6 - 1);
    // With h = 200, step is 16 and the lines fall at y = 191, 175 … 47, ten in all; step > 0 stops
    // an endless loop below 50 pixels.
    const int step = (h - 40) / 10;
    for (int s = 0; step > 0 && s < h - 40; s += step)
        painter.drawLine(8, h - 9 - s, 268 - 1, h - 9 - s);

    painter.setPen(QPen(GetSysColor(COLOR_BTNSHADOW), 0));
    const QPoint frame[] = {QPoint(9, 38), QPoint(9, h - 9), QPoint(266, h - 9), QPoint(266, 39)};
    painter.drawPolyline(frame, 4);

    if (!m_pPicture)
        return;
    // The first paint finds the maximum and queues a second paint for the curves; while it stays
    // 0, nothing is plotted.
    if (m_maxCount == 0) {
        m_maxCount =
            m_pPicture->Histogram(m_red.data(), m_green.data(), m_blue.data(), m_gray.data());
        if (m_maxCount != 0)
            update();
        return;
    }
    // Levels 0 to 255 fall on x = 10 to 265, one pixel each, inside the frame's edges at 9 and
    // 266.
    const int base = h - 10;
    const int span = h - 50;
    const std::array<int32_t, 256>* counts[4] = {&m_red, &m_green, &m_blue, &m_gray};
    QPoint points[256];
    for (size_t c = 0; c < 4; ++c) {
        if (m_show[c] == 0)
            continue;
        for (int i = 0; i < 256; ++i) {
            const int32_t v = (*counts[c])[size_t(i)];
            const int y = m_logScale != 0 ? HistogramRowLog(v, m_maxCount, base, span)
                                          : HistogramRowLinear(v, m_maxCount, base, span);
            points[i] = QPoint(10 + i, y);
        }
        painter.setPen(QPen(kCurveColours[c], 0));
        painter.drawPolyline(points, 256);
    }
}

void CHistogramDlg::keyPressEvent(QKeyEvent* event)
{
    // The dialog has no button of its own: Enter ends it as Escape does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CHistogramDlg::done(int result)
{
    // Releasing the picture makes the next DoModal read it again from m_path.
    m_pPicture.reset();
    QDialog::done(result);
}
