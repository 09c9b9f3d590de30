#pragma once
// Notifications held for later, explicit delivery through the scene's
// notification bus. The queue owns its items until it delivers or clears
// them.

#include <string>
#include <vector>

#include "engine/component.h"
#include "messaging/notification.h"
#include "view/scene_singleton.h"

class NotificationQueue : public engine::ComponentOf<NotificationQueue, SceneSingleton<NotificationQueue>> {
 public:
  std::vector<Notification*> items;

  NotificationQueue() = default;
  // A copy starts empty.
  NotificationQueue(const NotificationQueue& other);
  ~NotificationQueue() override;

  void Enqueue(Notification* n);

  // Each takes the first item, in enqueuing order, that matches (any item; the
  // same name; the same sender; both), removes it and delivers it through
  // NotificationCenter::Instance(). False when none matches; also false, with
  // an error line and the queue unchanged, when the scene has no bus.
  bool Dequeue();
  bool Dequeue(const std::string& message);
  bool Dequeue(engine::GameObject* sender);
  bool Dequeue(const std::string& message, engine::GameObject* sender);

  // Returns every item to the pool.
  void Clear();

 protected:
  void OnDestroy() override;

 private:
  template <typename Match>
  bool DequeueFirst(Match match);
};
