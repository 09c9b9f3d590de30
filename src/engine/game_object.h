#pragma once
// A node of a scene: name, tag, layer, active flag, a Transform and a list of
// components. Scenes own their objects; every pointer handed out is
// non-owning and stays valid until the end of the frame in which the object
// is destroyed (hold a WeakRef to outlive that).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace engine {

class Scene;

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

// Template object -> copy, filled while Instantiate copies a tree.
class CloneMap {
 public:
  // The copy of a template object or component; anything outside the copied
  // tree maps to itself.
  GameObject* Map(GameObject* original) const;
  Component* Map(Component* original) const;
  Object* MapObject(Object* original) const;
  template <typename T>
  T* MapAs(T* original) const {
    if constexpr (std::is_base_of_v<Component, T>) {
      return static_cast<T*>(Map(static_cast<Component*>(original)));
    } else {
      return Map(original);
    }
  }

 private:
  friend class SceneSystem;
  std::vector<std::pair<const void*, void*>> pairs_;  // sorted by key
};

class GameObject final : public Object {
 public:
  // A new empty object in the active scene (or, with a parent, in the
  // parent's scene, as its last child).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

  // A deep copy of original and its subtree: names (the copy's root gets
  // "(Clone)" appended), tags, layers, active flags, local poses, components
  // (through Clone). The copy goes into the active scene, or under parent,
  // keeping the original's local pose relative to that parent. Its components
  // are awakened after the whole tree exists.
  static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  static GameObject* Instantiate(const GameObject& original, const glm::vec3& position,
                                 const glm::quat& rotation, Transform* parent = nullptr);

  // Destroys the object and its subtree at the end of the frame (after
  // delay seconds of scaled game time, when delay > 0); called between frames
  // it happens at once. Null is ignored.
  static void Destroy(GameObject* object, float delay = 0);
  // Removes one component at the end of the frame.
  static void Destroy(Component* component);
  // Destroys now; for set-up code and tests, not while the engine iterates.
  static void DestroyImmediate(GameObject* object);
  // Keeps a root object (and its subtree) when the active scene is replaced.
  static void DontDestroyOnLoad(GameObject* object);

  // Active objects only, in the active scene and among kept objects. A name
  // with '/' is a path from a root object ("Canvas/Scores").
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  // First component of type T on an active object (enabled or not);
  // includeInactive also searches inactive objects.
  template <typename T>
  static T* FindObjectOfType(bool includeInactive = false);
  template <typename T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

  explicit GameObject(std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself, all its ancestors active, in a scene that runs (template
  // trees are never active in the hierarchy).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  // Rises with every object made (copies included): the scene's walk order.
  uint64_t creationOrder() const { return order_; }
  // Destroy was called and the frame has not ended yet.
  bool destroyQueued() const { return destroyQueued_; }

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args);
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  void GetComponents(std::vector<T*>& out) const;
  // This object first, then descendants depth-first in sibling order. Without
  // includeInactive, objects whose own active flag is off are skipped with
  // their subtrees (the flags above this object are not consulted, so this
  // also works on template trees).
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls OnMessage(message, arg) on every component of this object. Returns
  // whether some component took it; with RequireReceiver a message nobody
  // takes logs "SendMessage <message> has no receiver!". Inactive objects
  // receive nothing.
  bool SendMessage(std::string_view message, const MessageArg& arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver);
  // SendMessage to the object found by name (GameObject::Find); false with
  // an error line when there is none.
  static bool SendMessageTo(std::string_view objectName, std::string_view message, const MessageArg& arg = {});

  // Visits the objects of the active scene and the kept ones in creation
  // order until visit returns false.
  static void ForEachObject(bool includeInactive, const std::function<bool(GameObject&)>& visit);

 private:
  friend class SceneSystem;
  friend class Transform;
  friend class Component;

  Component* Attach(std::unique_ptr<Component> component);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyQueued_ = false;
  Scene* scene_ = nullptr;
  uint64_t order_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
  return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <typename T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c->destroyQueued_) continue;
    if (T* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <typename T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_) {
    if (c->destroyQueued_) continue;
    if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeSelf_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.children()) {
    if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeSelf_) return;
  GetComponents<T>(out);
  for (Transform* child : transform_.children()) child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  }
  return nullptr;
}

template <typename T>
T* GameObject::FindObjectOfType(bool includeInactive) {
  T* found = nullptr;
  ForEachObject(includeInactive, [&](GameObject& go) {
    found = go.GetComponent<T>();
    return found == nullptr;
  });
  return found;
}

template <typename T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  ForEachObject(includeInactive, [&](GameObject& go) {
    go.GetComponents<T>(out);
    return true;
  });
  return out;
}

template <typename T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace engine

#include "engine/scene.h"
