#include "fileio/safe_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep tests and parallel runs out of each other's folders.
    dir = fs::temp_directory_path() / ("bs_safe_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  std::string Put(const std::string& name, const std::string& content) const {
    std::ofstream(dir / name, std::ios::binary) << content;
    return Path(name);
  }
  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the folder: a failed or abandoned write leaves no
  // temporary file behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to compare with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A file size limit stands in for a full disk: writes past it fail with
// EFBIG, as they fail with ENOSPC on a full one.
class FileSizeLimit {
 public:
  // The limit holds for the whole process: other files written while this object lives are limited
  // too, so keep its scope small.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &_saved);
    // Passing the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored, the write returns an error instead.
    _handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = _saved;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so the signal is still ignored for as long as the low limit is in
    // force.
    setrlimit(RLIMIT_FSIZE, &_saved);
    std::signal(SIGXFSZ, _handler);
  }

 private:
  rlimit _saved{};
  void (*_handler)(int);
};

TEST_F(SafeFileTest, WritesANewFileAndReplacesAnOldOneWhole) {
  const std::string path = Path("t.bytes");
  fileio::WriteFileSafely(path, Bytes("first"));
  EXPECT_EQ(Content(path), "first");
  // 0640 is neither the 0600 that mkstemp gives nor the 0644 usual under umask 022, so finding it
  // below shows that the mode was carried over.
  chmod(path.c_str(), 0640);
  fileio::WriteFileSafely(path, Bytes("second, longer"));
  EXPECT_EQ(Content(path), "second, longer");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
  // Empty content is a write like any other: the file stays, with length 0.
  fileio::WriteFileSafely(path, {});
  EXPECT_EQ(Content(path), "");
  EXPECT_EQ(Names(), std::vector<std::string>{"t.bytes"});
}

TEST_F(SafeFileTest, AFullDiskKeepsThePreviousFile) {
  const std::string path = Put("t.bytes", "previous content");
  const std::string big(64 * 1024, 'x');
  {
    FileSizeLimit limit(4096);
    try {
      fileio::WriteFileSafely(path, Bytes(big));
      ADD_FAILURE() << "the write past the limit succeeded";
    } catch (const fileio::FileError& e) {
      // "File too large" is the system's text for EFBIG.
      EXPECT_EQ(std::string(e.what()), path + ": cannot write: File too large");
    }
    fileio::SafeFile streamed(path);
    // The results of fputs are ignored here, so the failed stream writes have to come out of
    // Commit() as an error.
    for (int i = 0; i < 100; ++i) std::fputs(big.c_str(), streamed.Stream());
    EXPECT_THROW(streamed.Commit(), fileio::FileError);
  }
  // The block has ended, so streamed is destroyed without a successful commit and its temporary
  // file must be gone as well.
  EXPECT_EQ(Content(path), "previous content");
  EXPECT_EQ(Names(), std::vector<std::string>{"t.bytes"});
}

TEST_F(SafeFileTest, AnAbandonedWriteLeavesNothing) {
  const std::string path = Put("t.bytes", "kept");
  {
    // No Commit() follows before the block ends, so the destructor has to drop the temporary file.
    fileio::SafeFile file(path);
    file.Write(std::string_view("never committed"));
    EXPECT_EQ(Names().size(), 2u) << "the temporary file lies beside the target";
  }
  EXPECT_EQ(Content(path), "kept");
  EXPECT_EQ(Names(), std::vector<std::string>{"t.bytes"});
}

// What is not a regular file is refused without being opened: a pipe would
// block the writer until a reader came, and nothing is written to a device.
TEST_F(SafeFileTest, OddTargetsAreRefusedWithoutOpeningThem) {
  fs::create_directories(dir / "folder");
  const std::string fifo = Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Row {
    const char* what;
    std::string path;
    const char* error;
  };
  const Row rows[] = {
      {"a directory", Path("folder"), ": cannot write: is a directory"},
      {"a pipe", fifo, ": cannot write: is not a regular file"},
      {"a device", "/dev/null", ": cannot write: is not a regular file"},
      {"a full device", "/dev/full", ": cannot write: is not a regular file"},
      {"a missing folder", Path("absent/t.bytes"), ": cannot write: No such file or directory"},
      {"an empty path", "", "'': cannot write: the path is empty"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    try {
      fileio::WriteFileSafely(row.path, Bytes("data"));
      ADD_FAILURE() << "written";
    } catch (const fileio::FileError& e) {
      EXPECT_NE(std::string(e.what()).find(row.error), std::string::npos) << e.what();
    }
    if (!row.path.empty()) {
      EXPECT_EQ(fileio::TargetProblem(row.path).empty(), row.path.find("absent") != std::string::npos);
    }
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "pipe"}));
  EXPECT_TRUE(fileio::TargetProblem(Path("new")).empty());
}

// A link where a file goes is replaced by the file; what it pointed at,
// here a file outside the folder, keeps its content.
TEST_F(SafeFileTest, ALinkIsReplacedItselfAndItsTargetKept) {
  fs::create_directories(dir / "outside");
  const std::string real = Put("outside/t.bytes", "old");
  fs::create_symlink(real, dir / "link.bytes");
  fs::create_symlink(dir / "nowhere", dir / "dangling.bytes");
  fileio::WriteFileSafely(Path("link.bytes"), Bytes("new"));
  fileio::WriteFileSafely(Path("dangling.bytes"), Bytes("made"));
  EXPECT_FALSE(fs::is_symlink(dir / "link.bytes"));
  EXPECT_EQ(Content(Path("link.bytes")), "new");
  EXPECT_EQ(Content(real), "old");
  EXPECT_FALSE(fs::is_symlink(dir / "dangling.bytes"));
  EXPECT_EQ(Content(Path("dangling.bytes")), "made");
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST_F(SafeFileTest, LongPathsAreCutInMessages) {
  const std::string longName = Path(std::string(5000, 'n') + "\n");
  try {
    fileio::WriteFileSafely(longName, Bytes("x"));
    ADD_FAILURE() << "written";
  } catch (const fileio::FileError& e) {
    const std::string what = e.what();
    EXPECT_LT(what.size(), 250u) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos);
    EXPECT_NE(what.find("...nnn"), std::string::npos) << what;
  }
  EXPECT_EQ(fileio::ShownPath("short/path"), "short/path");
  EXPECT_EQ(fileio::ShownPath("tab\there"), "tab?here");
}

TEST_F(SafeFileTest, SameFileSeesThroughLinks) {
  const std::string a = Put("a", "x");
  // The same content as a in a separate file: SameFile must tell them apart, so comparing contents
  // would not do.
  const std::string b = Put("b", "x");
  fs::create_hard_link(a, dir / "hard");
  fs::create_symlink(a, dir / "soft");
  EXPECT_TRUE(fileio::SameFile(a, a));
  EXPECT_TRUE(fileio::SameFile(a, Path("hard")));
  EXPECT_TRUE(fileio::SameFile(Path("soft"), a));
  EXPECT_TRUE(fileio::SameFile(a, (dir / "." / "a").string()));
  EXPECT_FALSE(fileio::SameFile(a, b));
  EXPECT_FALSE(fileio::SameFile(a, Path("missing")));
}

TEST_F(SafeFileTest, ReadingRefusesWhatIsNotARegularFileAtOnce) {
  const std::string fifo = Path("pipe");
  // Nothing opens the pipe for writing, so an ordinary blocking open for reading would hang the
  // test. The refusal has to come without waiting.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(dir / "folder");
  const std::string small = Put("small", "12345");
  struct Row {
    std::string path;
    const char* error;
  };
  // /dev/zero has no end, so its type must be refused before reading. The big file has 3 MiB
  // against the limit of 2 << 20 bytes, which is 2 MiB.
  const Row rows[] = {
      {fifo, ": cannot read: is not a regular file"},
      {"/dev/zero", ": cannot read: is not a regular file"},
      {Path("folder"), ": cannot read: is a directory"},
      {Path("missing"), ": cannot read: No such file or directory"},
      {Put("big", std::string(3 << 20, 'x')), ": cannot read: file is larger than 2 MiB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    try {
      fileio::ReadRegularFile(row.path, 2 << 20);
      ADD_FAILURE() << "read";
    } catch (const fileio::FileError& e) {
      EXPECT_EQ(std::string(e.what()), row.path + row.error);
    }
  }
  // The limit is inclusive: a file of exactly 5 bytes is read with a limit of 5.
  EXPECT_EQ(fileio::ReadRegularFile(small, 5), Bytes("12345"));
}

}  // namespace
