#include "tests/e2e/run_game.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/io/json.h"

namespace gs::e2e {
namespace fs = std::filesystem;

namespace {
std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

const Value& at(const Value& v, const std::string& key) {
  static const Value none;
  const Value* f = v.find(key);
  return f ? *f : none;
}

const Value& watched(const RunResult& r, const std::string& what) { return at(at(r.dump, "watch"), what); }
const Value& pref(const RunResult& r, const char* key) { return at(at(r.dump, "prefs"), key); }

std::string script(const std::string& dir, const std::string& text) {
  std::string path = dir + "/s.txt";
  writeFile(path, text);
  return path;
}

std::string freshDir(const std::string& name) {
  fs::path p = fs::temp_directory_path() / ("garrison-e2e-" + std::to_string(::getpid())) / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

void writeFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

RunResult runGame(const std::vector<std::string>& args, bool withDump) {
  static int counter = 0;
  std::string base = freshDir("run" + std::to_string(++counter));
  std::string dumpPath = base + "/dump.json", errPath = base + "/stderr.txt";
  std::string cmd = quote(GS_BINARY) + " --headless";
  for (auto& a : args) cmd += " " + quote(a);
  if (withDump) cmd += " --dump " + quote(dumpPath);
  cmd += " 2>" + quote(errPath) + " >/dev/null";
  RunResult r;
  int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.stderrText = readFile(errPath);
  if (withDump && fs::exists(dumpPath)) r.dump = parseJsonFile(dumpPath);
  return r;
}

}  // namespace gs::e2e
