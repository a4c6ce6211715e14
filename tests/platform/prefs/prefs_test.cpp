/*
 * Exercises a process-wide key-value store of ints and floats: in memory, in an SQLite file, after
 * process death, with damaged, locked or unwritable files, and in a sandbox. The file tests share
 * a fixture that makes a fresh temporary folder and collects log lines, so a test can count what
 * was reported. Since the store is static state, tests close it and open it again to prove that a
 * value reached the file and not just memory. Damage is made behind the store's back, with raw
 * bytes or direct SQL, while deaths and permission failures run in forked children.
 */
#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/core/log.h"

namespace gs {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so the damage test asserts that its first
// read is not empty before comparing anything with it.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next step opens it.
void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Works on its own connection, past any checks the store makes. A failed ASSERT leaves only this
// helper; the calling code runs on.
void runSql(const fs::path& p, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Matches names such as "prefs.db.damaged-..." beside the store. The -shm and -wal companions are
// skipped so that a backup kept with its WAL counts once.
std::vector<fs::path> backupsOf(const fs::path& store) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(store.parent_path()))
    if (e.path().filename().string().starts_with(store.filename().string() + ".damaged-") &&
        !e.path().string().ends_with("-shm") && !e.path().string().ends_with("-wal"))
      out.push_back(e.path());
  return out;
}

class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/gs-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // mkdtemp gives access to the owner alone; a child that has dropped root must also be able to
    // reach the store in here.
    fs::permissions(dir, fs::perms::all);
    path = dir / "prefs.db";
    setLogEcho(false);
    // The sink captures this fixture, so TearDown has to unset it before the fixture is destroyed.
    setLogSink([this](const std::string& l) { logs.push_back(l); });
  }
  void TearDown() override {
    Prefs::close();
    setLogSink(nullptr);
    setLogEcho(true);
    std::error_code ec;
    // Some tests take write permission away; without giving it back, a run that is not root could
    // not empty the locked folder.
    for (auto& e : fs::recursive_directory_iterator(dir, ec)) fs::permissions(e.path(), fs::perms::all, ec);
    fs::remove_all(dir, ec);
  }
  bool open() { return Prefs::open(path.string(), &error); }

  fs::path dir, path;
  std::string error;
  std::vector<std::string> logs;
};

TEST(Prefs, MemoryStoreReadsWritesAndKeepsTypes) {
  Prefs::useMemory();
  EXPECT_EQ(Prefs::getInt("cash"), 0);
  EXPECT_EQ(Prefs::getInt("cash", 7), 7);
  EXPECT_EQ(Prefs::getFloat("tiltsens"), 0.0f);
  EXPECT_FALSE(Prefs::hasKey("cash"));
  Prefs::setInt("cash", 3000);
  Prefs::setFloat("tiltsens", 1.5f);
  EXPECT_EQ(Prefs::getInt("cash"), 3000);
  EXPECT_EQ(Prefs::getFloat("tiltsens"), 1.5f);
  EXPECT_TRUE(Prefs::hasKey("cash"));
  // A key read as the other type gives the caller's missing value.
  EXPECT_EQ(Prefs::getFloat("cash", -1.0f), -1.0f);
  EXPECT_EQ(Prefs::getInt("tiltsens", -1), -1);
  // Writing a key as the other type replaces its value instead of adding a second entry, so two
  // keys remain.
  Prefs::setFloat("cash", 2.0f);
  EXPECT_EQ(Prefs::getInt("cash", -1), -1);
  EXPECT_EQ(Prefs::all().size(), 2u);
  Prefs::useMemory();
  EXPECT_FALSE(Prefs::hasKey("cash"));
}

TEST_F(PrefsFile, EveryValueAndTypeSurvivesReopening) {
  ASSERT_TRUE(open()) << error;
  EXPECT_TRUE(Prefs::all().empty());
  // The literal's type picks the variant's alternative: 15 is an int, 1.0f a float. 0.1f has no
  // exact binary form, so it would show any rounding on the way to the file and back.
  const std::vector<std::pair<std::string, std::variant<int, float>>> cases = {
      {"levelno", 15},
      {"rateuscounter", -1},
      {"min", INT_MIN},
      {"max", INT_MAX},
      {"tiltsens", 1.0f},
      {"tenth", 0.1f},
      {"negative", -2.75f},
      {"it's; DROP TABLE prefs; --", 1},
      {"", 2},
      {"ключ", 3},
  };
  for (auto& [key, value] : cases)
    std::visit(
        [&key](auto v) {
          if constexpr (std::is_same_v<decltype(v), int>)
            Prefs::setInt(key, v);
          else
            Prefs::setFloat(key, v);
        },
        value);
  // Overwriting must leave one entry with the last value: the size check below would notice a
  // second one, and the value check a stale 14.
  Prefs::setInt("levelno", 14);
  Prefs::setInt("levelno", 15);
  Prefs::close();
  EXPECT_FALSE(Prefs::hasKey("levelno"));

  ASSERT_TRUE(open()) << error;
  auto all = Prefs::all();
  ASSERT_EQ(all.size(), cases.size());
  for (auto& [key, value] : cases) EXPECT_EQ(all.at(key), value) << key;
  EXPECT_EQ(Prefs::getInt("tiltsens", -5), -5);  // 1.0f stays a float
  EXPECT_EQ(Prefs::getFloat("levelno", -5.0f), -5.0f);
  EXPECT_EQ(Prefs::getInt("never written"), 0);
  EXPECT_TRUE(logs.empty());
}

// None of these endings runs destructors or exit handlers, so a write has to be in the file by the
// time the setter returns.
enum class Death { Exit, KillSelf, KilledByParent };

class PrefsDurability : public PrefsFile, public ::testing::WithParamInterface<Death> {};

// The child writes and dies at once, with no close and no atexit; the parent must see the write.
TEST_P(PrefsDurability, WriteSurvivesProcessDeath) {
  // An SQLite connection must not be carried across fork, so no store may be open here.
  Prefs::close();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Code 3 is kept for this failure, so the parent can tell it from the deaths the test wants.
    if (!Prefs::open(path.string())) _exit(3);
    Prefs::setInt("cash", 4242);
    Prefs::setFloat("tiltsens", 0.5f);
    if (GetParam() == Death::Exit) _exit(0);
    if (GetParam() == Death::KillSelf) raise(SIGKILL);
    (void)!write(ready[1], "w", 1);
    // Only the KilledByParent case gets here; the byte just sent tells the parent that both values
    // are written and the kill may come.
    for (;;) pause();
  }
  // With the parent's write end closed, a child that dies early makes the read return 0 instead of
  // blocking forever.
  close(ready[1]);
  if (GetParam() == Death::KilledByParent) {
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill(pid, SIGKILL);
  }
  close(ready[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child ended by a signal has no exit code and counts as 0 here.
  ASSERT_NE(WIFEXITED(status) ? WEXITSTATUS(status) : 0, 3) << "child could not open the store";

  ASSERT_TRUE(open()) << error;
  EXPECT_EQ(Prefs::getInt("cash"), 4242);
  EXPECT_EQ(Prefs::getFloat("tiltsens"), 0.5f);
  EXPECT_TRUE(logs.empty());
}

INSTANTIATE_TEST_SUITE_P(Deaths, PrefsDurability,
                         ::testing::Values(Death::Exit, Death::KillSelf, Death::KilledByParent));

// One way to spoil a store: make leaves a bad file at the given path, and name becomes the test's
// suffix.
struct Damage {
  const char* name;
  void (*make)(const fs::path& store);
};

void garbage(const fs::path& p) { writeBytes(p, std::string(5000, '\x5a') + "not a store"); }

// 400 long keys push the file past 8192 bytes, so the half kept is over 4096: it still begins like
// a real store, but its later pages are gone.
void truncated(const fs::path& p) {
  ASSERT_TRUE(Prefs::open(p.string()));
  for (int i = 0; i < 400; ++i)
    Prefs::setInt("a rather long key so the table spans pages " + std::to_string(i), i);
  Prefs::close();
  std::string bytes = readBytes(p);
  ASSERT_GT(bytes.size(), 8192u);
  writeBytes(p, bytes.substr(0, bytes.size() / 2));
}

void wrongColumns(const fs::path& p) {
  runSql(p, "CREATE TABLE prefs(name, number, extra); INSERT INTO prefs VALUES('a', 1, 2)");
}
void foreignTable(const fs::path& p) { runSql(p, "CREATE TABLE scores(who TEXT, points INTEGER)"); }
// The columns fit, but the value is neither int nor float. That condemns the whole file, whereas a
// number too large for a float costs only its own key.
void textValue(const fs::path& p) {
  runSql(p,
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; "
         "INSERT INTO prefs VALUES('cash', 'lots')");
}

class PrefsDamaged : public PrefsFile, public ::testing::WithParamInterface<Damage> {};

TEST_P(PrefsDamaged, IsKeptAsBackupAndReplacedByAnEmptyStore) {
  GetParam().make(path);
  // Must be read before opening, which moves the damaged file aside.
  std::string original = readBytes(path);
  ASSERT_FALSE(original.empty());

  ASSERT_TRUE(open()) << error;
  EXPECT_TRUE(Prefs::all().empty());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find(path.string()), std::string::npos) << logs[0];
  auto backups = backupsOf(path);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(readBytes(backups[0]), original);
  EXPECT_NE(logs[0].find(backups[0].string()), std::string::npos) << logs[0];

  // The replacement has to be a working store: it keeps a value, and opening it again adds no
  // second log line.
  Prefs::setInt("cash", 500);
  Prefs::close();
  ASSERT_TRUE(open()) << error;
  EXPECT_EQ(Prefs::getInt("cash"), 500);
  EXPECT_EQ(logs.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrefsDamaged,
                         ::testing::Values(Damage{"Garbage", garbage}, Damage{"Truncated", truncated},
                                           Damage{"WrongColumns", wrongColumns},
                                           Damage{"ForeignTable", foreignTable},
                                           Damage{"TextValue", textValue}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsFile, RepeatedDamageWithinOneSecondKeepsEveryBackup) {
  garbage(path);
  ASSERT_TRUE(open());
  Prefs::close();
  writeBytes(path, "second garbage, a different length from the first one............");
  ASSERT_TRUE(open());
  auto backups = backupsOf(path);
  ASSERT_EQ(backups.size(), 2u);
  // A set drops equal contents, so two entries prove that neither backup overwrote or repeated the
  // other.
  std::set<std::string> contents;
  for (auto& b : backups) contents.insert(readBytes(b));
  EXPECT_EQ(contents.size(), 2u);
}

// Result of Prefs::open in a child, so root can drop to an unprivileged user first.
std::pair<bool, std::string> openAsUnprivileged(const fs::path& p) {
  int out[2];
  if (pipe(out) != 0) return {false, "pipe"};
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    // Root ignores permission bits, so the child gives it up. The group goes first, because after
    // setuid it would no longer be allowed to change.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(4);
    std::string error;
    // The first character carries the result and the rest the reason: "0no access" comes back as
    // {false, "no access"}.
    std::string msg = (Prefs::open(p.string(), &error) ? "1" : "0") + error;
    (void)!write(out[1], msg.data(), msg.size());
    _exit(0);
  }
  // While the parent held this end open, the read loop below would never see the end of the data.
  close(out[1]);
  std::string msg;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) msg.append(buf, n);
  close(out[0]);
  waitpid(pid, nullptr, 0);
  // A child that died without reporting counts as success, so tests expecting a refusal fail
  // rather than take a broken child for one.
  if (msg.empty()) return {true, "child failed"};
  return {msg[0] == '1', msg.substr(1)};
}

TEST_F(PrefsFile, UnwritableFolderFailsWithAReason) {
  fs::path locked = dir / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  auto [ok, reason] = openAsUnprivileged(locked / "prefs.db");
  EXPECT_FALSE(ok);
  EXPECT_NE(reason.find(locked.string()), std::string::npos) << reason;
  EXPECT_FALSE(fs::exists(locked / "prefs.db"));
}

TEST_F(PrefsFile, ReadOnlyStoreFailsAndIsLeftUntouched) {
  ASSERT_TRUE(open());
  Prefs::setInt("cash", 9000);
  Prefs::close();
  std::string before = readBytes(path);
  // The folder stays writable, so the store could be renamed. The checks below make sure that a
  // read-only file is refused and not set aside as damaged.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto [ok, reason] = openAsUnprivileged(path);
  EXPECT_FALSE(ok);
  EXPECT_NE(reason.find(path.string()), std::string::npos) << reason;
  EXPECT_EQ(readBytes(path), before);
  EXPECT_TRUE(backupsOf(path).empty());
}

TEST_F(PrefsFile, PathThatCannotHoldAFileFailsAndLeavesMemoryOnly) {
  writeBytes(dir / "plain", "a file, not a folder");
  fs::create_directory(dir / "folder.db");
  // One path runs through a plain file and the other is itself a folder. Neither depends on
  // permissions, so this holds for root too and needs no child.
  for (const fs::path& p : {dir / "plain" / "prefs.db", dir / "folder.db"}) {
    error.clear();
    EXPECT_FALSE(Prefs::open(p.string(), &error)) << p;
    EXPECT_NE(error.find(p.parent_path().string()), std::string::npos) << error;
    EXPECT_FALSE(Prefs::isOpen());
    Prefs::setInt("cash", 1);
    EXPECT_EQ(Prefs::getInt("cash"), 1);
  }
}

}  // namespace
}  // namespace gs

namespace gs {
namespace {

// Another process holding the store's write lock: our writes fail until it lets go.
struct LockHolder {
  // Null once released, so the destructor does not commit and close a second time.
  sqlite3* db = nullptr;
  explicit LockHolder(const fs::path& p) {
    sqlite3_open(p.c_str(), &db);
    // EXCLUSIVE takes the lock at once; a plain BEGIN would wait for the first statement that
    // needs it.
    sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  }
  // Reads through the connection that holds the lock, which the lock does not shut out. Returns -1
  // when the key has no row.
  int read(const char* key) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
  }
  void release() {
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }
  ~LockHolder() {
    if (db) release();
  }
};

TEST_F(PrefsFile, WriteToALockedStoreStaysUnsavedUntilARetryGetsThrough) {
  ASSERT_TRUE(open());
  Prefs::setInt("cash", 3000);
  LockHolder other(path);
  Prefs::setInt("cash", 6000);
  Prefs::setInt("cash", 9000);
  // The run goes on with the new value; the file keeps the old one and the failure is known.
  EXPECT_EQ(Prefs::getInt("cash"), 9000);
  EXPECT_EQ(Prefs::unsavedKeys(), std::vector<std::string>{"cash"});
  EXPECT_FALSE(Prefs::saveError().empty());
  EXPECT_EQ(other.read("cash"), 3000);
  EXPECT_EQ(logs.size(), 1u);  // one line per key, not one per failed write
  // A retry under the lock fails and keeps the key pending; the one after the release writes the
  // latest value, 9000, not the 6000 that failed first.
  EXPECT_FALSE(Prefs::retryUnsaved());
  other.release();
  EXPECT_TRUE(Prefs::retryUnsaved());
  EXPECT_TRUE(Prefs::unsavedKeys().empty());
  Prefs::close();
  ASSERT_TRUE(open());
  EXPECT_EQ(Prefs::getInt("cash"), 9000);
}

TEST_F(PrefsFile, SavedFloatNoFloatCanHoldReadsAsMissing) {
  ASSERT_TRUE(open());
  Prefs::setFloat("tiltsens", 1.5f);
  Prefs::setInt("cash", 3000);
  Prefs::close();
  // 1e300 fits SQLite's double but is far above the largest float, about 3.4e38.
  runSql(path, "UPDATE prefs SET value = 1e300 WHERE key = 'tiltsens'");
  ASSERT_TRUE(open());
  EXPECT_FALSE(Prefs::hasKey("tiltsens"));
  EXPECT_EQ(Prefs::getInt("cash"), 3000);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("tiltsens"), std::string::npos);
}

}  // namespace
}  // namespace gs

namespace gs {
namespace {

TEST_F(PrefsFile, DamagedStoreIsKeptTogetherWithItsWal) {
  // A store of the wrong shape whose rows are still in its WAL, as a killed process leaves it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db,
               "PRAGMA journal_mode = WAL; CREATE TABLE scores(who TEXT); INSERT INTO scores VALUES('me')",
               nullptr, nullptr, nullptr);
  // Both files are copied while the connection is open, because closing the last one would move
  // the WAL's rows into the main file and delete the WAL. The copies are put back after the close.
  std::string main = readBytes(path), wal = readBytes(path.string() + "-wal");
  sqlite3_close(db);
  ASSERT_FALSE(wal.empty());
  writeBytes(path, main);
  writeBytes(path.string() + "-wal", wal);

  ASSERT_TRUE(open()) << error;
  auto backups = backupsOf(path);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(readBytes(backups[0]), main);
  // SQLite finds a WAL by its database's name, so the backup's WAL must carry the backup's name to
  // stay usable.
  EXPECT_EQ(readBytes(backups[0].string() + "-wal"), wal);
}

}  // namespace
}  // namespace gs

namespace gs {
namespace {

// A replay's writes stay in its sandbox: the file and the keys set aside are as they were after.
TEST_F(PrefsFile, ASandboxLeavesTheStoreAndItsFileUntouched) {
  ASSERT_TRUE(open()) << error;
  Prefs::setInt("cash", 500);
  Prefs::setInt("levelno", 4);
  // The sandbox starts from these values alone: cash reads 100, then 3100, and is 500 again after
  // leaving.
  Prefs::enterSandbox({{"cash", 100}, {"levelno", 4}});
  EXPECT_TRUE(Prefs::inSandbox());
  EXPECT_FALSE(Prefs::isOpen());
  EXPECT_EQ(Prefs::getInt("cash"), 100);
  Prefs::setInt("cash", 3100);
  Prefs::setInt("unlocklevelno5", 1);
  Prefs::leaveSandbox();
  EXPECT_FALSE(Prefs::inSandbox());
  EXPECT_TRUE(Prefs::isOpen());
  EXPECT_EQ(Prefs::getInt("cash"), 500);
  EXPECT_FALSE(Prefs::hasKey("unlocklevelno5"));
  // The checks above cover the values in memory; opening again shows that no sandbox write reached
  // the file either.
  Prefs::close();
  ASSERT_TRUE(open()) << error;
  EXPECT_EQ(Prefs::getInt("cash"), 500);
  EXPECT_FALSE(Prefs::hasKey("unlocklevelno5"));
}

}  // namespace
}  // namespace gs
