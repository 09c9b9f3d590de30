/*
 * Subscribes in Awake, forwards each delivery to the components of its own object, and
 * unsubscribes in OnDestroy.
 */
#include "messaging/notification_observer.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "messaging/notification_center.h"

void NotificationObserver::Awake() {
  if (message.empty() && !sender) {
    engine::Debug::LogWarning(gameObject().name() + ": NotificationObserver requires message or sender");
    return;
  }
  // The bus must exist by now, as registration is not tried again later.
  NotificationCenter* center = NotificationCenter::Instance();
  if (center == nullptr) {
    engine::Debug::LogWarning(gameObject().name() + ": NotificationObserver requires NotificationCenter");
    return;
  }
  // This binding and the one in OnDestroy must name the same method and instance, because removal
  // finds the registration by comparing observers.
  center->AddObserver(
      NotificationCenter::Observer::Bind<&NotificationObserver::Internal_OnNotification>(this), message,
      sender.Get());
}

void NotificationObserver::OnDestroy() {
  // When the bus is gone first, its registrations went with it and there is nothing to undo.
  if (NotificationCenter* center = NotificationCenter::Instance()) {
    center->RemoveObserver(
        NotificationCenter::Observer::Bind<&NotificationObserver::Internal_OnNotification>(this));
  }
}

void NotificationObserver::Internal_OnNotification(Notification* n) {
  gameObject().SendMessage("OnNotification", engine::MessageArg(n),
                           engine::SendMessageOptions::DontRequireReceiver);
}
