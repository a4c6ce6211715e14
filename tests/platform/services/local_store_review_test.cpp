/*
 * Tests the simulated store review, in which a client first asks for review information and then
 * launches the sheet with it. Both answers arrive through callbacks as advance moves a clock set
 * by hand. The fixture chains the two steps as the game does and collects their error codes, 0
 * meaning success, so an empty list means that a step has not answered or was never reached.
 */
#include "platform/services/local_store_review.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace gs {
namespace {

class LocalReview : public ::testing::Test {
 protected:
  void SetUp() override { setLogEcho(false); }
  void TearDown() override { setLogEcho(true); }

  // The game's review request: ask for information, launch with it, ignore every error. The
  // client lives in the callbacks, so the request outlives whoever started it.
  void requestReview() {
    auto client = review.createClient();
    client->requestReviewInfo([this, client](const ReviewError& e, const ReviewInfo& info) {
      infoErrors.push_back(e.code);
      // A failed first step ends the flow here, which is why launchErrors stays empty in that
      // case.
      if (!e.ok()) return;
      client->launchReviewFlow(info, [this](const ReviewError& le) { launchErrors.push_back(le.code); });
    });
  }

  // Information takes 0.4 s and the launch 0.3 s more, so a request made at 0 is finished at 0.7.
  LocalStoreReview review{LocalReviewOptions{0.4, 0.3, 1}};
  std::vector<int> infoErrors, launchErrors;
};

TEST_F(LocalReview, InformationThenLaunchShowsOneSheet) {
  requestReview();
  review.advance(0.39);
  EXPECT_TRUE(infoErrors.empty());
  review.advance(0.4);
  EXPECT_EQ(infoErrors, std::vector<int>{0});
  // The callback launches as soon as the information arrives, and the sheet counts as shown at
  // once, 0.3 s before the launch reports back.
  EXPECT_EQ(review.sheetsShown(), 1);
  EXPECT_TRUE(launchErrors.empty());
  review.advance(0.7);
  EXPECT_EQ(launchErrors, std::vector<int>{0});
}

TEST_F(LocalReview, TwoRequestsInARowAreIndependentAndTheStoreMayDecline) {
  requestReview();
  requestReview();
  review.advance(1);
  // The launches begin inside the callbacks of the step before, so their answers need a second
  // step.
  review.advance(2);
  EXPECT_EQ(review.clientsCreated(), 2);
  EXPECT_EQ(infoErrors, (std::vector<int>{0, 0}));
  EXPECT_EQ(launchErrors, (std::vector<int>{0, 0}));  // a declined sheet is no error
  EXPECT_EQ(review.sheetsShown(), 1);
  EXPECT_EQ(review.declined(), 1);
}

TEST_F(LocalReview, FailedStepsEndTheFlowQuietly) {
  review.failNextInfo(1);
  requestReview();
  review.advance(1);
  EXPECT_NE(infoErrors.at(0), 0);
  EXPECT_TRUE(launchErrors.empty());

  review.failNextLaunch(1);
  requestReview();
  review.advance(2);
  review.advance(3);
  // Index 0 although this is the second request, since the first never got as far as a launch;
  // at() throws if no answer came.
  EXPECT_NE(launchErrors.at(0), 0);
  EXPECT_EQ(review.sheetsShown(), 0);
}

TEST_F(LocalReview, InformationIsGoodForOneLaunchOfItsOwnClient) {
  auto a = review.createClient();
  auto b = review.createClient();
  ReviewInfo info;
  // Copied out of the callback so that the same information can be tried several times.
  a->requestReviewInfo([&](const ReviewError&, const ReviewInfo& i) { info = i; });
  review.advance(1);
  std::vector<int> codes;
  auto record = [&](const ReviewError& e) { codes.push_back(e.code); };
  // The wrong client is refused without using the information up: its owner's launch still
  // succeeds, and only the owner's second try fails.
  b->launchReviewFlow(info, record);
  a->launchReviewFlow(info, record);
  a->launchReviewFlow(info, record);
  review.advance(2);
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_NE(codes[0], 0);
  EXPECT_EQ(codes[1], 0);
  EXPECT_NE(codes[2], 0);
  EXPECT_EQ(review.sheetsShown(), 1);
}

}  // namespace
}  // namespace gs
