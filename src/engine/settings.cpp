#include "engine/settings.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <sqlite3.h>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

constexpr const char* kMemory = ":memory:";

bool IsCorruption(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs sql; on failure returns the SQLite result code and its message.
int Exec(sqlite3* db, const char* sql, std::string& message) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) message = err ? err : sqlite3_errstr(rc);
  sqlite3_free(err);
  return rc;
}

// "ok" from PRAGMA quick_check, or the first problem it reports.
int QuickCheck(sqlite3* db, std::string& message) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    message = sqlite3_errmsg(db);
    return rc;
  }
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    const std::string result = text ? reinterpret_cast<const char*>(text) : "";
    rc = result == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    if (rc != SQLITE_OK) message = result;
  } else {
    message = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  return rc;
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
  if (path_.empty()) path_ = kMemory;
  if (Open(path_)) return;
  if (path_ != kMemory) {
    Debug::LogError("Settings: cannot open " + path_ + "; settings will not be kept after this run");
  }
  Open(kMemory);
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

bool SettingsStore::Prepare() {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&get_, "SELECT value FROM settings WHERE key = ?1"},
      {&setInt_, "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&setText_, "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&delete_, "DELETE FROM settings WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM settings"},
  };
  for (const auto& [stmt, sql] : statements) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) return false;
  }
  return true;
}

bool SettingsStore::Open(const std::string& path) {
  const bool memory = path == kMemory;
  if (!memory) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  }
  std::string message;
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db_, 2000);
    rc = Exec(db_, memory ? "PRAGMA journal_mode=MEMORY" : "PRAGMA journal_mode=WAL", message);
  } else {
    message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  }
  if (rc == SQLITE_OK) rc = Exec(db_, "PRAGMA synchronous=FULL", message);
  if (rc == SQLITE_OK) rc = QuickCheck(db_, message);
  if (rc == SQLITE_OK) {
    rc = Exec(db_, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value)", message);
  }
  if (rc == SQLITE_OK && !Prepare()) {
    rc = sqlite3_errcode(db_);
    message = sqlite3_errmsg(db_);
  }
  if (rc == SQLITE_OK) {
    onDisk_ = !memory;
    return true;
  }
  Close();
  if (memory || !IsCorruption(rc) || !movedAside_.empty()) {
    Debug::LogError("Settings: " + path + ": " + message);
    return false;
  }
  // Not a readable database: keep the file for inspection and start afresh.
  const std::string aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    Debug::LogError("Settings: " + path + " is not a readable settings database (" + message +
                    ") and cannot be moved aside (" + ec.message() + ")");
    return false;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (std::filesystem::exists(path + suffix, ignored)) std::filesystem::rename(path + suffix, aside + suffix, ignored);
  }
  movedAside_ = aside;
  Debug::LogError("Settings: " + path + " is not a readable settings database (" + message + "); moved it to " +
                  aside + " and started with fresh settings");
  return Open(path);
}

bool SettingsStore::Write(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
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
  if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_INTEGER) {
    result = static_cast<int>(sqlite3_column_int64(get_, 0));
  }
  sqlite3_reset(get_);
  return result;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) {
  std::string result(defaultValue);
  if (!get_) return result;
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_TEXT) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
    result.assign(text, static_cast<size_t>(sqlite3_column_bytes(get_, 0)));
  }
  sqlite3_reset(get_);
  return result;
}

bool SettingsStore::HasKey(std::string_view key) {
  if (!get_) return false;
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(get_) == SQLITE_ROW;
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
