// The desktop and browser hosts: without an ad provider the bridge's video
// and interstitial requests show nothing and pay nothing; the simulating
// provider pays a video only when its countdown ran out, on the bridge for
// a reward kind and on the notification bus for a zone.
#include "messaging/desktop_host.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "messaging/ads.h"
#include "messaging/android_tool.h"
#include "messaging/native_host.h"
#include "messaging/notification.h"
#include "messaging/notification_center.h"
#include "fake_host.h"

namespace {

class Rewarded : public engine::ComponentOf<Rewarded> {
 public:
  int paid = 0;
  void Pay() { ++paid; }
  void OnWatch(Notification* n) {
    watches.push_back(n->GetString("zoneId") + ":" + std::to_string(n->GetInt("result", -1)));
  }
  std::vector<std::string> watches;
};

class HostTest : public ::testing::Test {
 protected:
  HostTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {
    engine::GameObject::Create("NotificationCenter")->AddComponent<NotificationCenter>();
    screen_ = engine::GameObject::Create("Screen")->AddComponent<Rewarded>();
    NotificationCenter::Instance()->AddObserver(NotificationCenter::Observer::Bind<&Rewarded::OnWatch>(screen_),
                                                Message::AdsManager_Ads_WatchFinished, {});
  }
  ~HostTest() override { NativePlayer::SetCurrentActivity(nullptr); }

  void RunFor(double seconds) {
    for (double t = 0; t < seconds; t += 0.1) engine_.Frame(0.1);
  }
  engine::GameObject* Overlay() { return engine::GameObject::Find(DesktopHost::kOverlayName); }
  void Coin() {
    AndroidTool::single()->CallAdEvent(AndroidToolEnum::AddCoin, AndroidTool::AdCallBack::Bind<&Rewarded::Pay>(screen_));
  }

  engine::Engine engine_;
  Rewarded* screen_ = nullptr;
};

TEST_F(HostTest, WhoHasAnAdProvider) {
  EXPECT_FALSE(NativePlayer::HasAdProvider()) << "the desktop and the browser have none";
  EXPECT_EQ(NativePlayer::AdsPlatform(), nullptr);
  {
    FakeHost android;
    EXPECT_TRUE(NativePlayer::HasAdProvider());
    EXPECT_EQ(NativePlayer::AdsPlatform(), nullptr) << "its win video reports on the bus from elsewhere";
    android.provider = false;
    EXPECT_FALSE(NativePlayer::HasAdProvider());
  }
  SimulatedAdsHost simulated;
  NativePlayer::SetCurrentActivity(&simulated);
  EXPECT_TRUE(NativePlayer::HasAdProvider());
  EXPECT_EQ(NativePlayer::AdsPlatform(), &simulated);
}

TEST_F(HostTest, WithoutAProviderAdsShowNothingAndPayNothing) {
  engine::LogCapture log;
  AndroidTool::single()->Ad2Func();
  EXPECT_TRUE(log.Has("插屏广告")) << "the bridge still sends what it sends";
  EXPECT_EQ(Overlay(), nullptr);
  Coin();
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, ">>>>> no ad provider on this platform: no rewarded video for kind 1")) << log.Dump();
  RunFor(10);
  EXPECT_EQ(screen_->paid, 0);
  // The service buttons still answer.
  AndroidTool::single()->KeFu();
  ASSERT_NE(Overlay(), nullptr);
}

TEST_F(HostTest, SimulatedVideosPayOnlyWhenWatchedToTheEnd) {
  SimulatedAdsHost simulated;
  NativePlayer::SetCurrentActivity(&simulated);
  // Closed early: nothing, on the bridge and on the bus.
  Coin();
  ASSERT_NE(Overlay(), nullptr);
  RunFor(2);
  Overlay()->GetComponent<DesktopAdOverlay>()->Close();
  simulated.Show(AdZone::WinReward);
  ASSERT_NE(Overlay(), nullptr);
  Overlay()->GetComponent<DesktopAdOverlay>()->Close();
  RunFor(SimulatedAdsHost::kVideoSeconds + 1);
  EXPECT_EQ(screen_->paid, 0);
  EXPECT_EQ(screen_->watches, (std::vector<std::string>{"WinReward:1"}));
  // Watched.
  Coin();
  RunFor(SimulatedAdsHost::kVideoSeconds - 1);
  EXPECT_EQ(screen_->paid, 0);
  RunFor(1.5);
  EXPECT_EQ(screen_->paid, 1);
  simulated.Show(AdZone::LobbyAd);
  RunFor(SimulatedAdsHost::kVideoSeconds + 0.5);
  EXPECT_EQ(screen_->watches, (std::vector<std::string>{"WinReward:1", "LobbyAd:0"}));
  EXPECT_EQ(Overlay(), nullptr);
  // An interstitial closes itself and pays nothing.
  AndroidTool::single()->Ad2Func();
  ASSERT_NE(Overlay(), nullptr);
  RunFor(SimulatedAdsHost::kInterstitialSeconds + 0.5);
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_EQ(screen_->paid, 1);
  EXPECT_EQ(screen_->watches.size(), 2u);
}

}  // namespace
