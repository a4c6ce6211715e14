#pragma once
// An X display for window tests and benchmarks on machines without one: uses $DISPLAY when it is
// set, otherwise starts Xvfb on a free display number and stops it again on destruction. Also
// asks Mesa for its software renderer, so the GL is the same on every machine.
#include <string>

namespace gs {

class VirtualDisplay {
 public:
  explicit VirtualDisplay(int width = 1280, int height = 720);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ok() const { return error_.empty(); }
  // Why no display could be had (empty when ok).
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }
  bool startedXvfb() const { return pid_ > 0; }

 private:
  bool tryStart(int number, int width, int height);
  int pid_ = -1;
  std::string display_;
  std::string error_;
};

}  // namespace gs
