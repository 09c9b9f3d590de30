#pragma once
// Stored key-value settings (integers and strings by key) that outlive the
// process.
//
// Backed by SQLite in WAL mode with synchronous=FULL; every write is one
// transaction, so a value is on disk when the call returns and a crash or a
// kill never loses or corrupts it. The default file is
// $XDG_DATA_HOME/battlesim/settings.db (~/.local/share/battlesim/ when the
// variable is unset or not absolute). Several processes may open the same
// file, also one that does not exist yet: a store another process holds
// locked is waited for (a few seconds at most), never given up on at once.
//
// Opening checks the file: its structure (SQLite's quick check), that its
// key index agrees with its rows, and that a value written reads back by
// its key (written and removed again in one transaction).
// A file that is not a usable settings database (not a database, damaged,
// a format or schema this SQLite cannot use, or a settings table of another
// shape) is moved aside (its name plus ".corrupt-<seconds since 1970>") with
// one error line and a fresh store is made in its place; when only its key
// index is damaged, the fresh store starts with the values its rows hold. A
// file that cannot be written in a writable directory (it opens read-only,
// or its header marks it so) is moved aside the same way (with
// ".readonly-<seconds>"), and the fresh store starts with the values it held.
// A test write that fails for another reason (a full disk) keeps the store
// as it is, with a warning line.
// In a directory that cannot be written the existing store is read, and the
// values live in memory for this run, with a warning line. If no file can be
// opened at all the store lives in memory for this run, with an error line.
// A key holds one kind at a time: GetInt of a key stored as a string gives
// the default.

#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
 public:
  // ":memory:" keeps nothing on disk.
  explicit SettingsStore(std::string path);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The XDG location described above; empty when neither XDG_DATA_HOME nor
  // HOME gives one.
  static std::string DefaultPath();

  int GetInt(std::string_view key, int defaultValue = 0);
  std::string GetString(std::string_view key, std::string_view defaultValue = {});
  bool HasKey(std::string_view key);
  // Writes report failure (a full disk, a read-only file) with an error line
  // and false.
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  const std::string& path() const { return path_; }
  bool onDisk() const { return onDisk_; }
  // Where an unusable file was moved this run (empty when none was).
  const std::string& movedAsidePath() const { return movedAside_; }

 private:
  bool Open(const std::string& path, int attempt = 0);
  bool OpenMemory();
  // Opens db_ on the file, checks it (structure, key index, a test write)
  // and makes it ready; the SQLite result code and message of the first
  // step that failed, whether that was the key index alone and whether it
  // was the test write.
  int OpenFile(const std::string& path, std::string& message, bool& indexDamaged, bool& writeFailed);
  // Reads the store in a directory that cannot be written into memory.
  bool OpenReadOnlyCopy(const std::string& path);
  bool Prepare(std::string& message);
  void Close();
  bool Write(sqlite3_stmt* stmt);
  int Step(sqlite3_stmt* stmt);

  std::string path_;
  std::string movedAside_;
  bool onDisk_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* setInt_ = nullptr;
  sqlite3_stmt* setText_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

// The running engine's store.
class Settings {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static bool HasKey(std::string_view key);
  static void SetInt(std::string_view key, int value);
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Every write is already durable; kept for callers that ask for a flush.
  static void Save() {}
  static SettingsStore& store();
};

}  // namespace engine
