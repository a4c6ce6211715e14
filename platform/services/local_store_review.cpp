/*
 * Simulates the two-step review flow with tokens and timers. Each client remembers the token it
 * was last given, while the token counter, failure counts and sheet quota belong to the store,
 * which must therefore outlive its clients.
 */
#include "platform/services/local_store_review.h"

#include "platform/core/log.h"

namespace gs {

class LocalStoreReview::Client : public ReviewClient {
 public:
  explicit Client(LocalStoreReview& store) : store_(store) {}

  void requestReviewInfo(InfoDone done) override {
    auto& s = store_;
    bool fails = s.failInfo_ > 0;
    if (fails) --s.failInfo_;
    uint64_t token = fails ? 0 : s.nextToken_++;
    if (!fails) issued_ = token;
    // Captures no client pointer, so the caller may release the client before the answer arrives.
    s.timers_.after(s.options_.infoSeconds, [done = std::move(done), fails, token] {
      done(fails ? ReviewError{1, "review information unavailable"} : ReviewError{}, ReviewInfo{token});
    });
  }

  // The information is good for one launch of the client it was issued to.
  void launchReviewFlow(const ReviewInfo& info, LaunchDone done) override {
    auto& s = store_;
    ReviewError error;
    if (info.token == 0 || info.token != issued_)
      error = {2, "review information does not belong to this request"};
    else if (s.failLaunch_ > 0) {
      --s.failLaunch_;
      error = {3, "review flow could not start"};
    }
    // Cleared on failure too, so a second launch with the same token gets error 2.
    issued_ = 0;
    if (error.ok()) decide();
    s.timers_.after(s.options_.launchSeconds, [done = std::move(done), error] { done(error); });
  }

 private:
  // With a quota of one, the first launch counts as a sheet and the second as declined, yet both
  // report success.
  void decide() {
    auto& s = store_;
    bool show = s.sheets_ < s.options_.sheetsPerRun;
    (show ? s.sheets_ : s.declined_)++;
    logLine(show ? "review: the store shows its review sheet" : "review: the store declines to show a sheet");
  }

  LocalStoreReview& store_;
  uint64_t issued_ = 0;
};

std::shared_ptr<ReviewClient> LocalStoreReview::createClient() {
  ++clients_;
  return std::make_shared<Client>(*this);
}

}  // namespace gs
