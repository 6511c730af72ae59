/*
 * Builds the pen settings dialog by hand. Every control is placed from a rectangle in dialog
 * units, converted to pixels with the base units of the dialog's font, and named "c" followed by
 * its id so that Control can find it. Check boxes serve as choice groups, kept to one checked box
 * by CheckOnly. Each choice goes into g_settings at once. Colour, units, decimals and the label
 * font are also written to the store at once, while width and line type are written only by
 * accept, after the width check. DoModal runs OnInitDialog before exec to load current values and
 * texts. An overlay above the preview group box draws a line with the current pen.
 */
#include "settings/ui/csettingdlg.h"

#include "resources/ids.h"
#include "settings/color_ref.h"
#include "settings/dialog_int.h"
#include "settings/log_font_qt.h"
#include "settings/measure_pen.h"
#include "settings/measure_settings.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"
#include "settings/ui/clabelfontdlg.h"
#include "ui_common/dialog_units.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace {

// Texts of this dialog are looked up into 64-unit buffers.
constexpr int kSettingTextCapacity = 64;
// Range of the spin control and of the check in accept.
constexpr int kMinWidth = 1;
constexpr int kMaxWidth = 3;

// Same order as kUnits and kDecimals, so the index of a clicked box selects its value: box 1 of
// kDecimals, "0.001", gives 3 decimals.
const std::array<const char16_t*, 4> kUnitTexts = {u"mm", u"cm", u"mil", u"inch"};
constexpr std::array<int, 4> kDecimalValues = {2, 3, 4, 5};

// Template 201 in dialog units.
constexpr QSize kDialogSize(232, 196);

// One control: its id (which also gives its object name through Name), its default text and its
// rectangle in dialog units.
struct Placed {
    int id;
    const char* text;
    QRect units;
};

// This order fixes m_groups: index 3 is the preview box used by PreviewLine and the overlay, and
// OnInitDialog retitles the groups by index.
constexpr Placed kGroups[6] = {
    {IDC_LINE_TYPE_GROUP, "Line Type", QRect(7, 5, 104, 86)},
    {IDC_LINE_COLOUR_GROUP, "Line Colour", QRect(119, 5, 106, 32)},
    {IDC_LINE_WIDTH_GROUP, "Line Width", QRect(119, 41, 106, 32)},
    {IDC_LINE_PREVIEW_GROUP, "Line Preview", QRect(7, 95, 218, 28)},
    {IDC_UNITS_GROUP, "Units", QRect(7, 127, 104, 42)},
    {IDC_DECIMAL_GROUP, "Decimal", QRect(119, 127, 106, 42)},
};
constexpr Placed kLineTypes[5] = {
    {IDC_SOLID_LINE, "Solid Line", QRect(15, 17, 90, 10)},
    {IDC_DASH_LINE, "Dash Line", QRect(15, 31, 90, 10)},
    {IDC_DOT_LINE, "Dot Line", QRect(15, 45, 90, 10)},
    {IDC_DASHDOT_LINE, "DashDot Line1", QRect(15, 59, 90, 10)},
    {IDC_DASHDOTDOT_LINE, "DashDot Line2", QRect(15, 73, 90, 10)},
};
constexpr Placed kUnits[4] = {
    {IDC_UNIT_MM, "mm", QRect(15, 139, 40, 10)},
    {IDC_UNIT_CM, "cm", QRect(60, 139, 40, 10)},
    {IDC_UNIT_MIL, "mil", QRect(15, 153, 40, 10)},
    {IDC_UNIT_INCH, "inch", QRect(60, 153, 40, 10)},
};
constexpr Placed kDecimals[4] = {
    {IDC_DECIMALS_2, "0.01", QRect(127, 139, 45, 10)},
    {IDC_DECIMALS_3, "0.001", QRect(175, 139, 45, 10)},
    {IDC_DECIMALS_4, "0.0001", QRect(127, 153, 45, 10)},
    {IDC_DECIMALS_5, "0.00001", QRect(175, 153, 48, 10)},
};
constexpr QRect kColourButton(127, 16, 60, 14);
constexpr QRect kWidthEdit(127, 53, 40, 12);
constexpr QRect kWidthSpin(167, 53, 11, 12);
constexpr QRect kFontButton(7, 176, 50, 14);
constexpr QRect kOkButton(119, 176, 50, 14);
constexpr QRect kCancelButton(175, 176, 50, 14);

// Paints the preview line above group box 1010, whose panel would otherwise cover it.
class PreviewLineOverlay : public QWidget {
public:
    PreviewLineOverlay(QWidget* parent, std::function<QLine()> line)
        : QWidget(parent), m_line(std::move(line))
    {
        // Clicks pass through to the controls below, and with no system background the group box
        // stays visible around the line.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // PreviewLine gives dialog coordinates, and shifting by the overlay's position maps them
        // into the overlay: with the overlay at (14,200), the dialog point (34,220) is drawn at
        // (20,20).
        painter.translate(-pos());
        const QPen pen =
            MeasurePen(g_settings.lineType, g_settings.lineWidth, g_settings.lineColor);
        painter.setPen(pen);
        // The line is asked for at every paint, so it follows the current geometry of the group
        // box.
        const QLine line = m_line();
        // The end point is not part of a one-pixel line.
        if (pen.width() <= 1)
            painter.drawLine(line.p1(), line.p2() - QPoint(1, 0));
        else
            painter.drawLine(line);
    }

private:
    std::function<QLine()> m_line;
};

QString Name(int id)
{
    // An id of 1 gives "c1"; Control finds controls by this name.
    return QStringLiteral("c%1").arg(id);
}

QString Look(const char* key, const char* defaultText)
{
    return LookUpText(QString::fromLatin1(key), kSettingTextCapacity,
                      QString::fromLatin1(defaultText));
}

template <typename Widget>
Widget* Place(Widget* widget, int id, const QRect& units, DialogBaseUnits base)
{
    widget->setObjectName(Name(id));
    widget->setGeometry(DialogUnitsToPixels(units, base));
    return widget;
}

}  // namespace

CSettingDlg::CSettingDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CSettingDlg"));
    setWindowTitle(QStringLiteral("Setting"));
    m_widthValue = 2;
    g_settings.lineWidth = 2;
    CreateControls();
}

CSettingDlg::~CSettingDlg() = default;

void CSettingDlg::CreateControls()
{
    // The base units come from the dialog's font, so the whole layout scales with that font;
    // setFixedSize keeps the converted size.
    const DialogBaseUnits base = BaseUnitsOf(fontMetrics());
    setFixedSize(DialogUnitsToPixels(QRect(QPoint(0, 0), kDialogSize), base).size());

    for (int i = 0; i < 6; ++i)
        m_groups[i] = Place(new QGroupBox(QString::fromLatin1(kGroups[i].text), this),
                            kGroups[i].id, kGroups[i].units, base);
    for (int i = 0; i < 5; ++i) {
        m_lineTypes[i] = Place(new QCheckBox(QString::fromLatin1(kLineTypes[i].text), this),
                               kLineTypes[i].id, kLineTypes[i].units, base);
        // Capturing i gives each box its own index.
        connect(m_lineTypes[i], &QCheckBox::clicked, this, [this, i] { OnLineType(i); });
    }
    m_colourButton = Place(new QPushButton(QStringLiteral("Colour"), this), IDC_LINE_COLOUR,
                           kColourButton, base);
    connect(m_colourButton, &QPushButton::clicked, this, &CSettingDlg::OnColour);

    m_widthEdit = Place(new QLineEdit(this), IDC_LINE_WIDTH, kWidthEdit, base);
    m_widthSpin = Place(new QSpinBox(this), IDC_LINE_WIDTH_SPIN, kWidthSpin, base);
    // The up-down control shows only its arrows; edit 1019 is its buddy.
    if (auto* spinText = m_widthSpin->findChild<QLineEdit*>())
        spinText->setVisible(false);
    m_widthSpin->setFrame(false);
    connect(m_widthEdit, &QLineEdit::textChanged, this, &CSettingDlg::OnWidthChange);
    // Arrow steps write into the edit, whose textChanged then runs OnWidthChange. That sets the
    // spin with its signals blocked, so the two controls do not trigger each other again.
    connect(m_widthSpin, &QSpinBox::valueChanged, this,
            [this](int value) { m_widthEdit->setText(QString::number(value)); });

    for (int i = 0; i < 4; ++i) {
        m_units[i] = Place(new QCheckBox(QString::fromLatin1(kUnits[i].text), this),
                           kUnits[i].id, kUnits[i].units, base);
        connect(m_units[i], &QCheckBox::clicked, this, [this, i] { OnUnit(i); });
        m_decimals[i] = Place(new QCheckBox(QString::fromLatin1(kDecimals[i].text), this),
                              kDecimals[i].id, kDecimals[i].units, base);
        connect(m_decimals[i], &QCheckBox::clicked, this, [this, i] { OnDecimals(i); });
    }

    m_preview = new PreviewLineOverlay(this, [this] { return PreviewLine(); });
    // Same rectangle as group 3, and raised so that it paints above the group box created earlier.
    m_preview->setGeometry(m_groups[3]->geometry());
    m_preview->raise();

    m_fontButton = Place(new QPushButton(QStringLiteral("Font"), this), IDC_SETTING_FONT,
                         kFontButton, base);
    connect(m_fontButton, &QPushButton::clicked, this, &CSettingDlg::OnFont);
    m_ok = Place(new QPushButton(QStringLiteral("OK"), this), 1, kOkButton, base);
    // Enter activates OK, which runs the width check in accept.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CSettingDlg::accept);
    m_cancel = Place(new QPushButton(QStringLiteral("Cancel"), this), 2, kCancelButton, base);
    connect(m_cancel, &QPushButton::clicked, this, &CSettingDlg::reject);
}

int CSettingDlg::DoModal()
{
    // Runs at every DoModal, so a dialog shown again reloads width, type, unit and decimals, and
    // takes its texts from the current language file.
    OnInitDialog();
    return exec();
}

bool CSettingDlg::OnInitDialog()
{
    // Signals are blocked so the clamped spin value does not overwrite the edit: a width of 5
    // shows 3 in the spin and "5" in the edit, which accept would then refuse.
    m_widthSpin->blockSignals(true);
    m_widthSpin->setRange(kMinWidth, kMaxWidth);
    m_widthSpin->setValue(std::clamp(g_settings.lineWidth, kMinWidth, kMaxWidth));
    m_widthSpin->blockSignals(false);
    m_widthEdit->setText(QString::number(g_settings.lineWidth));

    // The stored type is shown only for a width of 1; for a wider pen the solid box is checked.
    // For example, width 2 with type 3 checks box 0.
    const int styleIndex = g_settings.lineWidth == 1 ? g_settings.lineType : 0;
    for (int i = 0; i < 5; ++i)
        m_lineTypes[i]->setChecked(i == styleIndex);

    ReadUnitSettings();
    const std::u16string_view unit = g_settings.UnitText();
    const auto unitAt = std::find(kUnitTexts.begin(), kUnitTexts.end(), unit);
    // An unknown unit text checks "mm", and an unknown decimals value checks the last box,
    // "0.00001". Only the boxes change; g_settings keeps the values as read.
    CheckOnly(m_units, 4, unitAt == kUnitTexts.end() ? 0 : int(unitAt - kUnitTexts.begin()));
    const auto decimalsAt =
        std::find(kDecimalValues.begin(), kDecimalValues.end(), g_settings.decimals);
    CheckOnly(m_decimals, 4,
              decimalsAt == kDecimalValues.end() ? 3 : int(decimalsAt - kDecimalValues.begin()));

    setWindowTitle(Look("PenSetting", "Pen setting"));
    m_groups[0]->setTitle(Look("LineType", "Line Type"));
    m_lineTypes[0]->setText(Look("SolidLine", "Solid Line"));
    m_lineTypes[1]->setText(Look("DashLine", "Dash Line"));
    m_lineTypes[2]->setText(Look("DotLine", "Dot Line"));
    m_lineTypes[3]->setText(Look("DashDotLine", "DotDash Line1"));
    m_lineTypes[4]->setText(Look("DashDotDotLine", "DotDash Line2"));
    m_groups[1]->setTitle(Look("LineColour", "Line Colour"));
    m_colourButton->setText(Look("Colour", "Colour"));
    m_groups[2]->setTitle(Look("LineWidth", "Line Width"));
    m_groups[3]->setTitle(Look("LinePriview", "Priview"));
    m_groups[4]->setTitle(Look("Units", "Units"));
    m_groups[5]->setTitle(Look("Decimal", "Decimal"));
    m_fontButton->setText(Look("Font", "Font"));
    return true;
}

QWidget* CSettingDlg::Control(int id) const
{
    return findChild<QWidget*>(Name(id), Qt::FindDirectChildrenOnly);
}

void CSettingDlg::CheckOnly(QCheckBox* const* group, int count, int index)
{
    // Checks exactly the box at index; an index outside 0..count-1 leaves every box unchecked.
    for (int i = 0; i < count; ++i)
        group[i]->setChecked(i == index);
}

QLine CSettingDlg::PreviewLine() const
{
    const QRect box = m_groups[3]->geometry();
    const int left = box.x();
    const int right = box.x() + box.width();
    // The middle of the box's framed area: a Qt group box puts its title above the frame (the
    // contents rectangle starts below it), where the platform's box draws it on the frame.
    const QRect framed = m_groups[3]->contentsRect().translated(box.topLeft());
    const int top = framed.y();
    const int bottom = framed.y() + framed.height();
    // With a framed area from y 120 to 140 and a box at x 7 of width 300, the line runs from
    // (17,130) to (297,130).
    const int middle = top + (bottom - top) / 2;
    return QLine(left + 10, middle, right - 10, middle);
}

void CSettingDlg::OnLineType(int index)
{
    // Only g_settings changes here; accept stores the type. Checking the box again after the click
    // matters, since clicking a checked box unchecks it.
    g_settings.lineType = index;
    update();
    CheckOnly(m_lineTypes, 5, index);
}

void CSettingDlg::OnWidthChange()
{
    update();
    // Text that is not an integer sets the width to 0. A number outside 1..3 is kept in g_settings
    // as typed, while the spin shows the nearest bound.
    const std::optional<int32_t> width = ParseDialogInt(m_widthEdit->text());
    g_settings.lineWidth = width.value_or(0);
    if (width) {
        // The up-down control continues from the typed width.
        m_widthSpin->blockSignals(true);
        m_widthSpin->setValue(std::clamp<int32_t>(*width, kMinWidth, kMaxWidth));
        m_widthSpin->blockSignals(false);
    }
}

void CSettingDlg::OnColour()
{
    QColorDialog chooser(QColorFromColorRef(g_settings.lineColor), this);
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    if (chooser.exec() != QDialog::Accepted)
        return;
    // Stored at once, whether the dialog is later closed with OK or Cancel.
    g_settings.lineColor = ColorRefFromQColor(chooser.selectedColor());
    WriteLineColor();
    update();
}

void CSettingDlg::OnUnit(int index)
{
    g_settings.SetUnit(kUnitTexts[size_t(index)]);
    // WriteUnitSettings stores unit and decimals together, so each click writes both.
    WriteUnitSettings();
    CheckOnly(m_units, 4, index);
}

void CSettingDlg::OnDecimals(int index)
{
    g_settings.decimals = kDecimalValues[size_t(index)];
    // Writes the unit along with the decimals, as OnUnit does.
    WriteUnitSettings();
    CheckOnly(m_decimals, 4, index);
}

void CSettingDlg::OnFont()
{
    // The chooser is preset from the current label font and text colour.
    CLabelFontDlg chooser(FontFromLogFont(g_settings.labelFont),
                          QColorFromColorRef(g_settings.textColor), this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    m_font.reset();
    // After OK in the chooser, font and colour are stored at once; SaveLabelFont also sets
    // fontSize from the font's height.
    g_settings.labelFont = LogFontFromFont(chooser.SelectedFont());
    m_font = FontFromLogFont(g_settings.labelFont);
    g_settings.textColor = ColorRefFromQColor(chooser.SelectedColour());
    WriteTextColor();
    SaveLabelFont();
}

void CSettingDlg::accept()
{
    // A width outside 1..3 is refused before anything is stored.
    const std::optional<int32_t> width = ParseDialogInt(m_widthEdit->text());
    // A refused width keeps the dialog open with the edit selected for correction, and nothing is
    // written.
    if (!width || *width < kMinWidth || *width > kMaxWidth) {
        QMessageBox message(QMessageBox::Warning, windowTitle(),
                            LookUpText(QStringLiteral("WidthRange"), kTextCapacity,
                                       QStringLiteral("Please enter an integer between 1 and 3.")),
                            QMessageBox::Ok, this);
        message.exec();
        m_widthEdit->setFocus();
        m_widthEdit->selectAll();
        return;
    }
    // Width and type are written only after the check; colour, units and font were written when
    // they were chosen.
    m_widthValue = *width;
    WriteLineWidth();
    WriteLineType();
    QDialog::accept();
}

void CSettingDlg::done(int result)
{
    // accept and reject both end here, so m_font is released however the dialog closes.
    m_font.reset();
    QDialog::done(result);
}
