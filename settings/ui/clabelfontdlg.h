// The label font chooser of the settings dialog: a font panel preset from the label font and,
// since a font panel has no colour, a colour of its own for the label text.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QFontDialog;
class QLabel;
class QPushButton;

class CLabelFontDlg : public QDialog {
    Q_OBJECT
public:
    CLabelFontDlg(const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    QFont SelectedFont() const;
    QColor SelectedColour() const { return m_colour; }

    QFontDialog* FontPanel() const { return m_panel; }
    QPushButton* ColourButton() const { return m_colourButton; }
    QPushButton* OkButton() const { return m_ok; }

private:
    // Opens a colour chooser preset to the current label colour; keeps the choice on OK.
    void OnColour();
    void ShowColour();

    QFontDialog* m_panel = nullptr;
    QPushButton* m_colourButton = nullptr;
    QLabel* m_swatch = nullptr;
    QPushButton* m_ok = nullptr;
    QColor m_colour;
};
