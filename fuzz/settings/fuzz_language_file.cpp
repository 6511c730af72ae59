// Looks texts up in a language file of arbitrary bytes, through the file as the program does.
#include "settings/text_lookup.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const char* const kFileNames[] = {"English1252.ini", "Japanese932.ini", "Chinese950.ini",
                                  "Korean949.ini", "Russian1251.ini"};

QString FuzzFolder()
{
    // One temporary folder serves the whole run: it is created on first use and removed at program
    // exit.
    static const QTemporaryDir folder;
    return folder.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The global is pointed at a file whose name is chosen by the first byte; the rest of the
    // input becomes its contents.
    g_langFile = FuzzFolder() + QLatin1Char('/') +
                 QString::fromLatin1(kFileNames[data[0] % std::size(kFileNames)]);
    QFile file(g_langFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
    file.close();

    for (const char* key : {"Load", "Measurement Dot-Line", "Black-Write Image", ""}) {
        // A capacity of 0 or 1 leaves room for no characters, so any text returned must then be
        // empty.
        for (int capacity : {128, 64, 1, 0}) {
            const QString text = LookUpText(QString::fromLatin1(key), capacity,
                                            QStringLiteral("default text"));
            if (text.size() > std::max(capacity - 1, 0))
                std::abort();
        }
    }
    // Removed after each input, so a later input never finds this one's bytes under another name.
    QFile::remove(g_langFile);
    return 0;
}
