// Texts of tooltips: the toolbar buttons', the player buttons' and the two edits' at the top
// right.
#pragma once

#include <QString>

class QWidget;

// The string table text of command id (the part after its first line break, or all of it),
// looked up as key and default in the current language file, cut to 79 characters. Empty
// when the string table has no entry for id.
QString ToolTipText(int id);

// What the control does or what its number means: the seven player buttons (1040, 1043 to
// 1048), the magnification edit 1004 and the calibration edit 1006; looked up in the current
// language file, cut to 79 characters. Empty for other controls.
QString ControlToolTipText(int controlId);

// Gives widget the tooltip ControlToolTipText(controlId), looked up again at each showing, so
// that it follows a change of language.
void SetControlToolTip(QWidget* widget, int controlId);
