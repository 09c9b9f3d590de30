/*
 * Gives game objects their static and member operations by forwarding them to the current engine's
 * scene system, which does the creating, copying, destroying and searching. Two things are worked
 * out here: CloneMap's lookup from template parts to their copies, and the delivery of named
 * messages to an object's components.
 */
#include "engine/game_object.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene_system.h"
#include "engine/time.h"

namespace engine {
namespace {
// Looked up on each call, so operations follow whichever engine is current; with none,
// Engine::Current aborts.
SceneSystem& Scenes() { return Engine::Current().scenes(); }
}  // namespace

// The binary search requires pairs_ to be sorted by original address. An object that was not
// copied maps to itself, so references leading outside the template stay as they are.
GameObject* CloneMap::Map(GameObject* original) const {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::pair<const void*, void*>(original, nullptr),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
  return it != pairs_.end() && it->first == original ? static_cast<GameObject*>(it->second) : original;
}

// The cast from void* is valid only if the copy was stored as a Component pointer, just as the
// overload above needs a GameObject pointer.
Component* CloneMap::Map(Component* original) const {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::pair<const void*, void*>(original, nullptr),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
  return it != pairs_.end() && it->first == original ? static_cast<Component*>(it->second) : original;
}

// Null, or an object that is neither component nor game object, comes back unchanged.
Object* CloneMap::MapObject(Object* original) const {
  // Keys are the GameObject or Component addresses, which are those of the
  // Object base: both derive from Object first.
  if (auto* c = dynamic_cast<Component*>(original)) return Map(c);
  if (auto* g = dynamic_cast<GameObject*>(original)) return Map(g);
  return original;
}

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return Scenes().Create(std::move(name), parent);
}

GameObject* GameObject::Instantiate(const GameObject& original, Transform* parent) {
  return Scenes().Instantiate(original, parent, nullptr, nullptr);
}

GameObject* GameObject::Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                                    Transform* parent) {
  return Scenes().Instantiate(original, parent, &position, &rotation);
}

void GameObject::Destroy(GameObject* object, float delay) {
  if (delay > 0) {
    // The delay becomes an absolute due time: 3 seconds requested at time 12 means 15. Zero or
    // negative delays take the direct path below.
    Scenes().DestroyAt(object, Time::timeAsDouble() + delay);
  } else {
    Scenes().Destroy(object);
  }
}

void GameObject::Destroy(Component* component) { Scenes().Destroy(component); }

void GameObject::DestroyImmediate(GameObject* object) { Scenes().DestroyImmediate(object); }

void GameObject::DontDestroyOnLoad(GameObject* object) {
  // The scene system takes a reference here, so null has to be stopped first.
  if (object) Scenes().DontDestroyOnLoad(*object);
}

GameObject* GameObject::Find(std::string_view nameOrPath) { return Scenes().Find(nameOrPath); }

GameObject* GameObject::FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  Scenes().ForEachLive([&](GameObject& go) {
    if (go.tag_ != tag) return true;
    // Returning false ends the walk at the first match; found stays null if there is none.
    found = &go;
    return false;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  Scenes().ForEachLive([&](GameObject& go) {
    if (go.tag_ == tag) out.push_back(&go);
    // Always continues, so that all matches are collected, in the order of the walk.
    return true;
  });
  return out;
}

void GameObject::ForEachObject(bool includeInactive, const std::function<bool(GameObject&)>& visit) {
  // The visitor's result is passed through, so a caller stops the walk by returning false.
  Scenes().ForEachLive([&](GameObject& go) { return visit(go); }, includeInactive);
}

void GameObject::SetActive(bool active) { Scenes().SetActive(*this, active); }

Component* GameObject::Attach(std::unique_ptr<Component> component) {
  return Scenes().Attach(*this, std::move(component));
}

bool GameObject::SendMessage(std::string_view message, const MessageArg& arg, SendMessageOptions options) {
  bool received = false;
  // An inactive object, or one queued for destruction, delivers nothing, yet still logs the error
  // below when a receiver is required.
  if (activeInHierarchy_ && !destroyQueued_) {
    // By index: a receiver may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
      // The component itself stays put when the vector grows, so this pointer survives additions
      // made by OnMessage. The size is read again each round, so components added meanwhile get
      // the message too.
      Component* c = components_[i].get();
      // An earlier receiver may have destroyed this one.
      if (c->destroyQueued_ || !c->alive()) continue;
      // OnMessage stands left of the || so that it runs even after another component has answered;
      // swapped, the first receiver would silence the rest.
      received = c->OnMessage(message, arg) || received;
    }
  }
  if (!received && options == SendMessageOptions::RequireReceiver) {
    Debug::LogError("SendMessage " + std::string(message) + " has no receiver!");
  }
  return received;
}

bool GameObject::SendMessageTo(std::string_view objectName, std::string_view message, const MessageArg& arg) {
  GameObject* target = Find(objectName);
  if (!target) {
    Debug::LogError("SendMessage " + std::string(message) + ": no active object named '" + std::string(objectName) +
                    "'");
    // False can mean either that no object was found or, from the call below, that no component
    // answered.
    return false;
  }
  return target->SendMessage(message, arg);
}

}  // namespace engine
