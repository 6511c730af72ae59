#include "measure/calibration_store.h"

#include "measure/ini_text.h"
#include "measure/number_text.h"
#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

int StoredCalibrationCount(const QString& storePath)
{
    CIniText store;
    if (!store.Load(storePath))
        return 0;
    int count = 0;
    for (const QByteArray& name : store.SectionNames()) {
        const QString key = QString::fromLatin1(name);
        QString value;
        if (store.GetValue(key, key, value) && !value.isEmpty())
            ++count;
    }
    return count;
}

QString FormatCalibrationFactor(double factor)
{
    return FormatFixed(factor, 1);
}

bool StoreCalibrationFactor(const QString& storePath, const QString& calibKey, double factor,
                            QString* reason)
{
    const auto fail = [reason](int error) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(error));
        return false;
    };
    const QByteArray name = QFile::encodeName(storePath);
    if (name.isEmpty())
        return fail(ENOENT);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        const int error = errno;
        // A link whose file is missing (or links that go round) is not a store to start: the
        // link is the user's and its target may be a place that is not there right now.
        if (error != ENOENT || QFileInfo(storePath).isSymLink())
            return fail(error);
        // The per-user store does not exist before the first calibration: start it empty.
        if (!WriteFileAtomically(storePath, QByteArray(), reason))
            return false;
        if (::stat(name.constData(), &info) != 0)
            return fail(errno);
    }
    if (S_ISDIR(info.st_mode))
        return fail(EISDIR);
    if (!S_ISREG(info.st_mode))
        return fail(EINVAL);
    if (info.st_size > CIniText::kMaxFileSize)
        return fail(EFBIG);
    if (!CIniText::MayReplace(storePath))
        return fail(EACCES);
    if (::access(name.constData(), R_OK) != 0)
        return fail(errno);
    CIniText store;
    if (!store.Load(storePath))
        return fail(EIO);
    if (!store.SetValue(calibKey, calibKey, FormatCalibrationFactor(factor)))
        return fail(EINVAL);
    return store.WriteBack(reason);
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
