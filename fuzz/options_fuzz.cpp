// The command line: the input split at NUL bytes into arguments.
#include <cstddef>
#include <cstdint>

#include "app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  std::string error;
  (void)gs::app::parseOptions(args, error);
  return 0;
}
