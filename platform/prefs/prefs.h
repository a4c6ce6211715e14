#pragma once
// The persistent key-value store: integers and floats by string key, a missing key reads 0.
// Every write is committed before the call returns; reads come from memory and are cheap.
// Each key keeps the type it was last written with: reading it as the other type gives `missing`.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace gs {

class PrefsStore;

class Prefs {
 public:
  static int getInt(const std::string& key, int missing = 0);
  static void setInt(const std::string& key, int value);
  static float getFloat(const std::string& key, float missing = 0.0f);
  static void setFloat(const std::string& key, float value);
  static bool hasKey(const std::string& key);
  // Every stored key with its value (for the runner's dump).
  static std::map<std::string, std::variant<int, float>> all();

  // Keys whose last write did not reach the file (disk full, store locked by another process):
  // the run goes on with their new values in memory while the file keeps the previous ones.
  static std::vector<std::string> unsavedKeys();
  static std::string saveError();
  // Writes every unsaved key again; true when none is left unsaved.
  static bool retryUnsaved();

  // Opens the store file (created when missing) for the static operations above. A corrupt or
  // unreadable store is reported in one log line, moved aside as a backup and replaced by an
  // empty one. Returns false with a reason when the file cannot be opened or created at all.
  static bool open(const std::string& path, std::string* error = nullptr);
  // Without an open file the operations work on memory only (unit tests). Starts empty.
  static void useMemory();
  // True while a store file backs the operations.
  static bool isOpen();
  // Closes the file (folding its WAL in) and empties memory; later operations are memory only.
  static void close();

  // A replay plays in a store of its own: the open store (file, keys and unsaved keys) is set
  // aside untouched, and until leaveSandbox every operation works on memory holding `keys`.
  static void enterSandbox(const std::map<std::string, std::variant<int, float>>& keys);
  // The store set aside comes back as it was; what the sandbox held is dropped.
  static void leaveSandbox();
  static bool inSandbox();
};

}  // namespace gs
