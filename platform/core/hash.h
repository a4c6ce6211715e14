#pragma once
// FNV-1a, the one small hash of the game: the state hash, the recordings' checksums, the cache
// files' keys and checks, the navigation mesh's key and the named random streams all use it.
#include <cstddef>
#include <cstdint>

namespace gs {

// The seed the game's 64-bit hashes start from. Saved recordings and replays carry state hashes
// and checksums made with it, so it stays as it is.
constexpr uint64_t kFnvSeed = 1469598103934665603ull;
// The 32-bit hash's usual start (a recording's line checksums chain on from it).
constexpr uint32_t kFnvSeed32 = 2166136261u;

// 64-bit FNV-1a over n bytes, continuing from h.
constexpr uint64_t fnv1a(const void* data, size_t n, uint64_t h = kFnvSeed) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// 32-bit FNV-1a over n bytes, continuing from h.
constexpr uint32_t fnv1a32(const void* data, size_t n, uint32_t h = kFnvSeed32) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

}  // namespace gs
