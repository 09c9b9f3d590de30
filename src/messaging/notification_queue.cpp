/*
 * Holds records in a vector until one of the Dequeue forms picks one; they share DequeueFirst and
 * differ only in the test they pass. Delivery hands the record to the bus, which returns it to the
 * pool, while Clear returns those still waiting.
 */
#include "messaging/notification_queue.h"

#include "engine/log.h"
#include "messaging/notification_center.h"

NotificationQueue::NotificationQueue(const NotificationQueue& other)
    : engine::ComponentOf<NotificationQueue, SceneSingleton<NotificationQueue>>(other) {}

NotificationQueue::~NotificationQueue() { Clear(); }

void NotificationQueue::Enqueue(Notification* n) {
  if (n != nullptr) items.push_back(n);
}

template <typename Match>
bool NotificationQueue::DequeueFirst(Match match) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!match(*items[i])) continue;
    // Looked up only after a match, so an empty queue in a scene without a bus logs no error.
    NotificationCenter* center = NotificationCenter::Instance();
    if (center == nullptr) {
      engine::Debug::LogError(">>>>> NotificationQueue: no NotificationCenter in the scene");
      return false;
    }
    Notification* n = items[i];
    // Removed before delivery, because an observer may use the queue during the call and the
    // record goes back to the pool at its end.
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    center->ProcessNotification(n);
    return true;
  }
  return false;
}

bool NotificationQueue::Dequeue() {
  return DequeueFirst([](const Notification&) { return true; });
}

bool NotificationQueue::Dequeue(const std::string& message) {
  return DequeueFirst([&message](const Notification& n) { return n.message == message; });
}

// A null sender matches items sent without one and also those whose sender has been destroyed
// since.
bool NotificationQueue::Dequeue(engine::GameObject* sender) {
  return DequeueFirst([sender](const Notification& n) { return n.sender.Get() == sender; });
}

bool NotificationQueue::Dequeue(const std::string& message, engine::GameObject* sender) {
  return DequeueFirst(
      [&message, sender](const Notification& n) { return n.message == message && n.sender.Get() == sender; });
}

void NotificationQueue::Clear() {
  for (Notification* n : items) Pool<Notification>::Destroy(n);
  items.clear();
}

// The destructor clears as well; it then finds an empty vector, so no record is returned twice.
void NotificationQueue::OnDestroy() { Clear(); }
