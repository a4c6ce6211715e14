#pragma once
// An offline review service: answers the two steps after short delays, may refuse either step on
// request, and like a real store shows at most a few sheets per run, declining the rest silently.
#include "platform/scene/engine.h"
#include "platform/services/store_review.h"
#include "platform/services/timer_queue.h"

namespace gs {

struct LocalReviewOptions {
  double infoSeconds = 0.4;    // unscaled seconds until the review information arrives
  double launchSeconds = 0.3;  // until the flow reports it has finished
  int sheetsPerRun = 1;        // later launches succeed without a sheet
};

class LocalStoreReview : public StoreReview, public Subsystem {
 public:
  explicit LocalStoreReview(LocalReviewOptions options = {}) : options_(options) {}
  std::shared_ptr<ReviewClient> createClient() override;

  // Failure injection: the next `count` information requests or launches report an error.
  void failNextInfo(int count) { failInfo_ = count; }
  void failNextLaunch(int count) { failLaunch_ = count; }

  // Moves the clock to `now` (unscaled seconds) and completes the steps due by then.
  void advance(double now) { timers_.advance(now); }
  void input() override { advance(Engine::current().clock().unscaledTime); }

  int clientsCreated() const { return clients_; }
  int sheetsShown() const { return sheets_; }
  int declined() const { return declined_; }

 private:
  class Client;
  LocalReviewOptions options_;
  TimerQueue timers_;
  int failInfo_ = 0, failLaunch_ = 0;
  int clients_ = 0, sheets_ = 0, declined_ = 0;
  uint64_t nextToken_ = 1;
};

}  // namespace gs
