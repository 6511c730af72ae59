// Black-box tests of the lensora-picture tool on real files made by ImageMagick and cjpeg,
// checked against what the independent tools read back.
#include "tests/support/other_user.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The LENSORA_PICTURE_TOOL macro names the program under test, so every test runs it as a separate
// process through RunCommand and sees only its exit status, standard output and standard error.
const std::string kTool = LENSORA_PICTURE_TOOL;

class LensoraPictureTest : public ::testing::Test {
protected:
    // Each test gets a fresh directory that is removed with everything in it afterwards, so checks
    // such as the file count in the failure test see only that test's own files.
    void SetUp() override { dir = MakeTempDir("tool"); }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // The arguments are pasted into a shell command line, so callers pass file names through
    // ShellQuote; operation names and flags go in bare.
    CommandResult Tool(const std::string& args) const { return RunCommand(kTool + " " + args); }

    // Makes a fixture with ImageMagick; `spec` is everything between convert and the output,
    // a trailing "BMP3:" is the output format prefix.
    std::string Make(std::string spec, const std::string& name) const
    {
        const std::string out = Path(name);
        std::string prefix;
        // The format prefix has to be joined to the output path with no space. For example, spec
        // "-size 5x3 xc:blue -type TrueColor BMP3:" with name a.bmp runs convert with the options
        // followed by 'BMP3:<dir>/a.bmp', which selects ImageMagick's BMP3 writer.
        if (spec.ends_with("BMP3:")) {
            prefix = "BMP3:";
            spec.resize(spec.size() - prefix.size());
        }
        const CommandResult r = RunCommand(ImageMagick() + " " + spec + " " + ShellQuote(prefix + out));
        // This uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
        // returning void. A fixture that fails to build is reported, and the path is still
        // returned.
        EXPECT_EQ(r.status, 0) << r.err;
        return out;
    }

    // Top-down RGB bytes of a picture file as ImageMagick reads them.
    std::string Rgb(const std::string& file) const
    {
        // "-depth 8 rgb:-" writes raw R, G, B bytes for each pixel, row by row from the top, to
        // standard output. A W x H picture gives 3*W*H bytes, so comparing these strings compares
        // pixels whatever the file format or its row order.
        const CommandResult r = RunCommand(ImageMagick() + " " + ShellQuote(file) + " -depth 8 rgb:-");
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    fs::path dir;
};

// Text is split at newlines, and a final newline adds no empty entry, so "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(LensoraPictureTest, InfoPrintsSizeAndDepthByFileName)
{
    // Each case gives the arguments that make a fixture and the exact "width height
    // bits-per-pixel\n" line that info must print for it.
    struct Case {
        std::string spec, name, expected;
    } cases[] = {
        {"-size 7x5 xc:orange -type TrueColor", "a.bmp", "7 5 24\n"},
        {"-size 9x4 gradient: -type Palette BMP3:", "g.bmp", "9 4 4\n"},  // four grays: 4 bits
        {"-size 33x17 plasma:fractal -quality 80", "c.jpg", "33 17 24\n"},
        {"-size 16x8 gradient: -colorspace Gray -quality 80", "g.jpg", "16 8 8\n"},
        // A BMP named .jpg loads through the fallback to format detection.
        {"-size 5x3 xc:blue -type TrueColor BMP3:", "bmp-inside.jpg", "5 3 24\n"},
    };
    for (const Case& c : cases) {
        const std::string file = Make(c.spec, c.name);
        const CommandResult r = Tool("info " + ShellQuote(file));
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.expected) << c.name;
    }
}

TEST_F(LensoraPictureTest, ConvertJpegToBmpKeepsTheDecodedPixels)
{
    // Plasma with a fixed seed makes the same source every run. cjpeg then compresses it, so the
    // JPEG comes from a tool other than the one under test.
    const std::string ppm = Make("-size 64x48 plasma:fractal -seed 3", "src.ppm");
    const std::string jpg = Path("photo.jpg");
    ASSERT_EQ(RunCommand("cjpeg -quality 85 " + ShellQuote(ppm) + " > " + ShellQuote(jpg)).status, 0);
    const std::string bmp = Path("photo.bmp");
    const CommandResult r = Tool("convert " + ShellQuote(jpg) + " " + ShellQuote(bmp));
    ASSERT_EQ(r.status, 0) << r.err;
    // A successful conversion must print nothing on standard error, not even a warning.
    EXPECT_EQ(r.err, "");
    // libjpeg-turbo's own decoder, run as a separate program, must give the same pixels.
    const std::string reference = Path("reference.ppm");
    ASSERT_EQ(RunCommand("djpeg -pnm " + ShellQuote(jpg) + " > " + ShellQuote(reference)).status, 0);
    // Both files are read back through ImageMagick as raw RGB, so the BMP must hold exactly the
    // samples djpeg decodes, with no rounding difference allowed.
    EXPECT_EQ(Rgb(bmp), Rgb(reference));
    EXPECT_EQ(Tool("info " + ShellQuote(bmp)).out, "64 48 24\n");
}

TEST_F(LensoraPictureTest, ConvertBmpToJpegWritesA96DpiJfifFile)
{
    const std::string bmp = Make("-size 40x30 plasma:fractal -type TrueColor BMP3:", "in.bmp");
    const std::string jpg = Path("out.jpg");
    ASSERT_EQ(Tool("convert " + ShellQuote(bmp) + " " + ShellQuote(jpg)).status, 0);
    // The identify format prints width, height, x and y resolution, JPEG sampling factors and
    // estimated quality. "2x2,1x1,1x1" is luma sampled twice as densely as each chroma channel in
    // both directions.
    const CommandResult id =
        RunCommand("identify -format '%w %h %x %y %[jpeg:sampling-factor] %Q' " + ShellQuote(jpg));
    ASSERT_EQ(id.status, 0) << id.err;
    EXPECT_EQ(id.out, "40 30 96 96 2x2,1x1,1x1 90");
}

TEST_F(LensoraPictureTest, ApplyRunsEachOperation)
{
    // 3 x 2: top row red green blue, bottom row white black gray.
    const std::string in = Make("-size 3x2 xc:white -fill red -draw 'point 0,0' -fill lime "
                                "-draw 'point 1,0' -fill blue -draw 'point 2,0' -fill black "
                                "-draw 'point 1,1' -fill 'rgb(128,128,128)' -draw 'point 2,1' -type TrueColor BMP3:",
                                "in.bmp");
    // px builds one pixel's three bytes in the order Rgb returns them. Each expected string is the
    // top row followed by the bottom row.
    auto px = [](int r, int g, int b) { return std::string{char(r), char(g), char(b)}; };
    const std::string red = px(255, 0, 0), lime = px(0, 255, 0), blue = px(0, 0, 255),
                      white = px(255, 255, 255), black = px(0, 0, 0), gray = px(128, 128, 128);
    // Grayscale follows the 0.299/0.587/0.114 weights with the fraction dropped: red 0.299*255 =
    // 76.2 gives 76, green 149.7 gives 149, blue 29.1 gives 29. Threshold=100 works on those grey
    // levels: 76 and 29 become black, while 149, 128 and 255 become white. Invert maps 128 to
    // 255-128 = 127.
    struct Case {
        std::string op, rgb;
    } cases[] = {
        {"flip", white + black + gray + red + lime + blue},
        {"mirror", blue + lime + red + gray + black + white},
        // Clockwise: the top row becomes the rightmost column.
        {"rotate-cw", white + red + black + lime + gray + blue},
        {"rotate-ccw", blue + gray + lime + black + red + white},
        {"invert", px(0, 255, 255) + px(255, 0, 255) + px(255, 255, 0) + black + white +
                       px(127, 127, 127)},
        {"grayscale", px(76, 76, 76) + px(149, 149, 149) + px(29, 29, 29) + white + black + gray},
        {"threshold=100", black + white + black + white + black + white},
    };
    for (const Case& c : cases) {
        const std::string out = Path(c.op + ".bmp");
        // Every operation reads the same input and writes its own file, so no case feeds the next.
        const CommandResult r = Tool("apply " + c.op + " " + ShellQuote(in) + " " + ShellQuote(out));
        ASSERT_EQ(r.status, 0) << c.op << ": " << r.err;
        EXPECT_EQ(Rgb(out), c.rgb) << c.op;
    }
}

TEST_F(LensoraPictureTest, FiltersKeepAUniformPictureAndEmbossMakesItGray)
{
    // All 30 pixels of the flat 6 x 5 picture, border pixels included, must come out unchanged
    // after sharpen and smooth, and as grey 127 after emboss.
    const std::string in = Make("-size 6x5 xc:'rgb(40,90,200)' -type TrueColor BMP3:", "flat.bmp");
    for (const char* op : {"sharpen", "smooth", "emboss"}) {
        const std::string out = Path(std::string(op) + ".bmp");
        ASSERT_EQ(Tool(std::string("apply ") + op + " " + ShellQuote(in) + " " + ShellQuote(out)).status, 0) << op;
        std::string expected;
        for (int i = 0; i < 30; ++i)
            expected += std::string(op) == "emboss" ? std::string{127, 127, 127} : std::string{40, 90, char(200)};
        EXPECT_EQ(Rgb(out), expected) << op;
    }
}

TEST_F(LensoraPictureTest, HistogramPrintsFourChannelsAndTheLargestCount)
{
    // The four pixels are greys 0, 10, 20 and 30, one each. Every channel therefore has four
    // counts of 1, and the largest count is 1.
    const std::string in = Make("-size 2x2 xc:black -fill 'rgb(10,10,10)' -draw 'point 1,0' "
                                "-fill 'rgb(20,20,20)' -draw 'point 0,1' -fill 'rgb(30,30,30)' "
                                "-draw 'point 1,1' -type TrueColor BMP3:",
                                "four.bmp");
    const CommandResult r = Tool("histogram " + ShellQuote(in));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // The output has four channel lines followed by the "max" line.
    ASSERT_EQ(lines.size(), 5u);
    const char* names[] = {"red", "green", "blue", "gray"};
    for (int c = 0; c < 4; ++c) {
        // Each channel line is its name followed by 256 space-separated counts, one for each value
        // from 0 to 255.
        std::istringstream in(lines[c]);
        std::string name;
        in >> name;
        EXPECT_EQ(name, names[c]);
        std::vector<int> counts;
        for (int v; in >> v;)
            counts.push_back(v);
        ASSERT_EQ(counts.size(), 256u) << name;
        for (int v = 0; v < 256; ++v)
            EXPECT_EQ(counts[v], (v == 0 || v == 10 || v == 20 || v == 30) ? 1 : 0) << name << " " << v;
    }
    EXPECT_EQ(lines[4], "max 1");
}

TEST_F(LensoraPictureTest, FailuresReportTheReasonAndLeaveTheOutputUntouched)
{
    const std::string good = Make("-size 4x4 xc:red -type TrueColor BMP3:", "good.bmp");
    const std::string broken = Path("broken.jpg");
    WriteFileBytes(broken, "this is not a picture\n");
    const std::string out = Path("out.bmp");
    // The output is filled beforehand, so a failed save that truncated or replaced it would show
    // up in the check after the loop.
    WriteFileBytes(out, "previous contents");

    // The missing-file case expects the system's own message because LoadPicture falls back to
    // strerror(errno) when the picture records no error text.
    struct Case {
        std::string args, errorPart;
    } cases[] = {
        {"convert " + ShellQuote(broken) + " " + ShellQuote(out), "cannot load"},
        {"convert " + ShellQuote(Path("missing.bmp")) + " " + ShellQuote(out),
         "cannot load " + Path("missing.bmp") + ": No such file or directory\n"},
        {"convert " + ShellQuote(good) + " " + ShellQuote(Path("out.png")),
         "the name must end in bmp, jpg, jpeg or jpe\n"},
        {"apply threshold=256 " + ShellQuote(good) + " " + ShellQuote(out), "0 to 255"},
        {"apply blur " + ShellQuote(good) + " " + ShellQuote(out), "unknown operation"},
        {"convert " + ShellQuote(good) + " " + ShellQuote(Path("no-such-dir/x.bmp")),
         "cannot save " + Path("no-such-dir/x.bmp") + ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const CommandResult r = Tool(c.args);
        // Status 1 marks a failed job; status 2 is reserved for usage errors, which the unknown
        // command below checks.
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    // Every case that targets out.bmp fails, and a save goes to a temporary name that is renamed
    // only on success, so the old bytes must survive.
    EXPECT_EQ(ReadFileBytes(out), "previous contents");
    EXPECT_FALSE(fs::exists(Path("out.png")));
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++files;
    // Only good.bmp, broken.jpg and out.bmp may exist; a leftover temporary file or an out.png
    // would raise the count.
    EXPECT_EQ(files, 3);
    // A JPEG decoder message, not the format-detection one, explains the failed .jpg load.
    const CommandResult r = Tool("info " + ShellQuote(broken));
    EXPECT_EQ(r.err.find("Unknown or wrong format"), std::string::npos) << r.err;
    // An unknown command falls through to Usage, which returns 2.
    EXPECT_EQ(Tool("frobnicate").status, 2);
}

TEST_F(LensoraPictureTest, HelpGoesToStandardOutput)
{
    const CommandResult help = Tool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with("usage: lensora-picture info FILE\n")) << help.out;
    EXPECT_NE(help.out.find("jpeg"), std::string::npos) << help.out;
    // A usage error prints the same text on standard error.
    const CommandResult wrong = Tool("--help extra");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    // "--help extra" does not match the two-argument help form, so main reaches Usage, which
    // prints the same kUsage text to standard error.
    EXPECT_EQ(wrong.err, help.out);
}

// .jpeg and .jpe are JPEG names, in any case, for reading and writing; pictures that are not
// 24-bit or 8-bit grey (a threshold's 1-bit result, palette pictures) are written as grey JPEG
// when they hold only greys, else as 24-bit colour.
TEST_F(LensoraPictureTest, JpegNamesAndDepths)
{
    // 16 x 8: the left half a dark grey, the right half a light one, in 8 x 8 blocks.
    const std::string halves = Make("-size 16x8 xc:'rgb(60,60,60)' -fill 'rgb(200,200,200)' "
                                    "-draw 'rectangle 8,0 15,7' -type TrueColor BMP3:",
                                    "halves.bmp");
    // -type Palette produces a palette BMP holding red and blue, which are not greys, so the tool
    // must turn it into 24-bit colour before writing the JPEG.
    const std::string colours = Make("-size 16x8 xc:red -fill blue -draw 'rectangle 8,0 15,7' "
                                     "-type Palette BMP3:",
                                     "colours.bmp");
    struct Rgb3 {
        int r, g, b;
    };
    struct Case {
        std::string args, out, colourspace;
        int bpp;
        Rgb3 left, right;
    } cases[] = {
        {"apply threshold=100 " + ShellQuote(halves), "t.jpg", "Gray", 8, {0, 0, 0},
         {255, 255, 255}},
        {"apply threshold=100 " + ShellQuote(halves), "t.JPEG", "Gray", 8, {0, 0, 0},
         {255, 255, 255}},
        {"convert " + ShellQuote(halves), "c.jpe", "sRGB", 24, {60, 60, 60}, {200, 200, 200}},
        {"convert " + ShellQuote(colours), "p.jpeg", "sRGB", 24, {255, 0, 0}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const std::string out = Path(c.out);
        const CommandResult r = Tool(c.args + " " + ShellQuote(out));
        ASSERT_EQ(r.status, 0) << r.err;
        const CommandResult id =
            RunCommand("identify -format '%m %[colorspace] %w %h' " + ShellQuote(out));
        ASSERT_EQ(id.status, 0) << id.err;
        EXPECT_EQ(id.out, "JPEG " + c.colourspace + " 16 8");
        const std::string rgb = Rgb(out);
        // The size is 16*8*3 = 384 bytes even for grey JPEGs, because rgb:- expands each grey
        // sample to three.
        ASSERT_EQ(rgb.size(), 16u * 8u * 3u);
        // Within the JPEG's rounding of the first row's pixels 2 and 13.
        const auto near = [&rgb](int x, Rgb3 expected) {
            // Pixel x of the first row starts at byte 3x. The uint8_t cast keeps bytes above 127
            // from turning negative through a signed char.
            const auto at = [&](int k) { return int(uint8_t(rgb[size_t(x * 3 + k)])); };
            return std::abs(at(0) - expected.r) <= 8 && std::abs(at(1) - expected.g) <= 8 &&
                   std::abs(at(2) - expected.b) <= 8;
        };
        // Pixels 2 and 13 lie inside the left and right 8 x 8 blocks, away from the edge at x =
        // 7/8. A tolerance of 8 per channel absorbs lossy compression.
        EXPECT_TRUE(near(2, c.left));
        EXPECT_TRUE(near(13, c.right));
        EXPECT_EQ(Tool("info " + ShellQuote(out)).out, "16 8 " + std::to_string(c.bpp) + "\n");
    }
}

TEST_F(LensoraPictureTest, WriteProtectedOutputsAreRefusedAndKeepTheirMode)
{
    std::string reason;
    const std::optional<OtherUser> user = UnprivilegedUser(&reason);
    // The test is skipped, with the helper's reason, when no unprivileged account is available.
    if (!user)
        GTEST_SKIP() << reason;
    const bool root = ::geteuid() == 0;
    // A world-writable directory lets the other user create the temporary file beside the output
    // and rename it into place. Refusals must therefore come from the tool checking the existing
    // file, not from the directory.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const std::string input = Make("-size 6x4 xc:green -type TrueColor BMP3:", "ok.bmp");
    ASSERT_EQ(::chmod(input.c_str(), 0644), 0);
    const std::string own = Make("-size 3x3 xc:blue -quality 80", "ro.jpg");
    // ro.jpg belongs to the other user but has mode 0444, so even its owner may not write it and
    // the save must be refused.
    ASSERT_EQ(::chown(own.c_str(), user->uid, user->gid), 0);
    ASSERT_EQ(::chmod(own.c_str(), 0444), 0);
    const std::string foreign = Make("-size 3x3 xc:red -quality 80", "foreign.jpg");
    // foreign.jpg stays with the test's user at mode 0644, so the other user cannot write it.
    ASSERT_EQ(::chmod(foreign.c_str(), 0644), 0);
    const std::string writable = Make("-size 3x3 xc:white -quality 80", "shared.jpg");
    ASSERT_EQ(::chown(writable.c_str(), user->uid, user->gid), 0);
    // shared.jpg belongs to the other user with owner write permission, so replacing it must
    // succeed.
    ASSERT_EQ(::chmod(writable.c_str(), 0640), 0);

    struct Case {
        std::string output;
        bool refused;
        bool needsRoot; // only root can give a file to another owner
    } cases[] = {{own, true, false}, {foreign, true, true}, {writable, false, false}};
    for (const Case& c : cases) {
        if (c.needsRoot && !root)
            continue;
        SCOPED_TRACE(c.output);
        struct stat before {};
        ASSERT_EQ(::stat(c.output.c_str(), &before), 0);
        const std::string bytes = ReadFileBytes(c.output);
        const CommandResult r = RunCommand(UnprivilegedCommandPrefix() + kTool + " apply invert " +
                                           ShellQuote(input) + " " + ShellQuote(c.output));
        struct stat after {};
        ASSERT_EQ(::stat(c.output.c_str(), &after), 0);
        // Mode and owner must also be unchanged after the successful replacement. The new file
        // therefore has to take over the old file's mode and owner, not those of a freshly created
        // file.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        if (c.refused) {
            EXPECT_EQ(r.status, 1);
            // The exact text is SavePicture's "cannot save" line carrying strerror(EACCES).
            EXPECT_EQ(r.err, "lensora-picture: cannot save " + c.output + ": Permission denied\n");
            EXPECT_EQ(ReadFileBytes(c.output), bytes);
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            // The replaced file must read back as the 6 x 4 input.
            EXPECT_EQ(Rgb(c.output).size(), 6u * 4u * 3u);
        }
    }
}

TEST_F(LensoraPictureTest, LinksAreWrittenThroughAndLongNamesSave)
{
    const std::string input = Make("-size 5x2 xc:yellow -type TrueColor BMP3:", "in.bmp");
    const std::string target = Make("-size 2x2 xc:black -type TrueColor BMP3:", "target.bmp");
    // The link's target is relative, so it resolves inside the test directory.
    fs::create_symlink("target.bmp", dir / "link.bmp");
    CommandResult r = Tool("convert " + ShellQuote(input) + " " + ShellQuote(Path("link.bmp")));
    EXPECT_EQ(r.status, 0) << r.err;
    // After the save the link is still a link and its target holds the input's pixels. The tool
    // must write through the link instead of renaming a temporary file over it.
    EXPECT_TRUE(fs::is_symlink(dir / "link.bmp"));
    EXPECT_EQ(Rgb(target), Rgb(input));

    // A name of 250 bytes, the temporary beside it included, fits the file system's limit.
    const std::string longName = std::string(246, 'x') + ".jpg";
    r = Tool("convert " + ShellQuote(input) + " " + ShellQuote(Path(longName)));
    EXPECT_EQ(r.status, 0) << r.err;
    // The second run replaces the existing long-named file, which needs a temporary name beside it
    // that still fits.
    r = Tool("apply mirror " + ShellQuote(input) + " " + ShellQuote(Path(longName)));
    EXPECT_EQ(r.status, 0) << r.err;
    r = Tool("info " + ShellQuote(Path(longName)));
    EXPECT_EQ(r.out, "5 2 24\n") << r.err;
}

}  // namespace
