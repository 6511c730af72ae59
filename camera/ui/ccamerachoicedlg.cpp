/*
 * Shows the camera names in a list with OK and Cancel buttons, whose labels come from the text
 * lookup with English fallbacks. The overridden accept reads the list's current row into m_chosen
 * and closes the dialog only when a row is chosen, so after exec Chosen gives the chosen entry.
 */
#include "camera/ui/ccamerachoicedlg.h"

#include "settings/text_lookup.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CCameraChoiceDlg::CCameraChoiceDlg(const QStringList& names, int selected, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("cameraChoice"));
    setWindowTitle(LookUpText(QStringLiteral("ChooseCamera"), kTextCapacity,
                              QStringLiteral("Choose a camera")));
    m_list = new QListWidget(this);
    m_list->addItems(names);
    // A selected value outside the list leaves no current row, so OK does nothing until the user
    // clicks an entry.
    if (selected >= 0 && selected < names.size())
        m_list->setCurrentRow(selected);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(LookUpText(QStringLiteral("OK"), kTextCapacity, QStringLiteral("OK")),
                              QDialogButtonBox::AcceptRole);
    buttons->addButton(LookUpText(QStringLiteral("Cancel"), kTextCapacity,
                                  QStringLiteral("Cancel")),
                       QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click on a camera chooses it.
    connect(m_list, &QListWidget::itemActivated, this, [this] { accept(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

void CCameraChoiceDlg::accept()
{
    // m_chosen is set before the check, so a refused OK leaves it at -1 and the dialog stays open.
    m_chosen = m_list->currentRow();
    if (m_chosen < 0)
        return;
    QDialog::accept();
}
