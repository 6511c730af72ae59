// The About box (template 100).
#pragma once

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Sets the language texts, then runs the box until OK or close; the dialog's result.
    int DoModal();
    // The caption and controls 1049 and 1050 from the current language file.
    bool OnInitDialog();

    // The control of id 1049, 1050 or 1053, or nullptr.
    QLabel* Static(int id) const;

private:
    QLabel* m_product = nullptr;    // 1053
    QLabel* m_version = nullptr;    // 1049
    QLabel* m_copyright = nullptr;  // 1050
};
