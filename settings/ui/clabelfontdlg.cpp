/*
 * Builds a dialog that embeds a non-native font panel as a plain child widget and adds a colour
 * button with a swatch for the label colour. The font is read from the panel whenever SelectedFont
 * is called. The colour is kept in m_colour, changed only by an accepted colour chooser and shown
 * in the swatch by ShowColour. Callers read both after exec returns.
 */
#include "settings/ui/clabelfontdlg.h"

#include "settings/text_lookup.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Texts of the settings dialog are looked up into 64-unit buffers.
constexpr int kSettingTextCapacity = 64;

}  // namespace

CLabelFontDlg::CLabelFontDlg(const QFont& font, const QColor& colour, QWidget* parent)
    : QDialog(parent), m_colour(colour)
{
    setObjectName(QStringLiteral("CLabelFontDlg"));
    setWindowTitle(LookUpText(QStringLiteral("Font"), kSettingTextCapacity, QStringLiteral("Font")));

    m_panel = new QFontDialog(this);
    // NoButtons because the dialog's own button box supplies OK and Cancel. The Qt::Widget flag
    // then makes the panel a child that is laid out with the other controls, not a separate
    // window.
    m_panel->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_panel->setWindowFlags(Qt::Widget);
    // Inside this dialog the panel is no window: no resize grip in the middle of the dialog.
    m_panel->setSizeGripEnabled(false);
    m_panel->setCurrentFont(font);

    m_colourButton = new QPushButton(
        LookUpText(QStringLiteral("Colour"), kSettingTextCapacity, QStringLiteral("Colour")), this);
    m_colourButton->setObjectName(QStringLiteral("labelColour"));
    m_swatch = new QLabel(this);
    m_swatch->setObjectName(QStringLiteral("labelColourSwatch"));
    m_swatch->setFixedSize(40, 20);
    m_swatch->setFrameShape(QFrame::Box);
    // Needed for the swatch to paint the Window colour of its palette, which ShowColour sets.
    m_swatch->setAutoFillBackground(true);
    ShowColour();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(m_colourButton);
    colourRow->addWidget(m_swatch);
    colourRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);

    connect(m_colourButton, &QPushButton::clicked, this, &CLabelFontDlg::OnColour);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QFont CLabelFontDlg::SelectedFont() const
{
    return m_panel->currentFont();
}

void CLabelFontDlg::OnColour()
{
    QColorDialog chooser(m_colour, this);
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    // Cancelling the chooser leaves m_colour and the swatch as they were.
    if (chooser.exec() != QDialog::Accepted)
        return;
    m_colour = chooser.selectedColor();
    ShowColour();
}

void CLabelFontDlg::ShowColour()
{
    QPalette palette = m_swatch->palette();
    palette.setColor(QPalette::Window, m_colour);
    m_swatch->setPalette(palette);
}
