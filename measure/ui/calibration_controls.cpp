#include "measure/ui/calibration_controls.h"

#include "measure/calibration_store.h"
#include "measure/number_text.h"
#include "measure/ui/cimageview.h"
#include "settings/text_lookup.h"
#include "ui_common/cmessagedlg.h"

#include <QDir>
#include <QLineEdit>

#include <cmath>

namespace {

// The number at the start of an edit's text when it can divide lengths: finite and above 0;
// anything else (no number, 0, negative, "inf", "nan") counts as 0.
double UsableNumber(const QLineEdit* edit)
{
    const double value = LeadingNumber(edit->text());
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

} // namespace

CCalibrationControls::CCalibrationControls(QLineEdit* magnification, QLineEdit* factor,
                                           QWidget* owner)
    : QObject(owner), m_magnification(magnification), m_factor(factor), m_owner(owner)
{
}

int CCalibrationControls::ToolPrecondition(CImageView* view)
{
    if (const double factor = UsableNumber(m_factor); factor != 0.0) {
        g_calibrationFactor = factor;
        return 1;
    }
    const double magnification = UsableNumber(m_magnification);
    if (magnification == 0.0) {
        Tell(QStringLiteral("EnterRate"), QStringLiteral("Please input the zoomIn scale!"));
        return 0;
    }
    if (view)
        view->SetMagnification(magnification);
    return 1;
}

void CCalibrationControls::BeginCalibration()
{
    m_factorBefore = g_calibrationFactor;
}

bool CCalibrationControls::StoreCalibration(const QString& storePath, const QString& calibKey,
                                            CImageView* view)
{
    m_factor->setText(FormatCalibrationFactor(g_calibrationFactor));
    ToolPrecondition(view);
    QString reason;
    if (StoreCalibrationFactor(storePath, calibKey, g_calibrationFactor, &reason))
        return true;
    // Not kept, so not used either: the edit shows what the store holds for the picture, and
    // the factor in force is that one, or the one in force before the calibration.
    const QString stored = StoredCalibrationOf(storePath, calibKey);
    m_factor->setText(stored);
    const double storedFactor = UsableNumber(m_factor);
    g_calibrationFactor = storedFactor != 0.0 ? storedFactor : m_factorBefore;
    if (view)
        view->UpdateDivisor();
    CMessageDlg message(CMessageDlg::IDD_OK, m_owner);
    message.m_text = LookUpText(QStringLiteral("CalibrationNotStored"), kTextCapacity,
                                QStringLiteral("The calibration is not used: it could not be "
                                               "stored in %1 (%2)."))
                         .arg(QDir::toNativeSeparators(storePath), reason);
    message.DoModal();
    return false;
}

void CCalibrationControls::OnMagnificationChanged(const QString& storePath)
{
    const QString text = m_magnification->text();
    if (text.isEmpty())
        return;
    m_factor->setText(StoredCalibrationOf(storePath, text));
}

void CCalibrationControls::ClearCalibrationData(const QString& storePath)
{
    // Every picture's calibration goes at once: only when the user says so.
    if (const int count = StoredCalibrationCount(storePath); count > 0) {
        CMessageDlg question(CMessageDlg::IDD_OK_CANCEL, m_owner);
        question.setObjectName(QStringLiteral("clearCalibrationQuestion"));
        question.m_text =
            LookUpText(QStringLiteral("SureClearCalibration"), kTextCapacity,
                       QStringLiteral("Delete all stored calibrations (%1)? They cannot be "
                                      "restored."))
                .replace(QStringLiteral("%1"), QString::number(count));
        if (question.DoModal() != CMessageDlg::IDOK)
            return;
    }
    if (!ClearCalibrationStore(storePath)) {
        Tell(QStringLiteral("ClearCalibrationFailed"),
             QStringLiteral("The calibration data could not be cleared."));
        return;
    }
    // No factor is left: lengths are measured by the magnification again, and edit 1006 shows
    // what the store now holds for it (nothing).
    g_calibrationFactor = 0.0;
    m_factor->setText(StoredCalibrationOf(storePath, m_magnification->text()));
}

void CCalibrationControls::Tell(const QString& key, const QString& defaultText)
{
    CMessageDlg message(CMessageDlg::IDD_OK, m_owner);
    message.m_text = LookUpText(key, kTextCapacity, defaultText);
    message.DoModal();
}
