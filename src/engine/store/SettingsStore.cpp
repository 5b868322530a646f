// The store's file is one table, settings(key, type, value). The type column records how a value
// was written, so a read of the other type gets its default; the CHECK constraints describe
// every row a write of ours can make. A row that breaks them (written by some other tool, or
// damaged into something else) is skipped when the store loads, and the rest still count.
// Floats are kept as REAL, which holds every float exactly; SQLite
// turns a NaN into NULL, so a NULL float reads back as NaN.

#include "engine/store/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateTable = R"(
CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY NOT NULL,
  type TEXT NOT NULL CHECK (type IN ('int', 'float')),
  value,
  CHECK ((type = 'int' AND typeof(value) = 'integer'
          AND value BETWEEN -2147483648 AND 2147483647)
      OR (type = 'float' AND typeof(value) IN ('real', 'null')))
) WITHOUT ROWID)";

constexpr const char* kUpsert =
    "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

constexpr const char* kSelectAll = "SELECT key, type, value FROM settings";

// Floats compare by their bits: -0 replaces 0, and rewriting the same NaN is no change.
bool sameValue(const SettingsStore::Value& a, const SettingsStore::Value& b) {
  if (a.index() != b.index()) return false;
  if (const int* i = std::get_if<int>(&a)) return *i == std::get<int>(b);
  return std::bit_cast<std::uint32_t>(std::get<float>(a)) ==
         std::bit_cast<std::uint32_t>(std::get<float>(b));
}

// Result codes that say the file's content is bad, as opposed to the file being unreachable
// (no permission, disk full, locked), which must never get a good file moved aside.
bool isDamage(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (!text) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Runs a statement that answers with one text row (a pragma); SQLITE_ROW when it did.
int queryText(sqlite3* db, const char* sql, std::string& answer) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) answer = columnText(statement, 0);
  }
  sqlite3_finalize(statement);
  return rc;
}

// quick_check lists one problem per line; the log wants one line, and the first few problems
// are enough to tell what happened.
std::string oneLine(std::string_view report) {
  constexpr int kProblemsShown = 3;
  std::string result;
  int shown = 0;
  while (!report.empty()) {
    const std::size_t end = std::min(report.find('\n'), report.size());
    const std::string_view line = report.substr(0, end);
    report.remove_prefix(std::min(end + 1, report.size()));
    if (line.empty() || line.starts_with("***")) continue;  // "*** in database main ***"
    if (shown == kProblemsShown) return result + "; ...";
    if (shown++ > 0) result += "; ";
    result += line;
  }
  return result;
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
  fs::path result = path;
  result += suffix;
  return result;
}

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Renames the file, and its -wal and -shm files when there are any, to
// "<name>.damaged-<YYYYMMDD-HHMMSS>" beside it (never over an earlier one). The journal files
// go with it because they may hold the newest values of a file someone wants to rescue.
// Returns the new path, or an empty path with `error` set.
fs::path moveAside(const fs::path& path, std::string& error) {
  const std::string name = path.filename().string() + ".damaged-" + timestamp();
  fs::path aside = path.parent_path() / name;
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec); ++n)
    aside = path.parent_path() / (name + "-" + std::to_string(n));
  fs::rename(path, aside, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (const char* companion : {"-wal", "-shm"}) {
    const fs::path from = withSuffix(path, companion);
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, withSuffix(aside, companion), ec);
    if (ec) {
      error = from.string() + ": " + ec.message();
      return {};
    }
  }
  return aside;
}

// The store's path as an SQLite URI with `query` ("mode=ro"), every byte that could mean
// something in a URI escaped.
std::string fileUri(const fs::path& path, std::string_view query) {
  constexpr std::string_view kPlain = "/-._~";
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char c : path.string()) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || kPlain.find(c) != std::string_view::npos) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xf];
    }
  }
  uri += '?';
  uri += query;
  return uri;
}

}  // namespace

void SettingsStore::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close(db); }
void SettingsStore::FinalizeStatement::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

SettingsStore::SettingsStore(const fs::path& path) : path_(path) {
  OpenResult result = openFile(Access::ReadWrite);
  if (result.status == OpenStatus::Damaged) {
    // Closing would otherwise checkpoint and delete the -wal file, which belongs with the
    // damaged file: it may be all that is left of the newest values.
    if (db_) sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    closeFile();
    std::string error;
    const fs::path aside = moveAside(path_, error);
    if (aside.empty()) {
      host::log::warning("settings store: " + path_.string() + " is damaged (" + result.reason +
                         ") and cannot be moved aside (" + error +
                         "); settings are kept in memory only this run");
      return;
    }
    host::log::warning("settings store: " + path_.string() + " is damaged (" + result.reason +
                       "); moved it to " + aside.string() + " and starting with empty settings");
    result = openFile(Access::ReadWrite);
  }
  std::error_code ec;
  if (result.status == OpenStatus::Unusable && fs::is_regular_file(path_, ec)) {
    // A file we may read but not write (a read-only folder or file): the player's rank still
    // shows, and only this run's changes are lost.
    closeFile();
    if (openFile(Access::ReadOnly).status == OpenStatus::Ok) {
      host::log::warning("settings store: cannot write " + path_.string() + " (" + result.reason +
                         "); its settings are read, but changes will not be kept");
      return;
    }
  }
  if (result.status != OpenStatus::Ok) {
    closeFile();
    host::log::warning("settings store: cannot open " + path_.string() + " (" + result.reason +
                       "); settings are kept in memory only this run");
  }
}

SettingsStore::~SettingsStore() {
  if (unsaved_ == 0) return;
  saveUnsaved(kBusyWaitMs);
  if (unsaved_ == 0) return;
  std::string keys;
  for (const auto& [key, slot] : values_)
    if (slot.unsaved) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
  host::log::warning("settings store: could not save " + keys + " to " + path_.string() + " (" +
                     lastWriteError_ + "); those changes are lost");
}

SettingsStore::OpenResult SettingsStore::openFile(Access access) {
  if (access == Access::ReadOnly) {
    // A WAL file is read without writing through its -shm file; where that cannot be made (a
    // read-only folder after a clean exit left none), the main file is read as it stands, which
    // then holds every committed value.
    OpenResult result = openConnection(fileUri(path_, "mode=ro"), SQLITE_OPEN_READONLY);
    if (result.status == OpenStatus::Ok) result = checkFile();
    if (result.status == OpenStatus::Unusable) {
      closeFile();
      result = openConnection(fileUri(path_, "immutable=1"), SQLITE_OPEN_READONLY);
      if (result.status == OpenStatus::Ok) result = checkFile();
    }
    return result.status == OpenStatus::Ok ? loadRows() : result;
  }

  std::error_code ec;
  if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
  if (ec) return {OpenStatus::Unusable, "cannot create its folder: " + ec.message()};
  // Our SQLite reads a name starting with "file:" as a URI whose options (mode=memory, vfs=…)
  // would change what gets opened; a relative path is given a "./" so it stays a plain name.
  const fs::path openPath = path_.is_relative() ? fs::path(".") / path_ : path_;
  OpenResult result = openConnection(openPath.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (result.status != OpenStatus::Ok) return result;
  // SQLite opens a file it may not write read-only without saying so.
  if (sqlite3_db_readonly(db_.get(), "main") == 1)
    return {OpenStatus::Unusable, "the file is read-only"};
  if (result = checkFile(); result.status != OpenStatus::Ok) return result;
  if (result = prepareWrites(); result.status != OpenStatus::Ok) return result;
  return loadRows();
}

SettingsStore::OpenResult SettingsStore::openConnection(const std::string& name, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_URI, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK)
    return {OpenStatus::Unusable, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)};
  sqlite3_busy_timeout(db_.get(), kBusyWaitMs);
  return {OpenStatus::Ok, {}};
}

SettingsStore::OpenResult SettingsStore::failed(sqlite3* db, int rc, const char* step,
                                                bool schema) {
  const bool damaged = isDamage(rc) || (schema && (rc & 0xff) == SQLITE_ERROR);
  return {damaged ? OpenStatus::Damaged : OpenStatus::Unusable,
          std::string(step) + ": " + sqlite3_errmsg(db)};
}

SettingsStore::OpenResult SettingsStore::checkFile() {
  // Reads every page, so a file cut short or overwritten in the middle is caught here rather
  // than at some later write. The first row is "ok" or the first problem found. A row that
  // breaks the table's CHECK is one bad value, not a damaged file: the check is kept to the
  // file's structure, and loadRows skips such a row on its own.
  std::string answer;
  sqlite3_exec(db_.get(), "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
  const int rc = queryText(db_.get(), "PRAGMA quick_check", answer);
  OpenResult result = rc != SQLITE_ROW ? failed(db_.get(), rc, "checking the file")
                      : answer != "ok"
                          ? OpenResult{OpenStatus::Damaged, "check failed: " + oneLine(answer)}
                          : OpenResult{OpenStatus::Ok, {}};
  sqlite3_exec(db_.get(), "PRAGMA ignore_check_constraints = OFF", nullptr, nullptr, nullptr);
  return result;
}

SettingsStore::OpenResult SettingsStore::prepareWrites() {
  std::string answer;
  int rc = queryText(db_.get(), "PRAGMA journal_mode = WAL", answer);
  if (rc != SQLITE_ROW) return failed(db_.get(), rc, "choosing the journal");
  if (answer != "wal") {
    // Still safe (each commit is synced either way), only slower.
    host::log::warning("settings store: " + path_.string() +
                       " cannot use a write-ahead journal; using \"" + answer + "\"");
  }
  rc = sqlite3_exec(db_.get(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failed(db_.get(), rc, "setting synchronous");
  rc = sqlite3_exec(db_.get(), kCreateTable, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failed(db_.get(), rc, "creating the settings table", true);

  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v3(db_.get(), kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  upsert_.reset(statement);
  if (rc != SQLITE_OK) return failed(db_.get(), rc, "preparing the write", true);
  return {OpenStatus::Ok, {}};
}

SettingsStore::OpenResult SettingsStore::loadRows() {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), kSelectAll, -1, &statement, nullptr);
  const Statement select(statement);
  if (rc != SQLITE_OK) return failed(db_.get(), rc, "reading the settings table", true);
  // Rows that cannot be read, for one warning once the rest have loaded.
  std::string skipped;
  int skippedCount = 0;
  auto skip = [&](const std::string& key, const char* why) {
    constexpr int kRowsNamed = 3;
    if (skippedCount++ < kRowsNamed) {
      skipped += (skipped.empty() ? "\"" : "; \"") + key + "\" " + why;
    } else if (skippedCount == kRowsNamed + 1) {
      skipped += "; ...";
    }
  };
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    std::string key = columnText(select.get(), 0);
    const std::string type = columnText(select.get(), 1);
    const int valueType = sqlite3_column_type(select.get(), 2);
    Value value;
    if (type == "int" && valueType == SQLITE_INTEGER) {
      const sqlite3_int64 stored = sqlite3_column_int64(select.get(), 2);
      if (stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max()) {
        skip(key, "holds an int out of range");
        continue;
      }
      value = static_cast<int>(stored);
    } else if (type == "float" && valueType == SQLITE_FLOAT) {
      // Every REAL we write came from a float; clamp anything else rather than overflow.
      const double stored = sqlite3_column_double(select.get(), 2);
      constexpr double kMax = std::numeric_limits<float>::max();
      value = stored > kMax    ? std::numeric_limits<float>::infinity()
              : stored < -kMax ? -std::numeric_limits<float>::infinity()
                               : static_cast<float>(stored);
    } else if (type == "float" && valueType == SQLITE_NULL) {
      value = std::numeric_limits<float>::quiet_NaN();
    } else {
      skip(key, "holds a value of no known type");
      continue;
    }
    values_.insert_or_assign(std::move(key), Slot{value});
  }
  if (rc != SQLITE_DONE) return failed(db_.get(), rc, "reading the settings table", true);
  if (skippedCount > 0) {
    // The row stays in the file until the key is written again: it may be worth rescuing.
    host::log::warning("settings store: " + path_.string() + ": skipped " +
                       std::to_string(skippedCount) + (skippedCount == 1 ? " row" : " rows") +
                       " that cannot be read (" + skipped +
                       "); those settings start at their "
                       "defaults");
  }
  return {OpenStatus::Ok, {}};
}

void SettingsStore::closeFile() {
  upsert_.reset();
  db_.reset();
  values_.clear();
}

int SettingsStore::readInt(std::string_view key, int defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second.value);
  return value ? *value : defaultValue;
}

float SettingsStore::readFloat(std::string_view key, float defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* value = std::get_if<float>(&it->second.value);
  return value ? *value : defaultValue;
}

void SettingsStore::writeInt(std::string_view key, int value) { write(key, value); }
void SettingsStore::writeFloat(std::string_view key, float value) { write(key, value); }

void SettingsStore::write(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), Slot{value}).first;
  } else {
    // The game writes some keys every frame; the value it already holds costs nothing.
    if (sameValue(it->second.value, value) && !it->second.unsaved) return;
    it->second.value = value;
  }
  if (!upsert_) return;
  // Once a write has failed, the ones after it try without waiting: a file held elsewhere for
  // long must not stall every write of the game. What waits is saved by the first write that
  // gets through, or when the store closes.
  const int waitMs = unsaved_ == 0 ? kBusyWaitMs : 0;
  if (!it->second.unsaved) {
    it->second.unsaved = true;
    ++unsaved_;
  }
  saveUnsaved(waitMs);
}

void SettingsStore::saveUnsaved(int waitMs) {
  sqlite3_busy_timeout(db_.get(), waitMs);
  for (auto& [key, slot] : values_) {
    if (unsaved_ == 0) break;
    if (!slot.unsaved) continue;
    if (!save(key, slot.value)) break;  // the file is out of reach: the rest wait as well
    slot.unsaved = false;
    --unsaved_;
  }
}

bool SettingsStore::save(std::string_view key, const Value& value) {
  sqlite3_stmt* statement = upsert_.get();
  // An empty view may have no data pointer, and a null text binds SQL NULL, not "".
  sqlite3_bind_text64(statement, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC,
                      SQLITE_UTF8);
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_text(statement, 2, "int", -1, SQLITE_STATIC);
    sqlite3_bind_int(statement, 3, *i);
  } else {
    sqlite3_bind_text(statement, 2, "float", -1, SQLITE_STATIC);
    sqlite3_bind_double(statement, 3, std::get<float>(value));
  }
  ++sqlWrites_;
  // Outside a transaction the statement commits on its own, so the value is on disk (or the
  // write failed and was rolled back) when the step returns.
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) lastWriteError_ = sqlite3_errmsg(db_.get());
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);  // the key's memory is not ours to keep
  if (rc == SQLITE_DONE) return true;
  if (!writeFailureLogged_) {
    // Once per run: the failing key is likely written again every frame. Should the value
    // still be unsaved when the store closes, that gets a warning of its own.
    writeFailureLogged_ = true;
    host::log::warning("settings store: cannot save \"" + std::string(key) + "\" to " +
                       path_.string() + " (" + lastWriteError_ +
                       "); keeping it to save with a later change or when the game quits");
  }
  return false;
}

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
  std::vector<Entry> result;
  result.reserve(values_.size());
  for (const auto& [key, slot] : values_) result.push_back({key, slot.value});
  return result;
}

fs::path SettingsStore::defaultPath() { return paths::userDataFolder() / "settings.db"; }

}  // namespace engine
