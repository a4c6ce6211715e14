/*
 * Reads and writes whole files through POSIX descriptors. The public functions that return text
 * give an empty string on success and otherwise a short reason without the path, which
 * SoundBank::load(), for one, puts in front. replaceFile() swaps in a finished copy while
 * writeFileChecked() overwrites in place; both push their bytes through writeAll(). openAppend()
 * leaves the descriptor to its caller to close.
 */
#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace gs {
namespace {

std::string sizeText(size_t bytes) {
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// Reads errno, so it must come straight after the failing call.
std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::string readFileLimited(const std::string& path, size_t maxBytes, std::string& out) {
  out.clear();
  // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below anyway.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return "cannot be read";
  // Asks the open descriptor rather than the path, so the file checked is the file read.
  struct stat st {};
  std::string problem;
  if (::fstat(fd, &st) != 0)
    problem = "cannot be read";
  else if (S_ISDIR(st.st_mode))
    problem = "is a folder";
  else if (!S_ISREG(st.st_mode))
    problem = "is not a plain file";
  else if (static_cast<unsigned long long>(st.st_size) > maxBytes)
    problem = "is larger than " + sizeText(maxBytes);
  if (problem.empty()) {
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        problem = "cannot be read";
        break;
      }
      if (n == 0) break;
      out.append(buf, static_cast<size_t>(n));
      // A file that grows while it is read is held to the same limit.
      if (out.size() > maxBytes) {
        problem = "is larger than " + sizeText(maxBytes);
        break;
      }
    }
  }
  ::close(fd);
  if (!problem.empty()) out.clear();
  return problem;
}

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write() may take only part, so go on from done; a result of 0 counts as failure, or the loop
    // could spin.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string replaceFile(const std::string& path, const std::string& bytes) {
  std::filesystem::path target(path);
  std::string dir = target.parent_path().empty() ? "." : target.parent_path().string();
  std::string tmp = dir + "/." + target.filename().string() + ".XXXXXX";
  // mkstemp makes a new file of its own (0600, O_EXCL), so a planted link cannot redirect it.
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return errnoText("cannot create a file beside it");
  bool ok = writeAll(fd, bytes);
  std::string problem = ok ? "" : errnoText("cannot be written");
  // Flushed before the rename, so the name does not move to data not yet on disk.
  if (problem.empty() && ::fsync(fd) != 0) problem = errnoText("cannot be written");
  if (::close(fd) != 0 && problem.empty()) problem = errnoText("cannot be written");
  if (problem.empty() && ::rename(tmp.c_str(), path.c_str()) != 0) problem = errnoText("cannot be replaced");
  if (!problem.empty()) ::unlink(tmp.c_str());
  return problem;
}

std::string writeFileChecked(const std::string& path, const std::string& bytes) {
  // O_TRUNC empties the file first, so a failed write has already lost the old content.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errnoText("cannot be opened for writing");
  std::string problem = writeAll(fd, bytes) ? "" : errnoText("cannot be written");
  if (::close(fd) != 0 && problem.empty()) problem = errnoText("cannot be written");
  return problem;
}

int openAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace gs
