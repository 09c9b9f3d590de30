/*
 * Drives the bridge between game and Android host in both directions. CallAdEvent stores a
 * callback under its reward kind and sends the kind to the host as text; the host later sends the
 * same text back to the object named AndroidObj, which looks up the callback and pays. FakeHost
 * records the outgoing half and HostCallback plays the incoming half. The bridge outlives scenes
 * while the screens it pays do not, so a stored callback can lose its target.
 */
#include "messaging/android_tool.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "fake_host.h"

namespace {

// A screen that asks for rewards, like the lobby's coin button.
class RewardScreen : public engine::ComponentOf<RewardScreen> {
 public:
  int coins = 0;
  int unlocks = 0;
  void SucceedAddCoin() { coins += 20; }
  void SuccedUnLock() { ++unlocks; }
  // Builds a new delegate at each call. That is enough for a later removal, because delegates
  // compare by object and member.
  AndroidTool::AdCallBack Coin() {
    return AndroidTool::AdCallBack::Bind<&RewardScreen::SucceedAddCoin>(this);
  }
  AndroidTool::AdCallBack Unlock() {
    return AndroidTool::AdCallBack::Bind<&RewardScreen::SuccedUnLock>(this);
  }
};

class AndroidToolTest : public ::testing::Test {
 protected:
  // host_ is declared before engine_, so the host is registered before the engine starts and is
  // still there while the engine shuts down.
  AndroidToolTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {
    screen_ = engine::GameObject::Create("Lobby")->AddComponent<RewardScreen>();
    engine::SceneManager::AddScene("Other", [](engine::Scene&) {});
  }

  // What the host does after a fully watched video.
  void HostCallback(const std::string& kind) {
    // Delivery goes by object and method name, so AndroidTool::single() must have run first to
    // create the receiver.
    engine::GameObject::SendMessageTo("AndroidObj", "AdSuccessCallBack", std::string(kind));
  }

  FakeHost host_;
  engine::Engine engine_;
  RewardScreen* screen_ = nullptr;
};

TEST_F(AndroidToolTest, BridgeObjectIsMadeOnFirstUseAndSurvivesSceneLoads) {
  EXPECT_EQ(engine::GameObject::Find("AndroidObj"), nullptr);
  AndroidTool* tool = AndroidTool::single();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(engine::GameObject::Find("AndroidObj"), &tool->gameObject());
  EXPECT_EQ(tool->actions.size(), 4u);
  // Kinds 0 to 3 have a slot from the start, so an unbound kind can be told apart from an unknown
  // one.
  for (int kind = 0; kind < 4; ++kind) EXPECT_FALSE(tool->actions.at(kind).IsBound());
  EXPECT_EQ(AndroidTool::single(), tool);

  // The load is carried out during the next frame, hence the Frame call before the checks.
  engine::SceneManager::LoadScene("Other");
  engine_.Frame(1.0 / 30);
  EXPECT_EQ(AndroidTool::single(), tool);
  EXPECT_TRUE(tool->alive());
}

TEST_F(AndroidToolTest, RewardedVideoRequestAndPayment) {
  engine::LogCapture log;
  AndroidTool::single()->CallAdEvent(AndroidToolEnum::AddCoin, screen_->Coin());
  EXPECT_TRUE(log.Has(engine::LogLevel::Log, "视频广告AddCoin")) << log.Dump();
  ASSERT_EQ(host_.calls.size(), 1u);
  EXPECT_EQ(host_.calls[0], (FakeHost::CallRecord{"GameVideo1", {"1"}}));
  EXPECT_EQ(screen_->coins, 0);  // nothing until the host says it was watched

  HostCallback("1");
  EXPECT_EQ(screen_->coins, 20);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << log.Dump();
}

// A payment leaves the callback in its slot, and a new request replaces it instead of adding to
// it. If callbacks piled up, the second video would pay 40 and the total would be 60.
TEST_F(AndroidToolTest, TwoVideosInARowPayTwice) {
  AndroidTool* tool = AndroidTool::single();
  tool->CallAdEvent(AndroidToolEnum::AddCoin, screen_->Coin());
  HostCallback("1");
  tool->CallAdEvent(AndroidToolEnum::AddCoin, screen_->Coin());
  HostCallback("1");
  EXPECT_EQ(screen_->coins, 40);
  EXPECT_EQ(host_.Count("GameVideo1"), 2);
  EXPECT_TRUE(tool->actions.at(1) == screen_->Coin());
}

TEST_F(AndroidToolTest, KindsThatPayNothing) {
  AndroidTool* tool = AndroidTool::single();
  // Binding kind 1 gives the bad texts something to trigger: reading "1x" as 1 would pay 20 coins
  // and fail the final check.
  tool->CallAdEvent(AndroidToolEnum::AddCoin, screen_->Coin());
  struct Row {
    std::string text;
    std::string error;
  };
  // Kinds 0, 2 and 3 are valid but have no callback. The other rows are outside 0 to 3, not wholly
  // a number, or too large for a 32-bit int; they are reported with the text as received.
  const Row rows[] = {
      {"0", "此委托没有数据None"},
      {"2", "此委托没有数据diamond"},
      {"3", "此委托没有数据UnLockLevel"},
      {"4", ">>>>> AdSuccessCallBack: not a reward kind: 4"},
      {"-1", ">>>>> AdSuccessCallBack: not a reward kind: -1"},
      {"abc", ">>>>> AdSuccessCallBack: not a reward kind: abc"},
      {"", ">>>>> AdSuccessCallBack: not a reward kind: "},
      {"1x", ">>>>> AdSuccessCallBack: not a reward kind: 1x"},
      {"99999999999", ">>>>> AdSuccessCallBack: not a reward kind: 99999999999"},
  };
  for (const Row& r : rows) {
    // A new capture for each row keeps the count of one error from including earlier rows.
    engine::LogCapture log;
    HostCallback(r.text);
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u) << r.text << "\n" << log.Dump();
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, r.error)) << log.Dump();
  }
  EXPECT_EQ(screen_->coins, 0);
  EXPECT_EQ(screen_->unlocks, 0);
}

TEST_F(AndroidToolTest, KindTextWithSpaceAndSignIsADecimalNumber) {
  AndroidTool::single()->CallAdEvent(AndroidToolEnum::UnLockLevel, screen_->Unlock());
  HostCallback(" +3 ");
  EXPECT_EQ(screen_->unlocks, 1);
}

// The bridge still holds the callback after the scene change, but its screen is destroyed, so the
// call is skipped and one error logged. screen_ dangles from the frame on, which is why coins is
// not read here.
TEST_F(AndroidToolTest, ScreenLeftBeforeTheCallbackIsNotPaid) {
  AndroidTool::single()->CallAdEvent(AndroidToolEnum::AddCoin, screen_->Coin());
  engine::SceneManager::LoadScene("Other");
  engine_.Frame(1.0 / 30);
  engine::LogCapture log;
  HostCallback("1");
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << log.Dump();
}

// Another member of the same screen does not match and leaves the slot alone. A separately built
// delegate for the same member does match and empties it.
TEST_F(AndroidToolTest, RemoveEventOnlyRemovesAnEqualCallback) {
  AndroidTool* tool = AndroidTool::single();
  tool->CallAdEvent(AndroidToolEnum::AddCoin, screen_->Coin());
  tool->RemoveEvent(AndroidToolEnum::AddCoin, screen_->Unlock());
  EXPECT_TRUE(tool->actions.at(1).IsBound());
  tool->RemoveEvent(AndroidToolEnum::AddCoin,
                    AndroidTool::AdCallBack::Bind<&RewardScreen::SucceedAddCoin>(screen_));
  EXPECT_FALSE(tool->actions.at(1).IsBound());
  engine::LogCapture log;
  HostCallback("1");
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "此委托没有数据AddCoin"));
  EXPECT_EQ(screen_->coins, 0);
}

TEST_F(AndroidToolTest, HostMethodsAndTheirLogLines) {
  AndroidTool* tool = AndroidTool::single();
  engine::LogCapture log;
  tool->Ad2Func();
  tool->KeFu();
  tool->MoreGame();
  tool->Hide();
  tool->QuitGame();
  const std::vector<FakeHost::CallRecord> expected = {
      {"ChaPing", {}}, {"KeFu", {}}, {"MoreGame", {}}, {"Hide", {}}, {"QuitGame", {}}};
  EXPECT_EQ(host_.calls, expected);
  EXPECT_TRUE(log.Has(engine::LogLevel::Log, "插屏广告"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Log, "Kefu"));
}

// The counter returns to 0 when it reaches three, so six counts give two interstitials and the
// seventh starts again at 1.
TEST_F(AndroidToolTest, EveryThirdCountShowsAnInterstitial) {
  AndroidTool* tool = AndroidTool::single();
  for (int i = 0; i < 6; ++i) tool->CountAddOne();
  EXPECT_EQ(host_.Count("ChaPing"), 2);
  EXPECT_EQ(tool->num, 0);
  tool->CountAddOne();
  EXPECT_EQ(tool->num, 1);
}

}  // namespace
