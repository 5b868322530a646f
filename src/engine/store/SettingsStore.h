// The settings store behind host::store: int and float values by key, kept in one SQLite file.
// Every row is loaded into a cache when the store opens, so reads never touch SQL; a write that
// changes a value is committed in its own transaction before it returns (WAL journal,
// synchronous=NORMAL: it survives the process being killed), and a write of the value already
// held issues no SQL. A row that cannot be read is skipped with a warning and the others load;
// only a file SQLite reports damaged is moved aside, and the store starts empty. A file that can
// be read but not written gives its values, and changes stay in memory; when no file can be
// opened at all the store still works, in memory only, for the rest of the run.
// Another connection holding the file's write lock is waited for a short, bounded time; a write
// that still cannot be made stays pending and is saved by a later write or when the store closes.
// Not thread-safe: the game calls it from its one thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
 public:
  using Value = std::variant<int, float>;

  struct Entry {
    std::string key;
    Value value;
    bool operator==(const Entry&) const = default;
  };

  // Opens (or creates, with its parent folders) the store file at `path`. Never throws on a
  // bad or unreachable file: it logs one warning and carries on as described above.
  explicit SettingsStore(const std::filesystem::path& path);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The stored value, or `defaultValue` when the key is absent or holds the other type.
  int readInt(std::string_view key, int defaultValue) const;
  float readFloat(std::string_view key, float defaultValue) const;

  // How long a write waits for another connection to let go of the file: long enough for a
  // moment's lock, short enough not to be felt in play.
  static constexpr int kBusyWaitMs = 50;

  // Replaces the key's value (of either type). Writing the value already held (same type, same
  // bits) issues no SQL, unless an earlier write of it failed to reach the file. Any write also
  // retries the values earlier writes could not save.
  void writeInt(std::string_view key, int value);
  void writeFloat(std::string_view key, float value);

  // Every key and its value, sorted by key (byte order), for the runner's dump.
  std::vector<Entry> entries() const;
  // Calls f(key, value) for every key, sorted as entries(); copies nothing.
  template <class F>
  void forEachEntry(F&& f) const {
    for (const auto& [key, slot] : values_) f(std::string_view(key), slot.value);
  }
  // How many SQL writes the store has issued since it opened (failed ones included).
  std::uint64_t sqlWrites() const { return sqlWrites_; }
  // False when changes are kept in memory only (no file, or one that cannot be written).
  bool onDisk() const { return upsert_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

  // settings.db in the user's data folder.
  static std::filesystem::path defaultPath();

 private:
  struct CloseDatabase {
    void operator()(sqlite3* db) const;
  };
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Database = std::unique_ptr<sqlite3, CloseDatabase>;
  using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

  struct Slot {
    Value value;
    // True while the cache holds a value the file does not (its write failed).
    bool unsaved = false;
  };

  enum class OpenStatus { Ok, Damaged, Unusable };
  struct OpenResult {
    OpenStatus status;
    std::string reason;
  };
  enum class Access { ReadWrite, ReadOnly };

  // A step failed: damaged or unusable by its result code. `schema` marks the steps where a
  // plain SQL error means the file holds a settings table of some other shape.
  static OpenResult failed(sqlite3* db, int rc, const char* step, bool schema = false);
  OpenResult openFile(Access access);
  OpenResult openConnection(const std::string& name, int flags);
  OpenResult checkFile();
  OpenResult prepareWrites();
  OpenResult loadRows();
  void closeFile();
  void write(std::string_view key, Value value);
  void saveUnsaved(int waitMs);
  bool save(std::string_view key, const Value& value);

  std::filesystem::path path_;
  // The statement is declared after the database so that it is finalised before the close.
  Database db_;
  Statement upsert_;
  std::map<std::string, Slot, std::less<>> values_;
  std::size_t unsaved_ = 0;  // slots marked unsaved
  std::uint64_t sqlWrites_ = 0;
  std::string lastWriteError_;
  bool writeFailureLogged_ = false;
};

}  // namespace engine
