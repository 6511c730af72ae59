// The import's copy against real folders: what arrives in the library, what is skipped, and
// that a fault never leaves a half file under a real name.
#include "library/copy_worker.h"

#include "tests/support/mount_namespace.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool g_inOwnMountNamespace = false;
std::string g_noNamespaceReason;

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

// Every entry of a folder (hidden ones too) with its content; folders map to "<folder>".
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        contents[name] = entry.is_directory() ? "<folder>" : ReadBytes(entry.path());
    }
    return contents;
}

QString ToQString(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// A card folder and a library folder in a fresh temporary folder.
class CopyWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        m_root = fs::path(QFile::encodeName(m_temp.path()).toStdString());
        m_card = m_root / "card" / "DCIM" / "100DSCIM";
        m_library = m_root / "Documents" / "Lensora files" / "Picture";
        fs::create_directories(m_card);
        fs::create_directories(m_library);
    }

    // Qt cannot name a file whose name is not UTF-8, so the folder goes byte-wise.
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    // Runs the worker; progress calls are recorded and passed on to onProgress.
    int Run(const std::function<void(int, int)>& onProgress = {},
            std::chrono::milliseconds pause = std::chrono::milliseconds(0))
    {
        return CopyWorker(ToQString(m_card), ToQString(m_library), m_stop,
                          [&](int done, int total) {
                              m_progress.emplace_back(done, total);
                              if (onProgress)
                                  onProgress(done, total);
                          },
                          pause);
    }

    // The (done, total) calls a worker makes for total files when none is cut short.
    static std::vector<std::pair<int, int>> Steps(int total, int last)
    {
        std::vector<std::pair<int, int>> steps;
        for (int done = 0; done <= last; ++done)
            steps.emplace_back(done, total);
        return steps;
    }

    QTemporaryDir m_temp;
    fs::path m_root, m_card, m_library;
    std::atomic<bool> m_stop{false};
    std::vector<std::pair<int, int>> m_progress;
};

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

    EXPECT_EQ(Run(), 0);

    EXPECT_EQ(Contents(m_library), files);
    EXPECT_EQ(fs::last_write_time(m_library / "DSCI0001.JPG"), taken);
    EXPECT_EQ(m_progress, Steps(6, 6));
}

TEST_F(CopyWorkerTest, ReplacesAFileOfTheSameNameWhole)
{
    WriteBytes(m_library / "DSCI0001.JPG", "old picture, longer than the new one");
    WriteBytes(m_library / "DSCI0009.JPG", "kept");
    WriteBytes(m_card / "DSCI0001.JPG", "new");

    EXPECT_EQ(Run(), 0);

    const std::map<std::string, std::string> expected = {{"DSCI0001.JPG", "new"},
                                                         {"DSCI0009.JPG", "kept"}};
    EXPECT_EQ(Contents(m_library), expected);
}

TEST_F(CopyWorkerTest, AFileThatCannotBeCopiedIsSkipped)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        WriteBytes(m_card / name, std::string("card ") + name);
    // A folder of the same name in the library: the rename onto it fails.
    fs::create_directory(m_library / "b.jpg");
    WriteBytes(m_library / "b.jpg" / "inside", "untouched");
    // A file nobody may read (root reads it anyway).
    ::chmod((m_card / "d.jpg").c_str(), 0);
    const bool rootReads = ::geteuid() == 0;

    EXPECT_EQ(Run(), 0);

    std::map<std::string, std::string> expected = {
        {"a.jpg", "card a.jpg"}, {"b.jpg", "<folder>"}, {"c.jpg", "card c.jpg"}};
    if (rootReads)
        expected["d.jpg"] = "card d.jpg";
    EXPECT_EQ(Contents(m_library), expected);
    EXPECT_EQ(ReadBytes(m_library / "b.jpg" / "inside"), "untouched");
    EXPECT_EQ(m_progress, Steps(4, 4));
}

TEST_F(CopyWorkerTest, APulledCardLeavesTheFilesCopiedSoFar)
{
    for (int i = 0; i < 10; ++i)
        WriteBytes(m_card / ("P" + std::to_string(i) + ".JPG"), RandomBytes(64 * 1024, i));
    const std::map<std::string, std::string> before = Contents(m_card);
    int pulledAfter = -1;

    EXPECT_EQ(Run([&](int done, int) {
                  if (done == 3) {
                      fs::remove_all(m_root / "card");
                      pulledAfter = done;
                  }
              }),
              0);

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

    EXPECT_EQ(Run([&](int done, int) {
                  if (done == 2)
                      fs::remove_all(m_root / "Documents");
              }),
              0);

    EXPECT_EQ(Contents(m_library).size(), 3u);
    EXPECT_EQ(Contents(m_card).size(), 5u);
}

TEST_F(CopyWorkerTest, StopsAfterTheCurrentFile)
{
    for (int i = 0; i < 6; ++i)
        WriteBytes(m_card / ("S" + std::to_string(i) + ".JPG"), "s");

    EXPECT_EQ(Run([&](int done, int) {
                  if (done == 2)
                      m_stop = true;
              },
                  std::chrono::milliseconds(20)),
              0);

    EXPECT_EQ(Contents(m_library).size(), 2u);
    EXPECT_EQ(m_progress, Steps(6, 2));
}

TEST_F(CopyWorkerTest, FiveThousandFiles)
{
    std::map<std::string, std::string> files;
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "IMG " + std::to_string(i) + ".JPG";
        files[name] = name + " " + std::string(static_cast<size_t>(i % 97), 'x');
        WriteBytes(m_card / name, files[name]);
    }

    EXPECT_EQ(Run(), 0);

    EXPECT_EQ(Contents(m_library), files);
    ASSERT_EQ(m_progress.size(), 5001u);
    EXPECT_EQ(m_progress.back(), std::make_pair(5000, 5000));
}

TEST_F(CopyWorkerTest, AVolumeWithoutTheCameraFolderCopiesNothing)
{
    fs::remove_all(m_root / "card" / "DCIM");
    WriteBytes(m_library / "kept.jpg", "kept");

    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Contents(m_library).size(), 1u);
    EXPECT_EQ(m_progress, Steps(0, 0));

    EXPECT_EQ(CopyWorker(QString(), ToQString(m_library), m_stop), -1);
    EXPECT_EQ(CopyWorker(ToQString(m_card), QString(), m_stop), -1);
}

TEST_F(CopyWorkerTest, AFullDiskKeepsTheOldFileAndLeavesNoPartialFile)
{
    if (!g_inOwnMountNamespace)
        GTEST_SKIP() << "needs a small tmpfs as the library: " << g_noNamespaceReason;
    std::string why;
    ASSERT_TRUE(MountTmpfs(m_library.string(), 1024, why)) << why;
    struct UnmountAtEnd {
        std::string folder;
        ~UnmountAtEnd() { Unmount(folder); }
    } unmountAtEnd{m_library.string()};
    WriteBytes(m_library / "DSCI0002.JPG", "the old picture");
    WriteBytes(m_card / "DSCI0001.JPG", RandomBytes(2 * 1024 * 1024, 1));
    WriteBytes(m_card / "DSCI0002.JPG", RandomBytes(3 * 1024 * 1024, 2));
    WriteBytes(m_card / "DSCI0003.JPG", RandomBytes(100 * 1024, 3));

    EXPECT_EQ(Run(), 0);

    const std::map<std::string, std::string> expected = {
        {"DSCI0002.JPG", "the old picture"}, {"DSCI0003.JPG", ReadBytes(m_card / "DSCI0003.JPG")}};
    EXPECT_EQ(Contents(m_library), expected);
    EXPECT_EQ(m_progress, Steps(3, 3));
}

}  // namespace

int main(int argc, char** argv)
{
    // Before any thread: the tmpfs of the full-disk case stays invisible to the machine.
    g_inOwnMountNamespace = EnterPrivateMountNamespace(g_noNamespaceReason);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
