// The static store the game reads and writes: a cache in memory, backed by the SQLite file once open.
#include "platform/prefs/prefs.h"

#include <set>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"

namespace gs {
namespace {

struct State {
  PrefMap cache;
  std::unique_ptr<PrefsStore> store;
  std::set<std::string> unsaved;  // in the cache, not yet on disk
  std::string error;              // why the last write failed
};

State& state() {
  static State s;
  return s;
}
// The store a sandbox set aside, while one is entered.
std::unique_ptr<State>& setAside() {
  static std::unique_ptr<State> s;
  return s;
}

template <typename T>
T read(const std::string& key, T missing) {
  auto& cache = state().cache;
  auto it = cache.find(key);
  if (it == cache.end()) return missing;
  const T* v = std::get_if<T>(&it->second);
  return v ? *v : missing;
}

// The cache takes the value even when the file refuses it, so the run stays consistent with
// itself; the key is kept as unsaved until a retry gets it onto disk. The file still holds the
// previous value, so a failed write never costs what was saved before.
bool store(const std::string& key, const PrefValue& value) {
  auto& s = state();
  if (!s.store) return true;
  std::string error;
  if (s.store->write(key, value, error)) {
    s.unsaved.erase(key);
    return true;
  }
  if (s.unsaved.insert(key).second)
    logWarning("prefs: could not save '" + key + "' to " + s.store->path() + ": " + error);
  s.error = error;
  return false;
}

void write(const std::string& key, PrefValue value) {
  state().cache[key] = value;
  store(key, value);
}

}  // namespace

int Prefs::getInt(const std::string& key, int missing) { return read<int>(key, missing); }
void Prefs::setInt(const std::string& key, int value) { write(key, value); }
float Prefs::getFloat(const std::string& key, float missing) { return read<float>(key, missing); }
void Prefs::setFloat(const std::string& key, float value) { write(key, value); }
bool Prefs::hasKey(const std::string& key) { return state().cache.count(key) != 0; }

std::map<std::string, std::variant<int, float>> Prefs::all() {
  return {state().cache.begin(), state().cache.end()};
}

bool Prefs::open(const std::string& path, std::string* error) {
  close();
  PrefMap loaded;
  std::string why;
  auto store = PrefsStore::open(path, loaded, why);
  if (!store) {
    if (error) *error = why;
    return false;
  }
  state().cache = std::move(loaded);
  state().store = std::move(store);
  return true;
}

std::vector<std::string> Prefs::unsavedKeys() {
  auto& u = state().unsaved;
  return {u.begin(), u.end()};
}

std::string Prefs::saveError() { return state().error; }

bool Prefs::retryUnsaved() {
  auto& s = state();
  for (const auto& key : unsavedKeys()) store(key, s.cache.at(key));
  return s.unsaved.empty();
}

void Prefs::useMemory() { close(); }

bool Prefs::isOpen() { return state().store != nullptr; }

void Prefs::enterSandbox(const std::map<std::string, std::variant<int, float>>& keys) {
  if (setAside()) leaveSandbox();
  setAside() = std::make_unique<State>(std::move(state()));
  state() = State{};
  state().cache = PrefMap(keys.begin(), keys.end());
}

void Prefs::leaveSandbox() {
  if (!setAside()) return;
  state() = std::move(*setAside());
  setAside().reset();
}

bool Prefs::inSandbox() { return setAside() != nullptr; }

void Prefs::close() {
  leaveSandbox();
  state().store.reset();
  state().cache.clear();
  state().unsaved.clear();
  state().error.clear();
}

}  // namespace gs
