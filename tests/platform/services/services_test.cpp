/*
 * Tests the registry through which the game reaches its outside services: what the built-in
 * defaults do when nothing is installed, and that installed providers answer until a reset. The
 * registry is shared by the whole process, so the fixture resets it before and after each test.
 * Log lines are collected in a list to be counted.
 */
#include "platform/services/services.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/services/local_ad_network.h"

namespace gs {
namespace {

class ServicesRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::reset();
    setLogEcho(false);
    setLogSink([this](const std::string& l) { logs.push_back(l); });
  }
  void TearDown() override {
    Services::reset();
    setLogSink(nullptr);
    setLogEcho(true);
  }
  std::vector<std::string> logs;
};

TEST_F(ServicesRegistry, DefaultsServeNoVideoAndIgnoreEverything) {
  auto& ads = Services::ads();
  int notices = 0;
  ads.onSdkInitialized.add(this, [&](auto&) { ++notices; });
  ads.setSdkKey("key");
  ads.initializeSdk();
  ads.loadRewardedAd("unit");
  ads.showRewardedAd("unit");
  EXPECT_FALSE(ads.isRewardedAdReady("unit"));
  EXPECT_FALSE(ads.advert().showing);
  EXPECT_EQ(notices, 0);
  // The handler refers to a local counter, so it is removed before the test returns.
  ads.onSdkInitialized.remove(this);

  Services::analytics().levelStart("level_start", 1);

  int reviewErrors = 0;
  auto client = Services::review().createClient();
  client->requestReviewInfo([&](const ReviewError& e, const ReviewInfo&) { reviewErrors += !e.ok(); });
  // No clock is advanced: the default client answers with an error within the call itself.
  EXPECT_EQ(reviewErrors, 1);

  EXPECT_TRUE(Services::urls().open("https://example.org/privacy"));
  EXPECT_FALSE(Services::urls().open("file:///etc/passwd"));
  // The first line is already the web address, so the advert, analytics and review calls before it
  // logged nothing.
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find("https://example.org/privacy"), std::string::npos);
}

TEST_F(ServicesRegistry, InstalledProvidersAnswerUntilReset) {
  LocalAdNetwork local;
  std::vector<std::vector<std::string>> launched;
  // Stands in for the real launcher: it records the arguments and starts no program.
  UrlOpener urls([&](const std::vector<std::string>& argv, std::string&) {
    launched.push_back(argv);
    return true;
  });
  Services::setAds(&local);
  Services::setUrls(&urls);
  EXPECT_EQ(&Services::ads(), &local);
  Services::urls().open("https://example.org");
  EXPECT_EQ(launched.size(), 1u);
  // The registry refers to the two local objects themselves, so it must let go of them before they
  // are destroyed.
  Services::reset();
  EXPECT_NE(&Services::ads(), &local);
  EXPECT_NE(&Services::urls(), &urls);
}

}  // namespace
}  // namespace gs
