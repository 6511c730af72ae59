// Calibration against a known distance: the dialog that asks for the real length of the line
// just measured (the view's Calibrate runs it).
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Modal dialog of template 210: the prompt, an edit for the distance in the current unit with
// the unit beside it, OK and Cancel.
class CCalibrationDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 210;
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;
    static constexpr int IDC_PROMPT = 1037;
    static constexpr int IDC_DISTANCE = 1038;
    static constexpr int IDC_UNIT = 1039;

    // measuredLength: the line's length s * M * 10 in the unit before the divisor; the entered
    // distance must give a factor measuredLength / distance that can be stored.
    explicit CCalibrationDlg(double measuredLength, QWidget* parent = nullptr);

    // Places the dialog at a quarter of the parent's client size, writes the unit, the caption
    // and the prompt; true.
    bool OnInitDialog();
    // Accepts a distance that is one finite number above 0 (blanks around it allowed, "1,5" is
    // not a number here) and gives a factor that is finite and reads above 0 with one decimal;
    // it goes to g_enteredDistance and the dialog ends with IDOK. Otherwise "Please enter
    // digital!" and the dialog stays.
    void OnOK();
    // Initialises, then runs the dialog; IDOK or IDCANCEL.
    int DoModal();

    QLineEdit* DistanceEdit() const { return m_distance; }
    QLabel* UnitLabel() const { return m_unit; }
    QLabel* PromptLabel() const { return m_prompt; }
    QPushButton* Button(int id) const;

public slots:
    void reject() override;

private:
    double m_measuredLength;
    QLabel* m_prompt = nullptr;
    QLineEdit* m_distance = nullptr;
    QLabel* m_unit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
