// The main window's calibration feature: the magnification in the hidden edit 1004, the
// calibration factor shown in the read-only edit 1006, the check before a tool starts, and
// storing, finding and clearing factors in the calibration store file.
#pragma once

#include <QObject>
#include <QString>

class CImageView;
class QLineEdit;
class QWidget;

class CCalibrationControls : public QObject {
    Q_OBJECT
public:
    // magnification: edit 1004; factor: edit 1006; owner: the window the messages belong to.
    // The edits stay the owner's.
    CCalibrationControls(QLineEdit* magnification, QLineEdit* factor, QWidget* owner);

    // Before a tool starts: a calibration factor in edit 1006 (a finite number above 0 at the
    // start of its text) becomes g_calibrationFactor; else the magnification of edit 1004 becomes
    // the view's m_magnification (view may be null); else "Please input the zoomIn scale!" and 0.
    // 1 when the tool may start.
    int ToolPrecondition(CImageView* view);
    // A calibration starts: remembers the factor in force, to go back to when it is refused.
    void BeginCalibration();
    // After a calibration (the view's calibrated()): edit 1006 shows g_calibrationFactor with one
    // decimal, ToolPrecondition takes that value back, and the store at storePath keeps it
    // under calibKey. When the store cannot be written the calibration is refused: a message
    // names the store and the system's reason, edit 1006 shows what the store holds under
    // calibKey (nothing when it cannot be read), the factor in force becomes that value, or
    // the one in force at BeginCalibration when there is none, and false is returned.
    bool StoreCalibration(const QString& storePath, const QString& calibKey, CImageView* view);
    // Edit 1004 changed: edit 1006 shows the factor stored under its text, or nothing.
    void OnMagnificationChanged(const QString& storePath);
    // Empties the store after the user agreed to a question naming how many calibrations it
    // holds (no question when it holds none); then no factor is in force (g_calibrationFactor
    // 0) and edit 1006 is empty. A missing store stays missing; one that cannot be emptied (a
    // folder, read-only) is reported and left as it was, and so are the factor and edit 1006.
    void ClearCalibrationData(const QString& storePath);

private:
    void Tell(const QString& key, const QString& defaultText);

    QLineEdit* m_magnification;
    QLineEdit* m_factor;
    QWidget* m_owner;
    double m_factorBefore = 0.0;
};
