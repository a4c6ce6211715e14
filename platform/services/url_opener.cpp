/*
 * Checks that an address is a web link and hands it to the desktop's opener as a detached process.
 * The launcher is replaceable, but the address check in open() runs before any launcher. No shell
 * is involved, since the address travels as a single argument.
 */
#include "platform/services/url_opener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/core/log.h"

namespace gs {
namespace {

// The prefix must be lower case, because only the characters of s are lowered.
bool startsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  return std::equal(prefix, prefix + n, s.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
}

// Runs in the grandchild: only async-signal-safe calls between fork and exec.
[[noreturn]] void execChild(char* const* argv, int errorPipe) {
  setsid();
  int devNull = ::open("/dev/null", O_RDWR);
  if (devNull >= 0)
    for (int fd : {0, 1, 2}) dup2(devNull, fd);
  execvp(argv[0], argv);
  // Saved at once, before write can overwrite errno.
  int err = errno;
  (void)!write(errorPipe, &err, sizeof err);
  // Skips exit handlers and stdio flushing, which would repeat the parent's buffered output.
  _exit(127);
}

}  // namespace

bool UrlOpener::isWebUrl(const std::string& url) {
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; }))
    return false;
  for (const char* scheme : {"http://", "https://"}) {
    if (!startsWithNoCase(url, scheme)) continue;
    size_t host = std::strlen(scheme);
    return url.size() > host && std::strchr("/?#", url[host]) == nullptr;
  }
  return false;
}

bool UrlOpener::open(const std::string& url) {
  if (!isWebUrl(url)) {
    logWarning("links: refused to open '" + url + "': only http and https addresses are opened");
    return false;
  }
  std::string error;
  if (launcher_({"xdg-open", url}, error)) return true;
  logWarning("links: could not open " + url + ": " + error);
  return false;
}

// Double fork: the middle child exits at once and is reaped here, so the opener (which may live
// as long as the browser) is adopted by init. A close-on-exec pipe carries an exec failure back.
bool UrlOpener::spawnDetached(const std::vector<std::string>& argv, std::string& error) {
  if (argv.empty()) return error = "nothing to run", false;
  // Built before the fork, since allocating in the child could deadlock on a lock held by another
  // thread. The pointers borrow from argv.
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return error = std::strerror(errno), false;
  pid_t child = fork();
  if (child < 0) {
    error = std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    ::close(fds[0]);
    pid_t grandchild = fork();
    if (grandchild == 0) execChild(args.data(), fds[1]);
    int err = errno;
    if (grandchild < 0) (void)!write(fds[1], &err, sizeof err);
    _exit(0);
  }
  ::close(fds[1]);
  waitpid(child, nullptr, 0);
  int err = 0;
  ssize_t n;
  // Blocks until the exec succeeds, which closes the last write end and yields 0 bytes, or until
  // an error number arrives.
  while ((n = read(fds[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(fds[0]);
  if (n == sizeof err) return error = "cannot run " + argv[0] + ": " + std::strerror(err), false;
  return true;
}

}  // namespace gs
