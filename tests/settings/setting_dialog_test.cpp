// The settings dialog offscreen, driven by real clicks and typing: what each choice does to
// the settings record, what is stored and when (store file values, "Measurefont.ini"), the
// preview line's pixels, the refusal of a width outside 1..3, and a store that cannot be
// written.
#include "settings/color_ref.h"
#include "settings/log_font_qt.h"
#include "settings/log_font_record.h"
#include "settings/measure_settings.h"
#include "settings/registry_store.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"
#include "settings/ui/clabelfontdlg.h"
#include "settings/ui/csettingdlg.h"
#include "resources/ids.h"
#include "tests/settings/settings_test_files.h"
#include "tests/support/when_modal.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <memory>

namespace {

// The store key under which the dialog keeps the line width, line type, line colour, text colour
// and font size; kUnitsKey holds "unit" and "decimal".
const QString kFontKey = QStringLiteral("SOFTWARE\\Brevantix\\font");
const QString kUnitsKey = QStringLiteral("SOFTWARE\\Brevantix\\Units");

// Builds the four bytes a dword value holds in the store, lowest byte first, so it compares
// directly with raw store data; 2 gives 02 00 00 00.
QByteArray Dword(uint32_t value)
{
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

// "unit" as stored after a click: the text, its terminator and zero units, 12 bytes.
QByteArray UnitBytes(const char* text)
{
    QByteArray bytes;
    // Each ASCII character becomes one UTF-16LE unit: the character and a zero byte.
    for (const char* c = text; *c != '\0'; ++c)
        bytes.append(*c).append('\0');
    // Pads with zero bytes up to 12, which covers the terminator and the unused units; "mil" gives
    // 6 text bytes and 6 zeros, "inch" 8 and 4.
    bytes.append(12 - bytes.size(), '\0');
    return bytes;
}

// The LOGFONT line of the label font file for a record: 92 bytes as upper-case hex digits
// and their sum modulo 256.
QByteArray FontLine(const LogFontW& record)
{
    const auto bytes = LogFontToBytes(record);
    QByteArray digits;
    unsigned sum = 0;
    for (uint8_t b : bytes) {
        // QByteArray::number drops leading zeros, so each nibble is converted on its own to keep
        // two digits per byte; 0x08 gives "08" and 0xE8 gives "E8".
        digits += QByteArray::number(b >> 4, 16).toUpper() + QByteArray::number(b & 15, 16).toUpper();
        sum += b;
    }
    // The check is the low byte of the byte sum, written as two more digits, so 92 bytes give 184
    // digits plus 2, 186 in all.
    const uint8_t check = uint8_t(sum & 0xFF);
    digits += QByteArray::number(check >> 4, 16).toUpper() +
              QByteArray::number(check & 15, 16).toUpper();
    return "LOGFONT=" + digits;
}

// Counts how many of count pixels equal colour, starting at from and moving by step each time; a
// step of (1, 0) measures along a row, a step of (0, 1) measures down a column.
int CountColour(const QImage& image, QRgb colour, QPoint from, QPoint step, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const QPoint at = from + step * i;
        if (image.pixel(at) == colour)
            ++n;
    }
    return n;
}

}  // namespace

class SettingDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets a fresh directory, and both the store and the label font file are pointed
        // into it, so no test sees another's writes.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_storePath = m_dir->filePath(QStringLiteral("registry.ini"));
        m_fontPath = m_dir->filePath(QStringLiteral("Measurefont.ini"));
        SetSettingsStorePath(m_storePath);
        SetLabelFontPath(m_fontPath);
        // Writes the first-start store, so Stored finds the defaults (Linewidth 2, Linetype 0,
        // unit "mm") before the dialog changes anything.
        EnsureSettingsKey();
        // g_settings and g_langFile are globals shared by every test, so they are reset here and
        // again in cleanup.
        g_settings = MeasureSettings{};
        g_langFile.clear();
    }
    void cleanup()
    {
        // Empty paths restore the default locations before the directory and its files are
        // deleted.
        SetSettingsStorePath(QString());
        SetLabelFontPath(QString());
        g_settings = MeasureSettings{};
        g_langFile.clear();
        m_dir.reset();
    }

    void buildingResetsTheWidthAndOkStoresWidthAndStyle()
    {
        g_settings.lineWidth = 1;
        g_settings.lineType = 2;
        // Building the dialog sets the width to 2, here from 1, and shows it in the edit.
        std::unique_ptr<CSettingDlg> dlg = Open();
        QCOMPARE(g_settings.lineWidth, 2);
        QCOMPARE(Edit(dlg)->text(), QStringLiteral("2"));
        // A wider pen draws solid, so "Solid Line" is marked; the style itself stays.
        QCOMPARE(CheckedOf(dlg, IDC_SOLID_LINE, 5), QList<int>{IDC_SOLID_LINE});
        QCOMPARE(g_settings.lineType, 2);
        // Building stores nothing: Linetype still holds its first-start 0.
        QCOMPARE(Stored(kFontKey, "Linetype"), Dword(0));

        // Control id 1 acts as OK: it accepts and hides the dialog, and only then are width and
        // style written.
        QTest::mouseClick(Button(dlg, 1), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QVERIFY(!dlg->isVisible());
        QCOMPARE(Stored(kFontKey, "Linewidth"), Dword(2));
        QCOMPARE(Stored(kFontKey, "Linetype"), Dword(2));
    }

    void widthOneShowsTheStyleBox()
    {
        // Construction alone sets the width to 2; OnInitDialog uses whatever width is present when
        // it runs, so setting 1 in between makes the style boxes count.
        std::unique_ptr<CSettingDlg> dlg = std::make_unique<CSettingDlg>();
        g_settings.lineWidth = 1;  // as if changed after construction
        g_settings.lineType = 3;
        dlg->OnInitDialog();
        // Type code 3 marks the dash-dot box alone.
        QCOMPARE(CheckedOf(dlg, IDC_SOLID_LINE, 5), QList<int>{IDC_DASHDOT_LINE});
        g_settings.lineType = 9;  // no box for an unknown code
        dlg->OnInitDialog();
        // Code 9 matches none of the five style boxes, so all stay unchecked.
        QCOMPARE(CheckedOf(dlg, IDC_SOLID_LINE, 5), QList<int>{});
    }

    void textsComeFromTheLanguageFileCutTo63()
    {
        const QString longText(200, QChar(u'x'));
        const QString path = m_dir->filePath(QStringLiteral("lang.ini"));
        // The language file has one section with CRLF line ends: LineType gets 200 characters and
        // PenSetting a short word.
        QVERIFY(WriteAll(path, ("[Kelvarin]\r\nLineType=" + longText + "\r\nPenSetting=Stift\r\n")
                                   .toUtf8()));
        // Set before Open, because the texts are read while the dialog is built.
        g_langFile = path;
        std::unique_ptr<CSettingDlg> dlg = Open();
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Stift"));
        // The 200 characters are cut to the first 63.
        QCOMPARE(Group(dlg, IDC_LINE_TYPE_GROUP)->title(), longText.left(63));
        // Keys missing from the file give the defaults; the unit boxes keep their own texts.
        QCOMPARE(Group(dlg, IDC_LINE_PREVIEW_GROUP)->title(), QStringLiteral("Priview"));
        QCOMPARE(Box(dlg, IDC_DASHDOTDOT_LINE)->text(), QStringLiteral("DotDash Line2"));
        QCOMPARE(Box(dlg, IDC_UNIT_MIL)->text(), QStringLiteral("mil"));
        QCOMPARE(Box(dlg, IDC_DECIMALS_4)->text(), QStringLiteral("0.0001"));
        QCOMPARE(Button(dlg, IDC_SETTING_FONT)->text(), QStringLiteral("Font"));
        QCOMPARE(Button(dlg, IDC_LINE_COLOUR)->text(), QStringLiteral("Colour"));
    }

    void dottedStyleAtWidthOneIsPreviewedAndStoredOnOk()
    {
        std::unique_ptr<CSettingDlg> dlg = Open();
        // The default line colour 0x000000FF keeps red in its lowest byte, so the preview draws
        // pure red.
        const QRgb red = qRgb(255, 0, 0);
        const QLine line = dlg->PreviewLine();
        // The preview line is horizontal, so dx is the number of pixels along its row from p1.
        const int length = line.dx();

        // Clicking the dot box sets type code 2 and unmarks the other styles.
        ClickBox(dlg, IDC_DOT_LINE);
        QCOMPARE(g_settings.lineType, 2);
        QCOMPARE(CheckedOf(dlg, IDC_SOLID_LINE, 5), QList<int>{IDC_DOT_LINE});
        QCOMPARE(Stored(kFontKey, "Linetype"), Dword(0));  // not stored before OK
        // Width 2: still solid, two rows.
        QImage image = Shot(dlg);
        // At width 2 every pixel along the row is red, so the dot style has no effect yet.
        QCOMPARE(CountColour(image, red, line.p1(), QPoint(1, 0), length), length);

        TypeWidth(dlg, QStringLiteral("1"));
        QCOMPARE(g_settings.lineWidth, 1);
        image = Shot(dlg);
        // At width 1 the dot style shows: only part of the row is red.
        const int dots = CountColour(image, red, line.p1(), QPoint(1, 0), length);
        // The bounds accept a dot pattern without fixing its exact spacing; the count is printed
        // on failure.
        QVERIFY2(dots > length / 5 && dots < length * 2 / 3, qPrintable(QString::number(dots)));
        // With no red in the rows just above and below, the pen is one pixel thick.
        QCOMPARE(CountColour(image, red, line.p1() + QPoint(0, -1), QPoint(1, 0), length), 0);
        QCOMPARE(CountColour(image, red, line.p1() + QPoint(0, 1), QPoint(1, 0), length), 0);

        QTest::mouseClick(Button(dlg, 1), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(Stored(kFontKey, "Linewidth"), Dword(1));
        QCOMPARE(Stored(kFontKey, "Linetype"), Dword(2));
    }

    void previewThicknessFollowsTheTypedWidth_data()
    {
        // Each row gives the typed text, the width the edit puts into g_settings, and the red rows
        // the preview then draws.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("3") << "3" << 3 << 3;
        // Width 5 is taken into memory and drawn five rows thick, even though OK later refuses it.
        QTest::newRow("5, drawn though refused later") << "5" << 5 << 5;
        // Text, an overflowing number and an empty edit all give width 0; -1 is kept as -1; yet
        // each of them still draws one row.
        QTest::newRow("text") << "abc" << 0 << 1;
        QTest::newRow("minus one") << "-1" << -1 << 1;
        QTest::newRow("too long") << "99999999999" << 0 << 1;
        QTest::newRow("empty") << "" << 0 << 1;
        // Blanks around the digit are ignored, giving width 2.
        QTest::newRow("blanks") << " 2 " << 2 << 2;
    }
    void previewThicknessFollowsTheTypedWidth()
    {
        QFETCH(QString, typed);
        std::unique_ptr<CSettingDlg> dlg = Open();
        TypeWidth(dlg, typed);
        QTEST(g_settings.lineWidth, "width");
        const QLine line = dlg->PreviewLine();
        const QImage image = Shot(dlg);
        // The column starts 10 pixels above the line at its middle and runs 21 pixels down, so a
        // thick pen's rows fall inside it, away from the line's ends.
        const QPoint middle((line.x1() + line.x2()) / 2, line.y1() - 10);
        QTEST(CountColour(image, qRgb(255, 0, 0), middle, QPoint(0, 1), 21), "rows");
    }

    void okRefusesAWidthOutsideOneToThreeWithoutStoringIt_data()
    {
        QTest::addColumn<QString>("typed");
        // Each value is outside 1..3 or not a number; an empty row name is not allowed, so that
        // row is called "empty".
        for (const char* text : {"5", "0", "abc", "-1", "99999999999", ""})
            QTest::newRow(*text ? text : "empty") << QString::fromLatin1(text);
    }
    void okRefusesAWidthOutsideOneToThreeWithoutStoringIt()
    {
        QFETCH(QString, typed);
        std::unique_ptr<CSettingDlg> dlg = Open();
        // The dash style is chosen so a refused OK can be seen to store the style neither.
        ClickBox(dlg, IDC_DASH_LINE);
        TypeWidth(dlg, typed);
        QString message;
        // The message box is modal and would block the click, so the handler is registered first;
        // it records the text and presses Ok, which lets the click return.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            message = box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(Button(dlg, 1), Qt::LeftButton);
        QCOMPARE(message, QStringLiteral("Please enter an integer between 1 and 3."));
        // After the refusal the dialog stays open, with focus back in the edit and the whole typed
        // text selected for correction.
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->focusWidget(), Edit(dlg));
        QCOMPARE(Edit(dlg)->selectedText(), typed);
        // The store still holds the first-start 2 and 0, even though a dash style and a new width
        // are in memory.
        QCOMPARE(Stored(kFontKey, "Linewidth"), Dword(2));
        QCOMPARE(Stored(kFontKey, "Linetype"), Dword(0));

        // Cancel afterwards stores nothing either.
        QTest::mouseClick(Button(dlg, 2), Qt::LeftButton);
        // Control id 2 acts as Cancel and rejects the dialog.
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QCOMPARE(Stored(kFontKey, "Linewidth"), Dword(2));
        QCOMPARE(Stored(kFontKey, "Linetype"), Dword(0));
    }

    void upDownStepsTheWidthWithinOneToThree()
    {
        std::unique_ptr<CSettingDlg> dlg = Open();
        auto* spin = qobject_cast<QSpinBox*>(dlg->Control(IDC_LINE_WIDTH_SPIN));
        QVERIFY(spin != nullptr);
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        // Both arrows are claimed enabled so the style gives a rectangle for each; clicking their
        // centres hits the arrows in any style.
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QPoint up =
            spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin)
                .center();
        const QPoint down =
            spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, spin)
                .center();
        // From the built width 2, one step up gives 3 in both the edit and g_settings.
        QTest::mouseClick(spin, Qt::LeftButton, {}, up);
        QCOMPARE(Edit(dlg)->text(), QStringLiteral("3"));
        QCOMPARE(g_settings.lineWidth, 3);
        // A second step up stays at 3, the upper bound.
        QTest::mouseClick(spin, Qt::LeftButton, {}, up);
        QCOMPARE(Edit(dlg)->text(), QStringLiteral("3"));
        // Three steps down go 3, 2, 1 and then stay at 1, the lower bound.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(spin, Qt::LeftButton, {}, down);
        QCOMPARE(Edit(dlg)->text(), QStringLiteral("1"));
        QCOMPARE(g_settings.lineWidth, 1);
        // Typing continues from the typed width.
        TypeWidth(dlg, QStringLiteral("2"));
        // After 2 is typed, up gives 3, so the spin continues from the typed value rather than
        // from its own last value 1.
        QTest::mouseClick(spin, Qt::LeftButton, {}, up);
        QCOMPARE(Edit(dlg)->text(), QStringLiteral("3"));
    }

    void unitAndDecimalsAreStoredAtOnce()
    {
        std::unique_ptr<CSettingDlg> dlg = Open();
        QCOMPARE(CheckedOf(dlg, IDC_UNIT_MM, 4), QList<int>{IDC_UNIT_MM});
        // First start stores "mm" as 6 bytes: two UTF-16LE units and a terminator.
        QCOMPARE(Stored(kUnitsKey, "unit"), QByteArray("m\0m\0\0\0", 6));

        // A unit click writes at once, with no OK, and in the 12-byte form.
        ClickBox(dlg, IDC_UNIT_MIL);
        QCOMPARE(g_settings.UnitText(), std::u16string_view(u"mil"));
        QCOMPARE(CheckedOf(dlg, IDC_UNIT_MM, 4), QList<int>{IDC_UNIT_MIL});
        QCOMPARE(Stored(kUnitsKey, "unit"), UnitBytes("mil"));
        QCOMPARE(Stored(kUnitsKey, "decimal"), Dword(3));

        ClickBox(dlg, IDC_DECIMALS_4);
        QCOMPARE(g_settings.decimals, 4);
        const QList<int> decimalIds{IDC_DECIMALS_2, IDC_DECIMALS_3, IDC_DECIMALS_4, IDC_DECIMALS_5};
        QCOMPARE(Checked(dlg, decimalIds), QList<int>{IDC_DECIMALS_4});
        QCOMPARE(Stored(kUnitsKey, "decimal"), Dword(4));
        QCOMPARE(Stored(kUnitsKey, "unit"), UnitBytes("mil"));

        // A box already marked stays marked and writes its value again.
        PutStored(kUnitsKey, "decimal", Dword(9));
        ClickBox(dlg, IDC_DECIMALS_4);
        QCOMPARE(Checked(dlg, decimalIds), QList<int>{IDC_DECIMALS_4});
        QCOMPARE(Stored(kUnitsKey, "decimal"), Dword(4));

        ClickBox(dlg, IDC_UNIT_CM);
        // Cancel undoes neither the stored unit nor the one in memory.
        QTest::mouseClick(Button(dlg, 2), Qt::LeftButton);  // Cancel keeps them
        QCOMPARE(Stored(kUnitsKey, "unit"), UnitBytes("cm"));
        QCOMPARE(g_settings.UnitText(), std::u16string_view(u"cm"));
    }

    void unitAndDecimalsBoxesFromTheStore_data()
    {
        // Each row gives the stored unit text and decimal count, and the one unit box and one
        // decimals box expected to be marked.
        QTest::addColumn<QByteArray>("unit");
        QTest::addColumn<uint>("decimals");
        QTest::addColumn<int>("unitBox");
        QTest::addColumn<int>("decimalsBox");
        QTest::newRow("inch, 5") << UnitBytes("inch") << 5u << IDC_UNIT_INCH << IDC_DECIMALS_5;
        QTest::newRow("cm, 2") << UnitBytes("cm") << 2u << IDC_UNIT_CM << IDC_DECIMALS_2;
        // An unknown unit marks the mm box, and 7 decimals mark the five-decimals box.
        QTest::newRow("other, 7") << UnitBytes("yd") << 7u << IDC_UNIT_MM << IDC_DECIMALS_5;
    }
    void unitAndDecimalsBoxesFromTheStore()
    {
        QFETCH(QByteArray, unit);
        QFETCH(uint, decimals);
        QFETCH(int, unitBox);
        QFETCH(int, decimalsBox);
        // Both values are written before Open, because the dialog reads them while it is built.
        PutStored(kUnitsKey, "unit", unit, kRegSz);
        PutStored(kUnitsKey, "decimal", Dword(decimals));
        std::unique_ptr<CSettingDlg> dlg = Open();
        QCOMPARE(CheckedOf(dlg, IDC_UNIT_MM, 4), QList<int>{unitBox});
        const QList<int> decimalIds{IDC_DECIMALS_2, IDC_DECIMALS_3, IDC_DECIMALS_4, IDC_DECIMALS_5};
        QCOMPARE(Checked(dlg, decimalIds), QList<int>{decimalsBox});
    }

    void colourChooserPresetAndConfirmed()
    {
        // The colour value keeps red in its lowest byte, so 0x00112233 presets the chooser with
        // red 0x33, green 0x22, blue 0x11.
        g_settings.lineColor = 0x00112233;
        std::unique_ptr<CSettingDlg> dlg = Open();
        QColor preset;
        WhenModal<QColorDialog>([&](QColorDialog* chooser) {
            preset = chooser->currentColor();
            chooser->setCurrentColor(QColor(0, 0, 255));
            chooser->accept();
        });
        QTest::mouseClick(Button(dlg, IDC_LINE_COLOUR), Qt::LeftButton);
        QCOMPARE(preset, QColor(0x33, 0x22, 0x11));
        // Accepted blue (0, 0, 255) is held as 0x00FF0000 and stored at once, then drawn at the
        // start of the preview line.
        QCOMPARE(g_settings.lineColor, 0x00FF0000u);
        QCOMPARE(Stored(kFontKey, "LineColor"), Dword(0x00FF0000));
        const QLine line = dlg->PreviewLine();
        QCOMPARE(Shot(dlg).pixel(line.p1()), qRgb(0, 0, 255));

        // A rejected chooser leaves both memory and store at the earlier blue, even though green
        // was set in it.
        WhenModal<QColorDialog>([&](QColorDialog* chooser) {
            chooser->setCurrentColor(QColor(0, 255, 0));
            chooser->reject();
        });
        QTest::mouseClick(Button(dlg, IDC_LINE_COLOUR), Qt::LeftButton);
        QCOMPARE(g_settings.lineColor, 0x00FF0000u);
        QCOMPARE(Stored(kFontKey, "LineColor"), Dword(0x00FF0000));
    }

    void fontChooserStoresRecordSizeAndColour()
    {
        g_settings.textColor = 0x000000FF;
        std::unique_ptr<CSettingDlg> dlg = Open();
        // A family with a bold style, so that the choice can be bold.
        QString family;
        // Takes the first installed family that lists a "Bold" style, so the bold choice gives
        // weight 700 rather than falling back.
        for (const QString& candidate : QFontDatabase::families()) {
            if (QFontDatabase::styles(candidate).contains(QStringLiteral("Bold"))) {
                family = candidate;
                break;
            }
        }
        QVERIFY(!family.isEmpty());
        QFont chosen(family);
        chosen.setPointSize(20);
        chosen.setBold(true);
        QColor colourPreset;
        bool sizeGrip = true;
        // The label font chooser is modal, so its handler is registered before the Font button is
        // clicked.
        WhenModal<CLabelFontDlg>([&](CLabelFontDlg* chooser) {
            sizeGrip = chooser->FontPanel()->isSizeGripEnabled();
            chooser->FontPanel()->setCurrentFont(chosen);
            // The colour chooser opens from inside the font chooser's modal loop, so its handler
            // is registered within the outer one, just before the colour button is clicked.
            WhenModal<QColorDialog>([&](QColorDialog* colours) {
                colourPreset = colours->currentColor();
                colours->setCurrentColor(QColor(0, 128, 0));
                colours->accept();
            });
            QTest::mouseClick(chooser->ColourButton(), Qt::LeftButton);
            QTest::mouseClick(chooser->OkButton(), Qt::LeftButton);
        });
        QTest::mouseClick(Button(dlg, IDC_SETTING_FONT), Qt::LeftButton);

        // Text colour 0x000000FF presets the colour chooser with red; the accepted green (0, 128,
        // 0) becomes 0x00008000.
        QCOMPARE(colourPreset, QColor(255, 0, 0));
        QVERIFY(!sizeGrip);  // the panel is no window of its own
        const LogFontW record = g_settings.labelFont;
        // The chosen size comes out as a negative height, and fontSize is its magnitude; that
        // value is stored as "fontsize".
        QVERIFY(record.lfHeight < 0);
        QCOMPARE(record.lfWeight, 700);
        QCOMPARE(QString::fromStdU16String(std::u16string(record.FaceName())), family);
        QCOMPARE(g_settings.fontSize, -record.lfHeight);
        QCOMPARE(g_settings.textColor, 0x00008000u);
        QCOMPARE(Stored(kFontKey, "MeasureTxtColor"), Dword(0x00008000));
        QCOMPARE(Stored(kFontKey, "fontsize"), Dword(uint32_t(-record.lfHeight)));
        // The font file then holds only the section line and one LOGFONT line, each ended by CRLF.
        QCOMPARE(ReadAll(m_fontPath), "[FONT]\r\n" + FontLine(record) + "\r\n");
        QVERIFY(dlg->ChosenFont().has_value());
        QCOMPARE(dlg->ChosenFont()->weight(), QFont::Bold);

        // Cancel changes nothing.
        const QByteArray fileBefore = ReadAll(m_fontPath);
        WhenModal<CLabelFontDlg>([&](CLabelFontDlg* chooser) {
            QFont other(family);
            other.setPointSize(8);
            chooser->FontPanel()->setCurrentFont(other);
            chooser->reject();
        });
        QTest::mouseClick(Button(dlg, IDC_SETTING_FONT), Qt::LeftButton);
        QCOMPARE(g_settings.labelFont, record);
        QCOMPARE(ReadAll(m_fontPath), fileBefore);
        // Closing the dialog lets its font go.
        QTest::mouseClick(Button(dlg, 2), Qt::LeftButton);
        QVERIFY(!dlg->ChosenFont().has_value());
    }

    void fontChooserFromAnEmptyOrHugeRecord_data()
    {
        // Each row is a label record that is zero apart from its height and face: zero, the most
        // negative or the most positive height, with an empty or unknown face.
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("face");
        QTest::newRow("all zero") << 0 << QString();
        QTest::newRow("huge negative") << INT_MIN << QString();
        QTest::newRow("huge positive") << INT_MAX << QStringLiteral("NoSuchFace");
    }
    void fontChooserFromAnEmptyOrHugeRecord()
    {
        QFETCH(int, height);
        QFETCH(QString, face);
        // The record is set before Open so the chooser is preset from it.
        g_settings.labelFont = LogFontW{};
        g_settings.labelFont.lfHeight = height;
        g_settings.labelFont.SetFaceName(face.toStdU16String());
        std::unique_ptr<CSettingDlg> dlg = Open();
        QFont preset;
        WhenModal<CLabelFontDlg>([&](CLabelFontDlg* chooser) {
            preset = chooser->SelectedFont();
            QTest::mouseClick(chooser->OkButton(), Qt::LeftButton);
        });
        QTest::mouseClick(Button(dlg, IDC_SETTING_FONT), Qt::LeftButton);
        // Even from such a record the chooser offers a family, and OK gives a named record with a
        // negative height no lower than -2000; that height goes into fontSize, the store and the
        // font file.
        QVERIFY(!preset.family().isEmpty());
        const LogFontW record = g_settings.labelFont;
        QVERIFY(!record.FaceName().empty());
        QVERIFY(record.lfHeight < 0 && record.lfHeight >= -2000);
        QCOMPARE(g_settings.fontSize, -record.lfHeight);
        QCOMPARE(Stored(kFontKey, "fontsize"), Dword(uint32_t(-record.lfHeight)));
        QCOMPARE(ReadAll(m_fontPath), "[FONT]\r\n" + FontLine(record) + "\r\n");
    }

    void aStoreThatCannotBeWrittenKeepsTheChoicesInMemory()
    {
        // A store and font file inside a regular file cannot be created, even by root.
        const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
        QVERIFY(WriteAll(blocker, "x"));
        // Both paths lie below a regular file, so every write to the store and the font file
        // fails.
        SetSettingsStorePath(blocker + QStringLiteral("/registry.ini"));
        SetLabelFontPath(blocker + QStringLiteral("/Measurefont.ini"));
        // Set to 3 so the click on two decimals changes the value held in memory.
        g_settings.decimals = 3;
        std::unique_ptr<CSettingDlg> dlg = Open();
        ClickBox(dlg, IDC_UNIT_INCH);
        ClickBox(dlg, IDC_DECIMALS_2);
        ClickBox(dlg, IDC_DASHDOT_LINE);
        TypeWidth(dlg, QStringLiteral("1"));
        WhenModal<QColorDialog>([&](QColorDialog* chooser) {
            chooser->setCurrentColor(QColor(10, 20, 30));
            chooser->accept();
        });
        QTest::mouseClick(Button(dlg, IDC_LINE_COLOUR), Qt::LeftButton);
        QTest::mouseClick(Button(dlg, 1), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(g_settings.UnitText(), std::u16string_view(u"inch"));
        QCOMPARE(g_settings.decimals, 2);
        QCOMPARE(g_settings.lineType, 3);
        QCOMPARE(g_settings.lineWidth, 1);
        // The chosen (10, 20, 30) is held with red lowest: 0x1E blue, 0x14 green, 0x0A red.
        QCOMPARE(g_settings.lineColor, 0x001E140Au);
        // Failed writes leave the blocking file as it was.
        QCOMPARE(ReadAll(blocker), QByteArray("x"));
        // The store of the other path stays as it was.
        QCOMPARE(Stored(kUnitsKey, "unit"), QByteArray("m\0m\0\0\0", 6));
        QCOMPARE(Stored(kFontKey, "Linetype"), Dword(0));
    }

private:
    std::unique_ptr<CSettingDlg> Open()
    {
        // Runs OnInitDialog itself after construction, then shows the dialog and waits until it is
        // exposed, so clicks and renders use the laid-out geometry; a failed wait only warns, and
        // the checks that follow fail instead.
        auto dlg = std::make_unique<CSettingDlg>();
        dlg->OnInitDialog();
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg.get()))
            qWarning("settings dialog not exposed");
        return dlg;
    }
    // Control maps a resource id to its widget; qobject_cast gives null when the widget has
    // another type.
    static QLineEdit* Edit(const std::unique_ptr<CSettingDlg>& dlg)
    {
        return qobject_cast<QLineEdit*>(dlg->Control(IDC_LINE_WIDTH));
    }
    static QCheckBox* Box(const std::unique_ptr<CSettingDlg>& dlg, int id)
    {
        return qobject_cast<QCheckBox*>(dlg->Control(id));
    }
    static QPushButton* Button(const std::unique_ptr<CSettingDlg>& dlg, int id)
    {
        return qobject_cast<QPushButton*>(dlg->Control(id));
    }
    static QGroupBox* Group(const std::unique_ptr<CSettingDlg>& dlg, int id)
    {
        return qobject_cast<QGroupBox*>(dlg->Control(id));
    }
    // The dialog as painted, in 32-bit colour.
    static QImage Shot(const std::unique_ptr<CSettingDlg>& dlg)
    {
        QImage image(dlg->size(), QImage::Format_RGB32);
        // render paints the dialog and its children into the image without the screen, in dialog
        // coordinates, the same as PreviewLine.
        dlg->render(&image);
        return image;
    }
    // Clicks a check box on its indicator.
    static void ClickBox(const std::unique_ptr<CSettingDlg>& dlg, int id)
    {
        QCheckBox* box = Box(dlg, id);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // The ids among ids whose boxes are checked.
    static QList<int> Checked(const std::unique_ptr<CSettingDlg>& dlg, const QList<int>& ids)
    {
        QList<int> out;
        for (int id : ids)
            if (Box(dlg, id)->isChecked())
                out.append(id);
        return out;
    }
    // Takes count ids upward from first, so the five style ids and the four unit ids must run
    // consecutively; the decimal ids are listed by hand instead.
    static QList<int> CheckedOf(const std::unique_ptr<CSettingDlg>& dlg, int first, int count)
    {
        QList<int> ids;
        for (int i = 0; i < count; ++i)
            ids.append(first + i);
        return Checked(dlg, ids);
    }
    // Replaces the edit's text by typing (select all, delete, type).
    static void TypeWidth(const std::unique_ptr<CSettingDlg>& dlg, const QString& text)
    {
        QLineEdit* edit = Edit(dlg);
        // The click gives the edit focus, Ctrl+A selects everything and Delete clears it; each
        // character is then typed, so the dialog reacts as it would to the user.
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        // Confirms the edit shows exactly the typed text and changed none of it.
        QCOMPARE(edit->text(), text);
    }

    QByteArray Stored(const QString& key, const char* name) const
    {
        // Parses the store file on every call, so the check sees what is on disk, not in memory.
        const auto store = CRegistryStore::FromText(ReadAll(m_storePath));
        if (!store)
            return "<no store>";
        const RegistryValue* value = store->FindValue(key, QString::fromLatin1(name));
        return value != nullptr ? value->data : QByteArray("<missing>");
    }
    void PutStored(const QString& key, const char* name, const QByteArray& data,
                   uint32_t type = kRegDword)
    {
        // Reads, changes one value and writes the whole text back; a dword type is used unless
        // another is given.
        auto store = CRegistryStore::FromText(ReadAll(m_storePath));
        QVERIFY(store.has_value());
        QVERIFY(store->SetValue(key, QString::fromLatin1(name), type, data));
        QVERIFY(WriteAll(m_storePath, store->ToText()));
    }

    // Owned for one test: created in init and deleted in cleanup with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_storePath;
    QString m_fontPath;
};

// QTEST_MAIN creates the application object the widgets need; the moc include is required because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(SettingDialogTest)
#include "setting_dialog_test.moc"
