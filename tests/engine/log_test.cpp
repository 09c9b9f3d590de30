// The log's destinations: standard error and the log file, never standard
// output; the file's safety and its size limit.
#include "engine/log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"

namespace engine::test {
namespace {

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A final newline adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "YYYY-MM-DD HH:MM:SS " before the line's own text.
bool Stamped(const std::string& line, const std::string& text) {
  // The stamp takes 20 characters: 10 for the date, 8 for the time and a space after each.
  // Checking the length first keeps the indexing below in range.
  if (line.size() != 20 + text.size() || line.compare(20, std::string::npos, text) != 0) return false;
  for (size_t i : {4u, 7u}) {
    if (line[i] != '-') return false;
  }
  return line[10] == ' ' && line[13] == ':' && line[16] == ':' && line[19] == ' ';
}

// Runs the same lines in a child process (so that its standard streams can be
// files) with the terminal quiet or verbose.
void LogInChild(const TempDir& dir, bool verbose) {
  const std::string out = dir.File("stdout"), err = dir.File("stderr");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) _exit(3);
    std::string error;
    if (!LogFile::Open(dir.File("state/battlesim"), error)) _exit(4);
    Debug::SetVerbose(verbose);
    Debug::Log("Settings: a plain line");
    Debug::LogWarning("careful");
    Debug::LogError("it broke");
    Debug::WriteToFileOnly("ALSA lib pcm.c: Unknown PCM default");
    std::fflush(nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
}

TEST(LogTest, TheTerminalShowsWarningsAndErrorsTheFileEveryLineStandardOutputNothing) {
  const struct {
    bool verbose;
    const char* terminal;
  } cases[] = {
      {false, "warning: careful\nerror: it broke\n"},
      {true, "Settings: a plain line\nwarning: careful\nerror: it broke\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verbose ? "verbose" : "quiet");
    TempDir dir;
    LogInChild(dir, c.verbose);
    EXPECT_EQ(ReadText(dir.File("stdout")), "");
    EXPECT_EQ(ReadText(dir.File("stderr")), c.terminal);
    const std::vector<std::string> lines = Lines(ReadText(dir.File("state/battlesim/battlesim.log")));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(Stamped(lines[0], "Settings: a plain line")) << lines[0];
    EXPECT_TRUE(Stamped(lines[1], "warning: careful")) << lines[1];
    EXPECT_TRUE(Stamped(lines[2], "error: it broke")) << lines[2];
    EXPECT_TRUE(Stamped(lines[3], "ALSA lib pcm.c: Unknown PCM default")) << lines[3];
    struct stat st {};
    ASSERT_EQ(stat(dir.File("state/battlesim").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(dir.File("state/battlesim/battlesim.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

TEST(LogTest, ACaptureTakesPlainLinesWhetherOrNotTheTerminalIsVerbose) {
  LogCapture capture;
  Debug::Log(">>>>> rhs:20");
  Debug::LogWarning("careful");
  EXPECT_TRUE(capture.Has(LogLevel::Log, ">>>>> rhs:20"));
  EXPECT_TRUE(capture.Has(LogLevel::Warning, "careful"));
  EXPECT_FALSE(Debug::Verbose());
}

TEST(LogTest, TheFileIsRotatedAtItsLimitKeepingTheNewestLines) {
  TempDir dir;
  std::string error;
  constexpr size_t kLimit = 400;
  ASSERT_TRUE(LogFile::Open(dir.path().string(), error, kLimit)) << error;
  for (int i = 0; i < 100; ++i) Debug::WriteToFileOnly("line " + std::to_string(i));
  LogFile::Close();
  const std::string current = ReadText(dir.File("battlesim.log"));
  const std::string previous = ReadText(dir.File("battlesim.log.1"));
  EXPECT_LE(current.size(), kLimit);
  EXPECT_LE(previous.size(), kLimit);
  // Guards against rotating long before the limit is reached.
  EXPECT_GT(previous.size(), kLimit / 2);
  // What is kept is the newest lines, in order, up to the last one.
  std::vector<std::string> kept = Lines(previous);
  for (const std::string& line : Lines(current)) kept.push_back(line);
  ASSERT_FALSE(kept.empty());
  const int first = 100 - static_cast<int>(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_TRUE(Stamped(kept[i], "line " + std::to_string(first + static_cast<int>(i)))) << kept[i];
  }
  EXPECT_TRUE(std::filesystem::exists(dir.File("battlesim.log")));
  // Only one older file is kept, however often the log rotates.
  EXPECT_FALSE(std::filesystem::exists(dir.File("battlesim.log.2")));
}

TEST(LogTest, ALinkOrAFifoWhereTheFileShouldBeIsRefusedAtOnce) {
  TempDir dir;
  dir.Write("target", std::string("keep me\n"));
  std::filesystem::create_directories(dir.File("link"));
  std::filesystem::create_symlink(dir.File("target"), dir.File("link/battlesim.log"));
  std::filesystem::create_directories(dir.File("fifo"));
  // Opening a FIFO for writing normally blocks until a reader appears, so an Open that did not
  // refuse it could hang the test.
  ASSERT_EQ(mkfifo(dir.File("fifo/battlesim.log").c_str(), 0600), 0);
  dir.Write("file", std::string("a file where a directory should be"));
  for (const char* sub : {"link", "fifo", "file/battlesim"}) {
    std::string error;
    EXPECT_FALSE(LogFile::Open(dir.File(sub), error)) << sub;
    EXPECT_FALSE(error.empty()) << sub;
    EXPECT_EQ(LogFile::Path(), "") << sub;
  }
  // The symlink's target must be unchanged, so nothing was written or truncated through the link.
  EXPECT_EQ(ReadText(dir.File("target")), "keep me\n");
}

TEST(LogTest, DefaultDirectoryFollowsXdgStateHome) {
  const char* oldState = std::getenv("XDG_STATE_HOME");
  // Copied because setenv may invalidate the pointer from getenv. The pointer itself serves later
  // only to tell whether the variable was set.
  const std::string savedState = oldState ? oldState : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("XDG_STATE_HOME", "/state/home", 1);
  EXPECT_EQ(LogFile::DefaultDirectory(), "/state/home/battlesim");
  // A relative value is ignored, and the directory under HOME is used instead.
  setenv("XDG_STATE_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(LogFile::DefaultDirectory(), "/home/someone/.local/state/battlesim");
  unsetenv("XDG_STATE_HOME");
  unsetenv("HOME");
  EXPECT_EQ(LogFile::DefaultDirectory(), "");
  // Both variables are unset at this point, so one that had no value before needs no restoring.
  if (oldState) setenv("XDG_STATE_HOME", savedState.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace engine::test
