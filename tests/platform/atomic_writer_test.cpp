// The atomic writer on real files: a full tmpfs, write-protected files (as an unprivileged
// user), symbolic links, the longest file names, and the temporaries it leaves and clears.
#include "platform/atomic_writer.h"
#include "platform/temporary_name.h"

#include "tests/support/other_user.h"
#include "tests/support/process.h"
#include "tests/support/small_tmpfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Write(const fs::path& path, const std::string& bytes)
{
    return WriteFileAtomically(path.string(), bytes.data(), bytes.size());
}

// Names in the folder, sorted.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned Mode(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class AtomicWriterTest : public ::testing::Test {
protected:
    void SetUp() override { dir = MakeTempDir("atomic"); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(AtomicWriterTest, AFullDiskFailsAndKeepsTheOldFileWhole)
{
    CSmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const fs::path path = disk.Path() / "registry.ini";
    ASSERT_EQ(Write(path, "old settings\n"), 0);
    ASSERT_TRUE(disk.Fill());

    // Small payloads sit in the stream's buffer until the flush; large ones fail on writing.
    for (size_t size : {size_t{20}, size_t{100000}}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(Write(path, std::string(size, 'n')), ENOSPC);
        EXPECT_EQ(ReadFileBytes(path), "old settings\n");
        EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{"filler", "registry.ini"}));
    }

    // The streaming form reports the same through Commit.
    CAtomicWriter writer;
    ASSERT_TRUE(writer.Open(path.string()));
    std::fputs("new settings\n", writer.Stream());
    EXPECT_FALSE(writer.Commit(false));
    EXPECT_EQ(writer.Error(), ENOSPC);
    EXPECT_EQ(ReadFileBytes(path), "old settings\n");

    disk.Unfill();
    EXPECT_EQ(Write(path, "new settings\n"), 0);
    EXPECT_EQ(ReadFileBytes(path), "new settings\n");
}

// The mount points listed in a process's mountinfo (field 5).
std::vector<std::string> MountPoints(const std::string& mountinfo)
{
    std::vector<std::string> points;
    std::istringstream lines(ReadFileBytes(mountinfo));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5 && fields >> field; ++i) {
        }
        points.push_back(field);
    }
    return points;
}

TEST(SmallTmpfs, IsMountedForTheTestOnly)
{
    CSmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    // Seen here; not in the namespace of the process that started the test, so that a test
    // that crashes leaves nothing mounted on the machine.
    const std::string point = disk.Path().string();
    const auto has = [&point](const std::vector<std::string>& points) {
        return std::find(points.begin(), points.end(), point) != points.end();
    };
    EXPECT_TRUE(has(MountPoints("/proc/self/mountinfo")));
    EXPECT_FALSE(has(MountPoints("/proc/" + std::to_string(::getppid()) + "/mountinfo")));
}

TEST_F(AtomicWriterTest, WriteProtectedFilesAreRefusedWithTheSystemsReason)
{
    std::string reason;
    const std::optional<OtherUser> user = UnprivilegedUser(&reason);
    if (!user)
        GTEST_SKIP() << reason;
    // A folder the user may write, holding a file of the user's and a file of another owner.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const fs::path own = dir / "own.jpg";
    const fs::path foreign = dir / "foreign.jpg";
    WriteFileBytes(own, "own");
    WriteFileBytes(foreign, "foreign");
    ASSERT_EQ(::chown(own.c_str(), user->uid, user->gid), 0);
    ASSERT_EQ(::chmod(own.c_str(), 0444), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chmod(foreign.c_str(), 0644), 0);
    }

    struct Case {
        fs::path path;
        bool needsRoot; // only root can give a file to another owner
    } cases[] = {{own, false}, {foreign, true}};
    for (const Case& c : cases) {
        if (c.needsRoot && !root)
            continue;
        SCOPED_TRACE(c.path.string());
        const std::string before = ReadFileBytes(c.path);
        struct stat old {};
        ASSERT_EQ(::stat(c.path.c_str(), &old), 0);
        const std::optional<int> error =
            RunUnprivileged([&] { return Write(c.path, "replaced"); }, &reason);
        ASSERT_TRUE(error.has_value()) << reason;
        EXPECT_EQ(*error, EACCES);
        EXPECT_EQ(ReadFileBytes(c.path), before);
        struct stat now {};
        ASSERT_EQ(::stat(c.path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, old.st_ino);
        EXPECT_EQ(now.st_uid, old.st_uid);
        EXPECT_EQ(now.st_mode, old.st_mode);
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"foreign.jpg", "own.jpg"}));
}

TEST_F(AtomicWriterTest, KeepsTheModeAndWritesThroughSymbolicLinks)
{
    const fs::path file = dir / "picture.bmp";
    WriteFileBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(Write(file, "new"), 0);
    EXPECT_EQ(Mode(file), 0640u);

    // A relative link, a link to a link, and a link to a file that does not exist yet.
    fs::create_directory(dir / "sub");
    fs::create_symlink("../picture.bmp", dir / "sub" / "link.bmp");
    fs::create_symlink(dir / "sub" / "link.bmp", dir / "chain.bmp");
    fs::create_symlink("later.bmp", dir / "dangling.bmp");
    struct Case {
        fs::path link, target;
    } cases[] = {{dir / "sub" / "link.bmp", file},
                 {dir / "chain.bmp", file},
                 {dir / "dangling.bmp", dir / "later.bmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.string());
        const std::string bytes = "through " + c.link.filename().string();
        ASSERT_EQ(Write(c.link, bytes), 0);
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(ReadFileBytes(c.target), bytes);
    }
    EXPECT_EQ(Mode(file), 0640u);

    // Links that go round are refused; the links stay.
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    EXPECT_EQ(Write(dir / "loop-a", "x"), ELOOP);
    EXPECT_TRUE(fs::is_symlink(dir / "loop-a"));

    // What is no regular file is left alone.
    EXPECT_EQ(Write(dir / "sub", "x"), EISDIR);
    EXPECT_EQ(Write(dir / "missing" / "a.ini", "x"), ENOENT);
    EXPECT_EQ(Write("", "x"), ENOENT);
}

TEST_F(AtomicWriterTest, TheLongestNamesSave)
{
    for (size_t length : {size_t{250}, kMaxFileNameBytes}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".jpg";
        ASSERT_EQ(Write(dir / name, "first"), 0);
        ASSERT_EQ(Write(dir / name, "second"), 0);
        EXPECT_EQ(ReadFileBytes(dir / name), "second");
        fs::remove(dir / name);
    }
    // Multi-byte characters are never cut in half in the temporary's name.
    std::string wide;
    while (wide.size() + 2 <= kMaxFileNameBytes)
        wide += "\xC3\xA9"; // é
    const std::string temporary = TemporaryNameFor(wide, 4194304, 99);
    EXPECT_LE(temporary.size(), kMaxFileNameBytes);
    EXPECT_TRUE(temporary.ends_with("\xC3\xA9.lensora-4194304-99.tmp")) << temporary;
    EXPECT_EQ(Write(dir / wide, "wide"), 0);
    EXPECT_EQ(Names(dir), std::vector<std::string>{wide});
}

// A hidden temporary name of a caller's own rule.
std::string HiddenName(std::string_view, pid_t pid, unsigned attempt)
{
    return ".adding-" + std::to_string(pid) + '-' + std::to_string(attempt);
}

TEST_F(AtomicWriterTest, NeverReplaceKeepsWhatAppearsAtTheTargetMeanwhile)
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const std::string temporary = HiddenName("", ::getpid(), 0);
    const std::vector<std::string> names = {"DSCI0001.JPG", "2-DSCI0001.JPG", "3-DSCI0001.JPG"};
    struct Case {
        const char* appears;
        // Names another program fills while the bytes are written (dangling links when link).
        std::vector<std::string> taken;
        bool link;
        std::string placedAt; // the first of names that is free
    } cases[] = {
        {"nothing", {}, false, "DSCI0001.JPG"},
        {"files", {"DSCI0001.JPG", "2-DSCI0001.JPG"}, false, "3-DSCI0001.JPG"},
        {"a dangling link", {"DSCI0001.JPG"}, true, "2-DSCI0001.JPG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appears);
        fs::remove_all(dir);
        fs::create_directory(dir);
        CAtomicWriter writer;
        ASSERT_TRUE(writer.Open((dir / names[0]).string(), AtomicMode::NeverReplace, HiddenName));
        EXPECT_EQ(Names(dir), std::vector<std::string>{temporary});
        ASSERT_TRUE(writer.Write("new picture", 11));
        for (const std::string& name : c.taken) {
            if (c.link)
                fs::create_symlink("elsewhere-" + name, dir / name);
            else
                WriteFileBytes(dir / name, "kept " + name);
        }

        // Each name in use refuses the whole temporary, which waits for the next name.
        std::string placed;
        for (size_t i = 0; i < names.size(); ++i) {
            if (i == 0 ? writer.Commit(true) : writer.CommitAs((dir / names[i]).string())) {
                placed = names[i];
                break;
            }
            EXPECT_EQ(writer.Error(), EEXIST);
            EXPECT_TRUE(fs::exists(dir / temporary));
        }

        EXPECT_EQ(placed, c.placedAt);
        EXPECT_EQ(writer.Error(), 0);
        EXPECT_EQ(ReadFileBytes(dir / placed), "new picture");
        EXPECT_EQ(Mode(dir / placed), 0666u & ~mask);
        for (const std::string& name : c.taken) {
            if (c.link)
                EXPECT_EQ(fs::read_symlink(dir / name), "elsewhere-" + name);
            else
                EXPECT_EQ(ReadFileBytes(dir / name), "kept " + name);
        }
        std::vector<std::string> expected = c.taken;
        expected.push_back(placed);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(dir), expected);
    }

    // A refused temporary that is given no other name goes with the writer.
    {
        CAtomicWriter writer;
        ASSERT_TRUE(writer.Open((dir / names[0]).string(), AtomicMode::NeverReplace, HiddenName));
        EXPECT_FALSE(writer.Commit(false));
        EXPECT_EQ(writer.Error(), EEXIST);
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"2-DSCI0001.JPG", "DSCI0001.JPG"}));
}

TEST(TemporaryName, IsRecognisedByItsOwnerAndNothingElse)
{
    EXPECT_EQ(TemporaryNameFor("registry.ini", 1234, 0), ".registry.ini.lensora-1234-0.tmp");
    struct Case {
        const char* name;
        pid_t owner;
    } cases[] = {
        {".registry.ini.lensora-1234-0.tmp", 1234},
        {".a.lensora-1.lensora-77-12.tmp", 77},
        {"registry.ini.lensora-1234-0.tmp", -1}, // not hidden
        {".registry.ini.lensora-1234-0.tmp~", -1},
        {".registry.ini.lensora--0.tmp", -1},
        {".registry.ini.lensora-12a-0.tmp", -1},
        {".registry.ini.lensora-1234-.tmp", -1},
        {".registry.ini.lensora-0-1.tmp", -1},
        {".lensora-5-1.tmp", -1}, // no name before the marker
        {"registry.ini", -1},
        {".tmp", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemporaryNameOwner(c.name), c.owner) << c.name;
}

TEST_F(AtomicWriterTest, StaleTemporariesAreRemovedOthersKept)
{
    // A process that has ended owns the stale ones.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);

    const std::string dead = TemporaryNameFor("registry.ini", ended, 0);
    const std::string live = TemporaryNameFor("Measurefont.ini", ::getppid(), 0);
    const std::string liveButOld = TemporaryNameFor("registry.ini", ::getppid(), 1);
    const std::string mine = TemporaryNameFor("registry.ini", ::getpid(), 0);
    for (const std::string& name : {dead, live, liveButOld, mine, std::string("registry.ini"),
                                    std::string("registry.ini.corrupt-20260101-000000")})
        WriteFileBytes(dir / name, "x");
    const timespec old[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / liveButOld).c_str(), old, 0), 0);
    // A link or folder with such a name is no file of ours.
    fs::create_symlink("registry.ini", dir / TemporaryNameFor("link", ended, 1));
    fs::create_directory(dir / TemporaryNameFor("folder", ended, 2));

    EXPECT_EQ(RemoveStaleTemporaries(dir.string()), 2);
    std::vector<std::string> expected = {live,
                                         mine,
                                         TemporaryNameFor("folder", ended, 2),
                                         TemporaryNameFor("link", ended, 1),
                                         "registry.ini",
                                         "registry.ini.corrupt-20260101-000000"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir), expected);
    EXPECT_EQ(RemoveStaleTemporaries((dir / "missing").string()), 0);
}

} // namespace
