// Text of a toolbar button's tooltip.
#pragma once

#include <QString>

// The string table text of command id (the part after its first line break, or all of it),
// looked up as key and default in the current language file, cut to 79 characters. Empty
// when the string table has no entry for id.
QString ToolTipText(int id);
