// lensora-picture: command-line access to the picture library, for batch conversion of camera
// pictures and for black-box checks. Exit status 0 on success, 1 on failure (message on stderr),
// 2 on a usage error; --help prints the usage on stdout with status 0. Output files are written
// under a temporary name and renamed on success.
#include "image/picture.h"
#include "image/picture_commands.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

const char kUsage[] =
    "usage: lensora-picture info FILE\n"
    "       lensora-picture convert IN OUT\n"
    "       lensora-picture apply OP IN OUT\n"
    "       lensora-picture histogram FILE\n"
    "       lensora-picture --help\n"
    "OP: flip, mirror, rotate-cw, rotate-ccw, invert, grayscale, threshold=N (0-255),\n"
    "    sharpen, smooth, emboss\n"
    "The format follows the end of a name: bmp for BMP; jpg, jpeg or jpe for JPEG.\n"
    "A JPEG is written in grey when the picture holds only greys, else in 24-bit colour.\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

bool EndsWithNoCase(std::string_view name, std::string_view ending)
{
    if (name.size() < ending.size())
        return false;
    name.remove_prefix(name.size() - ending.size());
    for (size_t i = 0; i < ending.size(); ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? char(name[i] - 'A' + 'a') : name[i];
        if (c != ending[i])
            return false;
    }
    return true;
}

// The format a name chooses: the program's rule (last three characters bmp or jpg), and the
// other usual JPEG endings .jpeg and .jpe.
uint32_t TypeFromName(std::string_view name)
{
    if (EndsWithNoCase(name, ".jpeg") || EndsWithNoCase(name, ".jpe"))
        return PICTURE_TYPE_JPG;
    return PictureTypeFromName(name);
}

// A JPEG holds 24-bit colour or 8-bit grey samples. A picture of another depth (the 1-bit result
// of a threshold, a palette picture) is turned into grey when its palette holds only greys, else
// into 24-bit colour. False with the picture's last error when that fails.
bool MakeJpegReady(CPicture& picture)
{
    const uint32_t bpp = picture.GetBpp();
    if (bpp == 24 || (bpp == 8 && picture.IsGrayScale()))
        return true;
    bool greys = true;
    const RgbQuad* palette = picture.GetPalette();
    const uint32_t colours = palette != nullptr ? picture.GetPaletteSize() : 0;
    for (uint32_t i = 0; i < colours; ++i)
        greys = greys && palette[i].rgbRed == palette[i].rgbGreen &&
                palette[i].rgbGreen == palette[i].rgbBlue;
    if (!picture.IncreaseBpp(24))
        return false;
    return !greys || picture.GrayScale();
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "lensora-picture: %s\n", message.c_str());
    return 1;
}

// Loads `path` with the format its name chooses; on failure prints the picture's last error.
// When the file cannot be opened at all, the reason is the system's.
bool LoadPicture(CPicture& picture, const char* path)
{
    picture.SetLastError("");
    errno = 0;
    if (picture.Load(path, TypeFromName(path)))
        return true;
    const int error = errno;
    const std::string reason = *picture.GetLastError() ? picture.GetLastError()
                               : error                 ? std::strerror(error)
                                                       : "cannot read the file";
    Fail(std::string("cannot load ") + path + ": " + reason);
    return false;
}

int SavePicture(CPicture& picture, const char* path)
{
    const uint32_t type = TypeFromName(path);
    if (type == PICTURE_TYPE_UNKNOWN)
        return Fail(std::string("cannot save ") + path +
                    ": the name must end in bmp, jpg, jpeg or jpe");
    if (type == PICTURE_TYPE_JPG && !MakeJpegReady(picture))
        return Fail(std::string("cannot save ") + path + ": " + picture.GetLastError());
    // Save writes a temporary file and renames it; a failure leaves `path` as it was. It leaves
    // no text when the file cannot be written (no permission, a full disk), so the reason is
    // then the system's.
    picture.SetLastError("");
    errno = 0;
    if (picture.Save(path, type))
        return 0;
    const int error = errno;
    std::string reason = picture.GetLastError();
    if (error != 0)
        reason = reason.empty() ? std::strerror(error) : reason + " (" + std::strerror(error) + ")";
    if (reason.empty())
        reason = "cannot write the file";
    return Fail(std::string("cannot save ") + path + ": " + reason);
}

// Runs the operation named `op`; false with `error` set when the name is unknown or it fails.
bool ApplyOperation(CPicture& picture, std::string_view op, std::string& error)
{
    bool ok;
    if (op == "flip")
        ok = picture.Flip();
    else if (op == "mirror")
        ok = picture.Mirror();
    else if (op == "rotate-cw")
        ok = picture.Rotate90CW();
    else if (op == "rotate-ccw")
        ok = picture.Rotate90CCW();
    else if (op == "invert")
        ok = picture.Invert();
    else if (op == "grayscale")
        ok = picture.GrayScale();
    else if (op == "sharpen")
        ok = ApplyKernel(picture, kSharpenKernel);
    else if (op == "emboss")
        ok = ApplyKernel(picture, kEmbossKernel);
    else if (op == "smooth")
        ok = picture.GaussianBlur(kSmoothRadius);
    else if (op.starts_with("threshold=")) {
        const std::string_view number = op.substr(std::strlen("threshold="));
        int level = -1;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), level);
        if (ec != std::errc() || end != number.data() + number.size() || level < 0 || level > 255) {
            error = "threshold level must be a whole number from 0 to 255";
            return false;
        }
        ok = picture.Threshold(static_cast<uint8_t>(level));
    } else {
        error = "unknown operation " + std::string(op);
        return false;
    }
    if (!ok)
        error = std::string(op) + " failed" +
                (*picture.GetLastError() ? std::string(": ") + picture.GetLastError() : "");
    return ok;
}

void PrintCounts(const char* name, const int32_t* counts)
{
    std::string line = name;
    for (int i = 0; i < 256; ++i) {
        line += ' ';
        line += std::to_string(counts[i]);
    }
    std::puts(line.c_str());
}

int Info(const char* path)
{
    CPicture picture;
    if (!LoadPicture(picture, path))
        return 1;
    std::printf("%d %d %d\n", picture.GetWidth(), picture.GetHeight(), picture.GetBpp());
    return 0;
}

int Convert(const char* in, const char* out)
{
    CPicture picture;
    if (!LoadPicture(picture, in))
        return 1;
    return SavePicture(picture, out);
}

int Apply(const char* op, const char* in, const char* out)
{
    CPicture picture;
    if (!LoadPicture(picture, in))
        return 1;
    std::string error;
    if (!ApplyOperation(picture, op, error))
        return Fail(error);
    return SavePicture(picture, out);
}

int Histogram(const char* path)
{
    CPicture picture;
    if (!LoadPicture(picture, path))
        return 1;
    int32_t red[256], green[256], blue[256], gray[256];
    const int32_t max = picture.Histogram(red, green, blue, gray);
    PrintCounts("red", red);
    PrintCounts("green", green);
    PrintCounts("blue", blue);
    PrintCounts("gray", gray);
    std::printf("max %d\n", max);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string_view command = argv[1];
    if (command == "--help" && argc == 2) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "info" && argc == 3)
        return Info(argv[2]);
    if (command == "convert" && argc == 4)
        return Convert(argv[2], argv[3]);
    if (command == "apply" && argc == 5)
        return Apply(argv[2], argv[3], argv[4]);
    if (command == "histogram" && argc == 3)
        return Histogram(argv[2]);
    return Usage();
}
