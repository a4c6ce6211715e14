#pragma once
// What the program says about itself on its About screen: "garrison 0.1.0 (commit)", set once at
// start-up by the executable (the version comes from the build).
#include <string>

namespace gs {

void setVersionLine(const std::string& line);
const std::string& versionLine();

}  // namespace gs
