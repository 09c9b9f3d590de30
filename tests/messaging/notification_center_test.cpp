/*
 * Checks the scene's message bus: who is called, in what order and when. SendNotification delivers
 * at once, while PostNotification queues the message until a frame finds it due on the game clock.
 * Observers are kept in lists by message name or by sender, and the name list takes precedence.
 * Notification records are pooled, and the bus itself goes away with its scene. Listener writes
 * each delivery to the shared calls_ list, which the tests compare with the expected order.
 */
#include "messaging/notification_center.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"

namespace {

// Records what it is handed; optionally removes itself on its first call.
class Listener : public engine::ComponentOf<Listener> {
 public:
  std::vector<std::string>* calls = nullptr;
  std::string label;
  bool removeSelf = false;
  std::vector<std::string> zones;

  // Copies what it needs from the record, because the bus clears and reuses it after delivery.
  void OnNote(Notification* n) {
    calls->push_back(label + ":" + n->message);
    zones.push_back(n->GetString("zoneId"));
    if (removeSelf) NotificationCenter::Instance()->RemoveObserver(Observer());
  }
  NotificationCenter::Observer Observer() {
    return NotificationCenter::Observer::Bind<&Listener::OnNote>(this);
  }
};

class NotificationCenterTest : public ::testing::Test {
 protected:
  NotificationCenterTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {
    center_ = engine::GameObject::Create("NotificationCenter")->AddComponent<NotificationCenter>();
  }

  Listener* MakeListener(const std::string& label) {
    Listener* l = engine::GameObject::Create(label)->AddComponent<Listener>();
    l->calls = &calls_;
    l->label = label;
    return l;
  }

  // Steps of 0.125 are exact in binary floating point, so the clock lands precisely on targets
  // such as 10.0 with no rounding drift.
  void RunUntil(float time) {
    while (engine::Time::time() < time) engine_.Frame(0.125);
  }

  engine::Engine engine_;
  NotificationCenter* center_ = nullptr;
  std::vector<std::string> calls_;
};

TEST_F(NotificationCenterTest, InstanceIsTheSceneBus) { EXPECT_EQ(NotificationCenter::Instance(), center_); }

// Lower priorities are called first. Registration order is a, b, c, but -1 puts b first, the
// default puts c in the middle and 5 puts a last.
TEST_F(NotificationCenterTest, NameObserversAreCalledInPriorityOrder) {
  Listener* a = MakeListener("a");
  Listener* b = MakeListener("b");
  Listener* c = MakeListener("c");
  center_->AddObserver(a->Observer(), "Win", nullptr, 5);
  center_->AddObserver(b->Observer(), "Win", nullptr, -1);
  center_->AddObserver(c->Observer(), "Win", nullptr);
  center_->SendNotification("Win");
  EXPECT_EQ(calls_, (std::vector<std::string>{"b:Win", "c:Win", "a:Win"}));
  EXPECT_EQ(center_->currentMessage, "Win");
}

// Removal shifts the list while it is being walked. When a at index 0 removes itself, b moves to
// index 0 and c to index 1; the walk goes on to index 1 and so passes over b. The second send
// finds b and c in place and reaches both.
TEST_F(NotificationCenterTest, ObserverRemovingItselfMakesTheNextOneMissTheDelivery) {
  Listener* a = MakeListener("a");
  Listener* b = MakeListener("b");
  Listener* c = MakeListener("c");
  a->removeSelf = true;
  for (Listener* l : {a, b, c}) center_->AddObserver(l->Observer(), "Ping", nullptr);
  center_->SendNotification("Ping");
  EXPECT_EQ(calls_, (std::vector<std::string>{"a:Ping", "c:Ping"}));
  calls_.clear();
  center_->SendNotification("Ping");
  EXPECT_EQ(calls_, (std::vector<std::string>{"b:Ping", "c:Ping"}));
}

TEST_F(NotificationCenterTest, RemoveWithANewlyMadeCallbackRemovesEveryRegistration) {
  Listener* a = MakeListener("a");
  engine::GameObject* button = engine::GameObject::Create("Button");
  center_->AddObserver(a->Observer(), "One", nullptr);
  center_->AddObserver(a->Observer(), "Two", nullptr);
  center_->AddObserver(a->Observer(), "", button);
  // The delegate is built anew, so it can match only by object and member. One call clears the
  // registrations under both names and under the sender.
  center_->RemoveObserver(NotificationCenter::Observer::Bind<&Listener::OnNote>(a));
  center_->SendNotification("One");
  center_->SendNotification("Two");
  center_->SendNotification("", button);
  EXPECT_TRUE(calls_.empty());
  // Emptied lists stay in their maps.
  EXPECT_EQ(center_->messageObservings.count("One"), 1u);
  EXPECT_TRUE(center_->messageObservings.at("One").empty());
}

TEST_F(NotificationCenterTest, SenderObserversAreReachedOnlyWhileTheNameHasNoList) {
  Listener* bySender = MakeListener("sender");
  Listener* byName = MakeListener("name");
  engine::GameObject* button = engine::GameObject::Create("Button");
  center_->AddObserver(bySender->Observer(), "", button);

  // No list exists for "Click" yet, so delivery falls back to the observers of the sender.
  center_->SendNotification("Click", button);
  EXPECT_EQ(calls_, (std::vector<std::string>{"sender:Click"}));

  center_->AddObserver(byName->Observer(), "Click", nullptr);
  // This leaves an empty list under "Click". Its mere presence stops the fallback, so the send
  // below reaches nobody, not even the sender observer that was called before.
  center_->RemoveObserver(byName->Observer());
  calls_.clear();
  center_->SendNotification("Click", button);
  EXPECT_TRUE(calls_.empty());

  // A name observer is called whatever the sender.
  center_->AddObserver(byName->Observer(), "Click", button);
  center_->SendNotification("Click", engine::GameObject::Create("Other"));
  EXPECT_EQ(calls_, (std::vector<std::string>{"name:Click"}));
}

TEST_F(NotificationCenterTest, RegistrationWithoutNameOrLiveSenderIsRefused) {
  Listener* a = MakeListener("a");
  engine::LogCapture log;
  center_->AddObserver(a->Observer(), "", nullptr);
  // The weak reference outlives its object and then resolves to null, so this registration counts
  // as having neither name nor sender, just like the one above.
  const engine::WeakRef<engine::GameObject> gone(engine::GameObject::Create("Gone"));
  engine::GameObject::DestroyImmediate(gone.Get());
  center_->AddObserver(a->Observer(), "", gone);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u) << log.Dump();
  EXPECT_TRUE(
      log.Has(engine::LogLevel::Warning, "Failed to AddObserver. Message or Sender parameter required."));
  // A refused registration must not leave an empty list behind, since an empty name list would
  // already cut off sender observers.
  EXPECT_TRUE(center_->messageObservings.empty());
  EXPECT_TRUE(center_->senderObservings.empty());
}

// Peek keeps the record's pointer past the delivery, which a normal observer must not do. Equal
// pointers show that the second send reused the first record, and the empty fields show that
// neither message nor user info leaks into the next use.
TEST_F(NotificationCenterTest, DeliveredRecordsGoBackToThePoolCleared) {
  Notification* first = nullptr;
  Notification* second = nullptr;
  struct Peek : engine::ComponentOf<Peek> {
    Notification** out = nullptr;
    void On(Notification* n) { *out = n; }
  };
  Peek* peek = engine::GameObject::Create("Peek")->AddComponent<Peek>();
  center_->AddObserver(NotificationCenter::Observer::Bind<&Peek::On>(peek), "N", nullptr);
  peek->out = &first;
  center_->SendNotification("N", NotificationUserInfo{{"zoneId", std::string("LobbyAd")}});
  peek->out = &second;
  center_->SendNotification("N");
  EXPECT_EQ(first, second);
  EXPECT_TRUE(second->message.empty());
  EXPECT_TRUE(second->userInfo.empty());
}

// User info can mix value types: result is an int and zoneId a string, and GetString picks out the
// latter by key.
TEST_F(NotificationCenterTest, UserInfoReachesTheObserver) {
  Listener* a = MakeListener("a");
  center_->AddObserver(a->Observer(), Message::AdsManager_Ads_WatchFinished, nullptr);
  center_->SendNotification(Message::AdsManager_Ads_WatchFinished,
                            NotificationUserInfo{{"result", 0}, {"zoneId", std::string("WinReward")}});
  ASSERT_EQ(a->zones.size(), 1u);
  EXPECT_EQ(a->zones[0], "WinReward");
}

TEST_F(NotificationCenterTest, DelayedDeliveryOnTheGameClock) {
  Listener* a = MakeListener("a");
  center_->AddObserver(a->Observer(), "Later", nullptr);
  RunUntil(10.0f);
  ASSERT_EQ(engine::Time::time(), 10.0f);
  // Posted at 10.0 with a delay of 0.5, so it is due at 10.5. Two frames of 0.2 reach only 10.4
  // and deliver nothing; the next 0.1 makes it due.
  center_->PostNotification("Later", 0.5f);
  engine_.Frame(0.2);
  engine_.Frame(0.2);
  EXPECT_TRUE(calls_.empty()) << "delivered at " << engine::Time::time();
  engine_.Frame(0.1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"a:Later"}));
  EXPECT_TRUE(center_->delayings.empty());
}

TEST_F(NotificationCenterTest, DueNotificationsGoInPostingOrderAndNewOnesInTheSameWalk) {
  struct Chain : engine::ComponentOf<Chain> {
    std::vector<std::string>* calls = nullptr;
    void On(Notification* n) {
      calls->push_back(n->message);
      // Posts while the bus is walking its waiting list, so that walk has to cope with the list
      // growing under it.
      if (n->message == "B") NotificationCenter::Instance()->PostNotification("C");
    }
  };
  Chain* chain = engine::GameObject::Create("Chain")->AddComponent<Chain>();
  chain->calls = &calls_;
  for (const char* name : {"A", "B", "C"}) {
    center_->AddObserver(NotificationCenter::Observer::Bind<&Chain::On>(chain), name, nullptr);
  }
  RunUntil(2.0f);
  // Posted at 2.0, these are due at 2.25, 2.125 and 2.0. Even the one without a delay waits for a
  // frame.
  center_->PostNotification("B", 0.25f);
  center_->PostNotification("A", 0.125f);
  center_->PostNotification("A");
  // The clock reaches 2.125, so both A messages go out and B stays queued although it was posted
  // first.
  engine_.Frame(0.125);
  EXPECT_EQ(calls_, (std::vector<std::string>{"A", "A"}));
  // At 2.25 B is delivered, and the C posted by its observer follows within the same frame.
  engine_.Frame(0.125);
  EXPECT_EQ(calls_, (std::vector<std::string>{"A", "A", "B", "C"}));
}

TEST_F(NotificationCenterTest, PurgeDropsWaitingNotifications) {
  Listener* a = MakeListener("a");
  center_->AddObserver(a->Observer(), "Later", nullptr);
  center_->PostNotification("Later", 0.1f);
  center_->PostNotification("Later");
  center_->PurgeAllNotifications();
  EXPECT_TRUE(center_->delayings.empty());
  EXPECT_TRUE(center_->disposables.empty());
  // Ten frames cover 1.25 seconds, well past the 0.1 delay, so a message that had survived the
  // purge would have shown up.
  for (int i = 0; i < 10; ++i) engine_.Frame(0.125);
  EXPECT_TRUE(calls_.empty());
}

// An observer need not unregister before it is destroyed. Its entry is passed over and the next
// one is still called.
TEST_F(NotificationCenterTest, DestroyedObserverIsSkipped) {
  Listener* a = MakeListener("a");
  Listener* b = MakeListener("b");
  center_->AddObserver(a->Observer(), "Ping", nullptr);
  center_->AddObserver(b->Observer(), "Ping", nullptr);
  engine::GameObject::DestroyImmediate(&a->gameObject());
  center_->SendNotification("Ping");
  EXPECT_EQ(calls_, (std::vector<std::string>{"b:Ping"}));
}

// Unlike a bridge kept across scenes, the bus belongs to the scene that holds it. Instance returns
// null afterwards rather than making a new one, so callers need to check it in scenes without a
// bus. center_ is stale after the frame and is not used again.
TEST_F(NotificationCenterTest, WaitingNotificationsGoWithTheScene) {
  engine::SceneManager::AddScene("Next", [](engine::Scene&) {});
  center_->PostNotification("Later", 5.0f);
  engine::SceneManager::LoadScene("Next");
  engine_.Frame(0.125);
  EXPECT_EQ(NotificationCenter::Instance(), nullptr);
}

}  // namespace
