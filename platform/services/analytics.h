#pragma once
// The analytics service: named events with a few parameters, and the standard level events.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace gs {

using AnalyticsValue = std::variant<int, double, std::string>;

struct AnalyticsParam {
  std::string name;
  AnalyticsValue value;
};

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void logEvent(const std::string& name, const std::vector<AnalyticsParam>& params) = 0;

  // Standard level events: "level_start" / "level_complete" / "level_failed", each with the
  // parameters "level_name" and "level_index" (the career level, 1..15).
  void levelStart(const std::string& levelName, int levelIndex);
  void levelComplete(const std::string& levelName, int levelIndex);
  void levelFailed(const std::string& levelName, int levelIndex);
};

// Appends one JSON object per event to a file, one line each:
// {"name":"level_start","params":{"level_index":3,"level_name":"level_start"},"time":"2026-05-01T10:00:00.000Z"}
class JsonLinesAnalytics : public Analytics {
 public:
  using WallClock = std::function<std::chrono::system_clock::time_point()>;
  // Opens `path` for appending; a file that cannot be opened is logged once and events are dropped.
  explicit JsonLinesAnalytics(const std::string& path, WallClock clock = std::chrono::system_clock::now);
  ~JsonLinesAnalytics() override;
  JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
  JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;
  bool isOpen() const { return file_ != nullptr; }
  void logEvent(const std::string& name, const std::vector<AnalyticsParam>& params) override;

 private:
  std::string path_;
  WallClock clock_;
  std::FILE* file_ = nullptr;
};

}  // namespace gs
