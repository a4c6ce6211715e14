// Placeholder in-memory store until the SQLite store lands.
#include "platform/prefs/prefs.h"

namespace gs {
namespace {
std::map<std::string, std::variant<int, float>>& mem() {
  static std::map<std::string, std::variant<int, float>> m;
  return m;
}
}  // namespace
int Prefs::getInt(const std::string& key, int missing) {
  auto it = mem().find(key);
  return it != mem().end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : missing;
}
void Prefs::setInt(const std::string& key, int value) { mem()[key] = value; }
float Prefs::getFloat(const std::string& key, float missing) {
  auto it = mem().find(key);
  return it != mem().end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : missing;
}
void Prefs::setFloat(const std::string& key, float value) { mem()[key] = value; }
bool Prefs::hasKey(const std::string& key) { return mem().count(key) != 0; }
std::map<std::string, std::variant<int, float>> Prefs::all() { return mem(); }
bool Prefs::open(const std::string&, std::string*) { return true; }
void Prefs::useMemory() { mem().clear(); }
void Prefs::close() {}
}  // namespace gs
