/*
 * Returns the text from the current language file, or the cut default text while no file is set.
 */
#include "settings/text_lookup.h"

#include "settings/private_profile.h"

QString g_langFile;

QString LookUpText(const QString& key, int capacity, const QString& defaultText)
{
    if (g_langFile.isEmpty())
        return CutToCapacity(defaultText, capacity);
    return ReadProfileString(g_langFile, u"Kelvarin", key, defaultText, capacity);
}
