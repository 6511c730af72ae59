#include "app/tooltip_text.h"

#include "resources/string_table.h"
#include "settings/text_lookup.h"

namespace {
// Capacities in UTF-16 units including the terminator.
constexpr int kLookUpCapacity = 128;
constexpr int kToolTipCapacity = 80;
}  // namespace

QString ToolTipText(int id)
{
    const char* entry = StringTableText(id);
    if (entry == nullptr)
        return {};
    QString key = QString::fromUtf8(entry);
    const qsizetype newline = key.indexOf(QLatin1Char('\n'));
    if (newline >= 0)
        key = key.mid(newline + 1);
    return LookUpText(key, kLookUpCapacity, key).left(kToolTipCapacity - 1);
}
