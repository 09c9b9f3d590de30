#pragma once
// The per-scene publish-and-subscribe bus of the screens.
//
// Observers register for a notification name, or for a sending object. A
// notification whose name has a list (even one emptied by removals) goes to
// that list only, whatever its sender; otherwise it goes to the observers of
// its sender. Lists are walked by index while the index is below their
// current length, so an observer that removes itself during its call makes the
// entry after it miss that delivery. Delivered notifications go back to their
// pool.
//
// Delayed notifications become due on the scene's game clock and are
// delivered, in posting order, by the first rendered frame at or after their
// time. The bus and its registrations go with the scene.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "messaging/delegate.h"
#include "messaging/notification.h"
#include "view/scene_singleton.h"

class NotificationCenter
    : public engine::ComponentOf<NotificationCenter, SceneSingleton<NotificationCenter>> {
 public:
  using Observer = Delegate<void(Notification*)>;

  struct Observing {
    Observer observer;
    std::string message;
    engine::WeakRef<engine::GameObject> sender;
    int32_t priority = 0;
  };

  struct Delaying {
    Notification* notification = nullptr;
    float awakeTime = 0;
  };

  std::string currentMessage;
  std::map<std::string, std::vector<Observing>> messageObservings;
  // Keyed by the sender's instance id, which is never reused.
  std::map<int, std::vector<Observing>> senderObservings;
  std::vector<Delaying> delayings;
  std::vector<Delaying> disposables;

  NotificationCenter() = default;
  // A copy starts with no registrations and nothing waiting.
  NotificationCenter(const NotificationCenter& other);
  ~NotificationCenter() override;

  // A sender is taken by weak reference, so one destroyed since counts as
  // none.
  void AddObserver(const Observer& observer, const std::string& message,
                   const engine::WeakRef<engine::GameObject>& sender);
  void AddObserver(const Observer& observer, const std::string& message,
                   const engine::WeakRef<engine::GameObject>& sender, int32_t priority);
  // Removes every registration of observer, under any name or sender.
  void RemoveObserver(const Observer& observer);

  // Delivers now; the text forms take a record from the pool.
  void SendNotification(Notification* n);
  void SendNotification(const std::string& message);
  void SendNotification(const std::string& message, const NotificationUserInfo& userInfo);
  void SendNotification(const std::string& message, const engine::WeakRef<engine::GameObject>& sender);

  // Due at the next check (game time + 0.00000001 in single precision).
  void PostNotification(const std::string& message);
  // Due once game time has reached now + delay. The bus owns n until then.
  void PostNotification(Notification* n, float delay);
  void PostNotification(const std::string& message, float delay);
  void PostNotification(const std::string& message, const NotificationUserInfo& userInfo, float delay);

  // Drops every waiting notification undelivered; the records are freed, not
  // returned to the pool.
  void PurgeAllNotifications();

  void ProcessNotification(Notification* n);

 protected:
  void Update() override;

 private:
  static void Deliver(std::vector<Observing>& list, Notification* n);
};
