/*
 * Chooses a capture mode and formats one for display, comparing rates only by exact integer
 * arithmetic. BestMode scans the list once and keeps two running winners through Better, which
 * ranks modes by PixelCount and then by CompareRates. IsSmooth decides which modes may also
 * compete for the smooth pick.
 */
#include "camera/camera_mode.h"

#include <cstdint>
#include <cstdio>

namespace {

// A mode counts as smooth when numerator >= 15 * denominator, tested without division: 15/1 passes
// exactly, 29/2 fails.
constexpr int kSmoothFps = 15;

uint64_t PixelCount(const CameraMode& mode)
{
    // A non-positive side counts as zero pixels, so such a mode never beats a real size; the
    // 64-bit product cannot overflow for int sides.
    if (mode.width <= 0 || mode.height <= 0)
        return 0;
    return uint64_t(mode.width) * uint64_t(mode.height);
}

// Exact comparison of two rates as fractions; an unknown rate is the lowest.
int CompareRates(const CameraMode& a, const CameraMode& b)
{
    const bool aKnown = a.fpsNumerator > 0 && a.fpsDenominator > 0;
    const bool bKnown = b.fpsNumerator > 0 && b.fpsDenominator > 0;
    // When a rate is unknown, a known rate wins (1), an unknown one loses (-1) and two unknowns
    // tie (0).
    if (!aKnown || !bKnown)
        return int(aKnown) - int(bKnown);
    // Cross-multiplying compares n1/d1 with n2/d2 exactly: 30/1 against 60/2 gives 60 against 60,
    // a tie.
    const int64_t left = int64_t(a.fpsNumerator) * b.fpsDenominator;
    const int64_t right = int64_t(b.fpsNumerator) * a.fpsDenominator;
    return left < right ? -1 : (left > right ? 1 : 0);
}

bool IsSmooth(const CameraMode& mode)
{
    return mode.fpsNumerator > 0 && mode.fpsDenominator > 0
           && int64_t(mode.fpsNumerator) >= int64_t(kSmoothFps) * mode.fpsDenominator;
}

// True when candidate is a better pick than best: more pixels, or as many at a higher rate.
bool Better(const CameraMode& candidate, const CameraMode& best)
{
    const uint64_t a = PixelCount(candidate);
    const uint64_t b = PixelCount(best);
    if (a != b)
        return a > b;
    // Equal pixels at an equal rate return false, so the earlier of two such modes stays chosen.
    return CompareRates(candidate, best) > 0;
}

} // namespace

double ModeFps(const CameraMode& mode)
{
    if (mode.fpsNumerator <= 0 || mode.fpsDenominator <= 0)
        return 0.0;
    return double(mode.fpsNumerator) / double(mode.fpsDenominator);
}

std::optional<CameraMode> BestMode(const std::vector<CameraMode>& modes)
{
    std::optional<CameraMode> smooth;
    std::optional<CameraMode> any;
    for (const CameraMode& mode : modes) {
        if (!any || Better(mode, *any))
            any = mode;
        if (IsSmooth(mode) && (!smooth || Better(mode, *smooth)))
            smooth = mode;
    }
    // With 1920x1080 at 5 fps and 1280x720 at 30 fps, smooth holds 1280x720 and any holds
    // 1920x1080, so 1280x720 is returned.
    return smooth ? smooth : any;
}

QString ModeSizeText(const CameraMode& mode)
{
    char text[32];
    std::snprintf(text, sizeof text, "%dX%d", mode.width, mode.height);
    return QString::fromLatin1(text);
}

QString ModeRateText(const CameraMode& mode)
{
    // Integer arithmetic in hundredths, so no locale and no rounding surprise enters.
    int64_t hundredths = 0;
    if (mode.fpsNumerator > 0 && mode.fpsDenominator > 0)
        hundredths = (int64_t(mode.fpsNumerator) * 100 + mode.fpsDenominator / 2) / mode.fpsDenominator;
    char text[48];
    const long long whole = static_cast<long long>(hundredths / 100);
    const int fraction = int(hundredths % 100);
    // Trailing zeros are dropped: 3000 hundredths prints "30 fps" and 750 prints "7.5 fps".
    if (fraction == 0)
        std::snprintf(text, sizeof text, "%lld fps", whole);
    else if (fraction % 10 == 0)
        std::snprintf(text, sizeof text, "%lld.%d fps", whole, fraction / 10);
    else
        std::snprintf(text, sizeof text, "%lld.%02d fps", whole, fraction);
    return QString::fromLatin1(text);
}
