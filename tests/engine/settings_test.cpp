// Stored settings: values, kinds, durability against a kill, several
// processes at once, unusable, damaged and read-only files.
#include "engine/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

// A damaged or unwritable file, and what opening it must give: the file
// moved aside under the tag, one error line holding the reason, and a fresh
// store that holds the values of the file ("1028457" = 7, "4900906" =
// "21,30,") when they are carried over, the defaults otherwise.
struct CorruptCase {
  const char* name;
  std::vector<uint8_t> (*make)(const std::string& path);
  const char* tag = ".corrupt-";
  bool carried = false;
  const char* reason = "is not a readable settings database (";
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

// A database made with SQLite itself from sql (statements may edit the
// schema table), as bytes.
std::vector<uint8_t> DatabaseFrom(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  std::ifstream in(path, std::ios::binary);
  return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> UnsupportedFileFormat(const std::string& path) {
  std::vector<uint8_t> bytes = DatabaseFrom(path, "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value);"
                                                  "INSERT INTO settings VALUES('1028457', 7)");
  bytes.at(47) = 99;  // schema format number: SQLite knows 1 to 4
  return bytes;
}

std::vector<uint8_t> MalformedSchema(const std::string& path) {
  return DatabaseFrom(path,
                      "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value);"
                      "PRAGMA writable_schema=ON;"
                      "UPDATE sqlite_master SET sql = 'CREATE TABLE settings(key TEXT PRIMARY, oops' "
                      "WHERE name = 'settings'");
}

std::vector<uint8_t> SettingsTableOfAnotherShape(const std::string& path) {
  return DatabaseFrom(path, "CREATE TABLE settings(name TEXT, number INTEGER); INSERT INTO settings VALUES('a', 1)");
}

std::vector<uint8_t> SettingsIsAView(const std::string& path) {
  return DatabaseFrom(path, "CREATE VIEW settings AS SELECT '1028457' AS key, 7 AS value");
}

constexpr const char* kStoreRows =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value);"
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
    "  INSERT INTO settings SELECT printf('k%03d', i), i FROM n;"
    "INSERT INTO settings VALUES('1028457', 7);"
    "INSERT INTO settings VALUES('4900906', '21,30,')";

// The store of kStoreRows with the key index entry of "1028457" changed at
// offset (0: the last digit of its key, 1: the row it points at): the
// index has lost that row ("row 101 missing from index"), which SQLite's
// quick check does not see, and reads by key miss the stored value.
std::vector<uint8_t> DamagedKeyIndex(const std::string& path, size_t offset) {
  std::vector<uint8_t> bytes = DatabaseFrom(path, kStoreRows);
  sqlite3* db = nullptr;
  int root = 0;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_exec(
      db, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_settings_1'",
      [](void* out, int, char** values, char**) {
        *static_cast<int*>(out) = std::atoi(values[0]);
        return 0;
      },
      &root, nullptr);
  sqlite3_close(db);
  const size_t pageSize = static_cast<size_t>(bytes.at(16) << 8 | bytes.at(17));
  const std::string key = "1028457";
  // The index is one leaf page; its entry is the key's text, then the row
  // id (101, one byte).
  const auto page = bytes.begin() + static_cast<std::ptrdiff_t>((root - 1) * pageSize);
  const auto at = std::search(page, page + static_cast<std::ptrdiff_t>(pageSize), key.begin(), key.end());
  EXPECT_NE(at, page + static_cast<std::ptrdiff_t>(pageSize));
  if (offset == 0) {
    *(at + 6) = '8';  // "1028458": still in order before "4900906"
  } else {
    EXPECT_EQ(*(at + 7), 101);
    *(at + 7) = 127;  // no such row
  }
  return bytes;
}

std::vector<uint8_t> KeyIndexLostItsKey(const std::string& path) { return DamagedKeyIndex(path, 0); }
std::vector<uint8_t> KeyIndexPointsAtNoRow(const std::string& path) { return DamagedKeyIndex(path, 1); }

// Header byte 18, the write version: above 2 SQLite reads the file but
// refuses every write ("attempt to write a readonly database").
std::vector<uint8_t> HeaderMarksItReadOnly(const std::string& path) {
  std::vector<uint8_t> bytes = DatabaseFrom(path, kStoreRows);
  bytes.at(18) = 3;
  return bytes;
}

// Header byte 19, the read version: above 2 SQLite cannot read it at all.
std::vector<uint8_t> HeaderOfANewerFormat(const std::string& path) {
  std::vector<uint8_t> bytes = DatabaseFrom(path, kStoreRows);
  bytes.at(19) = 3;
  return bytes;
}

// A store of many pages, closed cleanly (its write-ahead log folded in),
// cut in half.
std::vector<uint8_t> TruncatedToHalf(const std::string& path) {
  {
    SettingsStore s(path);
    for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(100, 'x'));
  }
  { SettingsStore s(path); }
  std::vector<uint8_t> bytes = Bytes(path);
  bytes.resize(bytes.size() / 2);
  std::remove((path + "-wal").c_str());
  std::remove((path + "-shm").c_str());
  return bytes;
}

std::vector<uint8_t> TruncatedInsideTheHeader(const std::string& path) {
  std::vector<uint8_t> bytes = DatabaseFrom(path, kStoreRows);
  bytes.resize(60);
  return bytes;
}

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class CorruptSettingsTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptSettingsTest, CorruptFileIsMovedAsideAndAFreshStoreMade) {
  TempDir dir;
  const std::string path = dir.File("settings.db");
  const std::vector<uint8_t> bytes = GetParam().make(path);
  dir.Write("settings.db", bytes);

  const CorruptCase& c = GetParam();
  {
    LogCapture log;
    SettingsStore s(path);
    EXPECT_TRUE(s.onDisk());
    ASSERT_FALSE(s.movedAsidePath().empty()) << log.Dump();
    EXPECT_NE(s.movedAsidePath().find(c.tag), std::string::npos) << s.movedAsidePath();
    EXPECT_TRUE(log.Has(LogLevel::Error, "Settings: " + path + " ", true)) << log.Dump();
    EXPECT_TRUE(log.Has(LogLevel::Error, c.reason, true)) << log.Dump();
    EXPECT_TRUE(log.Has(LogLevel::Error, "moved it to " + s.movedAsidePath(), true)) << log.Dump();
    EXPECT_EQ(log.lines().size(), 1u) << log.Dump();
    // The file moved aside is the file as it was: the checks wrote nothing.
    EXPECT_EQ(Bytes(s.movedAsidePath()), bytes);
    EXPECT_EQ(s.GetInt("1028457", 1), c.carried ? 7 : 1);
    EXPECT_EQ(s.GetString("4900906"), c.carried ? "21,30," : "");
    EXPECT_EQ(s.HasKey("k042"), c.carried);
    EXPECT_TRUE(s.SetInt("1028457", 3));
    EXPECT_EQ(s.GetInt("1028457", 1), 3);
  }
  // The fresh store is sound: what was written is there after reopening,
  // and nothing more is moved or said.
  LogCapture log;
  SettingsStore s(path);
  EXPECT_TRUE(s.onDisk());
  EXPECT_TRUE(s.movedAsidePath().empty()) << log.Dump();
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
  EXPECT_EQ(s.GetInt("1028457", 1), 3);
  EXPECT_FALSE(s.HasKey("engine.settings.write-check"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CorruptSettingsTest,
                         ::testing::Values(CorruptCase{"Text", Text}, CorruptCase{"HeaderThenGarbage", HeaderThenGarbage},
                                           CorruptCase{"DamagedPages", DamagedPages},
                                           CorruptCase{"UnsupportedFileFormat", UnsupportedFileFormat},
                                           CorruptCase{"MalformedSchema", MalformedSchema},
                                           CorruptCase{"SettingsTableOfAnotherShape", SettingsTableOfAnotherShape},
                                           CorruptCase{"SettingsIsAView", SettingsIsAView},
                                           CorruptCase{"KeyIndexLostItsKey", KeyIndexLostItsKey, ".corrupt-", true,
                                                       "has a damaged key index (row 101 missing from index "
                                                       "sqlite_autoindex_settings_1)"},
                                           CorruptCase{"KeyIndexPointsAtNoRow", KeyIndexPointsAtNoRow, ".corrupt-",
                                                       true, "has a damaged key index (row 101 missing from index "},
                                           CorruptCase{"HeaderMarksItReadOnly", HeaderMarksItReadOnly, ".readonly-",
                                                       true, "opens read-only; moved it to"},
                                           CorruptCase{"HeaderOfANewerFormat", HeaderOfANewerFormat, ".corrupt-",
                                                       false, "(file is not a database)"},
                                           CorruptCase{"TruncatedToHalf", TruncatedToHalf},
                                           CorruptCase{"TruncatedInsideTheHeader", TruncatedInsideTheHeader}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sound store on a disk that takes no more bytes (a file size limit
// stands in for a full disk): its test write fails, and it is neither moved
// aside nor given up: its values are read, each write says it failed.
TEST(SettingsStoreTest, AStoreThatCannotGrowIsKeptAndStillRead) {
  TempDir dir;
  const std::string path = dir.File("settings.db");
  const std::vector<uint8_t> bytes = DatabaseFrom(path, kStoreRows);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(5);
    LogCapture log;
    SettingsStore s(path);
    EXPECT_TRUE(s.onDisk());
    EXPECT_TRUE(s.movedAsidePath().empty()) << log.Dump();
    EXPECT_EQ(log.lines().size(), 1u) << log.Dump();
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Settings: " + path + ": a test write failed (", true)) << log.Dump();
    EXPECT_EQ(s.GetInt("1028457"), 7);
    EXPECT_EQ(s.GetString("4900906"), "21,30,");
    EXPECT_FALSE(s.SetInt("1028457", 8));
    EXPECT_TRUE(log.Has(LogLevel::Error, "Settings: write to " + path + " failed", true)) << log.Dump();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died";
  ASSERT_NE(WEXITSTATUS(status), 5) << "cannot limit the file size";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failures above are the child's";
  EXPECT_EQ(Bytes(path), bytes);
  SettingsStore s(path);
  EXPECT_TRUE(s.movedAsidePath().empty());
  EXPECT_EQ(s.GetInt("1028457"), 7);
}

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

// name followed by the number, as a key.
std::string Numbered(const char* name, int i) {
  std::string key = name;
  key += std::to_string(i);
  return key;
}

// Processes started together on a store that does not exist yet: every one
// ends up on the file, and every value any of them wrote is there.
TEST(SettingsStoreTest, ProcessesCreatingTheStoreTogetherAllEndUpOnTheFile) {
  TempDir dir;
  constexpr int kRounds = 30;
  constexpr int kProcesses = 3;
  int offFile = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string path = dir.File(std::to_string(round) + "/settings.db");
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[kProcesses];
    for (int k = 0; k < kProcesses; ++k) {
      children[k] = fork();
      ASSERT_GE(children[k], 0);
      if (children[k] == 0) {
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 0) _exit(3);  // released together when the pipe closes
        LogCapture quiet;
        SettingsStore s(path);
        const bool ok = s.onDisk() && s.movedAsidePath().empty() && quiet.lines().empty() &&
                        s.SetInt(Numbered("process", k), k + 1);
        _exit(ok ? 0 : 1);
      }
    }
    close(go[0]);
    close(go[1]);
    for (pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++offFile;
    }
    SettingsStore s(path);
    for (int k = 0; k < kProcesses; ++k) EXPECT_EQ(s.GetInt(Numbered("process", k)), k + 1) << path;
  }
  EXPECT_EQ(offFile, 0) << "of " << kRounds * kProcesses << " processes";
}

// The writes of the kill test, in order: op 2i stores "v<i>", op 2i+1 sets
// "n" to i.
std::string KillValue(int i) { return std::to_string(i) + ":" + std::string(static_cast<size_t>(i % 37), 'x'); }

// How many ops of the sequence the store holds; -1 when it holds something
// no prefix of the sequence gives.
int OpsStored(SettingsStore& s) {
  const int n = s.GetInt("n", -1);
  if (n < -1) return -1;
  for (int i = 0; i <= n; ++i) {
    if (s.GetString(Numbered("v", i), "missing") != KillValue(i)) return -1;
  }
  const std::string next = Numbered("v", n + 1);
  if (s.HasKey(Numbered("v", n + 2))) return -1;
  if (!s.HasKey(next)) return 2 * (n + 1);
  return s.GetString(next) == KillValue(n + 1) ? 2 * (n + 1) + 1 : -1;
}

// A writer process is killed at random moments, also while it creates or
// opens the store; after every kill the store opens cleanly and holds exactly
// a prefix of the writes, at least every write the writer saw return.
TEST(SettingsStoreTest, KillsAtRandomMomentsLeaveAPrefixOfTheWrites) {
  TempDir dir;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  constexpr int kRounds = 300;
  constexpr int kRoundsPerStore = 50;
  int longest = 0;
  int before = 0;  // ops stored when the round began
  for (int round = 0; round < kRounds; ++round) {
    if (round % kRoundsPerStore == 0) before = 0;
    const std::string path = dir.File("kill" + std::to_string(round / kRoundsPerStore) + ".db");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      LogCapture quiet;
      SettingsStore s(path);
      if (!s.onDisk()) _exit(2);
      for (int op = OpsStored(s); op >= 0; ++op) {
        const int i = op / 2;
        const bool ok = op % 2 == 0 ? s.SetString(Numbered("v", i), KillValue(i)) : s.SetInt("n", i);
        if (!ok || write(fds[1], &op, sizeof op) != static_cast<ssize_t>(sizeof op)) _exit(3);
      }
      _exit(4);
    }
    close(fds[1]);
    // Mostly within the first few milliseconds (opening, the first writes),
    // now and then later.
    const int micros = random() % 10 == 0 ? static_cast<int>(random() % 20000) : static_cast<int>(random() % 3000);
    usleep(static_cast<useconds_t>(micros));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);
    int reported = -1;
    for (int op; read(fds[0], &op, sizeof op) == static_cast<ssize_t>(sizeof op);) reported = op;
    close(fds[0]);

    LogCapture log;
    SettingsStore s(path);
    ASSERT_TRUE(s.onDisk()) << log.Dump();
    ASSERT_TRUE(s.movedAsidePath().empty()) << log.Dump();
    ASSERT_TRUE(log.lines().empty()) << log.Dump();
    const int stored = OpsStored(s);
    ASSERT_GE(stored, 0) << "round " << round << ": not a prefix of the writes";
    // The writer went on from what was stored: every write it reported is
    // there, and at most the one after it.
    const int done = reported >= 0 ? reported + 1 : before;
    ASSERT_GE(stored, done) << "round " << round;
    ASSERT_LE(stored, done + 1) << "round " << round;
    before = stored;
    longest = std::max(longest, stored);
  }
  EXPECT_GT(longest, 10);  // the writers got far enough for the prefixes to mean something
}

// Runs body in a child process as a user that file permissions apply to
// (root passes every permission check: it becomes "nobody" and owns dir).
void AsUnprivilegedUser(const TempDir& dir, const std::function<void()>& body) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) _exit(5);
      }
      if (chown(dir.path().c_str(), kNobody, kNobody) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(5);
    }
    body();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died";
  ASSERT_NE(WEXITSTATUS(status), 5) << "cannot become an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failures above are the child's";
  // Let the parent remove everything again.
  std::error_code ec;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path(), ec)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
  }
}

TEST(SettingsStoreTest, ReadOnlyFileIsMovedAsideAndItsValuesCarriedIntoAFreshStore) {
  TempDir dir;
  const std::string path = dir.File("settings.db");
  {
    SettingsStore s(path);
    s.SetInt("1028457", 7);
    s.SetString("4900906", "21,30,");
  }
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const std::vector<uint8_t> before = Bytes(path);
  AsUnprivilegedUser(dir, [&] {
    LogCapture log;
    SettingsStore s(path);
    EXPECT_TRUE(s.onDisk());
    ASSERT_NE(s.movedAsidePath().find(".readonly-"), std::string::npos) << log.Dump();
    EXPECT_EQ(log.lines().size(), 1u) << log.Dump();
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "Settings: " + path + " opens read-only; moved it to " + s.movedAsidePath() +
                            " and started a fresh store with its 2 values"))
        << log.Dump();
    EXPECT_EQ(Bytes(s.movedAsidePath()), before);
    EXPECT_EQ(s.GetInt("1028457"), 7);
    EXPECT_EQ(s.GetString("4900906"), "21,30,");
    EXPECT_TRUE(s.SetInt("1028457", 8));
  });
  SettingsStore s(path);
  EXPECT_EQ(s.GetInt("1028457"), 8);
}

// A data directory that cannot be written: an existing store is still read,
// whether it was closed cleanly or its writer was killed with values still in
// the write-ahead log.
TEST(SettingsStoreTest, ReadOnlyDirectoryStillReadsTheStore) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "writer killed" : "closed cleanly");
    TempDir dir;
    const std::string path = dir.File("data/settings.db");
    if (killed) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        SettingsStore s(path);
        s.SetInt("1028457", 7);
        s.SetString("4900906", "21,30,");
        raise(SIGKILL);
      }
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    } else {
      SettingsStore s(path);
      s.SetInt("1028457", 7);
      s.SetString("4900906", "21,30,");
    }
    ASSERT_EQ(chmod(dir.File("data").c_str(), 0555), 0);
    AsUnprivilegedUser(dir, [&] {
      LogCapture log;
      SettingsStore s(path);
      EXPECT_FALSE(s.onDisk());
      EXPECT_TRUE(s.movedAsidePath().empty());
      EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();
      EXPECT_TRUE(log.Has(LogLevel::Warning, "changes will not be kept after this run", true)) << log.Dump();
      EXPECT_EQ(s.GetInt("1028457"), 7);
      EXPECT_EQ(s.GetString("4900906"), "21,30,");
      // Playing on works for this run.
      EXPECT_TRUE(s.SetInt("1028457", 9));
      EXPECT_EQ(s.GetInt("1028457"), 9);
    });
    SettingsStore s(path);
    EXPECT_EQ(s.GetInt("1028457"), 7);
  }
}

}  // namespace
}  // namespace engine::test
