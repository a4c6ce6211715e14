#include "platform/io/cache_file.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/core/files.h"

namespace gs {

// The checks and the read are the ones every outside file gets (platform/core/files); a cache
// file is ours, so a link where it should be is refused as damaged too, and its absence is no
// problem at all.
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
  why = readFileLimited(path, maxBytes, bytes);
  if (why.empty()) return true;
  bytes.clear();
  return false;
}

bool writeCacheFile(const std::string& path, const void* data, size_t n) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return replaceFile(path, std::string(static_cast<const char*>(data), n)).empty();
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
