/*
 * Shows a fixed-size message box laid out from one of two dialog-unit templates: a read-only text
 * area above an OK button, plus a Cancel button in the OK/Cancel template. Template rectangles are
 * converted to pixels with base units taken from the dialog's font, so the layout scales with the
 * font. DoModal puts m_text into the text area and centres it through OnInitDialog before running
 * exec. OK ends the dialog with IDOK; Cancel and reject end it with IDCANCEL.
 */
#include "ui_common/cmessagedlg.h"

#include "ui_common/dialog_units.h"
#include "settings/text_lookup.h"

#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Positions in dialog units of the two templates (client area 162 x 67).
struct MessageTemplate {
    QRect text;
    QRect ok;
    QRect cancel;  // empty: no Cancel button
};

constexpr QSize kClientUnits(162, 67);

MessageTemplate TemplateOf(int templateId)
{
    if (templateId == CMessageDlg::IDD_OK_CANCEL)
        return {QRect(0, 15, 162, 22), QRect(21, 45, 50, 17), QRect(86, 44, 50, 18)};
    return {QRect(0, 13, 162, 24), QRect(57, 43, 50, 19), QRect()};
}

}  // namespace

CMessageDlg::CMessageDlg(int templateId, QWidget* parent)
    : QDialog(parent),
      m_templateId(templateId == IDD_OK_CANCEL ? IDD_OK_CANCEL : IDD_OK)
{
    setObjectName(QStringLiteral("CMessageDlg"));
    setWindowTitle(QStringLiteral("Lensora Pro"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const DialogBaseUnits base = BaseUnitsOf(fontMetrics());
    const MessageTemplate layout = TemplateOf(m_templateId);
    // The whole client area is fixed at 162 x 67 dialog units converted to pixels, so the window
    // cannot be resized.
    setFixedSize(DialogUnitsToPixels(QRect(QPoint(0, 0), kClientUnits), base).size());

    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("c%1").arg(IDC_TEXT));
    m_edit->setReadOnly(true);
    m_edit->setAcceptRichText(false);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edit->setLineWrapMode(QTextEdit::WidgetWidth);
    m_edit->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_edit->setFocusPolicy(Qt::StrongFocus);
    m_edit->setGeometry(DialogUnitsToPixels(layout.text, base));

    m_ok = new QPushButton(LookUpText(QStringLiteral("OK"), kTextCapacity, QStringLiteral("OK")),
                           this);
    m_ok->setObjectName(QStringLiteral("c%1").arg(IDOK));
    m_ok->setDefault(true);
    m_ok->setGeometry(DialogUnitsToPixels(layout.ok, base));
    // done(IDOK) makes exec return IDOK rather than QDialog::Accepted.
    connect(m_ok, &QPushButton::clicked, this, [this] { done(IDOK); });

    if (!layout.cancel.isEmpty()) {
        m_cancel = new QPushButton(
            LookUpText(QStringLiteral("Cancel"), kTextCapacity, QStringLiteral("Cancel")), this);
        m_cancel->setObjectName(QStringLiteral("c%1").arg(IDCANCEL));
        // Auto-default is turned off so that focus on Cancel does not make it the button Enter
        // presses; OK remains the default.
        m_cancel->setAutoDefault(false);
        m_cancel->setGeometry(DialogUnitsToPixels(layout.cancel, base));
        connect(m_cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    }
    setTabOrder(m_edit, m_ok);
    if (m_cancel != nullptr)
        setTabOrder(m_ok, m_cancel);
}

int CMessageDlg::DoModal()
{
    // OnInitDialog runs first, so the text shown is m_text as it stands when DoModal is called.
    OnInitDialog();
    return exec();
}

bool CMessageDlg::OnInitDialog()
{
    m_edit->setPlainText(m_text);
    // Every paragraph centred.
    QTextCursor cursor(m_edit->document());
    // The whole document is selected so the merged alignment reaches every paragraph, not only the
    // one at the cursor.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(format);
    return true;
}

QPushButton* CMessageDlg::Button(int id) const
{
    switch (id) {
    case IDOK: return m_ok;
    // In the OK-only template no Cancel button is created, so the stored pointer is returned as it
    // is.
    case IDCANCEL: return m_cancel;
    default: return nullptr;
    }
}

void CMessageDlg::reject()
{
    // Escape and the close button go through reject in QDialog, so they end the dialog with the
    // same IDCANCEL as the Cancel button instead of QDialog::Rejected.
    done(IDCANCEL);
}
