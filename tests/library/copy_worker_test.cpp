// The import's copy against real folders and, where the machine allows it, a real card: an ext2
// image loop-mounted in the test's own mount namespace. What arrives in the library, what is
// skipped or kept under a new name, that no library file is ever replaced and that a fault
// never leaves a half file under a real name.
#include "library/copy_worker.h"

#include "measure/calibration_store.h"
#include "tests/support/loop_volume.h"
#include "tests/support/mount_namespace.h"
#include "tests/support/permission_checks.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool g_inOwnMountNamespace = false;
std::string g_noNamespaceReason;
// Why the last card could not be mounted (empty when it could).
std::string g_noCardReason;

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Every entry of a folder (hidden ones too) with its content; folders map to "<folder>",
// links to "<link>".
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        contents[name] = entry.is_symlink()     ? "<link>"
                         : entry.is_directory() ? "<folder>"
                                                : ReadBytes(entry.path());
    }
    return contents;
}

QString ToQString(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// The number of a process that has ended.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A card volume (its camera folder DCIM/100DSCIM) and a library folder in a fresh temporary
// folder. Run() mounts the card as a real ext2 volume on its folder when the test has a mount
// namespace of its own, and otherwise copies from the folder itself.
class CopyWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        m_root = fs::path(QFile::encodeName(m_temp.path()).toStdString());
        m_volume = m_root / "card";
        m_card = m_volume / "DCIM" / "100DSCIM";
        m_library = m_root / "Documents" / "Lensora files" / "Picture";
        fs::create_directories(m_card);
        fs::create_directories(m_library);
    }

    void TearDown() override
    {
        for (auto it = m_mounts.rbegin(); it != m_mounts.rend(); ++it)
            Unmount(*it);
        // Qt cannot name a file whose name is not UTF-8, so the folder goes byte-wise.
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    // Mounts the card folder's content as a real volume (once); false when the machine does not
    // allow it or the test copies from the folder itself.
    bool MountCard(bool readOnly = false)
    {
        if (m_cardMounted || !g_inOwnMountNamespace || !m_realCard)
            return m_cardMounted;
        const fs::path image = m_root / ("card-" + std::to_string(++m_images) + ".img");
        // A machine without loop devices copies from the folder; the cases that need a card
        // of their own say so.
        m_cardMounted = MountFolderAsVolume(m_volume, image, g_noCardReason, readOnly);
        if (m_cardMounted)
            m_mounts.push_back(m_volume.string());
        return m_cardMounted;
    }

    // Runs the worker; progress calls are recorded and passed on to onProgress.
    CopyReport Run(const std::function<void(int, int)>& onProgress = {},
                   std::chrono::milliseconds pause = std::chrono::milliseconds(0))
    {
        MountCard();
        m_progress.clear();
        return CopyWorker(ToQString(m_card), ToQString(m_library), m_stop,
                          [&](int done, int total) {
                              m_progress.emplace_back(done, total);
                              if (onProgress)
                                  onProgress(done, total);
                          },
                          pause);
    }

    // The (done, total) calls a worker makes for total files up to last.
    static std::vector<std::pair<int, int>> Steps(int total, int last)
    {
        std::vector<std::pair<int, int>> steps;
        for (int done = 0; done <= last; ++done)
            steps.emplace_back(done, total);
        return steps;
    }

    QTemporaryDir m_temp;
    fs::path m_root, m_volume, m_card, m_library;
    bool m_realCard = true;
    bool m_cardMounted = false;
    int m_images = 0;
    std::vector<std::string> m_mounts;
    std::atomic<bool> m_stop{false};
    std::vector<std::pair<int, int>> m_progress;
};

// The counts of a report, for comparing in one go: found, copied, renamed, skipped.
std::vector<int> Counts(const CopyReport& report)
{
    return {report.found, report.copied, report.renamed, report.skipped};
}

TEST_F(CopyWorkerTest, CopiesEveryPlainFileAndSkipsTheRest)
{
    const std::map<std::string, std::string> files = {
        {"DSCI0001.JPG", RandomBytes(300 * 1024 + 7, 1)},
        {"clip one.AVI", RandomBytes(3 * 1024 * 1024 + 1, 2)},
        {"Ünïcödé 写真.jpg", "picture"},
        {std::string("caf\xE9 latin1.jpg"), "bytes of a name that is not UTF-8"},
        {"empty.jpg", ""},
        {"notes.txt", "every plain file is copied, whatever its type"},
    };
    for (const auto& [name, bytes] : files)
        WriteBytes(m_card / name, bytes);
    fs::create_directory(m_card / "sub");
    WriteBytes(m_card / "sub" / "inner.jpg", "not copied");
    WriteBytes(m_root / "outside.jpg", "outside the card");
    fs::create_symlink(m_root / "outside.jpg", m_card / "link.jpg");
    fs::create_symlink(m_root, m_card / "link to folder");
    ASSERT_EQ(::mkfifo((m_card / "pipe.jpg").c_str(), 0644), 0);
    // The card's time of a picture is kept.
    const auto taken = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(m_card / "DSCI0001.JPG", taken);

    const CopyReport report = Run();

    EXPECT_EQ(Contents(m_library), files);
    EXPECT_EQ(fs::last_write_time(m_library / "DSCI0001.JPG"),
              fs::last_write_time(m_card / "DSCI0001.JPG"));
    EXPECT_LT(fs::last_write_time(m_library / "DSCI0001.JPG") - taken, std::chrono::seconds(1));
    EXPECT_EQ(m_progress, Steps(6, 6));
    EXPECT_EQ(Counts(report), (std::vector<int>{6, 6, 0, 0}));
    EXPECT_EQ(report.failure, CopyReport::Failure::None);
    EXPECT_FALSE(report.stopped);
}

TEST_F(CopyWorkerTest, NeverReplacesALibraryFile)
{
    struct Case {
        const char* card;                                  // name on the card, its bytes "new"
        std::map<std::string, std::string> before, after;  // library before and after
        std::vector<int> counts;                           // found, copied, renamed, skipped
    };
    const std::vector<Case> cases = {
        {"DSCI0013.JPG", {}, {{"DSCI0013.JPG", "new"}}, {1, 1, 0, 0}},
        // The same picture imported before (or the same card again): nothing changes.
        {"DSCI0013.JPG", {{"DSCI0013.JPG", "new"}}, {{"DSCI0013.JPG", "new"}}, {1, 0, 0, 1}},
        // A capture or another card's picture of the same name: both are kept.
        {"DSCI0013.JPG",
         {{"DSCI0013.JPG", "captured"}},
         {{"DSCI0013.JPG", "captured"}, {"2-DSCI0013.JPG", "new"}},
         {1, 0, 1, 0}},
        {"DSCI0013.JPG",
         {{"DSCI0013.JPG", "captured"}, {"2-DSCI0013.JPG", "second card"}},
         {{"DSCI0013.JPG", "captured"}, {"2-DSCI0013.JPG", "second card"},
          {"3-DSCI0013.JPG", "new"}},
         {1, 0, 1, 0}},
        // Kept under a new name by an earlier import of this card.
        {"DSCI0013.JPG",
         {{"DSCI0013.JPG", "captured"}, {"2-DSCI0013.JPG", "new"}},
         {{"DSCI0013.JPG", "captured"}, {"2-DSCI0013.JPG", "new"}},
         {1, 0, 0, 1}},
        // A short name keeps its number too.
        {"13.JPG", {{"13.JPG", "other"}}, {{"13.JPG", "other"}, {"2-0013.JPG", "new"}},
         {1, 0, 1, 0}},
        {"notajpg", {{"notajpg", "other"}}, {{"notajpg", "other"}, {"2-notajpg", "new"}},
         {1, 0, 1, 0}},
        // A folder of the name is not a file to replace either.
        {"b.jpg", {{"b.jpg", "<folder>"}}, {{"b.jpg", "<folder>"}, {"2-000b.jpg", "new"}},
         {1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        fs::remove_all(m_library);
        fs::create_directories(m_library);
        for (const auto& [name, bytes] : c.before) {
            if (bytes == "<folder>")
                fs::create_directory(m_library / name);
            else
                WriteBytes(m_library / name, bytes);
        }
        fs::remove_all(m_card);
        fs::create_directories(m_card);
        WriteBytes(m_card / c.card, "new");
        const CopyReport report = CopyWorker(ToQString(m_card), ToQString(m_library), m_stop);
        EXPECT_EQ(Contents(m_library), c.after);
        EXPECT_EQ(Counts(report), c.counts);
        EXPECT_EQ(report.failure, CopyReport::Failure::None);
    }
}

TEST_F(CopyWorkerTest, ANewNameKeepsThePictureNumber)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"DSCI0013.JPG", "2-DSCI0013.JPG"}, {"PICT0000.JPG", "2-PICT0000.JPG"},
        {"13.JPG", "2-0013.JPG"},           {"7.JPG", "2-0007.JPG"},
        {"photo.JPG", "2-photo.JPG"},       {"a1.JPG", "2-00a1.JPG"},
        {".JPG", "2-0000.JPG"},             {"1.5.JPG", "2-01.5.JPG"},
        {"notajpg", "2-notajpg"},           {"写12.JPG", "2-0写12.JPG"},
    };
    for (const auto& [name, renamed] : cases) {
        SCOPED_TRACE(name);
        const QByteArray clash = ClashName(QByteArray::fromStdString(name), 2);
        EXPECT_EQ(clash.toStdString(), renamed);
        EXPECT_EQ(PictureNumberFromPath(QString::fromUtf8(clash)),
                  PictureNumberFromPath(QString::fromStdString(name)));
        EXPECT_EQ(PictureNumberFromPath(QString::fromUtf8(ClashName(clash, 12))),
                  PictureNumberFromPath(QString::fromStdString(name)));
    }
}

TEST_F(CopyWorkerTest, AFileThatAppearsDuringTheImportIsNotReplaced)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        WriteBytes(m_card / name, std::string("card ") + name);

    // Once the card is listed, another program writes each name before the worker gets to it.
    const CopyReport report = Run([&](int done, int) {
        if (done == 0) {
            for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
                WriteBytes(m_library / name, std::string("other ") + name);
        }
    });

    const std::map<std::string, std::string> expected = {
        {"a.jpg", "other a.jpg"}, {"b.jpg", "other b.jpg"}, {"c.jpg", "other c.jpg"},
        {"2-000a.jpg", "card a.jpg"}, {"2-000b.jpg", "card b.jpg"}, {"2-000c.jpg", "card c.jpg"}};
    EXPECT_EQ(Contents(m_library), expected);
    EXPECT_EQ(Counts(report), (std::vector<int>{3, 0, 3, 0}));
}

TEST_F(CopyWorkerTest, TheSameNameOnTwoCardsKeepsBoth)
{
    WriteBytes(m_card / "DSCI0001.JPG", "first card");
    EXPECT_EQ(Counts(Run()), (std::vector<int>{1, 1, 0, 0}));
    // The second card, in the same reader.
    Unmount(m_volume.string());
    m_mounts.pop_back();
    m_cardMounted = false;
    WriteBytes(m_card / "DSCI0001.JPG", "second card");

    EXPECT_EQ(Counts(Run()), (std::vector<int>{1, 0, 1, 0}));
    // The second card again: everything is there already.
    EXPECT_EQ(Counts(Run()), (std::vector<int>{1, 0, 0, 1}));

    const std::map<std::string, std::string> expected = {{"DSCI0001.JPG", "first card"},
                                                         {"2-DSCI0001.JPG", "second card"}};
    EXPECT_EQ(Contents(m_library), expected);
}

TEST_F(CopyWorkerTest, TemporariesOfAKilledImportAreRemovedBeforeTheNext)
{
    const std::string ended = std::to_string(EndedProcess());
    const std::string own = std::to_string(::getpid());
    const std::string initProcess = "1";
    struct Leftover {
        std::string name;
        bool removed;
    };
    const std::vector<Leftover> files = {
        {".lensora-import-" + ended + "-0", true},
        {".lensora-import-" + ended + "-17", true},
        // A running process's, young: perhaps its copy is running.
        {".lensora-import-" + initProcess + "-3", false},
        // This process's own are never touched.
        {".lensora-import-" + own + "-5", false},
        {".lensora-import-notes", false},
        {".lensora-import-" + ended, false},
        {"lensora-import-" + ended + "-1", false},
        {"DSCI0001.JPG", false},
    };
    for (const Leftover& file : files)
        WriteBytes(m_library / file.name, "half a picture");
    // An old one of a running process (its number was reused).
    WriteBytes(m_library / (".lensora-import-" + initProcess + "-4"), "half a picture");
    fs::last_write_time(m_library / (".lensora-import-" + initProcess + "-4"),
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    // A link of the name is not a file of ours.
    fs::create_symlink(m_library / "DSCI0001.JPG",
                       m_library / (".lensora-import-" + ended + "-9"));
    WriteBytes(m_card / "DSCI0002.JPG", "card");

    EXPECT_EQ(Counts(Run()), (std::vector<int>{1, 1, 0, 0}));

    std::set<std::string> expected = {"DSCI0002.JPG", ".lensora-import-" + ended + "-9"};
    for (const Leftover& file : files) {
        if (!file.removed)
            expected.insert(file.name);
    }
    std::set<std::string> names;
    for (const auto& [name, bytes] : Contents(m_library))
        names.insert(name);
    EXPECT_EQ(names, expected);
    // Nothing of the kind is left: the function finds nothing more to remove.
    EXPECT_EQ(RemoveImportLeftovers(ToQString(m_library)), 0);
}

TEST_F(CopyWorkerTest, APulledCardLeavesTheFilesCopiedSoFar)
{
    for (int i = 0; i < 10; ++i)
        WriteBytes(m_card / ("P" + std::to_string(i) + ".JPG"), RandomBytes(64 * 1024, i));
    const std::map<std::string, std::string> before = Contents(m_card);
    int pulledAfter = -1;

    Run([&](int done, int) {
        if (done == 3) {
            fs::remove_all(m_volume / "DCIM");
            pulledAfter = done;
        }
    });

    ASSERT_EQ(pulledAfter, 3);
    const std::map<std::string, std::string> copied = Contents(m_library);
    EXPECT_EQ(copied.size(), 3u);
    for (const auto& [name, bytes] : copied)
        EXPECT_EQ(bytes, before.at(name)) << name;
    EXPECT_EQ(m_progress, Steps(10, 10));
}

TEST_F(CopyWorkerTest, TheLibraryFolderIsMadeAgainWhenMissing)
{
    for (int i = 0; i < 5; ++i)
        WriteBytes(m_card / ("F" + std::to_string(i) + ".JPG"), "picture " + std::to_string(i));
    // Missing with its parents at the start, deleted again after the second file.
    fs::remove_all(m_root / "Documents");

    Run([&](int done, int) {
        if (done == 2)
            fs::remove_all(m_root / "Documents");
    });

    EXPECT_EQ(Contents(m_library).size(), 3u);
    EXPECT_EQ(Contents(m_card).size(), 5u);
}

TEST_F(CopyWorkerTest, StopsAfterTheCurrentFile)
{
    for (int i = 0; i < 6; ++i)
        WriteBytes(m_card / ("S" + std::to_string(i) + ".JPG"), "s");

    const CopyReport report = Run(
        [&](int done, int) {
            if (done == 2)
                m_stop = true;
        },
        std::chrono::milliseconds(20));

    EXPECT_EQ(Contents(m_library).size(), 2u);
    EXPECT_EQ(m_progress, Steps(6, 2));
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(Counts(report), (std::vector<int>{6, 2, 0, 0}));
}

TEST_F(CopyWorkerTest, FiveThousandFiles)
{
    // The cost of the copy itself, not of making a card image of 5000 files.
    m_realCard = false;
    std::map<std::string, std::string> files;
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "IMG " + std::to_string(i) + ".JPG";
        files[name] = name + " " + std::string(static_cast<size_t>(i % 97), 'x');
        WriteBytes(m_card / name, files[name]);
    }

    EXPECT_EQ(Counts(Run()), (std::vector<int>{5000, 5000, 0, 0}));

    EXPECT_EQ(Contents(m_library), files);
    ASSERT_EQ(m_progress.size(), 5001u);
    EXPECT_EQ(m_progress.back(), std::make_pair(5000, 5000));
}

TEST_F(CopyWorkerTest, AVolumeWithoutTheCameraFolderCopiesNothing)
{
    fs::remove_all(m_volume / "DCIM");
    WriteBytes(m_library / "kept.jpg", "kept");

    const CopyReport report = Run();
    EXPECT_EQ(Contents(m_library).size(), 1u);
    EXPECT_EQ(m_progress, Steps(0, 0));
    EXPECT_EQ(Counts(report), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(report.failure, CopyReport::Failure::None);

    EXPECT_EQ(CopyWorker(QString(), ToQString(m_library), m_stop).found, 0);
    EXPECT_EQ(CopyWorker(ToQString(m_card), QString(), m_stop).found, 0);
}

TEST_F(CopyWorkerTest, AFullOrReadOnlyLibraryIsReportedAndKeepsItsFiles)
{
    if (!g_inOwnMountNamespace)
        GTEST_SKIP() << "needs a small tmpfs as the library: " << g_noNamespaceReason;
    struct Case {
        const char* name;
        unsigned long flags;
        int error;
        std::vector<int> counts;
    };
    const Case cases[] = {{"full", 0, ENOSPC, {3, 1, 0, 0}},
                          {"read-only", MS_RDONLY, EROFS, {3, 0, 0, 0}}};
    WriteBytes(m_card / "DSCI0001.JPG", RandomBytes(2 * 1024 * 1024, 1));
    WriteBytes(m_card / "DSCI0002.JPG", RandomBytes(3 * 1024 * 1024, 2));
    WriteBytes(m_card / "DSCI0003.JPG", RandomBytes(100 * 1024, 3));
    const std::map<std::string, std::string> card = Contents(m_card);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::mount("tmpfs", m_library.c_str(), "tmpfs", 0, "size=1024k"), 0);
        m_mounts.push_back(m_library.string());
        WriteBytes(m_library / "DSCI0002.JPG", "the old picture");
        if (c.flags != 0) {
            ASSERT_EQ(::mount(nullptr, m_library.c_str(), nullptr, MS_REMOUNT | c.flags, nullptr),
                      0);
        }

        const CopyReport report = Run();

        std::map<std::string, std::string> expected = {{"DSCI0002.JPG", "the old picture"}};
        if (c.flags == 0)
            expected["DSCI0003.JPG"] = card.at("DSCI0003.JPG");
        EXPECT_EQ(Contents(m_library), expected);
        EXPECT_EQ(m_progress, Steps(3, 3));
        EXPECT_EQ(Counts(report), c.counts);
        EXPECT_EQ(report.failure, CopyReport::Failure::System);
        EXPECT_EQ(report.error, c.error) << std::strerror(report.error);
        EXPECT_TRUE(report.fileName.startsWith("DSCI000")) << report.fileName.constData();
        // Nothing on the card is touched.
        EXPECT_EQ(Contents(m_card), card);
        Unmount(m_library.string());
        m_mounts.pop_back();
    }
}

TEST_F(CopyWorkerTest, ACardFileThatCannotBeReadWholeIsReported)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        WriteBytes(m_card / name, std::string("card ") + name);
    MountCard();
    // A file nobody may read.
    ::chmod((m_card / "b.jpg").c_str(), 0);
    // A file whose size is not what reading it gives, on every try: a kernel text.
    const bool changing =
        m_cardMounted
        && ::mount("/proc/self/mountinfo", (m_card / "c.jpg").c_str(), nullptr, MS_BIND, nullptr)
               == 0;
    if (changing)
        m_mounts.push_back((m_card / "c.jpg").string());

    CopyReport report;
    {
        PermissionChecksOn checks;
        report = Run();
    }

    std::map<std::string, std::string> expected = {{"a.jpg", "card a.jpg"}};
    if (!changing)
        expected["c.jpg"] = "card c.jpg";
    EXPECT_EQ(Contents(m_library), expected);
    EXPECT_EQ(Counts(report), (std::vector<int>{3, changing ? 1 : 2, 0, 0}));
    // The first failure in listing order is the one reported.
    const bool bFirst = report.fileName == "b.jpg";
    if (bFirst || !changing) {
        EXPECT_EQ(report.fileName, "b.jpg");
        EXPECT_EQ(report.failure, CopyReport::Failure::System);
        EXPECT_EQ(report.error, EACCES);
    } else {
        EXPECT_EQ(report.fileName, "c.jpg");
        EXPECT_EQ(report.failure, CopyReport::Failure::FileChanged);
    }
    if (!changing)
        GTEST_SKIP() << "the changing file needs a card of its own: " << g_noNamespaceReason
                     << g_noCardReason;
}

TEST_F(CopyWorkerTest, TheCameraFolderMustLieOnTheCard)
{
    struct Case {
        const char* name;
        std::function<void()> layout;  // after the picture is put into the camera folder
        CopyReport::Failure failure;
        int found;
    };
    const fs::path outside = m_root / "outside";
    const std::vector<Case> cases = {
        {"the card's own", [] {}, CopyReport::Failure::None, 1},
        {"DCIM a link out of the card",
         [&] {
             fs::rename(m_volume / "DCIM", outside / "DCIM");
             fs::create_symlink(outside / "DCIM", m_volume / "DCIM");
         },
         CopyReport::Failure::FolderOutside, 0},
        {"100DSCIM a link out of the card",
         [&] {
             fs::rename(m_card, outside / "100DSCIM");
             fs::create_symlink(outside / "100DSCIM", m_card);
         },
         CopyReport::Failure::FolderOutside, 0},
        {"100DSCIM a link within the card",
         [&] {
             fs::rename(m_card, m_volume / "ELSEWHERE");
             fs::create_symlink("../ELSEWHERE", m_card);
         },
         CopyReport::Failure::FolderOutside, 0},
        {"DCIM a file", [&] {
             fs::remove_all(m_volume / "DCIM");
             WriteBytes(m_volume / "DCIM", "not a folder");
         },
         CopyReport::Failure::None, 0},
    };
    const auto freshCard = [&] {
        if (m_cardMounted) {
            Unmount(m_volume.string());
            m_mounts.pop_back();
            m_cardMounted = false;
        }
        fs::remove_all(m_volume);
        fs::remove_all(outside);
        fs::remove_all(m_library);
        fs::create_directories(m_card);
        fs::create_directories(outside);
        fs::create_directories(m_library);
        WriteBytes(m_card / "DSCI0001.JPG", "picture");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCard();
        c.layout();

        const CopyReport report = Run();

        EXPECT_EQ(report.failure, c.failure);
        EXPECT_EQ(report.found, c.found);
        EXPECT_EQ(Contents(m_library).size(), static_cast<size_t>(c.found));
    }
    // Another file system mounted on the camera folder is not the card's.
    freshCard();
    if (!MountCard())
        GTEST_SKIP() << "a mount on the camera folder needs a card of its own: "
                     << g_noNamespaceReason << g_noCardReason;
    std::string why;
    ASSERT_TRUE(MountTmpfs(m_card.string(), 1024, why)) << why;
    m_mounts.push_back(m_card.string());
    WriteBytes(m_card / "DSCI0002.JPG", "from elsewhere");

    const CopyReport report = Run();

    EXPECT_EQ(report.failure, CopyReport::Failure::FolderOutside);
    EXPECT_TRUE(Contents(m_library).empty());
}

TEST_F(CopyWorkerTest, FilesGetTheModeOfANewFileOfTheUser)
{
    WriteBytes(m_card / "open.jpg", "o");
    WriteBytes(m_card / "private.jpg", "p");
    ::chmod((m_card / "open.jpg").c_str(), 0777);
    ::chmod((m_card / "private.jpg").c_str(), 0600);
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        SCOPED_TRACE(mask);
        fs::remove_all(m_library);
        fs::create_directories(m_library);
        const mode_t saved = ::umask(mask);
        Run();
        ::umask(saved);
        for (const char* name : {"open.jpg", "private.jpg"}) {
            struct stat status {};
            ASSERT_EQ(::stat((m_library / name).c_str(), &status), 0) << name;
            EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << name;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Before any thread: the test's mounts stay invisible to the machine.
    g_inOwnMountNamespace = EnterPrivateMountNamespace(g_noNamespaceReason);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
