// The recording loader. Each line after the first is signed again (the chained checksum is
// public), so the fuzzer's edits reach the records' own checks instead of stopping at the sum.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/recording.h"
#include "platform/core/log.h"

namespace {

std::string signedAgain(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  uint32_t chain = 0;
  for (bool first = true; std::getline(in, line); first = false) {
    if (first) {
      out += line + "\n";
      continue;
    }
    std::string body = line.substr(0, line.rfind(" *"));
    chain = gs::app::chainedChecksum(chain, body);
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08x", chain);
    out += body + " *" + sum + "\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gs::setLogEcho(false);
  // Removed when the fuzzer exits, so the short rounds in ./test leave nothing in /tmp.
  struct Scratch {
    std::string path;
    ~Scratch() { ::unlink(path.c_str()); }
  };
  static const Scratch scratch{[] {
    char tmpl[] = "/tmp/gs-recfuzz-XXXXXX";
    int fd = ::mkstemp(tmpl);
    ::close(fd);
    return std::string(tmpl);
  }()};
  const std::string& path = scratch.path;
  std::string text(reinterpret_cast<const char*>(data), size), error;
  for (const std::string& bytes : {text, signedAgain(text)}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    auto rec = gs::app::Recording::load(path, error);
    if (rec && rec->frames < 0) __builtin_trap();
  }
  return 0;
}
