#include "app/caboutdlg.h"

#include "app/program_version.h"
#include "resources/ids.h"
#include "settings/text_lookup.h"
#include "ui_common/dialog_units.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

// Makes a plain-text label named "c" plus its id, placed by converting units (dialog units) to
// pixels with base; parent owns it.
QLabel* MakeStatic(QWidget* parent, int id, const QString& text, const QRect& units,
               DialogBaseUnits base)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("c%1").arg(id));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(DialogUnitsToPixels(units, base));
    return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("About Lensora Pro"));
    // Base units come from this dialog's own font metrics, so every size and position below scales
    // with the font.
    const DialogBaseUnits base = BaseUnitsOf(fontMetrics());
    const QRect client = DialogUnitsToPixels(QRect(0, 0, 237, 99), base);
    setFixedSize(client.size());

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon128"));
    // The icon is a fixed 32 by 32 pixels, unlike the other controls; only its top-left corner is
    // converted from dialog units.
    icon->setPixmap(QIcon(QStringLiteral(":/icons/lensora.svg")).pixmap(32, 32));
    icon->move(DialogUnitsToPixels(QRect(7, 21, 0, 0), base).topLeft());
    icon->resize(32, 32);

    m_product = MakeStatic(this, IDC_ABOUT_PRODUCT,
                         QStringLiteral("Lensora Pro for Portable microscope camera"),
                         QRect(35, 16, 198, 11), base);
    m_version = MakeStatic(this, IDC_ABOUT_VERSION, QString(),
                         QRect(35, 37, 193, 10), base);
    m_copyright = MakeStatic(this, IDC_ABOUT_COPYRIGHT, QString(), QRect(35, 57, 193, 10), base);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("c1"));
    ok->setDefault(true);
    ok->setGeometry(DialogUnitsToPixels(QRect(180, 73, 50, 19), base));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

int CAboutDlg::DoModal()
{
    // Texts are filled before exec, so the box opens already translated.
    OnInitDialog();
    return exec();
}

bool CAboutDlg::OnInitDialog()
{
    setWindowTitle(LookUpText(QStringLiteral("About Lensora"), kTextCapacity,
                              QStringLiteral("About Lensora")));
    // The language file's text holds %1 where the version number goes.
    QString version = LookUpText(QStringLiteral("About Version"), kTextCapacity,
                                 QStringLiteral("Version: %1"));
    // Every %1 in the looked-up text is replaced, not only the first; a language text without %1
    // shows no version number.
    version.replace(QLatin1String("%1"), AboutVersionNumber(ProgramVersion()));
    m_version->setText(version);
    m_copyright->setText(LookUpText(QStringLiteral("About Copyright"), kTextCapacity,
                                    QStringLiteral("Copyright (C) Brevantix. All rights reserved.")));
    return true;
}

QLabel* CAboutDlg::Static(int id) const
{
    switch (id) {
    case IDC_ABOUT_PRODUCT: return m_product;
    case IDC_ABOUT_VERSION: return m_version;
    case IDC_ABOUT_COPYRIGHT: return m_copyright;
    default: return nullptr;
    }
}
