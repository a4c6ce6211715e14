/*
 * Loads the three content files into one GameContent and hands it to the game only when
 * validateContent reports nothing. The cached overload hashes the files and the executable into a
 * key and looks for a record under that key. A matching record leads straight to loadContent;
 * otherwise the content takes the full check, and a new record is written only after that check
 * has passed.
 */
#include "game/content/GameContent.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/io/cache_file.h"

GameContent loadContent(const std::string& dir) {
  GameContent c;
  c.town = loadTownFile(dir + "/town.json");
  c.levels = loadLevelsFile(dir + "/levels.json");
  c.buses = loadBusesFile(dir + "/buses.json");
  return c;
}

namespace {
int validations = 0;
}  // namespace

int contentValidations() { return validations; }

GameContent loadValidContent(const std::string& dir) {
  GameContent c = loadContent(dir);
  // Counted before the check runs, so content that is then refused counts too; a file that fails
  // to load throws earlier and does not.
  ++validations;
  std::vector<std::string> problems = validateContent(c.town, c.levels, c.buses);
  if (problems.empty()) return c;
  std::string text = "invalid content (" + std::to_string(problems.size()) + " problems):";
  for (auto& p : problems) text += "\n  " + p;
  throw gs::ContentError(text);
}

namespace {

constexpr const char* kContentFiles[] = {"town.json", "levels.json", "buses.json"};
constexpr size_t kMaxContentFile = 64u << 20;  // bytes; larger is not content of ours

// A hash of the three files' names and bytes and of this executable; 0 when one cannot be read.
uint64_t contentCheckKey(const std::string& dir) {
  // The executable's stamp goes in first, so a build with another stamp gets another key and does
  // not rely on this one's result.
  uint64_t h = gs::kHashSeed;
  const uint64_t stamp = gs::executableStamp();
  h = gs::hashBytes(&stamp, sizeof stamp, h);
  for (const char* name : kContentFiles) {
    std::string bytes, why;
    if (!gs::readCacheFile(dir + "/" + name, kMaxContentFile, bytes, why)) return 0;
    // The name goes in with its closing zero and the size goes in before the bytes, so the borders
    // between files are part of the hash: "ab" then "c" does not feed the same bytes as "a" then
    // "bc".
    h = gs::hashBytes(name, std::strlen(name) + 1, h);
    const uint64_t size = bytes.size();
    h = gs::hashBytes(&size, sizeof size, h);
    h = gs::hashBytes(bytes.data(), bytes.size(), h);
  }
  return h;
}

std::string recordText(uint64_t key) {
  char text[80];
  std::snprintf(text, sizeof text, "garrison content check 1: %016llx valid\n",
                static_cast<unsigned long long>(key));
  return text;
}

}  // namespace

GameContent loadValidContent(const std::string& dir, const std::string& cacheDir, bool writeRecord) {
  // Key 0 means no usable key, either because there is no cache folder or because a file could not
  // be read; the plain load then reports what is wrong with the file.
  const uint64_t key = cacheDir.empty() ? 0 : contentCheckKey(dir);
  if (key == 0) return loadValidContent(dir);
  char name[64];
  std::snprintf(name, sizeof name, "content-checked-%016llx.txt", static_cast<unsigned long long>(key));
  const std::string path = cacheDir + "/" + name;
  const std::string want = recordText(key);
  std::string bytes, why;
  // The whole text must match, key included; a name that fits is not enough to skip the check.
  if (gs::readCacheFile(path, 256, bytes, why) && bytes == want) return loadContent(dir);
  if (!writeRecord) return loadValidContent(dir);
  if (!why.empty() || !bytes.empty()) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    gs::logWarning("content check record " + path + " is damaged (" + (why.empty() ? "not its text" : why) +
                   "); validating again");
  }
  GameContent c = loadValidContent(dir);  // throws on invalid content: no record then
  // Other records are cleared only once the new one is written, so a failed write costs no more
  // than another validation next time.
  if (gs::writeCacheFile(path, want.data(), want.size()))
    gs::removeCacheFiles(cacheDir, "content-checked-", ".txt", name);
  return c;
}
