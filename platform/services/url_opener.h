#pragma once
// Opens web addresses in the desktop's browser. Only http and https are handed on; the program is
// started with an argument list, never through a shell.
#include <functional>
#include <string>
#include <vector>

namespace gs {

class UrlOpener {
 public:
  // Starts argv[0] with argv; false with `error` set when it could not be started.
  using Launcher = std::function<bool(const std::vector<std::string>& argv, std::string& error)>;

  explicit UrlOpener(Launcher launcher = spawnDetached) : launcher_(std::move(launcher)) {}
  // Runs `xdg-open url`; anything but an http(s) address is refused with a log line. True when started.
  bool open(const std::string& url);

  // "http://" or "https://" (any case) followed by a host; no spaces or control characters.
  static bool isWebUrl(const std::string& url);
  // fork/exec of argv[0] (searched on PATH) in its own session, detached so no zombie remains.
  static bool spawnDetached(const std::vector<std::string>& argv, std::string& error);

 private:
  Launcher launcher_;
};

}  // namespace gs
