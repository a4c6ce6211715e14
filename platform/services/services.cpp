/*
 * Keeps one process-wide pointer per outside service, each starting at a built-in default. The
 * setters swap a pointer and turn null into the default, so the accessors can dereference without
 * a check. The registry does not own installed providers, and swapping one does not move listeners
 * already subscribed to the old one.
 */
#include "platform/services/services.h"

#include "platform/core/log.h"

namespace gs {
namespace {

// Raises no notices, so a load or show requested here is never answered; isInitialized() and
// isRewardedAdReady() stay false.
class NullAdNetwork : public AdNetwork {
 public:
  void setSdkKey(const std::string&) override {}
  void initializeSdk() override {}
  bool isInitialized() const override { return false; }
  bool hasUserConsent() const override { return false; }
  void setHasUserConsent(bool) override {}
  void showConsentDialog() override {}
  bool isAgeRestrictedUser() const override { return false; }
  void setIsAgeRestrictedUser(bool) override {}
  void loadRewardedAd(const std::string&) override {}
  bool isRewardedAdReady(const std::string&) const override { return false; }
  void showRewardedAd(const std::string&) override {}
};

class NullAnalytics : public Analytics {
 public:
  void logEvent(const std::string&, const std::vector<AnalyticsParam>&) override {}
};

class NoStoreClient : public ReviewClient {
 public:
  // Answers with code 1, so ok() is false, and does so before the call returns. Callers must be
  // ready for their callback to run inside the request.
  void requestReviewInfo(InfoDone done) override { done({1, "no review service"}, {}); }
  void launchReviewFlow(const ReviewInfo&, LaunchDone done) override { done({1, "no review service"}); }
};

class NullStoreReview : public StoreReview {
 public:
  std::shared_ptr<ReviewClient> createClient() override { return std::make_shared<NoStoreClient>(); }
};

// Returns true though nothing is opened. The last argument is logged as the link, so argv must not
// be empty.
bool logInsteadOfOpening(const std::vector<std::string>& argv, std::string&) {
  logLine("links: no browser in this run; would open " + argv.back());
  return true;
}

// The pointers aim at defaults inside the same object, so a Registry must not be copied: the copy
// would still point into the original.
struct Registry {
  NullAdNetwork nullAds;
  NullAnalytics nullAnalytics;
  NullStoreReview nullReview;
  UrlOpener loggingUrls{logInsteadOfOpening};
  ReplayTheatre noTheatre;
  AdNetwork* ads = &nullAds;
  Analytics* analytics = &nullAnalytics;
  StoreReview* review = &nullReview;
  UrlOpener* urls = &loggingUrls;
  ReplayTheatre* theatre = &noTheatre;
};

Registry& registry() {
  // Built on first use, so an accessor also works during another file's static initialisation.
  static Registry r;
  return r;
}

}  // namespace

AdNetwork& Services::ads() { return *registry().ads; }
Analytics& Services::analytics() { return *registry().analytics; }
StoreReview& Services::review() { return *registry().review; }
UrlOpener& Services::urls() { return *registry().urls; }
ReplayTheatre& Services::theatre() { return *registry().theatre; }

void Services::setAds(AdNetwork* ads) { registry().ads = ads ? ads : &registry().nullAds; }
void Services::setAnalytics(Analytics* a) { registry().analytics = a ? a : &registry().nullAnalytics; }
void Services::setReview(StoreReview* r) { registry().review = r ? r : &registry().nullReview; }
void Services::setUrls(UrlOpener* u) { registry().urls = u ? u : &registry().loggingUrls; }
void Services::setTheatre(ReplayTheatre* t) { registry().theatre = t ? t : &registry().noTheatre; }

// Afterwards the registry no longer points at any installed provider, so call this before their
// owner destroys them.
void Services::reset() {
  setAds(nullptr);
  setAnalytics(nullptr);
  setReview(nullptr);
  setUrls(nullptr);
  setTheatre(nullptr);
}

}  // namespace gs
