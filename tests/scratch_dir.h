#pragma once
// A fresh folder under the system's temp dir for one test (or one suite), removed with everything
// in it when the object goes: test runs leave nothing behind. Unique per process, so ctest can run
// tests side by side.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace gs::test {

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    std::string tmpl = (std::filesystem::temp_directory_path() / ("garrison-" + name + "-XXXXXX")).string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace gs::test
