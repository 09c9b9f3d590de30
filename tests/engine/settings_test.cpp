// Stored settings: values, kinds, durability against a kill, corrupt files.
#include "engine/settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/log.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

TEST(SettingsStoreTest, IntsAndStringsByKeyWithDefaults) {
  TempDir dir;
  SettingsStore s(dir.File("s.db"));
  EXPECT_TRUE(s.onDisk());
  EXPECT_EQ(s.GetInt("1028457", 1), 1);
  EXPECT_EQ(s.GetString("4900906"), "");
  EXPECT_FALSE(s.HasKey("1028457"));
  EXPECT_TRUE(s.SetInt("1028457", 7));
  EXPECT_TRUE(s.SetString("4900906", "21,30,"));
  EXPECT_TRUE(s.SetInt("neg", -2147483647 - 1));
  EXPECT_EQ(s.GetInt("1028457", 1), 7);
  EXPECT_EQ(s.GetString("4900906"), "21,30,");
  EXPECT_EQ(s.GetInt("neg"), -2147483647 - 1);
  // One kind per key: the other kind reads as its default.
  EXPECT_EQ(s.GetInt("4900906", 5), 5);
  EXPECT_EQ(s.GetString("1028457", "d"), "d");
  EXPECT_TRUE(s.SetString("1028457", "text now"));
  EXPECT_EQ(s.GetInt("1028457", 3), 3);
  EXPECT_TRUE(s.DeleteKey("1028457"));
  EXPECT_FALSE(s.HasKey("1028457"));
  // Keys and texts are bytes: quotes and UTF-8 are stored as given.
  EXPECT_TRUE(s.SetString("it's'; DROP TABLE settings;--", "한국어 \"x\""));
  EXPECT_EQ(s.GetString("it's'; DROP TABLE settings;--"), "한국어 \"x\"");
  EXPECT_EQ(s.GetString("4900906"), "21,30,");
}

TEST(SettingsStoreTest, ValuesSurviveReopening) {
  TempDir dir;
  {
    SettingsStore s(dir.File("sub/dir/s.db"));
    s.SetInt("6989320", 1234567);
  }
  SettingsStore s(dir.File("sub/dir/s.db"));
  EXPECT_EQ(s.GetInt("6989320"), 1234567);
}

TEST(SettingsStoreTest, DefaultPathFollowsXdgDataHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(SettingsStore::DefaultPath(), "/data/home/battlesim/settings.db");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(SettingsStore::DefaultPath(), "/home/someone/.local/share/battlesim/settings.db");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(SettingsStore::DefaultPath(), "/home/someone/.local/share/battlesim/settings.db");
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

// A child process writes an increasing counter, reporting each value once
// its write returned; it is killed mid-loop. The store must open cleanly and
// hold at least the last value the child reported.
TEST(SettingsStoreTest, SurvivesSigkillInTheMiddleOfAWriteLoop) {
  TempDir dir;
  const std::string path = dir.File("kill.db");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    SettingsStore s(path);
    for (int i = 1;; ++i) {
      if (!s.SetInt("counter", i) || !s.SetString("text", std::to_string(i))) _exit(2);
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
    }
  }
  close(fds[1]);
  int last = 0;
  for (int got = 0; got < 150;) {
    int v;
    ASSERT_EQ(read(fds[0], &v, sizeof v), static_cast<ssize_t>(sizeof v));
    last = v;
    ++got;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  for (int v; read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v);) last = v;
  close(fds[0]);

  LogCapture log;
  SettingsStore s(path);
  EXPECT_TRUE(s.onDisk());
  EXPECT_TRUE(s.movedAsidePath().empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
  const int stored = s.GetInt("counter");
  EXPECT_GE(stored, last);
  EXPECT_LE(stored, last + 1);  // a write may have landed before its report
  const int text = std::stoi(s.GetString("text", "0"));
  EXPECT_GE(text, last);
  EXPECT_TRUE(s.SetInt("counter", 1));
}

struct CorruptCase {
  const char* name;
  std::vector<uint8_t> (*make)(const std::string& path);
};

std::vector<uint8_t> Text(const std::string&) {
  const std::string t = "this is not a database, just a text file\n";
  return {t.begin(), t.end()};
}

std::vector<uint8_t> HeaderThenGarbage(const std::string&) {
  std::string t = "SQLite format 3";
  t.push_back('\0');
  std::vector<uint8_t> bytes(t.begin(), t.end());
  for (int i = 0; i < 8192; ++i) bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
  return bytes;
}

std::vector<uint8_t> DamagedPages(const std::string& path) {
  {
    SettingsStore s(path);
    for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(100, 'x'));
  }
  // Fold the write-ahead log in, then wreck the pages after the first.
  {
    SettingsStore s(path);
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t i = 4096; i < bytes.size() && i < 4096 * 6; ++i) bytes[i] = 0xA5;
  std::remove((path + "-wal").c_str());
  std::remove((path + "-shm").c_str());
  return bytes;
}

class CorruptSettingsTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptSettingsTest, CorruptFileIsMovedAsideAndAFreshStoreMade) {
  TempDir dir;
  const std::string path = dir.File("settings.db");
  const std::vector<uint8_t> bytes = GetParam().make(path);
  dir.Write("settings.db", bytes);

  LogCapture log;
  SettingsStore s(path);
  EXPECT_TRUE(s.onDisk());
  ASSERT_FALSE(s.movedAsidePath().empty()) << log.Dump();
  EXPECT_TRUE(log.Has(LogLevel::Error, "moved it to " + s.movedAsidePath(), true)) << log.Dump();
  EXPECT_EQ(log.lines().size(), 1u) << log.Dump();
  std::ifstream aside(s.movedAsidePath(), std::ios::binary);
  std::vector<uint8_t> kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, bytes);
  EXPECT_EQ(s.GetInt("1028457", 1), 1);
  EXPECT_TRUE(s.SetInt("1028457", 3));
  EXPECT_EQ(s.GetInt("1028457", 1), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, CorruptSettingsTest,
                         ::testing::Values(CorruptCase{"Text", Text}, CorruptCase{"HeaderThenGarbage", HeaderThenGarbage},
                                           CorruptCase{"DamagedPages", DamagedPages}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsStoreTest, UnopenablePathFallsBackToMemoryWithoutMovingAnything) {
  TempDir dir;
  dir.Write("file", std::string("a plain file"));
  LogCapture log;
  SettingsStore s(dir.File("file/settings.db"));  // a directory that is a file
  EXPECT_FALSE(s.onDisk());
  EXPECT_TRUE(s.movedAsidePath().empty());
  EXPECT_TRUE(log.Has(LogLevel::Error, "settings will not be kept", true)) << log.Dump();
  EXPECT_TRUE(s.SetInt("k", 1));
  EXPECT_EQ(s.GetInt("k"), 1);
}

}  // namespace
}  // namespace engine::test
