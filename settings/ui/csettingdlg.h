// The settings dialog (template 201): pen style, colour and width with a preview line, the
// label font and colour, the unit and the decimals. It works on g_settings directly: each
// choice changes the record at once and is stored at its own moment (style and width on OK,
// colour and font when their chooser is confirmed, unit and decimals at once). Cancel undoes
// nothing.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

#include <cstdint>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CSettingDlg : public QDialog {
    Q_OBJECT
public:
    // Resets g_settings.lineWidth to 2: every opening starts from width 2.
    explicit CSettingDlg(QWidget* parent = nullptr);
    ~CSettingDlg() override;

    // Initialises the dialog and runs it modally; the dialog's result.
    int DoModal();
    // Up-down range and width, style box, unit and decimals boxes from the store, texts.
    bool OnInitDialog();

    // The control of id (widgets of template 201), or nullptr.
    QWidget* Control(int id) const;
    // The font last chosen with the Font button while the dialog is open.
    const std::optional<QFont>& ChosenFont() const { return m_font; }

    // Where the preview line runs, in dialog coordinates: from (left + 10, middle) up to, not
    // including, (right - 10, middle) of group box 1010, middle being that of its framed area.
    QLine PreviewLine() const;

protected:
    void done(int result) override;
    void accept() override;

private:
    void CreateControls();
    void OnLineType(int index);
    void OnWidthChange();
    void OnColour();
    void OnUnit(int index);
    void OnDecimals(int index);
    void OnFont();
    // Checks the box at index of group and clears the others.
    static void CheckOnly(QCheckBox* const* group, int count, int index);

    int m_widthValue = 2;  // the validation integer of edit 1019
    std::optional<QFont> m_font;

    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_fontButton = nullptr;
    QGroupBox* m_groups[6] = {};  // 1007 to 1012
    QCheckBox* m_lineTypes[5] = {};
    QPushButton* m_colourButton = nullptr;
    QLineEdit* m_widthEdit = nullptr;
    QSpinBox* m_widthSpin = nullptr;
    QCheckBox* m_units[4] = {};
    QCheckBox* m_decimals[4] = {};
    QWidget* m_preview = nullptr;  // paints the preview line over group box 1010
};
