#pragma once
// Files a run keeps in its cache folder to skip work the next time (a baked collision tree, the
// record of a clean content check). A cache file is only ever a saving: one that is not a plain
// file, is larger than its kind can be, or fails its own checks is treated as missing, and the
// work is done again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/hash.h"

namespace gs {

// 64-bit FNV-1a over n bytes, continuing from `seed` (platform/core/hash.h).
constexpr uint64_t kHashSeed = kFnvSeed;
inline uint64_t hashBytes(const void* data, size_t n, uint64_t seed = kHashSeed) {
  return fnv1a(data, n, seed);
}

// The whole file in `bytes`; false with the reason in `why` ("" when the file is simply not there)
// when it is missing, not a regular file (a link, a folder, a device) or over maxBytes.
bool readCacheFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& why);
// Written to a new file beside `path` and renamed over it, so a reader never sees half a file;
// false when it cannot be written (a cache that cannot be kept only costs the next run the work).
bool writeCacheFile(const std::string& path, const void* data, size_t n);
// Removes the files in dir named prefix*suffix but `keep` (older entries of the same kind).
void removeCacheFiles(const std::string& dir, const std::string& prefix, const std::string& suffix,
                      const std::string& keep);
// A name that changes whenever this program's executable is rebuilt (its size and modification
// time), so what one build worked out is not taken for another's.
uint64_t executableStamp();

}  // namespace gs
