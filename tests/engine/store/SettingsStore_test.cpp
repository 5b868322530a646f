// The settings store against real SQLite files in a temporary folder: defaults, reopening, the
// skipped unchanged write, a writer killed mid-loop, damaged files, bad rows, read-only and
// unwritable folders, and other processes holding the file's lock.

#include "engine/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <pwd.h>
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
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

// A file that cannot be opened comes back as an empty string rather than an error. Binary mode
// keeps the bytes exact, which the comparisons of moved-aside files rely on.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed by the
// end of the statement and the store can open the file right afterwards.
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
      // Printing the bit pattern tells 0 from -0 and lets two equal NaNs match, which a float
      // comparison would not. 2.5f, for example, becomes "float 40200000".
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
  // Opened read-only so that looking at the file can neither create nor change it.
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  std::vector<std::string> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    // The length comes from SQLite and not from a terminator, so a key with a NUL byte inside
    // arrives whole. The text is copied here because SQLite's pointer is only good until the next
    // step.
    rows.emplace_back(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
  }
  // The statement has to go first: sqlite3_close refuses to close a connection that still has an
  // unfinalized statement.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

// Gives each test a fresh folder of its own and an empty log. The log is one object shared by the
// whole process, so lines left by an earlier test would otherwise count in warnings().
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tarnquil-store-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs the string's own writable buffer; `pattern`
    // holds the real folder name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    engine::Log::instance().clear();
  }

  void TearDown() override {
    std::error_code ec;
    // A test may have taken away write permission on the folder, and without it an ordinary user
    // cannot delete what is inside. The error_code forms keep a failed cleanup from throwing.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder_, ec);
  }

  fs::path file() const { return folder_ / "settings.db"; }

  // Counts everything above or beside Info, so an error line also breaks a test that expects no
  // warnings.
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
    // Directory iteration has no set order. Sorted, a database file comes before its own "-shm"
    // and "-wal" companions, because a name sorts ahead of longer names that start with it.
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path folder_;
};

// A value is only visible through the reader of its own type: the other reader gives the caller's
// default and converts nothing. The inner scope closes the first store, so the second half checks
// what really reached the file.
TEST_F(SettingsStoreTest, ReadsGiveTheDefaultWhileAbsentOrOfTheOtherType) {
  {
    SettingsStore store(file());
    EXPECT_TRUE(store.onDisk());
    EXPECT_EQ(store.readInt("RANK", 1), 1);
    EXPECT_EQ(store.readFloat("XP", 2.5f), 2.5f);

    store.writeInt("RANK", 3);
    store.writeFloat("XP", 40.5f);
    EXPECT_EQ(store.readInt("RANK", 1), 3);
    // RANK holds the int 3 here, yet the float reader answers 1.5 and not 3.0.
    EXPECT_EQ(store.readFloat("RANK", 1.5f), 1.5f);
    EXPECT_EQ(store.readInt("XP", 9), 9);
    EXPECT_EQ(store.readInt("rank", 7), 7) << "keys are case-sensitive";

    // A write of the other type replaces the value and its type.
    store.writeFloat("RANK", 0.25f);
    EXPECT_EQ(store.readInt("RANK", 1), 1);
    EXPECT_EQ(store.readFloat("RANK", 0), 0.25f);
  }
  SettingsStore reopened(file());
  // The type written last must survive too: RANK became a float, so after reopening the int reader
  // still falls back to its default.
  EXPECT_EQ(reopened.readInt("RANK", 1), 1);
  EXPECT_EQ(reopened.readFloat("RANK", 0), 0.25f);
  EXPECT_EQ(reopened.readFloat("XP", 0), 40.5f);
  EXPECT_EQ(reopened.readInt("XP", 9), 9);
  EXPECT_TRUE(warnings().empty());
}

// Keys that would break naive SQL quoting, C strings or case folding, with values at the edges of
// int and float, must come back unchanged both through the store and through plain SQL.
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
  // The entries are expected in key order. std::string compares bytes as unsigned, so the empty
  // key comes first, "Gunskin12" comes before "gunskin12", and the key starting with a non-ASCII
  // letter comes last.
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });

  SettingsStore reopened(file());
  EXPECT_EQ(describe(reopened.entries()), describe(expected));
  EXPECT_EQ(reopened.readInt(std::string("nul\0inside", 10), -1), 0);
  // "nul" is a different key from the ten-byte one that begins with it. If keys were cut at the
  // NUL, this would find the value 0 instead of the default.
  EXPECT_EQ(reopened.readInt("nul", -1), -1);

  std::vector<std::string> keys;
  for (const auto& entry : expected) keys.push_back(entry.key);
  // Reads the keys without the store's help, so a mistake that writing and reading share cannot
  // cancel itself out. SQLite's default text order is bytewise as well, so it agrees with the sort
  // above.
  EXPECT_EQ(query(file(), "SELECT key FROM settings ORDER BY key"), keys);
  EXPECT_TRUE(warnings().empty());
}

// Read as a URI, this name would open a database in memory, and the 6 would be gone once the first
// store closed.
TEST_F(SettingsStoreTest, PathThatLooksLikeAnSqliteUriIsAPlainFileName) {
  const fs::path previous = fs::current_path();
  // The name has to be relative to begin with "file:", so the test moves into its folder. The
  // working directory belongs to the whole process and is put back at the end, before TearDown
  // removes the folder.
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

// A write is skipped only when both type and bits match the held value. Comparing as numbers would
// go wrong both ways: -0 would be skipped after 0, and NaN, unequal even to itself, would be
// written every time.
TEST_F(SettingsStoreTest, OnlyAChangedValueIssuesAnSqlWrite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Step {
    std::function<void(SettingsStore&)> write;
    // The running total since the store opened, not the cost of this step. A step that repeats the
    // total before it is one that must be skipped.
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
    // Opening a new file leaves the counter at 0, so the totals below count from the first value
    // written.
    EXPECT_EQ(store.sqlWrites(), 0u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      steps[i].write(store);
      EXPECT_EQ(store.sqlWrites(), steps[i].sqlWritesAfter) << "after step " << i;
    }
  }
  // Values loaded at open count as held: writing them again right away costs nothing.
  SettingsStore reopened(file());
  // This also needs the NaN to be loaded with the same bits it was saved with; any other NaN
  // pattern would count as a change.
  reopened.writeFloat("k", nan);
  reopened.writeInt("other", 5);
  EXPECT_EQ(reopened.sqlWrites(), 0u);
  reopened.writeInt("other", 4);
  EXPECT_EQ(reopened.sqlWrites(), 1u);
}

// A child process writes rising numbers and reports each one through a pipe until it is killed.
// The parent then opens the same file and compares the stored number with the last one reported.
// Three rounds run on one file, so later rounds also start from a file that has already survived a
// kill.
TEST_F(SettingsStoreTest, WriterKilledMidLoopLosesNothingItCommitted) {
  int stored = 0;
  for (int round = 0; round < 3; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Each round goes on from the stored number, so every write is a new value and none is skipped
    // as unchanged.
    const int first = stored + 1;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child keeps only the writing end. It must leave through _exit, so that it never
      // returns into the test runner or runs the parent's cleanup, such as removing the folder.
      close(fds[0]);
      SettingsStore store(file());
      for (int n = first; n < first + 1000000; ++n) {
        store.writeInt("n", n);
        // Reported only once writeInt has returned, that is once the value is committed.
        if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
      }
      _exit(0);
    }
    // The parent has to drop its copy of the writing end. While any copy is open, read() would
    // wait for more and never report the end, and the draining loop after the kill would hang.
    close(fds[1]);
    int reported = 0;
    int n = 0;
    // 200, 337 and 474 writes in the three rounds, so the kill lands at different points of the
    // file's growth.
    const int killAfter = 200 + 137 * round;
    while (reported < first + killAfter && read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    // SIGKILL cannot be caught: no destructor runs and SQLite gets no chance to close the file
    // properly.
    kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped it can report nothing more and its file locks are gone, so the
    // numbers still in the pipe are the last ones and the store below opens without waiting.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended early";
    while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    close(fds[0]);

    SettingsStore store(file());
    EXPECT_TRUE(store.onDisk());
    // The default 0 is below any reported number, so a lost row or an emptied store fails the next
    // check.
    stored = store.readInt("n", 0);
    // The writer may have committed one more value than it lived to report.
    EXPECT_GE(stored, reported) << "round " << round;
    // If 201 was the last number reported, 202 is allowed as well, since the kill can fall between
    // the commit and the report. 203 is not, because the child reports 202 before it writes again.
    EXPECT_LE(stored, reported + 1) << "round " << round;
  }
  EXPECT_TRUE(warnings().empty());
  // An interrupted writer must not be taken for a damaged file: nothing may be moved aside and no
  // warning logged.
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

// Takes the temporary folder and log helpers from the fixture, and the kind of damage from the
// parameter.
class DamagedFileTest : public SettingsStoreTest, public ::testing::WithParamInterface<Damage> {};

// However the file was damaged, its bytes must be kept under a new name, one warning must name
// both paths, and a new empty store must take its place on disk.
TEST_P(DamagedFileTest, IsMovedAsideWithOneWarningAndTheStoreStartsEmpty) {
  const bool withWal = GetParam().apply(file());
  // The bytes are taken before the store sees the file, so the copy moved aside can be compared
  // with them exactly.
  const std::string damagedBytes = readBytes(file());
  const std::string walBytes = withWal ? readBytes(fs::path(file().string() + "-wal")) : "";
  // Some damages are made by first filling a real store, so the log is emptied here to count only
  // what opening the damaged file says.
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
  // The list is sorted, so the first entry is the database itself and any later ones must be its
  // companions.
  const fs::path aside = asides[0];
  EXPECT_TRUE(std::regex_match(aside.filename().string(),
                               std::regex(R"(settings\.db\.damaged-\d{8}-\d{6})")))
      << aside;
  EXPECT_EQ(readBytes(aside), damagedBytes);
  for (std::size_t i = 1; i < asides.size(); ++i) {
    EXPECT_TRUE(asides[i] == aside.string() + "-wal" || asides[i] == aside.string() + "-shm")
        << asides[i];
  }
  // Only a damage that planted its own -wal file has known bytes to compare. In the other cases a
  // companion file may or may not exist.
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

// A store of 400 rows with long keys, so that they fill several pages of the file.
void fillWithRows(const fs::path& path) {
  // The store closes when this function returns, so the caller can damage the file with no
  // connection open on it.
  SettingsStore store(path);
  for (int i = 0; i < 400; ++i)
    store.writeInt("a rather long key so that rows fill pages " + std::to_string(i), i);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedFileTest,
                         ::testing::Values(Damage{"Garbage",
                                                  [](const fs::path& path) {
                                                    // 300 times 20 characters makes 6000 bytes of plain
                                                    // text, with no SQLite header at the start.
                                                    std::string junk;
                                                    for (int i = 0; i < 300; ++i)
                                                      junk += "not a settings file ";
                                                    writeBytes(path, junk);
                                                    // A leftover journal must move along with the
                                                    // database. Left behind, it would sit beside the new
                                                    // file under the name SQLite looks for.
                                                    writeBytes(path.string() + "-wal",
                                                               "stale journal");
                                                    return true;
                                                  }},
                                           Damage{"TruncatedDatabase",
                                                  [](const fs::path& path) {
                                                    fillWithRows(path);
                                                    const auto size = fs::file_size(path);
                                                    // Makes sure the rows really spread over at least
                                                    // eight pages of 4096 bytes, so that cutting the
                                                    // file in half takes away pages that were in use.
                                                    EXPECT_GE(size, 8 * 4096u);
                                                    fs::resize_file(path, size / 2);
                                                    return false;
                                                  }},
                                           Damage{"OverwrittenPages",
                                                  [](const fs::path& path) {
                                                    fillWithRows(path);
                                                    // Keep the header, scribble over the pages that
                                                    // hold the rows.
                                                    std::string bytes = readBytes(path);
                                                    // The first page stays intact, so the file still
                                                    // looks like an SQLite database and the damage only
                                                    // shows when a later page is read. The length does
                                                    // not change either.
                                                    std::fill(bytes.begin() + 4096, bytes.end(),
                                                              '\x5a');
                                                    writeBytes(path, bytes);
                                                    return false;
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another process holding the store's write lock, as a second game or a backup tool would. The
// lock is held before the constructor returns; it goes after `holdMs` milliseconds, or (with a
// negative `holdMs`) when release() is called.
class LockHolder {
 public:
  // Forks a child that takes the lock on a connection of its own. One pipe tells the parent that
  // the lock is held, and the other tells the child when to let go. The connection is opened after
  // the fork because an SQLite connection must not be carried into a child process.
  LockHolder(const fs::path& file, int holdMs) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // Without this the child would hold a writing end of the pipe it waits on, and would never
      // see the parent close its end.
      close(release_[1]);
      sqlite3* db = nullptr;
      if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
          sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        _exit(1);
      const char byte = 1;
      // Sent only after BEGIN IMMEDIATE has succeeded; this is what lets the constructor promise
      // that the lock is already held.
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      char ignored;
      if (holdMs >= 0) {
        // With `holdMs` 10 this sleeps 10000 microseconds. Otherwise the child blocks in read()
        // until the parent closes the pipe; that gives 0, the end of the data, and only a negative
        // result counts as a failure.
        usleep(static_cast<useconds_t>(holdMs) * 1000);
      } else if (read(release_[0], &ignored, 1) < 0) {
        _exit(1);
      }
      // Nothing was written, so rolling back just drops the lock and leaves the file's contents
      // alone.
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      _exit(0);
    }
    // With this copy closed, a child that exits without the lock ends the pipe, and the read below
    // returns 0 and fails the check instead of waiting forever.
    close(ready[1]);
    close(release_[0]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the holder did not get the lock";
    close(ready[0]);
  }
  ~LockHolder() { release(); }

  void release() {
    // Makes a second call harmless: the destructor calls release() again after an explicit one,
    // and by then `pid_` is -1.
    if (pid_ <= 0) return;
    // Closing the pipe is the signal itself; no byte is sent. A holder with a time limit does not
    // listen and is simply waited for.
    close(release_[1]);
    int status = 0;
    // Waits for the child to exit, so the lock is certainly free when release() returns. An exit
    // status other than 0 means the child failed to open, lock or signal.
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
};

// Each row of the file as "key type value", the value as SQL quotes it.
std::vector<std::string> fileRows(const fs::path& path) {
  // quote() keeps the stored kind of value visible: text appears in quotes, so a bad row reads
  // "BAD int 'lots'" while a good one reads "RANK int 4".
  return query(path, "SELECT key || ' ' || type || ' ' || quote(value) FROM settings ORDER BY key");
}

// What a case's run of the store saw.
struct Seen {
  std::vector<std::string> atOpen;  // the entries right after opening
  std::vector<std::string> atEnd;   // the entries before closing
  bool onDisk = false;
  std::vector<std::string> warnings;  // once closed
};

struct StoreRun {
  fs::path file;
  // A lock held past the store's closing; let go once the store has closed.
  std::optional<LockHolder> lock;
};

struct StoreCase {
  const char* name;
  // Changes the file (seeded with RANK 4, KILLS 7, XP 2.5) before the store opens it.
  std::function<void(const fs::path& file)> prepare;
  // Plays with the store open.
  std::function<void(SettingsStore& store, StoreRun& run)> play;
  std::vector<std::string> atOpen;
  std::vector<std::string> atEnd;
  bool onDisk;
  std::vector<std::string> fileAfter;  // the file's rows once the store has closed
  // The exact number of warnings, counted after closing, since closing can warn too. The texts in
  // `warned` may be spread over them in any order.
  std::size_t warnings;
  std::vector<std::string> warned;  // text the warnings name
  bool movedAside = false;
  // Run by a user the folder's permissions stop (as the nobody user when the test runs as
  // root); `play` then cannot check anything itself.
  bool unprivileged = false;
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class StoreCaseTest : public SettingsStoreTest, public ::testing::WithParamInterface<StoreCase> {
 protected:
  // Opens the store, plays the case and records what was visible at each stage. The inner scope
  // fixes the order: the store closes first, then the warnings are collected, and only then is a
  // lock the case kept in `run` let go.
  Seen run(const StoreCase& c) {
    StoreRun run{file(), std::nullopt};
    Seen seen;
    {
      SettingsStore store(file());
      seen.atOpen = describe(store.entries());
      seen.onDisk = store.onDisk();
      c.play(store, run);
      seen.atEnd = describe(store.entries());
    }
    seen.warnings = warnings();
    run.lock.reset();
    return seen;
  }

  // The same, in a child process that has given up root.
  Seen runAsNobody(const StoreCase& c) {
    // Without such a user the result is an empty Seen, which cannot match a case that expects
    // entries.
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) return {};
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      // The group must change before the user: once root is given up, the process may no longer
      // change its group.
      if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(1);
      const Seen seen = run(c);
      // The result travels to the parent as lines of text, each starting with a letter for its
      // kind: "D" alone for a store on disk, "M" for one in memory, then "O " for entries at open,
      // "E " for entries at the end and "W " for warnings.
      std::string text = seen.onDisk ? "D\n" : "M\n";
      for (const auto& line : seen.atOpen) text += "O " + line + "\n";
      for (const auto& line : seen.atEnd) text += "E " + line + "\n";
      for (const auto& line : seen.warnings) text += "W " + line + "\n";
      _exit(write(fds[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    // Reads to the end before waiting for the child. The other way round, a child with more text
    // than the pipe holds would block in write() while the parent waited for it to exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Seen seen;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line == "D") seen.onDisk = true;
      // Passes over the one-letter lines "D" and "M". From the rest the letter and the space are
      // cut, so "O [RANK] int 4" gives back "[RANK] int 4".
      if (line.size() < 2) continue;
      auto& to = line[0] == 'O' ? seen.atOpen : line[0] == 'E' ? seen.atEnd : seen.warnings;
      to.push_back(line.substr(2));
    }
    return seen;
  }
};

// Each case starts from the same three saved values, prepares the file, plays with the store open,
// and is then judged on the entries, the rows in the file, the warnings and whether a file was
// moved aside.
TEST_P(StoreCaseTest, KeepsWhatCanBeKept) {
  const StoreCase& c = GetParam();
  {
    SettingsStore seed(file());
    seed.writeInt("RANK", 4);
    seed.writeInt("KILLS", 7);
    seed.writeFloat("XP", 2.5f);
  }
  c.prepare(file());
  // Drops what seeding and preparing logged, so the count covers only the case's own run.
  engine::Log::instance().clear();

  // Root is not stopped by folder permissions, so such a case needs another user when the test
  // runs as root. Any other user can run it directly.
  const Seen seen = c.unprivileged && geteuid() == 0 ? runAsNobody(c) : run(c);
  EXPECT_EQ(seen.atOpen, c.atOpen);
  EXPECT_EQ(seen.atEnd, c.atEnd);
  EXPECT_EQ(seen.onDisk, c.onDisk);
  // Comes before the file is read again, since SQLite may need to create companion files beside a
  // database even to read it.
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(fileRows(file()), c.fileAfter);
  EXPECT_EQ(seen.warnings.size(), c.warnings) << ::testing::PrintToString(seen.warnings);
  std::string warned;
  for (const auto& line : seen.warnings) warned += line + "\n";
  if (!seen.warnings.empty()) {
    EXPECT_NE(warned.find(file().string()), std::string::npos) << warned;
  }
  for (const auto& text : c.warned) EXPECT_NE(warned.find(text), std::string::npos) << warned;
  // Checked both ways: a case not marked `movedAside` also fails if its file was moved.
  EXPECT_EQ(filesStartingWith("settings.db.damaged-").size() > 0, c.movedAside);
}

// In key order, with the float as bits: 40200000 is 2.5. `kSeededRows` is the same content as SQL
// prints it.
const std::vector<std::string> kSeeded = {"[KILLS] int 7", "[RANK] int 4", "[XP] float 40200000"};
const std::vector<std::string> kSeededRows = {"KILLS int 7", "RANK int 4", "XP float 2.5"};

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreCaseTest,
    ::testing::Values(
        StoreCase{"BadRowsAreSkipped",
                  [](const fs::path& path) {
                    // Three kinds of bad row: text where an int belongs, a number beyond the int
                    // range (10000000000 against a maximum of 2147483647), and an unknown type.
                    // One warning has to cover all three.
                    sqlite3* db = nullptr;
                    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
                    // Rows the table's own check refuses, as another tool might leave them.
                    EXPECT_EQ(
                        sqlite3_exec(db,
                                     "PRAGMA ignore_check_constraints = ON;"
                                     "INSERT INTO settings VALUES ('BAD', 'int', 'lots');"
                                     "INSERT INTO settings VALUES ('HUGE', 'int', 10000000000);"
                                     "INSERT INTO settings VALUES ('ODD', 'bool', 1);",
                                     nullptr, nullptr, nullptr),
                        SQLITE_OK);
                    sqlite3_close(db);
                  },
                  [](SettingsStore& store, StoreRun&) {
                    // The good rows stay usable beside the bad ones. HUGE gets a proper value and
                    // is replaced in the file, while BAD and ODD, never written to, stay there as
                    // they were.
                    store.writeInt("KILLS", 8);
                    store.writeInt("HUGE", 3);  // a good value replaces a bad one
                  },
                  kSeeded,
                  {"[HUGE] int 3", "[KILLS] int 8", "[RANK] int 4", "[XP] float 40200000"},
                  true,
                  {"BAD int 'lots'", "HUGE int 3", "KILLS int 8", "ODD bool 1", "RANK int 4",
                   "XP float 2.5"},
                  1,
                  {"\"BAD\"", "\"HUGE\" holds an int out of range", "\"ODD\"", "3 rows"}},
        StoreCase{"ReadOnlyFolder",
                  [](const fs::path& path) {
                    // Only the folder stops the player: the file itself is theirs to write.
                    if (const passwd* nobody = getpwnam("nobody"); nobody && geteuid() == 0) {
                      ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
                    }
                    // These permissions replace the old ones, so nobody keeps write access. Others
                    // need read and search rights because the nobody user is not the folder's
                    // owner and could not otherwise reach the file.
                    fs::permissions(path.parent_path(),
                                    fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
                  },
                  [](SettingsStore& store, StoreRun&) {
                    // Both writes must show in the entries while the file keeps its seeded rows,
                    // and together with opening they may cause just one warning.
                    store.writeInt("RANK", 5);
                    store.writeInt("KILLS", 9);
                  },
                  kSeeded,
                  {"[KILLS] int 9", "[RANK] int 5", "[XP] float 40200000"},
                  false,
                  kSeededRows,
                  1,
                  {"changes will not be kept"},
                  false,
                  true},
        StoreCase{"LockHeldForAMoment",
                  [](const fs::path&) {},
                  [](SettingsStore& store, StoreRun& run) {
                    // A hold this short must be waited out: the value is in the file when writeInt
                    // returns, and no warning is logged.
                    LockHolder holder(run.file, 10);
                    store.writeInt("KILLS", 8);  // waits for the holder to let go
                    EXPECT_EQ(
                        fileRows(run.file),
                        (std::vector<std::string>{"KILLS int 8", "RANK int 4", "XP float 2.5"}));
                  },
                  kSeeded,
                  {"[KILLS] int 8", "[RANK] int 4", "[XP] float 40200000"},
                  true,
                  {"KILLS int 8", "RANK int 4", "XP float 2.5"},
                  0,
                  {}},
        StoreCase{"LockHeldTooLongThenTheNextWriteSavesEverything",
                  [](const fs::path&) {},
                  [](SettingsStore& store, StoreRun& run) {
                    {
                      LockHolder holder(run.file, -1);
                      // Repeating the same unsaved value, and then changing a second key, must not
                      // add warnings: the whole case allows only one.
                      for (int frame = 0; frame < 5; ++frame) store.writeInt("KILLS", 8);
                      store.writeFloat("XP", 3.5f);
                      EXPECT_EQ(store.readInt("KILLS", 0), 8) << "the cache keeps the value";
                      // The holder's lock stops writers but not readers, so the file can be
                      // checked while it is held.
                      EXPECT_EQ(fileRows(run.file), kSeededRows);
                    }
                    // One successful write also brings the earlier ones along: KILLS 8 and XP 3.5
                    // reach the file together with RANK 5.
                    store.writeInt("RANK", 5);
                    EXPECT_EQ(
                        fileRows(run.file),
                        (std::vector<std::string>{"KILLS int 8", "RANK int 5", "XP float 3.5"}));
                    // Compared with its own earlier value and not a fixed number, so the check
                    // does not depend on how attempts made under the lock were counted.
                    const auto before = store.sqlWrites();
                    store.writeInt("KILLS", 8);  // saved now: costs nothing again
                    EXPECT_EQ(store.sqlWrites(), before);
                  },
                  kSeeded,
                  {"[KILLS] int 8", "[RANK] int 5", "[XP] float 40600000"},
                  true,
                  {"KILLS int 8", "RANK int 5", "XP float 3.5"},
                  1,
                  {"cannot save \"KILLS\"", "database is locked"}},
        StoreCase{"LockHeldTooLongThenClosingSavesIt",
                  [](const fs::path&) {},
                  [](SettingsStore& store, StoreRun& run) {
                    // The holder goes away when this function returns, before the store closes,
                    // and no later write follows. Closing is therefore the only chance left to
                    // save KILLS, and it must do so without a second warning.
                    LockHolder holder(run.file, -1);
                    store.writeInt("KILLS", 8);
                  },
                  kSeeded,
                  {"[KILLS] int 8", "[RANK] int 4", "[XP] float 40200000"},
                  true,
                  {"KILLS int 8", "RANK int 4", "XP float 2.5"},
                  1,
                  {"cannot save \"KILLS\""}},
        StoreCase{"LockHeldPastClosingSaysWhatIsLost",
                  [](const fs::path&) {},
                  [](SettingsStore& store, StoreRun& run) {
                    // Kept in `run` so that the lock outlives this function and is still held
                    // while the store closes. That gives two warnings, one from the write and one
                    // from closing, and the file keeps its seeded rows.
                    run.lock.emplace(run.file, -1);
                    store.writeInt("KILLS", 8);
                  },
                  kSeeded,
                  {"[KILLS] int 8", "[RANK] int 4", "[XP] float 40200000"},
                  true,
                  kSeededRows,
                  2,
                  {"cannot save \"KILLS\"", "could not save \"KILLS\""}},
        StoreCase{"DamagedFileIsStillMovedAside",
                  [](const fs::path& path) {
                    std::string bytes = readBytes(path);
                    // With a single page there would be nothing past byte 4096 to overwrite, and
                    // the case would pass over an undamaged file.
                    ASSERT_GT(bytes.size(), 4096u);
                    std::fill(bytes.begin() + 4096, bytes.end(), '\x5a');
                    writeBytes(path, bytes);
                  },
                  [](SettingsStore& store, StoreRun&) { store.writeInt("RANK", 2); },
                  {},
                  {"[RANK] int 2"},
                  true,
                  {"RANK int 2"},
                  1,
                  {"is damaged"},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

struct Unwritable {
  const char* name;
  // Makes a store path that cannot be opened; empty when this machine cannot show the case.
  std::function<fs::path(const fs::path& folder)> make;
};

void PrintTo(const Unwritable& path, std::ostream* os) { *os << path.name; }

class UnwritableTest : public SettingsStoreTest,
                       public ::testing::WithParamInterface<Unwritable> {};

// When the path cannot be opened at all, the store must still work for the session. Three writes
// to two keys leave two entries, no SQL writes and a single warning that names the path.
TEST_P(UnwritableTest, StoreKeepsValuesInMemoryWithOneWarning) {
  const fs::path path = GetParam().make(folder_);
  // An empty path is how `make` says the case cannot be shown here; the test is then skipped, not
  // passed.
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
    ::testing::Values(Unwritable{"ParentIsAFile",
                                 [](const fs::path& folder) {
                                   // A regular file stands where a folder is needed, so the
                                   // folders below it cannot be created, whoever runs the test.
                                   writeBytes(folder / "plain", "x");
                                   return folder / "plain" / "tarnquil" / "settings.db";
                                 }},
                      Unwritable{"PathIsAFolder",
                                 [](const fs::path& folder) {
                                   // The name is already taken by a folder, which SQLite cannot
                                   // open as a database file.
                                   fs::create_directories(folder / "settings.db");
                                   return folder / "settings.db";
                                 }},
                      Unwritable{"ReadOnlyFolder",
                                 [](const fs::path& folder) {
                                   // Root could write here in spite of the permissions, so the
                                   // case would prove nothing.
                                   if (geteuid() == 0) return fs::path();
                                   // Without write permission on the folder no new file can be
                                   // created in it. TearDown gives the permission back before
                                   // deleting.
                                   fs::permissions(folder,
                                                   fs::perms::owner_read | fs::perms::owner_exec);
                                   return folder / "settings.db";
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
