#pragma once
// A copy of the bundled content whose first level starts with the bus standing in its first bay,
// and whose second bay is a twin of the first, so both stops happen where the bus stands.
#include <string>

namespace gs::e2e {

// Writes the content under DIR/content and returns that folder; heading is the start's heading.
std::string bayContent(const std::string& dir, double heading);

}  // namespace gs::e2e
