/*
 * Finds the content folder, remembers it and the config folder, and builds per-user paths from the
 * environment. The content folder is searched for on first use unless one is set, while the config
 * folder has no search and starts empty. Paths are only computed here; no folder is created.
 */
#include "platform/core/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace gs {
namespace {
namespace fs = std::filesystem;

bool holdsContent(const fs::path& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_regular_file(dir / "scenes" / "scenes.json", ec);
}

std::string& current() {
  // The search runs once, on the first use, even when that use is setContentDir, whose value then
  // replaces the result.
  static std::string dir = findContentDir();
  return dir;
}
}  // namespace

std::string executableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::string findContentDir() {
  // A non-empty variable is returned as given, before any candidate is tested for scenes.json.
  if (const char* env = std::getenv("GARRISON_CONTENT"); env && *env) return env;
  fs::path exe = executableDir();
  if (exe.empty()) return "";
  for (fs::path candidate : {exe / "content", exe.parent_path() / "share" / "garrison-shuttle" / "content",
                             exe.parent_path() / "content"})
    if (holdsContent(candidate)) return fs::weakly_canonical(candidate).string();
  return "";
}

void setContentDir(const std::string& dir) { current() = dir; }

namespace {
std::string& config() {
  static std::string dir;
  return dir;
}
}  // namespace
void setConfigDir(const std::string& dir) { config() = dir; }
const std::string& configDir() { return config(); }
const std::string& contentDir() { return current(); }

std::string userDir(const char* kind, const char* fallback) {
  std::string var = std::string("XDG_") + kind + "_HOME";
  // The base-directory rules: a relative path in an XDG variable is invalid and ignored.
  if (const char* xdg = std::getenv(var.c_str()); xdg && *xdg == '/')
    return std::string(xdg) + "/garrison-shuttle";
  // With HOME=/home/u and the fallback ".cache" this gives /home/u/.cache/garrison-shuttle.
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::string(home) + "/" + fallback + "/garrison-shuttle";
  return "";
}

}  // namespace gs
