/*
 * Builds and runs the dialog that asks for the real length of a calibration line. The constructor
 * places its controls from template rectangles in dialog units, converted with the font's base
 * units. DoModal runs OnInitDialog before exec, so each run positions the dialog and fills its
 * texts. OnOK ends the dialog only for a distance that gives a usable factor, and leaves that
 * distance in g_enteredDistance.
 */
#include "measure/ui/calibration_dialog.h"

#include "measure/calibration_store.h"
#include "measure/number_text.h"
#include "settings/measure_settings.h"
#include "settings/text_lookup.h"
#include "ui_common/cmessagedlg.h"
#include "ui_common/dialog_units.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// The template's client area and controls, in dialog units.
constexpr QSize kClientUnits(190, 66);
constexpr QRect kOk(132, 20, 50, 16);
constexpr QRect kCancel(132, 43, 50, 16);
constexpr QRect kPrompt(9, 6, 168, 8);
constexpr QRect kDistance(8, 27, 79, 14);
constexpr QRect kUnit(90, 29, 13, 8);

QString UnitText()
{
    const std::u16string_view unit = g_settings.UnitText();
    // The explicit size lets the settings' UTF-16 view be converted without a terminating zero.
    return QString::fromUtf16(unit.data(), qsizetype(unit.size()));
}

} // namespace

CCalibrationDlg::CCalibrationDlg(double measuredLength, QWidget* parent)
    : QDialog(parent), m_measuredLength(measuredLength)
{
    setObjectName(QStringLiteral("CCalibrationDlg"));
    setWindowTitle(QStringLiteral("Calibration"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const DialogBaseUnits base = BaseUnitsOf(fontMetrics());
    // Fixed size, so the user cannot resize the dialog.
    setFixedSize(DialogUnitsToPixels(QRect(QPoint(0, 0), kClientUnits), base).size());

    m_prompt = new QLabel(this);
    // Object names are "c" plus the control id, e.g. "c1038" for the distance edit.
    m_prompt->setObjectName(QStringLiteral("c%1").arg(IDC_PROMPT));
    m_prompt->setGeometry(DialogUnitsToPixels(kPrompt, base));
    m_distance = new QLineEdit(this);
    m_distance->setObjectName(QStringLiteral("c%1").arg(IDC_DISTANCE));
    m_distance->setGeometry(DialogUnitsToPixels(kDistance, base));
    m_unit = new QLabel(this);
    m_unit->setObjectName(QStringLiteral("c%1").arg(IDC_UNIT));
    // The unit label later grows to three times this width, 2 pixels higher and 2 lower, keeping
    // its left edge.
    const QRect unitRect = DialogUnitsToPixels(kUnit, base);
    // Wide enough for "inch" in any font; it starts where the template puts it.
    m_unit->setGeometry(unitRect.adjusted(0, -2, unitRect.width() * 2, 2));

    m_ok = new QPushButton(LookUpText(QStringLiteral("OK"), kTextCapacity, QStringLiteral("OK")),
                           this);
    m_ok->setObjectName(QStringLiteral("c%1").arg(IDOK));
    // As default button, Enter in the distance edit runs OnOK.
    m_ok->setDefault(true);
    m_ok->setGeometry(DialogUnitsToPixels(kOk, base));
    connect(m_ok, &QPushButton::clicked, this, &CCalibrationDlg::OnOK);
    m_cancel = new QPushButton(
        LookUpText(QStringLiteral("Cancel"), kTextCapacity, QStringLiteral("Cancel")), this);
    m_cancel->setObjectName(QStringLiteral("c%1").arg(IDCANCEL));
    m_cancel->setAutoDefault(false);
    m_cancel->setGeometry(DialogUnitsToPixels(kCancel, base));
    connect(m_cancel, &QPushButton::clicked, this, &CCalibrationDlg::reject);
    setTabOrder(m_distance, m_ok);
    setTabOrder(m_ok, m_cancel);
}

bool CCalibrationDlg::OnInitDialog()
{
    if (QWidget* owner = parentWidget()) {
        // A quarter of the owner's client size, from the owner's client origin.
        const QPoint origin = owner->mapToGlobal(QPoint(0, 0));
        // E.g. an 800×600 owner puts the dialog 200 pixels right and 150 down from the owner's
        // client origin.
        move(origin + QPoint(owner->width() / 4, owner->height() / 4));
    }
    m_unit->setText(UnitText());
    setWindowTitle(LookUpText(QStringLiteral("Calibration"), kTextCapacity,
                              QStringLiteral("Calibration")));
    m_prompt->setText(LookUpText(QStringLiteral("EnterActualDistance"), kTextCapacity,
                                 QStringLiteral("Please enter actual distance[mm]")));
    m_distance->setFocus();
    return true;
}

void CCalibrationDlg::OnOK()
{
    double distance = 0.0;
    const bool number = ParseWholeNumber(m_distance->text(), distance);
    // E.g. measuredLength 50 and distance 2 give factor 25; no number or a distance of 0 or less
    // gives 0.
    const double factor = number && distance > 0 ? m_measuredLength / distance : 0.0;
    // The factor is stored and shown with one decimal: it must still read above 0 there.
    if (number && distance > 0 && std::isfinite(factor) && factor > 0 &&
        LeadingNumber(FormatCalibrationFactor(factor)) > 0) {
        // The view reads g_enteredDistance after DoModal returns IDOK.
        g_enteredDistance = distance;
        done(IDOK);
        return;
    }
    // On rejection the dialog stays open for another try.
    CMessageDlg message(CMessageDlg::IDD_OK, this);
    message.m_text = LookUpText(QStringLiteral("EnterDigital"), kTextCapacity,
                                QStringLiteral("Please enter digital!"));
    message.DoModal();
}

int CCalibrationDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

QPushButton* CCalibrationDlg::Button(int id) const
{
    switch (id) {
    case IDOK: return m_ok;
    case IDCANCEL: return m_cancel;
    default: return nullptr;
    }
}

void CCalibrationDlg::reject()
{
    // Escape and the close button also end with IDCANCEL (2) instead of QDialog's 0, which the
    // caller's IDOK comparison relies on.
    done(IDCANCEL);
}
