#pragma once
// The store's in-app review service: a client per request, asked for review information first and
// then to launch the review flow with it. The store alone decides whether a sheet is shown; the
// caller learns only whether each step failed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gs {

struct ReviewInfo {
  uint64_t token = 0;
};

struct ReviewError {
  int code = 0;  // 0 = no error
  std::string message;
  bool ok() const { return code == 0; }
};

class ReviewClient {
 public:
  using InfoDone = std::function<void(const ReviewError&, const ReviewInfo&)>;
  using LaunchDone = std::function<void(const ReviewError&)>;
  virtual ~ReviewClient() = default;
  // `done` runs later on the game thread (a provider without a store may run it at once).
  virtual void requestReviewInfo(InfoDone done) = 0;
  // `info` must come from this client's own requestReviewInfo.
  virtual void launchReviewFlow(const ReviewInfo& info, LaunchDone done) = 0;
};

class StoreReview {
 public:
  virtual ~StoreReview() = default;
  virtual std::shared_ptr<ReviewClient> createClient() = 0;
};

}  // namespace gs
