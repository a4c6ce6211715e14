#pragma once
// Where the game reaches the outside services. Until the runner installs providers, each accessor
// answers with a quiet default: no advert is ever ready, analytics and reviews go nowhere, and
// links are logged but not opened.
#include "platform/services/ad_network.h"
#include "platform/services/analytics.h"
#include "platform/services/replay_theatre.h"
#include "platform/services/store_review.h"
#include "platform/services/url_opener.h"

namespace gs {

class Services {
 public:
  static AdNetwork& ads();
  static Analytics& analytics();
  static StoreReview& review();
  static UrlOpener& urls();
  static ReplayTheatre& theatre();

  // The runner's providers, installed before the first scene loads (listeners subscribe to the
  // provider of that moment). The caller keeps each alive while installed; nullptr restores the default.
  static void setAds(AdNetwork* ads);
  static void setAnalytics(Analytics* analytics);
  static void setReview(StoreReview* review);
  static void setUrls(UrlOpener* urls);
  static void setTheatre(ReplayTheatre* theatre);
  // Every accessor back to its default (tests, shutdown).
  static void reset();
};

}  // namespace gs
