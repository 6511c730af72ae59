#include "measure/calibration_store.h"

#include "measure/ini_text.h"
#include "measure/number_text.h"
#include "platform/atomic_file.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

double g_calibrationFactor = 0.0;
double g_enteredDistance = 0.0;

namespace {

// The canonical "%d" text of a positive int (no sign, no leading zeros), or 0.
int CanonicalPositive(const QByteArray& name)
{
    if (name.isEmpty() || name.front() == '0')
        return 0;
    int value = 0;
    const auto [end, ec] = std::from_chars(name.constData(), name.constData() + name.size(), value);
    if (ec != std::errc() || end != name.constData() + name.size() || value <= 0)
        return 0;
    return value;
}

} // namespace

int PictureNumberFromPath(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    QStringView digits = QStringView(name).first(dot);
    digits = digits.last(std::min<qsizetype>(4, digits.size()));
    while (!digits.isEmpty() && digits.front() == QLatin1Char('0'))
        digits = digits.sliced(1);
    const double number = LeadingNumber(digits);
    // Four characters can still spell "1e99" or "inf": keep the result an int.
    if (!std::isfinite(number))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(number), double(INT_MIN), double(INT_MAX)));
}

CalibrationLookup LookUpStoredCalibration(const QString& storePath, int pictureNumber)
{
    CalibrationLookup result;
    if (pictureNumber <= 0)
        return result;
    CIniText store;
    store.Load(storePath);
    // Only sections named by a number from 1 to pictureNumber can hold the value; trying them
    // from the highest down is the search from pictureNumber down to 1.
    std::vector<int> numbers;
    for (const QByteArray& name : store.SectionNames()) {
        const int number = CanonicalPositive(name);
        if (number > 0 && number <= pictureNumber)
            numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end(), std::greater<int>());
    for (int number : numbers) {
        const QString key = QString::number(number);
        QString value;
        store.GetValue(key, key, value);
        if (!value.isEmpty()) {
            result.value = value;
            result.calibKey = key;
            return result;
        }
    }
    result.calibKey = QString::number(pictureNumber);
    return result;
}

QString StoredCalibrationOf(const QString& storePath, const QString& key)
{
    CIniText store;
    store.Load(storePath);
    QString value;
    store.GetValue(key, key, value);
    return value;
}

QString FormatCalibrationFactor(double factor)
{
    return FormatFixed(factor, 1);
}

bool StoreCalibrationFactor(const QString& storePath, const QString& calibKey, double factor)
{
    // The per-user store does not exist before the first calibration: start it empty.
    const QFileInfo info(storePath);
    if (!info.exists() && !info.isSymLink() && !WriteFileAtomically(storePath, QByteArray()))
        return false;
    CIniText store;
    if (!store.Load(storePath))
        return false;
    if (!store.SetValue(calibKey, calibKey, FormatCalibrationFactor(factor)))
        return false;
    return store.WriteBack();
}

bool ClearCalibrationStore(const QString& storePath)
{
    const QFileInfo info(storePath);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!CIniText::MayReplace(storePath))
        return false;
    return WriteFileAtomically(storePath, QByteArray());
}
