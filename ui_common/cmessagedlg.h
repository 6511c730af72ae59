// A small modal message dialog: a read-only, centred, multi-line text with OK, or with OK and
// Cancel, on one of two fixed templates.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

class CMessageDlg : public QDialog {
    Q_OBJECT
public:
    // Templates of the dialog.
    static constexpr int IDD_OK_CANCEL = 218;
    static constexpr int IDD_OK = 200;
    // The text control of both templates.
    static constexpr int IDC_TEXT = 1005;
    // Results of DoModal, and the ids of the buttons that give them.
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;

    // templateId: IDD_OK_CANCEL or IDD_OK (any other id gives the OK-only one).
    explicit CMessageDlg(int templateId, QWidget* parent = nullptr);

    // Shows m_text and runs the dialog; IDOK or IDCANCEL (also for Escape and closing the window).
    int DoModal();
    // Puts m_text into the text control; true.
    bool OnInitDialog();

    // Set by the caller before DoModal.
    QString m_text;

    int TemplateId() const { return m_templateId; }
    QTextEdit* TextControl() const { return m_edit; }
    // The button of IDOK or IDCANCEL, or nullptr when the template has none.
    QPushButton* Button(int id) const;

public slots:
    void reject() override;

private:
    int m_templateId;
    QTextEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
