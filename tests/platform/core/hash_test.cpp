// The game's one hash: FNV-1a as published, from the seed the saved recordings were made with.
#include "platform/core/hash.h"

#include <gtest/gtest.h>

#include <string>

namespace gs {
namespace {

TEST(Hash, IsFnv1aAsPublishedAndContinuesFromASeed) {
  // The published FNV-1a vectors start from the usual offset bases.
  EXPECT_EQ(fnv1a("a", 1, 14695981039346656037ull), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a32("a", 1), 0xe40c292cu);
  EXPECT_EQ(fnv1a32("foobar", 6), 0xbf9cf968u);
  // Hashing in pieces is hashing the whole.
  const std::string whole = "garrison shuttle";
  EXPECT_EQ(fnv1a(whole.data() + 8, whole.size() - 8, fnv1a(whole.data(), 8)),
            fnv1a(whole.data(), whole.size()));
  // The seed of the state hashes and checksums in saved recordings and replays.
  EXPECT_EQ(fnv1a("", 0), 1469598103934665603ull);
}

}  // namespace
}  // namespace gs
