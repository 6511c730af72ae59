// The string table: the English name of each command, and the caption of the window menu's
// About item.
#pragma once

// UTF-8 text of string table entry id, or nullptr when the table has no entry for it
// (for example the commands 32822, 32823 and 32824).
const char* StringTableText(int id);
