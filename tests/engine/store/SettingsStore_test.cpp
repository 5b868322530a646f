// The settings store against real SQLite files in a temporary folder: defaults, reopening, the
// skipped unchanged write, a writer killed mid-loop, damaged files and unwritable folders.

#include "engine/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "engine/platform/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// One line per entry with the float's bits, so NaN and -0 compare exactly.
std::vector<std::string> describe(const std::vector<SettingsStore::Entry>& entries) {
  std::vector<std::string> lines;
  for (const auto& entry : entries) {
    char value[32];
    if (const int* i = std::get_if<int>(&entry.value)) {
      std::snprintf(value, sizeof value, "int %d", *i);
    } else {
      std::snprintf(value, sizeof value, "float %08x",
                    std::bit_cast<std::uint32_t>(std::get<float>(entry.value)));
    }
    lines.push_back("[" + entry.key + "] " + value);
  }
  return lines;
}

// The first column of every row of `sql`, read with a connection of our own.
std::vector<std::string> query(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  std::vector<std::string> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    rows.emplace_back(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tarnquil-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    engine::Log::instance().clear();
  }

  void TearDown() override {
    std::error_code ec;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder_, ec);
  }

  fs::path file() const { return folder_ / "settings.db"; }

  static std::vector<std::string> warnings() {
    std::vector<std::string> texts;
    for (const auto& line : engine::Log::instance().lines())
      if (line.level != host::log::Level::Info) texts.push_back(line.text);
    return texts;
  }

  // Files in the folder whose name starts with `prefix`.
  std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(folder_))
      if (item.path().filename().string().rfind(prefix, 0) == 0) found.push_back(item.path());
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path folder_;
};

TEST_F(SettingsStoreTest, ReadsGiveTheDefaultWhileAbsentOrOfTheOtherType) {
  {
    SettingsStore store(file());
    EXPECT_TRUE(store.onDisk());
    EXPECT_EQ(store.readInt("RANK", 1), 1);
    EXPECT_EQ(store.readFloat("XP", 2.5f), 2.5f);

    store.writeInt("RANK", 3);
    store.writeFloat("XP", 40.5f);
    EXPECT_EQ(store.readInt("RANK", 1), 3);
    EXPECT_EQ(store.readFloat("RANK", 1.5f), 1.5f);
    EXPECT_EQ(store.readInt("XP", 9), 9);
    EXPECT_EQ(store.readInt("rank", 7), 7) << "keys are case-sensitive";

    // A write of the other type replaces the value and its type.
    store.writeFloat("RANK", 0.25f);
    EXPECT_EQ(store.readInt("RANK", 1), 1);
    EXPECT_EQ(store.readFloat("RANK", 0), 0.25f);
  }
  SettingsStore reopened(file());
  EXPECT_EQ(reopened.readInt("RANK", 1), 1);
  EXPECT_EQ(reopened.readFloat("RANK", 0), 0.25f);
  EXPECT_EQ(reopened.readFloat("XP", 0), 40.5f);
  EXPECT_EQ(reopened.readInt("XP", 9), 9);
  EXPECT_TRUE(warnings().empty());
}

TEST_F(SettingsStoreTest, ValuesAndOddKeysSurviveReopeningVerbatim) {
  const std::vector<SettingsStore::Entry> written = {
      {"it's", 1},
      {"\"quoted\"", 2},
      {"'); DROP TABLE settings; --", 3},
      {"ääkköset ✓", 4},
      {"", 5},
      {"with space", std::numeric_limits<int>::min()},
      {"back\\slash", std::numeric_limits<int>::max()},
      {std::string("nul\0inside", 10), 0},
      {"%_*?", 0.1f},
      {"gunskin12", -0.0f},
      {"Gunskin12", std::numeric_limits<float>::denorm_min()},
      {"big", std::numeric_limits<float>::max()},
      {"inf", -std::numeric_limits<float>::infinity()},
      {"nan", std::numeric_limits<float>::quiet_NaN()},
  };
  {
    SettingsStore store(file());
    for (const auto& entry : written) {
      if (const int* i = std::get_if<int>(&entry.value)) {
        store.writeInt(entry.key, *i);
      } else {
        store.writeFloat(entry.key, std::get<float>(entry.value));
      }
    }
  }
  auto expected = written;
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });

  SettingsStore reopened(file());
  EXPECT_EQ(describe(reopened.entries()), describe(expected));
  EXPECT_EQ(reopened.readInt(std::string("nul\0inside", 10), -1), 0);
  EXPECT_EQ(reopened.readInt("nul", -1), -1);

  std::vector<std::string> keys;
  for (const auto& entry : expected) keys.push_back(entry.key);
  EXPECT_EQ(query(file(), "SELECT key FROM settings ORDER BY key"), keys);
  EXPECT_TRUE(warnings().empty());
}

TEST_F(SettingsStoreTest, PathThatLooksLikeAnSqliteUriIsAPlainFileName) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder_);
  const fs::path name = "file:settings.db?mode=memory";
  {
    SettingsStore store(name);
    store.writeInt("RANK", 6);
  }
  SettingsStore reopened(name);
  EXPECT_EQ(reopened.readInt("RANK", 1), 6);
  EXPECT_TRUE(fs::exists(folder_ / name));
  fs::current_path(previous);
}

TEST_F(SettingsStoreTest, OnlyAChangedValueIssuesAnSqlWrite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Step {
    std::function<void(SettingsStore&)> write;
    std::uint64_t sqlWritesAfter;
  };
  const std::vector<Step> steps = {
      {[](SettingsStore& s) { s.writeInt("k", 5); }, 1},
      {[](SettingsStore& s) { s.writeInt("k", 5); }, 1},
      {[](SettingsStore& s) { s.writeInt("k", 6); }, 2},
      {[](SettingsStore& s) { s.writeFloat("k", 6.0f); }, 3},  // same number, other type
      {[](SettingsStore& s) { s.writeFloat("k", 6.0f); }, 3},
      {[](SettingsStore& s) { s.writeFloat("k", 0.0f); }, 4},
      {[](SettingsStore& s) { s.writeFloat("k", -0.0f); }, 5},  // equal as numbers, not as bits
      {[](SettingsStore& s) { s.writeFloat("k", -0.0f); }, 5},
      {[&](SettingsStore& s) { s.writeFloat("k", nan); }, 6},
      {[&](SettingsStore& s) { s.writeFloat("k", nan); }, 6},
      {[](SettingsStore& s) { s.writeInt("other", 5); }, 7},
  };
  {
    SettingsStore store(file());
    EXPECT_EQ(store.sqlWrites(), 0u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      steps[i].write(store);
      EXPECT_EQ(store.sqlWrites(), steps[i].sqlWritesAfter) << "after step " << i;
    }
  }
  // Values loaded at open count as held: writing them again right away costs nothing.
  SettingsStore reopened(file());
  reopened.writeFloat("k", nan);
  reopened.writeInt("other", 5);
  EXPECT_EQ(reopened.sqlWrites(), 0u);
  reopened.writeInt("other", 4);
  EXPECT_EQ(reopened.sqlWrites(), 1u);
}

TEST_F(SettingsStoreTest, WriterKilledMidLoopLosesNothingItCommitted) {
  int stored = 0;
  for (int round = 0; round < 3; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int first = stored + 1;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      SettingsStore store(file());
      for (int n = first; n < first + 1000000; ++n) {
        store.writeInt("n", n);
        // Reported only once writeInt has returned, that is once the value is committed.
        if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
      }
      _exit(0);
    }
    close(fds[1]);
    int reported = 0;
    int n = 0;
    const int killAfter = 200 + 137 * round;
    while (reported < first + killAfter && read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended early";
    while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    close(fds[0]);

    SettingsStore store(file());
    EXPECT_TRUE(store.onDisk());
    stored = store.readInt("n", 0);
    // The writer may have committed one more value than it lived to report.
    EXPECT_GE(stored, reported) << "round " << round;
    EXPECT_LE(stored, reported + 1) << "round " << round;
  }
  EXPECT_TRUE(warnings().empty());
  EXPECT_TRUE(filesStartingWith("settings.db.damaged").empty());
  EXPECT_EQ(query(file(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

struct Damage {
  const char* name;
  // Damages the store file at the path; returns whether it also left a -wal file.
  std::function<bool(const fs::path&)> apply;
};

// Test names and failure messages show the case's name instead of its bytes.
void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }

class DamagedFileTest : public SettingsStoreTest,
                        public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFileTest, IsMovedAsideWithOneWarningAndTheStoreStartsEmpty) {
  const bool withWal = GetParam().apply(file());
  const std::string damagedBytes = readBytes(file());
  const std::string walBytes = withWal ? readBytes(fs::path(file().string() + "-wal")) : "";
  engine::Log::instance().clear();
  {
    SettingsStore store(file());
    EXPECT_TRUE(store.onDisk());
    EXPECT_TRUE(store.entries().empty());
    store.writeInt("RANK", 2);
  }
  // The damaged file, and its journal files beside it under the same new name.
  const auto asides = filesStartingWith("settings.db.damaged-");
  ASSERT_FALSE(asides.empty());
  const fs::path aside = asides[0];
  EXPECT_TRUE(std::regex_match(aside.filename().string(),
                               std::regex(R"(settings\.db\.damaged-\d{8}-\d{6})")))
      << aside;
  EXPECT_EQ(readBytes(aside), damagedBytes);
  for (std::size_t i = 1; i < asides.size(); ++i) {
    EXPECT_TRUE(asides[i] == aside.string() + "-wal" || asides[i] == aside.string() + "-shm")
        << asides[i];
  }
  if (withWal) {
    EXPECT_EQ(readBytes(aside.string() + "-wal"), walBytes);
  }

  const auto lines = warnings();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(file().string()), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(aside.string()), std::string::npos) << lines[0];

  // The new file is a healthy store.
  engine::Log::instance().clear();
  SettingsStore reopened(file());
  EXPECT_EQ(reopened.readInt("RANK", 0), 2);
  EXPECT_TRUE(warnings().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedFileTest,
    ::testing::Values(
        Damage{"Garbage",
               [](const fs::path& path) {
                 std::string junk;
                 for (int i = 0; i < 300; ++i) junk += "not a settings file ";
                 writeBytes(path, junk);
                 writeBytes(path.string() + "-wal", "stale journal");
                 return true;
               }},
        Damage{"TruncatedDatabase",
               [](const fs::path& path) {
                 {
                   SettingsStore store(path);
                   for (int i = 0; i < 400; ++i)
                     store.writeInt("a rather long key so that rows fill pages " +
                                        std::to_string(i),
                                    i);
                 }
                 const auto size = fs::file_size(path);
                 EXPECT_GE(size, 8 * 4096u);
                 fs::resize_file(path, size / 2);
                 return false;
               }},
        Damage{"OverwrittenPages",
               [](const fs::path& path) {
                 {
                   SettingsStore store(path);
                   for (int i = 0; i < 400; ++i)
                     store.writeInt("a rather long key so that rows fill pages " +
                                        std::to_string(i),
                                    i);
                 }
                 // Keep the header, scribble over the pages that hold the rows.
                 std::string bytes = readBytes(path);
                 std::fill(bytes.begin() + 4096, bytes.end(), '\x5a');
                 writeBytes(path, bytes);
                 return false;
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, FailedWriteIsLoggedOnceAndRetriedWhenTheDiskRecovers) {
  SettingsStore store(file());
  store.writeInt("KILLS", 1);

  // A second connection holding the write lock makes our writes fail with "database is locked".
  sqlite3* blocker = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &blocker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int frame = 0; frame < 5; ++frame) store.writeInt("KILLS", 2);
  store.writeInt("XP", 3);
  EXPECT_EQ(store.readInt("KILLS", 0), 2) << "the cache keeps the value the disk refused";
  EXPECT_EQ(store.readInt("XP", 0), 3);
  EXPECT_EQ(warnings().size(), 1u);
  EXPECT_EQ(query(file(), "SELECT value FROM settings WHERE key = 'KILLS'"),
            std::vector<std::string>{"1"});

  ASSERT_EQ(sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(blocker);
  const auto before = store.sqlWrites();
  store.writeInt("KILLS", 2);  // the same value, but the file does not have it yet
  EXPECT_EQ(store.sqlWrites(), before + 1);
  store.writeInt("KILLS", 2);
  EXPECT_EQ(store.sqlWrites(), before + 1);
  EXPECT_EQ(query(file(), "SELECT value FROM settings WHERE key = 'KILLS'"),
            std::vector<std::string>{"2"});
  EXPECT_EQ(warnings().size(), 1u);
}

struct Unwritable {
  const char* name;
  // Makes a store path that cannot be opened; empty when this machine cannot show the case.
  std::function<fs::path(const fs::path& folder)> make;
};

void PrintTo(const Unwritable& path, std::ostream* os) { *os << path.name; }

class UnwritableTest : public SettingsStoreTest,
                       public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableTest, StoreKeepsValuesInMemoryWithOneWarning) {
  const fs::path path = GetParam().make(folder_);
  if (path.empty()) GTEST_SKIP() << "permissions do not stop this user";
  SettingsStore store(path);
  EXPECT_FALSE(store.onDisk());
  EXPECT_EQ(store.readInt("RANK", 1), 1);
  store.writeInt("RANK", 4);
  store.writeFloat("XP", 12.5f);
  store.writeInt("RANK", 5);
  EXPECT_EQ(store.readInt("RANK", 1), 5);
  EXPECT_EQ(store.readFloat("XP", 0), 12.5f);
  EXPECT_EQ(store.entries().size(), 2u);
  EXPECT_EQ(store.sqlWrites(), 0u);

  const auto lines = warnings();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(path.string()), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnwritableTest,
    ::testing::Values(
        Unwritable{"ParentIsAFile",
                   [](const fs::path& folder) {
                     writeBytes(folder / "plain", "x");
                     return folder / "plain" / "tarnquil" / "settings.db";
                   }},
        Unwritable{"PathIsAFolder",
                   [](const fs::path& folder) {
                     fs::create_directories(folder / "settings.db");
                     return folder / "settings.db";
                   }},
        Unwritable{"ReadOnlyFolder",
                   [](const fs::path& folder) {
                     if (geteuid() == 0) return fs::path();
                     fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
                     return folder / "settings.db";
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
