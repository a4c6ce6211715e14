#pragma once
// The SQLite file behind Prefs: one table of typed values, every write its own committed transaction.
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace gs {

using PrefValue = std::variant<int, float>;
using PrefMap = std::unordered_map<std::string, PrefValue>;

class PrefsStore {
 public:
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // Opens or creates the file and reads every key into `loaded`. A damaged file is logged, moved
  // aside as a timestamped backup and replaced by an empty store. Null with `error` set when the
  // file cannot be opened, created or written at all.
  static std::unique_ptr<PrefsStore> open(const std::string& path, PrefMap& loaded, std::string& error);
  // Commits one key; on true the value is on disk (WAL, synchronous=FULL), about 0.3 ms.
  bool write(const std::string& key, const PrefValue& value, std::string& error);
  const std::string& path() const { return path_; }

 private:
  PrefsStore(std::string path, sqlite3* db, sqlite3_stmt* upsert);
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace gs
