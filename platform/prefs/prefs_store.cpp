#include "platform/prefs/prefs_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/number.h"

namespace gs {
namespace {

namespace fs = std::filesystem;

// The value column has no declared type, so SQLite keeps each value as integer or real exactly as
// bound; that is how a float key stays a float.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
    "value NOT NULL CHECK(typeof(value) IN ('integer', 'real'))) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

enum class Verdict { Sound, Damaged, Failed };

struct Inspection {
  Verdict verdict = Verdict::Sound;
  std::string why;
};

// Damage is what the file's content says about itself; anything else (busy, I/O, permissions)
// must never cost the player a store that may be fine.
Verdict classify(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Verdict::Damaged : Verdict::Failed;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  int rc() const { return rc_; }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return rc_ = sqlite3_step(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }
  std::string text(int col) const {
    auto* p = sqlite3_column_text(stmt_, col);
    return p ? reinterpret_cast<const char*>(p) : "";
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

Inspection fail(sqlite3* db, int rc) { return {classify(rc), sqlite3_errmsg(db)}; }

Inspection quickCheck(sqlite3* db) {
  Statement st(db, "PRAGMA quick_check");
  if (!st.ok()) return fail(db, st.rc());
  if (st.step() != SQLITE_ROW) return fail(db, st.rc());
  std::string result = st.text(0);
  if (result != "ok") return {Verdict::Damaged, "quick check: " + result};
  return {};
}

Inspection checkShape(sqlite3* db) {
  Statement tables(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
  if (!tables.ok()) return fail(db, tables.rc());
  while (tables.step() == SQLITE_ROW)
    if (tables.text(0) != "prefs") return {Verdict::Damaged, "unexpected table '" + tables.text(0) + "'"};
  if (tables.rc() != SQLITE_DONE) return fail(db, tables.rc());
  Statement cols(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid");
  if (!cols.ok()) return fail(db, cols.rc());
  std::string shape;
  while (cols.step() == SQLITE_ROW) shape += (shape.empty() ? "" : ", ") + cols.text(0) + ":" + cols.text(1);
  if (cols.rc() != SQLITE_DONE) return fail(db, cols.rc());
  if (!shape.empty() && shape != "key:1, value:0")
    return {Verdict::Damaged, "prefs table has columns " + shape};
  return {};
}

Inspection loadRows(sqlite3* db, PrefMap& loaded, bool tableExists) {
  if (!tableExists) return {};
  Statement st(db, "SELECT key, value FROM prefs");
  if (!st.ok()) return fail(db, st.rc());
  while (st.step() == SQLITE_ROW) {
    std::string key = st.text(0);
    int type = sqlite3_column_type(st.get(), 1);
    sqlite3_int64 i = sqlite3_column_int64(st.get(), 1);
    if (sqlite3_column_type(st.get(), 0) != SQLITE_TEXT) return {Verdict::Damaged, "a key is not text"};
    float f = 0;
    if (type == SQLITE_FLOAT && !toFloat(sqlite3_column_double(st.get(), 1), f).empty())
      // A value no float can hold would put NaN wherever it is used: it reads as missing.
      logWarning("prefs: key '" + key + "' holds " + st.text(1) +
                 ", not a finite float; it reads as missing");
    else if (type == SQLITE_FLOAT)
      loaded[key] = f;
    else if (type == SQLITE_INTEGER && i >= INT_MIN && i <= INT_MAX)
      loaded[key] = static_cast<int>(i);
    else
      return {Verdict::Damaged, "key '" + key + "' holds neither an int nor a float"};
  }
  if (st.rc() != SQLITE_DONE) return fail(db, st.rc());
  return {};
}

bool hasPrefsTable(sqlite3* db) {
  Statement st(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'");
  return st.ok() && st.step() == SQLITE_ROW;
}

Inspection inspect(sqlite3* db, PrefMap& loaded) {
  loaded.clear();
  for (auto* check : {quickCheck, checkShape})
    if (auto r = check(db); r.verdict != Verdict::Sound) return r;
  return loadRows(db, loaded, hasPrefsTable(db));
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  error = msg ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
  return false;
}

// Writing the folder is tried directly: permission bits say nothing for root or a read-only mount.
bool prepareFolder(const std::string& path, std::string& error) {
  fs::path dir = fs::path(path).parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return error = "cannot create folder " + dir.string() + ": " + ec.message(), false;
  if (fs::is_directory(path, ec)) return error = path + " is a folder, not a store file", false;
  std::string probe = (dir / ".prefs-write-test-XXXXXX").string();
  int fd = mkstemp(probe.data());
  if (fd < 0) return error = "folder " + dir.string() + " is not writable: " + std::strerror(errno), false;
  ::close(fd);
  ::unlink(probe.c_str());
  if (fs::exists(path, ec) && ::access(path.c_str(), W_OK) != 0)
    return error = "cannot write " + path + ": " + std::strerror(errno), false;
  return true;
}

sqlite3* connect(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  // While the file is judged, closing must not fold a WAL into a file that may be moved aside.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return db;
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Keeps the file and its WAL companions under a name that does not exist yet; never overwrites.
// Every piece is linked (or copied) into the backup before any original goes, so a kill at any
// point leaves either the originals or a complete backup: never a backup without its WAL rows.
bool moveAside(const std::string& path, std::string& backup, std::string& error) {
  std::string base = path + ".damaged-" + timestamp();
  backup = base;
  for (int n = 1; fs::exists(backup) || fs::exists(backup + "-wal"); ++n)
    backup = base + "-" + std::to_string(n);
  std::error_code ec;
  for (const char* suffix : {"-wal", "-journal", ""}) {
    std::string from = path + suffix, to = backup + suffix;
    if (!fs::exists(from, ec)) continue;
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to, ec);
    if (ec) return error = "cannot keep damaged store " + path + " as " + backup + ": " + ec.message(), false;
  }
  // The file goes last: while it is there, the next start finds the damage again.
  for (const char* suffix : {"-wal", "-shm", "-journal", ""}) fs::remove(path + suffix, ec);
  return true;
}

bool configure(sqlite3* db, std::string& error) {
  Statement mode(db, "PRAGMA journal_mode = WAL");
  if (!mode.ok() || mode.step() != SQLITE_ROW || mode.text(0) != "wal")
    return error = std::string("cannot switch to WAL: ") + sqlite3_errmsg(db), false;
  if (!exec(db, "PRAGMA synchronous = FULL", error) || !exec(db, kCreateTable, error)) return false;
  if (sqlite3_db_readonly(db, "main") == 1) return error = "the store file is read-only", false;
  // A store locked by another process must not stall the game: a write gives up soon and the
  // key is retried later.
  sqlite3_busy_timeout(db, 100);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return true;
}

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

}  // namespace

PrefsStore::PrefsStore(std::string path, sqlite3* db, sqlite3_stmt* upsert)
    : path_(std::move(path)), db_(db), upsert_(upsert) {}

PrefsStore::~PrefsStore() {
  sqlite3_finalize(upsert_);
  sqlite3_close_v2(db_);
}

std::unique_ptr<PrefsStore> PrefsStore::open(const std::string& path, PrefMap& loaded, std::string& error) {
  if (!prepareFolder(path, error)) return nullptr;
  DbPtr db(connect(path, error));
  if (!db) return nullptr;
  Inspection found = inspect(db.get(), loaded);
  if (found.verdict == Verdict::Damaged) {
    db.reset();
    std::string backup;
    if (!moveAside(path, backup, error)) return nullptr;
    logWarning("prefs: " + path + " is damaged (" + found.why + "); kept it as " + backup +
               " and started an empty store");
    db.reset(connect(path, error));
    if (!db) return nullptr;
    found = inspect(db.get(), loaded);
  }
  if (found.verdict != Verdict::Sound) return error = "cannot read " + path + ": " + found.why, nullptr;
  std::string why;
  if (!configure(db.get(), why)) return error = "cannot use " + path + ": " + why, nullptr;
  sqlite3_stmt* upsert = nullptr;
  if (sqlite3_prepare_v3(db.get(), kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK)
    return error = "cannot prepare writes to " + path + ": " + sqlite3_errmsg(db.get()), nullptr;
  return std::unique_ptr<PrefsStore>(new PrefsStore(path, db.release(), upsert));
}

bool PrefsStore::write(const std::string& key, const PrefValue& value, std::string& error) {
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (auto* i = std::get_if<int>(&value))
    sqlite3_bind_int(upsert_, 2, *i);
  else
    sqlite3_bind_double(upsert_, 2, std::get<float>(value));
  int rc = sqlite3_step(upsert_);
  if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  return rc == SQLITE_DONE;
}

}  // namespace gs
