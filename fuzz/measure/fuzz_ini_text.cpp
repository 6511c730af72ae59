// Reads arbitrary bytes as a calibration store, looks keys up and stores values; a stored value
// must always be found again, also after the lines are written out and read back.
#include "measure/ini_text.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

// A short ASCII name taken from the input, so that lookups hit existing sections and keys.
QString NameAt(const QByteArray& bytes, qsizetype at, qsizetype length)
{
    QString name;
    for (qsizetype i = at; i < bytes.size() && i < at + length; ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r' || c == '[' || c == ']')
            break;
        name.append(QLatin1Char(c));
    }
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = data[0] % 16;

    // No file name: nothing is ever written.
    CIniText ini;
    ini.LoadBytes(QString(), bytes.mid(1));
    const QString section = NameAt(bytes, 1, split);
    const QString key = NameAt(bytes, 1 + split, 8);
    QString value;
    const int position = ini.FindKey(section, key);
    if ((position > 0) != (ini.GetValue(section, key, value) == 1))
        std::abort();
    for (const QByteArray& name : ini.SectionNames()) {
        const QString text = QString::fromLatin1(name);
        ini.GetValue(text, text, value);
    }

    if (ini.SetValue(section, key, QStringLiteral("12.5")) == 1) {
        QString found;
        if (ini.GetValue(section, key, found) != 1 || found != QStringLiteral("12.5"))
            std::abort();
        CIniText again;
        again.LoadBytes(QString(), ini.Serialized());
        found.clear();
        if (again.GetValue(section, key, found) != 1 || found != QStringLiteral("12.5"))
            std::abort();
        if (again.Serialized() != ini.Serialized())
            std::abort();
    }
    return 0;
}
