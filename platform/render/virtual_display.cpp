#include "platform/render/virtual_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace gs {
namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Another process can still take the number after this check; Xvfb then exits early and the
// constructor goes on to the next one.
bool displayFree(int n) {
  return !exists("/tmp/.X" + std::to_string(n) + "-lock") && !exists("/tmp/.X11-unix/X" + std::to_string(n));
}

// The process id an X server writes into its lock file, or 0.
pid_t lockOwner(int n) {
  std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
  long pid = 0;
  return lock >> pid ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  if (const char* d = std::getenv("DISPLAY"); d && *d) {
    display_ = d;
    return;
  }
  // Spread the first guess by process id: several test processes may start displays at once.
  int first = 100 + static_cast<int>(::getpid() % 400);
  for (int i = 0; i < 40; ++i) {
    int n = first + i;
    if (displayFree(n) && tryStart(n, width, height)) return;
    // Without the binary every further number would fail in the same way.
    if (error_.find("not installed") != std::string::npos) return;
  }
  if (error_.empty()) error_ = "no free X display number for Xvfb";
}

bool VirtualDisplay::tryStart(int number, int width, int height) {
  std::string name = std::string(":").append(std::to_string(number)),
              screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_t pid = ::fork();
  if (pid < 0) {
    error_ = "fork failed";
    return false;
  }
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // -noreset: by default the server resets when its last client leaves, and a game started
    // during the reset finds no display.
    ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
             (char*)nullptr);
    ::_exit(127);
  }
  std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
  for (int waited = 0; waited < 100; ++waited) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      bool missing = WIFEXITED(status) && WEXITSTATUS(status) == 127;
      error_ = missing ? "Xvfb is not installed (package xvfb)" : "Xvfb " + name + " exited at start";
      return false;
    }
    // Two test processes may start a server on the same number at once: the display is ours only
    // when the lock file names our server, else the other's socket would pass for ours and vanish
    // when that test ends.
    if (exists(socket) && lockOwner(number) == pid) {
      pid_ = pid;
      display_ = name;
      error_.clear();
      ::setenv("DISPLAY", name.c_str(), 1);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  error_ = "Xvfb " + name + " did not come up within 5 s";
  return false;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  ::unsetenv("DISPLAY");
}

}  // namespace gs
