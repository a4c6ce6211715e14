// kill -9 trial of the saved keys: a child process writes keys as fast as it can and reports
// each commit; the parent kills it at a random moment, reopens the store and checks that every
// reported write is there, that nothing written before is lost and that the store is not judged
// damaged.
//   build/tools/kill_trial [TRIALS] [SEED]     (default 50 trials, seed 1)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

// Writes counter = n (int) and half = n / 2 (float) for n = 1, 2, ...; reports n after both.
// It starts again at the step it finds, so a kill between the two writes is made good.
[[noreturn]] void writer(const std::string& path, int out) {
  std::string error;
  if (!gs::Prefs::open(path, &error)) _exit(2);
  for (int n = gs::Prefs::getInt("counter");; ++n) {
    gs::Prefs::setInt("counter", n);
    gs::Prefs::setFloat("half", n * 0.5f);
    if (!gs::Prefs::unsavedKeys().empty()) _exit(3);
    if (write(out, &n, sizeof n) != sizeof n) _exit(4);
  }
}

// The last number the writer reported before it died.
int lastReported(int in) {
  int n = 0, last = 0;
  while (read(in, &n, sizeof n) == sizeof n) last = n;
  return last;
}

// "" when the store holds every reported write, otherwise what is wrong.
std::string check(int reported, int before, const std::vector<std::string>& logs) {
  for (auto& l : logs)
    if (l.find("damaged") != std::string::npos) return "the store was judged damaged: " + l;
  int counter = gs::Prefs::getInt("counter");
  float half = gs::Prefs::getFloat("half");
  if (gs::Prefs::getInt("keep") != 4242) return "a key written before the trials is lost";
  if (counter < reported || counter < before)
    return "counter " + std::to_string(counter) + " but " + std::to_string(std::max(reported, before)) +
           " was committed";
  // The kill may fall between the two writes of one step; never anywhere else.
  if (half != counter * 0.5f && half != (counter - 1) * 0.5f)
    return "half is " + std::to_string(half) + " for counter " + std::to_string(counter);
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  int trials = argc > 1 ? std::atoi(argv[1]) : 50;
  unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
  if (trials <= 0) return std::fprintf(stderr, "kill_trial: TRIALS must be a positive number\n"), 2;
  char tmpl[] = "/tmp/gs-kill-trial-XXXXXX";
  if (!mkdtemp(tmpl)) return std::perror("kill_trial"), 2;
  std::string path = std::string(tmpl) + "/prefs.db";
  std::vector<std::string> logs;
  gs::setLogEcho(false);
  gs::setLogSink([&](const std::string& l) { logs.push_back(l); });
  std::string error;
  if (!gs::Prefs::open(path, &error)) return std::fprintf(stderr, "kill_trial: %s\n", error.c_str()), 2;
  gs::Prefs::setInt("keep", 4242);
  gs::Prefs::close();
  std::mt19937 rng(seed);
  int committed = 0;
  for (int t = 1; t <= trials; ++t) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return std::perror("kill_trial"), 2;
    pid_t child = fork();
    if (child == 0) {
      close(pipefd[0]);
      writer(path, pipefd[1]);
    }
    close(pipefd[1]);
    // Anywhere from before the store is open to well into the writes.
    usleep(std::uniform_int_distribution<int>(0, 120000)(rng));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    int reported = lastReported(pipefd[0]);
    close(pipefd[0]);
    if (WIFEXITED(status))
      return std::fprintf(stderr, "kill_trial: trial %d: writer failed (%d)\n", t, WEXITSTATUS(status)), 1;
    logs.clear();
    if (!gs::Prefs::open(path, &error))
      return std::fprintf(stderr, "kill_trial: trial %d: %s\n", t, error.c_str()), 1;
    std::string fault = check(reported, committed, logs);
    committed = std::max(committed, gs::Prefs::getInt("counter"));
    gs::Prefs::close();
    if (!fault.empty()) {
      std::fprintf(stderr, "kill_trial: trial %d (seed %u): %s\n", t, seed, fault.c_str());
      return 1;
    }
  }
  std::printf("kill_trial: %d trials, %d commits, every reported write survived\n", trials, committed);
  fs::remove_all(tmpl);
  return 0;
}
