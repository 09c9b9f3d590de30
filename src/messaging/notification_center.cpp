/*
 * Files observers in two maps, by name or by sender id, and routes each notification to one list.
 * The send forms end in ProcessNotification, which delivers at once and then gives the record back
 * to the pool. The post forms park the record in delayings with a due time, and Update later
 * passes it to the same method. A caller must therefore not touch a record after sending it.
 */
#include "messaging/notification_center.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/time.h"

// Only the base is copied. Two buses holding the same pointers in delayings would each delete
// them.
NotificationCenter::NotificationCenter(const NotificationCenter& other)
    : engine::ComponentOf<NotificationCenter, SceneSingleton<NotificationCenter>>(other) {}

NotificationCenter::~NotificationCenter() {
  for (Delaying& d : delayings) delete d.notification;
}

void NotificationCenter::AddObserver(const Observer& observer, const std::string& message,
                                     const engine::WeakRef<engine::GameObject>& sender) {
  AddObserver(observer, message, sender, 0);
}

void NotificationCenter::AddObserver(const Observer& observer, const std::string& message,
                                     const engine::WeakRef<engine::GameObject>& sender, int32_t priority) {
  std::vector<Observing>* list = nullptr;
  // The name takes precedence: with both given, the sender is stored but plays no part in the
  // choice of list.
  if (!message.empty()) {
    list = &messageObservings[message];
  } else if (sender && !sender->destroyQueued()) {
    list = &senderObservings[sender->GetInstanceID()];
  } else {
    engine::Debug::LogWarning("Failed to AddObserver. Message or Sender parameter required.");
    return;
  }
  list->push_back(Observing{observer, message, sender, priority});
  // Lower priority values are called first, and the stable sort keeps registration order among
  // equals: with 0 and 5 present, another 0 goes between them.
  std::stable_sort(list->begin(), list->end(),
                   [](const Observing& a, const Observing& b) { return a.priority < b.priority; });
}

void NotificationCenter::RemoveObserver(const Observer& observer) {
  // Emptied lists stay in their maps. Erasing an entry would destroy the list that Deliver is
  // walking when an observer removes itself during its call.
  auto strip = [&observer](std::vector<Observing>& list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&observer](const Observing& o) { return o.observer == observer; }),
               list.end());
  };
  for (auto& [message, list] : messageObservings) strip(list);
  for (auto& [sender, list] : senderObservings) strip(list);
}

void NotificationCenter::SendNotification(Notification* n) { ProcessNotification(n); }

void NotificationCenter::SendNotification(const std::string& message) {
  ProcessNotification(Notification::Instantiate(message, nullptr));
}

void NotificationCenter::SendNotification(const std::string& message, const NotificationUserInfo& userInfo) {
  Notification* n = Notification::Instantiate(message, nullptr);
  n->userInfo = userInfo;
  ProcessNotification(n);
}

void NotificationCenter::SendNotification(const std::string& message,
                                          const engine::WeakRef<engine::GameObject>& sender) {
  ProcessNotification(Notification::Instantiate(message, sender.Get()));
}

void NotificationCenter::PostNotification(const std::string& message) {
  // From 1 second on the addend is lost in single precision (1 + 0.00000001 gives 1), so the
  // record is due at the current time already. It still waits for Update to deliver it.
  delayings.push_back(
      Delaying{Notification::Instantiate(message, nullptr), engine::Time::time() + 0.00000001f});
}

void NotificationCenter::PostNotification(Notification* n, float delay) {
  if (n == nullptr) return;
  // A delay of zero or less makes the record due at the next Update.
  delayings.push_back(Delaying{n, engine::Time::time() + delay});
}

void NotificationCenter::PostNotification(const std::string& message, float delay) {
  PostNotification(Notification::Instantiate(message, nullptr), delay);
}

void NotificationCenter::PostNotification(const std::string& message, const NotificationUserInfo& userInfo,
                                          float delay) {
  Notification* n = Notification::Instantiate(message, nullptr);
  n->userInfo = userInfo;
  PostNotification(n, delay);
}

void NotificationCenter::PurgeAllNotifications() {
  disposables.insert(disposables.end(), delayings.begin(), delayings.end());
  delayings.clear();
  for (Delaying& d : disposables) delete d.notification;
  disposables.clear();
}

void NotificationCenter::Deliver(std::vector<Observing>& list, Notification* n) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A copy: the call may add or remove observers and move the list.
    const Observer observer = list[i].observer;
    observer.Invoke(n);
  }
}

void NotificationCenter::ProcessNotification(Notification* n) {
  if (n == nullptr) return;
  // A send made from inside an observer overwrites this, and the outer name is not put back
  // afterwards.
  currentMessage = n->message;
  bool delivered = false;
  if (!n->message.empty()) {
    const auto it = messageObservings.find(n->message);
    if (it != messageObservings.end()) {
      // Observers may register under new names during the call: inserting into a map leaves
      // references to its other entries valid.
      Deliver(it->second, n);
      delivered = true;
    }
  }
  if (!delivered) {
    if (const engine::WeakRef<engine::GameObject>& sender = n->sender.Get()) {
      const auto it = senderObservings.find(sender->GetInstanceID());
      if (it != senderObservings.end()) Deliver(it->second, n);
    }
  }
  // The record goes back even when no list matched, since the sender has given it up.
  Pool<Notification>::Destroy(n);
}

void NotificationCenter::Update() {
  for (std::size_t i = 0; i < delayings.size();) {
    if (delayings[i].awakeTime > engine::Time::time()) {
      ++i;
      continue;
    }
    Notification* n = delayings[i].notification;
    // Taken out before delivery, because an observer may post or purge during the call and so
    // change the vector or free what is still in it. The index stays put, as the next item has
    // moved into this place. An item posted during the call and already due is delivered in this
    // same pass.
    delayings.erase(delayings.begin() + static_cast<std::ptrdiff_t>(i));
    ProcessNotification(n);
  }
}
