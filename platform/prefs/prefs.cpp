// The static store the game reads and writes: a cache in memory, backed by the SQLite file once open.
#include "platform/prefs/prefs.h"

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"

namespace gs {
namespace {

struct State {
  PrefMap cache;
  std::unique_ptr<PrefsStore> store;
};

State& state() {
  static State s;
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

// The cache takes the value even when the file refuses it, so the run stays consistent with itself.
void write(const std::string& key, PrefValue value) {
  auto& s = state();
  s.cache[key] = value;
  std::string error;
  if (s.store && !s.store->write(key, value, error))
    logWarning("prefs: could not save '" + key + "' to " + s.store->path() + ": " + error);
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

void Prefs::useMemory() { close(); }

bool Prefs::isOpen() { return state().store != nullptr; }

void Prefs::close() {
  state().store.reset();
  state().cache.clear();
}

}  // namespace gs
