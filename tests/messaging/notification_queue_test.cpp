/*
 * Exercises a queue that holds notifications until they are dequeued by name, by sender or by
 * both, and a component that passes a center's notifications on to its own object. Queue and
 * center sit on one game object, and a dequeued notification reaches the recorder through the
 * center, so the tests judge delivery by what the recorder has seen and removal by what is left in
 * the queue. An observer therefore has to be registered with the center before the dequeue whose
 * delivery is checked.
 */
#include "messaging/notification_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "messaging/notification_center.h"
#include "messaging/notification_observer.h"

namespace {

// Keeps text instead of the notification pointers, so an expectation does not depend on the state
// of a notification after its delivery.
class Recorder : public engine::ComponentOf<Recorder> {
 public:
  std::vector<std::string> seen;
  void On(Notification* n) { seen.push_back(n->message + "/" + n->GetString("tag")); }
  NotificationCenter::Observer Observer() { return NotificationCenter::Observer::Bind<&Recorder::On>(this); }
};

// Answers the named message "OnNotification" as a scene object's script would.
class Receiver : public engine::ComponentOf<Receiver> {
 public:
  std::vector<std::string> seen;
  // Returning false marks the message as not handled here. The cast needs the argument to hold
  // exactly a Notification pointer; any other type makes std::any_cast throw.
  bool OnMessage(std::string_view message, const engine::MessageArg& arg) override {
    if (message != "OnNotification") return false;
    seen.push_back(std::any_cast<Notification*>(arg)->message);
    return true;
  }
};

// Has no message handler of its own, so a broadcast to the object also meets a component that does
// not answer.
class Bystander : public engine::ComponentOf<Bystander> {};

class QueueTest : public ::testing::Test {
 protected:
  // The engine is built in the initializer list because the body already creates game objects and
  // components.
  QueueTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {
    engine::GameObject* bus = engine::GameObject::Create("Bus");
    center_ = bus->AddComponent<NotificationCenter>();
    queue_ = bus->AddComponent<NotificationQueue>();
    recorder_ = engine::GameObject::Create("Recorder")->AddComponent<Recorder>();
  }

  // The tag tells apart notifications that share a message: message "A" with tag "2" is recorded
  // as "A/2". Without a sender argument the sender is null.
  Notification* Make(const std::string& message, const std::string& tag,
                     engine::GameObject* sender = nullptr) {
    Notification* n = Notification::Instantiate(message, sender);
    n->userInfo["tag"] = tag;
    return n;
  }

  engine::Engine engine_;
  // These pointers do not own what they point to; the fixture never deletes them.
  NotificationCenter* center_ = nullptr;
  NotificationQueue* queue_ = nullptr;
  Recorder* recorder_ = nullptr;
};

TEST_F(QueueTest, DequeueByNameTakesTheFirstMatch) {
  for (const char* name : {"A", "B"}) center_->AddObserver(recorder_->Observer(), name, nullptr);
  queue_->Enqueue(Make("B", "1"));
  queue_->Enqueue(Make("A", "2"));
  queue_->Enqueue(Make("A", "3"));
  // Passes over B/1, takes A/2 and leaves A/3, so the queue keeps B/1 and A/3 in their old order.
  EXPECT_TRUE(queue_->Dequeue("A"));
  EXPECT_EQ(recorder_->seen, (std::vector<std::string>{"A/2"}));
  ASSERT_EQ(queue_->items.size(), 2u);
  EXPECT_EQ(queue_->items[0]->message, "B");
  EXPECT_EQ(queue_->items[1]->message, "A");
  EXPECT_EQ(queue_->items[1]->GetString("tag"), "3");
  // Without a filter the front item goes, here B/1, the oldest one left.
  EXPECT_TRUE(queue_->Dequeue());
  EXPECT_EQ(recorder_->seen.back(), "B/1");
}

TEST_F(QueueTest, DequeueBySenderAndByBoth) {
  engine::GameObject* left = engine::GameObject::Create("Left");
  engine::GameObject* right = engine::GameObject::Create("Right");
  // Only "Tap" is observed, and the null sender lets it through from either object.
  center_->AddObserver(recorder_->Observer(), "Tap", nullptr);
  queue_->Enqueue(Make("Tap", "l1", left));
  queue_->Enqueue(Make("Tap", "r1", right));
  queue_->Enqueue(Make("Hold", "r2", right));
  EXPECT_TRUE(queue_->Dequeue(right));
  EXPECT_EQ(recorder_->seen, (std::vector<std::string>{"Tap/r1"}));
  // Name and sender must match on the same item. Left are Tap from left and Hold from right, each
  // matching only one half, so nothing is taken.
  EXPECT_FALSE(queue_->Dequeue("Tap", right));
  EXPECT_TRUE(queue_->Dequeue("Tap", left));
  EXPECT_EQ(queue_->items.size(), 1u);
}

TEST_F(QueueTest, NothingToDequeueDeliversNothing) {
  center_->AddObserver(recorder_->Observer(), "A", nullptr);
  EXPECT_FALSE(queue_->Dequeue());
  queue_->Enqueue(Make("B", "1"));
  // A filter that matches nothing returns false just as an empty queue does, and the item that did
  // not match stays queued.
  EXPECT_FALSE(queue_->Dequeue("A"));
  EXPECT_TRUE(recorder_->seen.empty());
  EXPECT_EQ(queue_->items.size(), 1u);
}

TEST_F(QueueTest, ClearReturnsEveryItemToThePool) {
  Notification* a = Make("A", "1");
  Notification* b = Make("B", "2");
  queue_->Enqueue(a);
  queue_->Enqueue(b);
  // Counted after both notifications were made, so the rise of two comes from Clear alone.
  const std::size_t free = Pool<Notification>::FreeCount();
  queue_->Clear();
  EXPECT_TRUE(queue_->items.empty());
  EXPECT_EQ(Pool<Notification>::FreeCount(), free + 2);
  // The pointer is still readable because the pool keeps the object; its text has been blanked for
  // the next use.
  EXPECT_TRUE(a->message.empty());
}

TEST_F(QueueTest, ObserverComponentPassesNotificationsToItsObject) {
  engine::GameObject* holder = engine::GameObject::Create("Holder");
  // The object stays inactive while it is put together, so the observer has its message by the
  // time activation registers it with the center.
  holder->SetActive(false);
  auto* observer = holder->AddComponent<NotificationObserver>();
  observer->message = "Wave";
  Receiver* receiver = holder->AddComponent<Receiver>();
  holder->AddComponent<Bystander>();
  holder->SetActive(true);
  center_->SendNotification("Wave");
  EXPECT_EQ(receiver->seen, (std::vector<std::string>{"Wave"}));

  engine::GameObject::DestroyImmediate(holder);
  // Destroying the object removes its registration but leaves the entry for the name, now empty;
  // at() would throw if the entry were gone too.
  EXPECT_TRUE(center_->messageObservings.at("Wave").empty());
}

TEST_F(QueueTest, ObserverComponentWarnings) {
  // Each row leaves out one requirement only, so the warning text shows which check fired.
  struct Row {
    bool withMessage;
    bool withCenter;
    std::string warning;
  };
  const Row rows[] = {
      {false, true, "Lonely: NotificationObserver requires message or sender"},
      {true, false, "Lonely: NotificationObserver requires NotificationCenter"},
  };
  for (const Row& r : rows) {
    // This row has to come last: the center's object is destroyed here, along with the queue on
    // it, and is not made again.
    if (!r.withCenter) engine::GameObject::DestroyImmediate(&center_->gameObject());
    engine::GameObject* holder = engine::GameObject::Create("Lonely");
    holder->SetActive(false);
    auto* observer = holder->AddComponent<NotificationObserver>();
    if (r.withMessage) observer->message = "Wave";
    // The capture starts before activation, since activation is what logs the warning.
    engine::LogCapture log;
    holder->SetActive(true);
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, r.warning)) << log.Dump();
    engine::GameObject::DestroyImmediate(holder);
  }
}

}  // namespace
