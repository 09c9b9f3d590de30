#pragma once
// Lets a scene object receive notifications without code of its own: it
// registers for a name or a sender (set in the scene) and passes each
// notification to the object's components as the named message
// "OnNotification" (argument: the Notification*). Components that do not
// answer to that name are skipped.

#include <string>

#include "engine/component.h"
#include "engine/object.h"

class Notification;

class NotificationObserver : public engine::ComponentOf<NotificationObserver> {
 public:
  std::string message;
  engine::WeakRef<engine::GameObject> sender;

  void Internal_OnNotification(Notification* n);

 protected:
  void Awake() override;
  void OnDestroy() override;
};
