#include "engine/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

constexpr const char* kMemory = ":memory:";
// How long a store another process holds locked is waited for, in all.
constexpr auto kBusyFor = std::chrono::seconds(5);
constexpr int kBusyTimeoutMs = 2000;

int Primary(int code) { return code & 0xff; }

bool IsBusy(int code) { return Primary(code) == SQLITE_BUSY || Primary(code) == SQLITE_LOCKED; }

// What SQLite says about a file that is there but cannot serve as the store:
// not a database, damaged, a file format or schema it cannot use ("unsupported
// file format", "malformed database schema"), or a settings table of another
// shape. SQLITE_ERROR covers the last ones; a missing file, a full disk or a
// lock never get here as that.
bool IsUnusable(int code) {
  const int primary = Primary(code);
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
         primary == SQLITE_SCHEMA || primary == SQLITE_FORMAT;
}

// Repeats step while another connection holds the store. The busy timeout
// waits inside SQLite already, but some lock conflicts (two processes both
// turning a new file to WAL, a write after a stale read) are reported at
// once without waiting, and are over when tried again.
template <class Step>
int RetryWhileBusy(Step&& step) {
  const auto until = std::chrono::steady_clock::now() + kBusyFor;
  for (int round = 0;; ++round) {
    const int rc = step();
    if (!IsBusy(rc) || std::chrono::steady_clock::now() >= until) return rc;
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + round % 8));
  }
}

// Runs sql; on failure returns the SQLite result code and its message.
int Exec(sqlite3* db, const char* sql, std::string& message) {
  return RetryWhileBusy([&] {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) message = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return rc;
  });
}

// The first column of the first row of sql as text ("" with no row).
int QueryText(sqlite3* db, const char* sql, std::string& result, std::string& message) {
  return RetryWhileBusy([&] {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      result.clear();
      if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (text) result = reinterpret_cast<const char*>(text);
      }
      rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
    if (rc != SQLITE_OK) message = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc;
  });
}

// "ok" from the pragma (quick_check or integrity_check), or the first
// problem it reports.
int Check(sqlite3* db, const char* pragma, std::string& message) {
  std::string result;
  const int rc = QueryText(db, pragma, result, message);
  if (rc != SQLITE_OK) return rc;
  if (result == "ok") return SQLITE_OK;
  message = result;
  return SQLITE_CORRUPT;
}

int QuickCheck(sqlite3* db, std::string& message) { return Check(db, "PRAGMA quick_check", message); }

// The settings table's rows and its key index must agree. quick_check
// leaves that out: a key index that lost a row ("row 92 missing from
// index") passes it, and reads and writes by key then miss stored values
// without an error. integrity_check compares them; the store holds a few
// dozen rows, so the full check costs no more than the quick one.
int IndexCheck(sqlite3* db, std::string& message) { return Check(db, "PRAGMA integrity_check(1)", message); }

// A key the game never uses, written and removed again at open.
constexpr const char* kProbeKey = "engine.settings.write-check";

// Writes a value through the key index, reads it back by key and removes it
// again, in one transaction: a file that cannot be written (a header that
// marks it read-only, a full disk) fails here rather than at the player's
// first save, and a key index that does not find what was just written
// reports SQLITE_CORRUPT.
int ProbeWrite(sqlite3* db, std::string& message) {
  int rc = Exec(db, "BEGIN IMMEDIATE", message);
  if (rc != SQLITE_OK) return rc;
  const std::string insert =
      std::string("INSERT INTO settings(key, value) VALUES('") + kProbeKey +
      "', 'written') ON CONFLICT(key) DO UPDATE SET value = excluded.value";
  rc = Exec(db, insert.c_str(), message);
  if (rc == SQLITE_OK) {
    std::string value;
    rc = QueryText(db, (std::string("SELECT value FROM settings WHERE key = '") + kProbeKey + "'").c_str(), value,
                   message);
    if (rc == SQLITE_OK && value != "written") {
      message = "a value written does not read back by its key";
      rc = SQLITE_CORRUPT;
    }
  }
  if (rc == SQLITE_OK) rc = Exec(db, (std::string("DELETE FROM settings WHERE key = '") + kProbeKey + "'").c_str(), message);
  if (rc == SQLITE_OK) rc = Exec(db, "COMMIT", message);
  if (rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

// One stored value, for copying a store into another.
struct Row {
  std::string key;
  bool text = false;
  sqlite3_int64 number = 0;
  std::string value;
};

// Every integer and text value of the settings table (none when the file has
// no such table yet).
int ReadRows(sqlite3* db, std::vector<Row>& rows, std::string& message) {
  std::string table;
  int rc = QueryText(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'settings'", table, message);
  if (rc != SQLITE_OK || table.empty()) return rc;
  return RetryWhileBusy([&] {
    rows.clear();
    sqlite3_stmt* stmt = nullptr;
    // In rowid order through the table itself, never its key index, which
    // may be the damaged part; of two rows of one key the later one wins
    // when they are written back.
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings NOT INDEXED ORDER BY rowid", -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      rc = SQLITE_OK;
      const int type = sqlite3_column_type(stmt, 1);
      const unsigned char* key = sqlite3_column_text(stmt, 0);
      if (!key || (type != SQLITE_INTEGER && type != SQLITE_TEXT)) continue;
      Row row;
      row.key.assign(reinterpret_cast<const char*>(key), static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
      row.text = type == SQLITE_TEXT;
      if (row.text) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        row.value.assign(value, static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
      } else {
        row.number = sqlite3_column_int64(stmt, 1);
      }
      rows.push_back(std::move(row));
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    if (rc != SQLITE_OK) message = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc;
  });
}

// Writes rows into the settings table of db in one transaction.
int WriteRows(sqlite3* db, const std::vector<Row>& rows, std::string& message) {
  if (rows.empty()) return SQLITE_OK;
  int rc = Exec(db, "BEGIN IMMEDIATE", message);
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* stmt = nullptr;
  rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", -1, &stmt, nullptr);
  for (size_t i = 0; rc == SQLITE_OK && i < rows.size(); ++i) {
    const Row& row = rows[i];
    sqlite3_bind_text(stmt, 1, row.key.data(), static_cast<int>(row.key.size()), SQLITE_STATIC);
    if (row.text) {
      sqlite3_bind_text(stmt, 2, row.value.data(), static_cast<int>(row.value.size()), SQLITE_STATIC);
    } else {
      sqlite3_bind_int64(stmt, 2, row.number);
    }
    rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    sqlite3_reset(stmt);
  }
  if (rc != SQLITE_OK) message = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  std::string ignored;
  if (rc != SQLITE_OK) {
    Exec(db, "ROLLBACK", ignored);
    return rc;
  }
  return Exec(db, "COMMIT", message);
}

// The file's identity, so that a file another process has put in its place
// since it was opened is not moved aside by mistake.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool exists = false;
  bool operator==(const FileId&) const = default;
};

FileId IdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, true};
}

std::string DirectoryOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// A name beside path, with the tag and the time, that is not taken yet.
std::string AsideName(const std::string& path, const char* tag) {
  const std::string base = path + tag + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string name = base;
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(name, ec) && n < 1000; ++n) name = base + "-" + std::to_string(n);
  return name;
}

// A file name as an SQLite URI path (RFC 3986 escapes where needed).
std::string UriPath(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out = "file:";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '.' || c == '-' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
  if (path_.empty()) path_ = kMemory;
  if (Open(path_)) return;
  if (path_ != kMemory) {
    Debug::LogError("Settings: cannot open " + path_ + "; settings will not be kept after this run");
  }
  OpenMemory();
}

SettingsStore::~SettingsStore() { Close(); }

std::string SettingsStore::DefaultPath() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  return base + "/battlesim/settings.db";
}

void SettingsStore::Close() {
  for (sqlite3_stmt** s : {&get_, &setInt_, &setText_, &delete_, &deleteAll_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SettingsStore::Prepare(std::string& message) {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&get_, "SELECT value FROM settings WHERE key = ?1"},
      {&setInt_, "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&setText_, "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&delete_, "DELETE FROM settings WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM settings"},
  };
  // Plain variables rather than a structured binding: clang 14 cannot
  // capture a binding in a lambda.
  for (const auto& statement : statements) {
    sqlite3_stmt** stmt = statement.first;
    const char* sql = statement.second;
    const int rc = RetryWhileBusy([&] { return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr); });
    if (rc != SQLITE_OK) {
      message = sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

bool SettingsStore::OpenMemory() {
  onDisk_ = false;
  std::string message;
  int rc = sqlite3_open_v2(kMemory, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    rc = Exec(db_, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value)", message);
  }
  if (rc == SQLITE_OK && Prepare(message)) return true;
  Debug::LogError(std::string("Settings: cannot make a store in memory: ") +
                  (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)));
  Close();
  return false;
}

int SettingsStore::OpenFile(const std::string& path, std::string& message, bool& indexDamaged, bool& writeFailed) {
  indexDamaged = false;
  writeFailed = false;
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return rc;
  }
  // Before any statement: the first ones already meet another process's locks.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (sqlite3_db_readonly(db_, "main") == 1) {
    message = "the file opens read-only";
    return SQLITE_READONLY;
  }
  // Everything that may find the file unusable comes before the switch to
  // WAL, which rewrites its header: a file moved aside stays as it was (the
  // test write is undone when it fails).
  rc = Exec(db_, "PRAGMA synchronous=FULL", message);
  if (rc == SQLITE_OK) rc = QuickCheck(db_, message);
  if (rc == SQLITE_OK) {
    rc = IndexCheck(db_, message);
    indexDamaged = rc == SQLITE_CORRUPT;
  }
  if (rc == SQLITE_OK) {
    rc = Exec(db_, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value)", message);
  }
  if (rc == SQLITE_OK && !Prepare(message)) rc = sqlite3_errcode(db_);
  if (rc == SQLITE_OK) {
    rc = ProbeWrite(db_, message);
    indexDamaged = Primary(rc) == SQLITE_CORRUPT;
    writeFailed = rc != SQLITE_OK;
  }
  if (rc != SQLITE_OK) return rc;
  // A file system that cannot hold the WAL index leaves the journal as it
  // was, which with synchronous=FULL is as safe, only slower; only a lock
  // still held after all the waiting fails the open.
  std::string mode, why;
  const int wal = QueryText(db_, "PRAGMA journal_mode=WAL", mode, why);
  if (IsBusy(wal)) {
    message = why;
    return wal;
  }
  return SQLITE_OK;
}

bool SettingsStore::OpenReadOnlyCopy(const std::string& path) {
  std::vector<Row> rows;
  std::string message;
  int rc = SQLITE_CANTOPEN;
  // A store left in WAL mode needs its shared-memory file, which cannot be
  // made here; without a write-ahead log the file alone holds every value and
  // is read as immutable.
  const std::string uris[] = {UriPath(path) + "?mode=ro", UriPath(path) + "?immutable=1"};
  for (const std::string& uri : uris) {
    rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db_, kBusyTimeoutMs);
      rc = QuickCheck(db_, message);
      if (rc == SQLITE_OK) rc = ReadRows(db_, rows, message);
    } else {
      message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    }
    Close();
    if (rc == SQLITE_OK) break;
  }
  if (rc != SQLITE_OK) {
    Debug::LogError("Settings: " + path + ": " + message);
    return false;
  }
  if (!OpenMemory()) return false;
  if (WriteRows(db_, rows, message) != SQLITE_OK) {
    Debug::LogError("Settings: cannot copy " + path + " into memory: " + message);
  }
  Debug::LogWarning("Settings: " + DirectoryOf(path) + " cannot be written; read the settings from " + path +
                    ", changes will not be kept after this run");
  return true;
}

bool SettingsStore::Open(const std::string& path, int attempt) {
  if (path == kMemory) return OpenMemory();
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  const FileId opened = IdOf(path);
  if (opened.exists && ::access(DirectoryOf(path).c_str(), W_OK | X_OK) != 0) return OpenReadOnlyCopy(path);

  std::string message;
  bool indexDamaged = false;
  bool writeFailed = false;
  const int rc = OpenFile(path, message, indexDamaged, writeFailed);
  if (rc == SQLITE_OK) {
    onDisk_ = true;
    return true;
  }
  if (writeFailed && !IsBusy(rc) && !IsUnusable(rc) && Primary(rc) != SQLITE_READONLY) {
    // The file is sound but the test write failed for a reason outside it
    // (a full disk, an I/O error): the stored values are still read, and
    // each write that fails says so.
    Debug::LogWarning("Settings: " + path + ": a test write failed (" + message +
                      "); changes may not be kept until it is fixed");
    onDisk_ = true;
    return true;
  }
  // A file that opens read-only is worth keeping: its values go into the
  // fresh store (a damaged one is moved aside below like any other), and so
  // are those of a store whose key index alone is damaged, read from its
  // table.
  std::vector<Row> rows;
  const bool readOnly = Primary(rc) == SQLITE_READONLY;
  bool unusable = IsUnusable(rc);
  if (indexDamaged) {
    std::string why;
    if (ReadRows(db_, rows, why) != SQLITE_OK) {
      rows.clear();
      indexDamaged = false;
    }
  }
  if (readOnly) {
    std::string why;
    const int read = QuickCheck(db_, why);
    const int copied = read == SQLITE_OK ? ReadRows(db_, rows, why) : read;
    if (copied != SQLITE_OK) {
      message += "; " + why;
      unusable = true;
    }
  }
  Close();
  if ((!readOnly && !unusable) || !movedAside_.empty() || attempt >= 3) {
    Debug::LogError("Settings: " + path + ": " + message);
    return false;
  }
  // Another process may have moved it aside and made a fresh store already.
  const FileId now = IdOf(path);
  if (!(now == opened)) return Open(path, attempt + 1);

  const std::string aside = AsideName(path, unusable ? ".corrupt-" : ".readonly-");
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    Debug::LogError("Settings: " + path + (unusable ? " is not a readable settings database (" : " (") + message +
                    ") and cannot be moved aside (" + ec.message() + ")");
    return false;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (std::filesystem::exists(path + suffix, ignored)) std::filesystem::rename(path + suffix, aside + suffix, ignored);
  }
  movedAside_ = aside;
  if (!Open(path, attempt + 1)) return false;
  if (indexDamaged) {
    std::string why;
    if (WriteRows(db_, rows, why) != SQLITE_OK) {
      Debug::LogError("Settings: " + path + " has a damaged key index (" + message + "); moved it to " + aside +
                      " and started with fresh settings (its values could not be copied: " + why + ")");
      return true;
    }
    Debug::LogError("Settings: " + path + " has a damaged key index (" + message + "); moved it to " + aside +
                    " and started a fresh store with its " + std::to_string(rows.size()) + " values");
    return true;
  }
  if (unusable) {
    Debug::LogError("Settings: " + path + " is not a readable settings database (" + message + "); moved it to " +
                    aside + " and started with fresh settings");
    return true;
  }
  std::string why;
  if (WriteRows(db_, rows, why) != SQLITE_OK) {
    Debug::LogError("Settings: " + path + " opens read-only; moved it to " + aside +
                    " and started with fresh settings (its values could not be copied: " + why + ")");
    return true;
  }
  Debug::LogError("Settings: " + path + " opens read-only; moved it to " + aside +
                  " and started a fresh store with its " + std::to_string(rows.size()) + " values");
  return true;
}

int SettingsStore::Step(sqlite3_stmt* stmt) {
  return RetryWhileBusy([&] {
    const int rc = sqlite3_step(stmt);
    if (IsBusy(rc)) sqlite3_reset(stmt);
    return rc;
  });
}

bool SettingsStore::Write(sqlite3_stmt* stmt) {
  const int rc = Step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc == SQLITE_DONE) return true;
  Debug::LogError("Settings: write to " + path_ + " failed: " + sqlite3_errmsg(db_));
  return false;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) {
  if (!get_) return defaultValue;
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int result = defaultValue;
  if (Step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_INTEGER) {
    result = static_cast<int>(sqlite3_column_int64(get_, 0));
  }
  sqlite3_reset(get_);
  return result;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) {
  std::string result(defaultValue);
  if (!get_) return result;
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (Step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_TEXT) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
    result.assign(text, static_cast<size_t>(sqlite3_column_bytes(get_, 0)));
  }
  sqlite3_reset(get_);
  return result;
}

bool SettingsStore::HasKey(std::string_view key) {
  if (!get_) return false;
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const bool found = Step(get_) == SQLITE_ROW;
  sqlite3_reset(get_);
  return found;
}

bool SettingsStore::SetInt(std::string_view key, int value) {
  if (!setInt_) return false;
  sqlite3_bind_text(setInt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(setInt_, 2, value);
  return Write(setInt_);
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
  if (!setText_) return false;
  sqlite3_bind_text(setText_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(setText_, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return Write(setText_);
}

bool SettingsStore::DeleteKey(std::string_view key) {
  if (!delete_) return false;
  sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  return Write(delete_);
}

bool SettingsStore::DeleteAll() { return deleteAll_ && Write(deleteAll_); }

namespace {
SettingsStore& Store() { return Engine::Current().settings(); }
}  // namespace

int Settings::GetInt(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue); }
std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
  return Store().GetString(key, defaultValue);
}
bool Settings::HasKey(std::string_view key) { return Store().HasKey(key); }
void Settings::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
void Settings::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
void Settings::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void Settings::DeleteAll() { Store().DeleteAll(); }
SettingsStore& Settings::store() { return Store(); }

}  // namespace engine
