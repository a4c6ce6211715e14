/*
 * Runs the game binary as a child process through the shell and gathers its exit status, output
 * and dump into a RunResult. runGame adds the headless and dump flags and hands over to
 * runProgram, which builds the command line, waits for it and reads the redirected output back.
 * Both take numbered folders from freshDir, so runs in one test process do not share output files.
 * The lookup helpers then read values out of the parsed dump.
 */
#include "tests/e2e/run_game.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/io/json.h"
#include "tests/scratch_dir.h"

namespace gs::e2e {
namespace fs = std::filesystem;

namespace {
// Makes one shell word of s. A single quote inside closes the word, adds an escaped quote and
// reopens it: a'b becomes 'a'\''b'.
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

// The reference points into v or at the one shared null, so v must outlive it.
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

// Levels count from 1, so level 3 reads element 2.
double fullTankSeconds(int level) {
  Value levels = parseJsonFile(std::string(GS_CONTENT_DIR) + "/levels.json");
  return at(at(levels, "levels").items().at(static_cast<size_t>(level - 1)), "levelsMin").asNumber() * 60;
}

// A name used twice in one process empties the earlier folder.
std::string freshDir(const std::string& name) {
  // Every folder of this test process lives under one root, removed when the process ends.
  static test::ScratchDir root("e2e");
  fs::path p = fs::path(root.path()) / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

void writeFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

// env goes in unquoted so that the shell sees assignments, and after the XDG ones so that it can
// override them.
RunResult runProgram(const std::vector<std::string>& args, const std::string& env) {
  static int counter = 0;
  std::string base = freshDir("run" + std::to_string(++counter));
  std::string outPath = base + "/stdout.txt", errPath = base + "/stderr.txt";
  // Without --data-dir a run keeps its saves, logs and caches in its own folder too, never in
  // the user's. The sound library's runtime files go there as well (without a runtime dir it
  // leaves a pulse-* folder in /tmp for every window run).
  fs::create_directories(base + "/runtime");
  fs::permissions(base + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
  std::string cmd = "XDG_DATA_HOME=" + quote(base) + " XDG_STATE_HOME=" + quote(base) +
                    " XDG_CACHE_HOME=" + quote(base) + " XDG_CONFIG_HOME=" + quote(base) +
                    " XDG_RUNTIME_DIR=" + quote(base + "/runtime") + " " + env + " " + quote(GS_BINARY);
  for (auto& a : args) cmd.append(" ").append(quote(a));
  cmd.append(" 2>").append(quote(errPath)).append(" >").append(quote(outPath));
  RunResult r;
  int raw = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code; -1 marks a shell that did not exit
  // normally.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.stdoutText = readFile(outPath);
  r.stderrText = readFile(errPath);
  r.home = base;
  return r;
}

RunResult runGame(const std::vector<std::string>& args, bool withDump) {
  static int dumps = 0;
  std::string dumpPath = freshDir("dump" + std::to_string(++dumps)) + "/dump.json";
  std::vector<std::string> all{"--headless"};
  all.insert(all.end(), args.begin(), args.end());
  if (withDump) all.insert(all.end(), {"--dump", dumpPath});
  RunResult r = runProgram(all);
  // A run that stops before dumping leaves r.dump null, which the bad input test relies on.
  if (withDump && fs::exists(dumpPath)) r.dump = parseJsonFile(dumpPath);
  return r;
}

}  // namespace gs::e2e
