#include "platform/io/cache_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace gs {

uint64_t hashBytes(const void* data, size_t n, uint64_t seed) {
  auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = seed;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

bool readCacheFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& why) {
  why.clear();
  bytes.clear();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;  // not there: nothing to say
  if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    why = "larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  // O_NOFOLLOW: a link planted between the check and the open is refused too.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot be opened";
    return false;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
      static_cast<uint64_t>(opened.st_size) > maxBytes) {
    ::close(fd);
    why = "changed while it was opened";
    return false;
  }
  bytes.resize(static_cast<size_t>(opened.st_size));
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  if (got != bytes.size()) {
    why = "cut short while it was read";
    bytes.clear();
    return false;
  }
  return true;
}

bool writeCacheFile(const std::string& path, const void* data, size_t n) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  auto* p = static_cast<const char*>(data);
  bool ok = true;
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) std::filesystem::remove(tmp, ec);
  return ok;
}

void removeCacheFiles(const std::string& dir, const std::string& prefix, const std::string& suffix,
                      const std::string& keep) {
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (n == keep || n.size() < prefix.size() + suffix.size() || n.rfind(prefix, 0) != 0 ||
        n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    std::filesystem::remove(e.path(), ec);
  }
}

uint64_t executableStamp() {
  static const uint64_t stamp = [] {
    struct stat st {};
    if (::stat("/proc/self/exe", &st) != 0) return uint64_t{0};
    const int64_t fields[] = {static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                              static_cast<int64_t>(st.st_mtim.tv_nsec), static_cast<int64_t>(st.st_ino)};
    return hashBytes(fields, sizeof fields);
  }();
  return stamp;
}

}  // namespace gs
