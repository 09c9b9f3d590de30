#pragma once
// Base of the components a scene holds exactly one of (screens, managers,
// the notification bus). Instance finds that one component and caches it.
//
// The cache is a weak reference: once the component goes with its scene the
// next Instance searches the newly loaded scene. A search that finds nothing
// caches nothing, so a later call searches again. Instance never creates a
// component; a scene that needs one contains it.
//
// Derive as ComponentOf<Derived, SceneSingleton<Derived>> so that copies are
// written for the deriving class.

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

template <typename T>
class SceneSingleton : public engine::Component {
 public:
  static T* Instance();

 protected:
  static inline engine::WeakRef<T> instance_;
};

template <typename T>
T* SceneSingleton<T>::Instance() {
  if (T* cached = instance_.Get()) return cached;
  instance_ = engine::GameObject::FindObjectOfType<T>();
  return instance_.Get();
}
