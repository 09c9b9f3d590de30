#pragma once
// The engine's object store and lifecycle driver (internal; game code uses
// GameObject, Component and SceneManager).
//
// Every live object of every running scene sits in one vector in creation
// order, tagged with its scene; template trees sit in a second vector. The
// vectors are only compacted at safe points (end of frame, scene change, or
// between frames), never while a walk over them is running, so callbacks may
// create and destroy freely.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/component_lists.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace engine {

class Component;
class GameObject;
class Transform;
class CloneMap;

class SceneSystem {
 public:
  SceneSystem();
  ~SceneSystem();
  SceneSystem(const SceneSystem&) = delete;
  // Tears every object down (OnDisable, OnDestroy) and frees templates.
  void Shutdown();
  SceneSystem& operator=(const SceneSystem&) = delete;

  Scene& active() { return *active_; }
  Scene& persistent() { return persistent_; }
  Scene& templateStore() { return templates_; }

  GameObject* Create(std::string name, Transform* parent, Scene* scene = nullptr);
  GameObject* Instantiate(const GameObject& original, Transform* parent, const glm::vec3* position,
                          const glm::quat* rotation);
  Component* Attach(GameObject& object, std::unique_ptr<Component> component);
  void SetActive(GameObject& object, bool active);
  void SetEnabled(Component& component, bool enabled);
  void SetParent(Transform& child, Transform* parent, bool worldPositionStays);
  void DontDestroyOnLoad(GameObject& object);
  void Destroy(GameObject* object);
  void DestroyAt(GameObject* object, double due);
  void Destroy(Component* component);
  void DestroyImmediate(GameObject* object);

  // Active in the hierarchy, or, in a scene still being built, active
  // as far as its own flags and its ancestors' go (so builders can find what
  // they made).
  bool ActiveForSearch(const GameObject& object) const;
  // Live objects of the active scene and the kept ones, creation order.
  template <typename Fn>
  void ForEachLive(Fn&& fn, bool includeInactive = false);
  GameObject* Find(std::string_view nameOrPath);
  size_t liveObjectCount() const;

  void AddScene(std::string name, SceneManager::Builder builder);
  bool HasScene(std::string_view name) const;
  std::vector<std::string> SceneNames() const;
  void LoadScene(std::string_view name);
  void LoadSceneAsync(std::string_view name);
  Event<Scene&>& sceneLoaded() { return sceneLoaded_; }

  // Frame phases, in the order the engine calls them.
  void BeginFrame();
  void RunStarts();
  void FixedUpdate();
  void Update();
  void RunInvokes(double now);
  void LateUpdate();
  void EndFrame();
  bool inFrame() const { return inFrame_; }

  void Invoke(Component& owner, std::function<void()> fn, double due, double repeat);
  void CancelInvokes(const Component& owner);
  bool IsInvoking(const Component& owner) const;

  // Templates by path.
  GameObject* CreateTemplate(std::string_view path);
  GameObject* CreateUnregisteredTemplate(std::string name);
  void AddTemplateBuilder(std::string path, std::function<void(GameObject&)> builder);
  GameObject* GetTemplate(std::string_view path);
  bool HasTemplate(std::string_view path) const;

  // What the engine's systems walk (component_lists.h).
  ComponentLists& lists() { return lists_; }

  // All objects of running scenes (also destroyed ones until compaction).
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

 private:
  struct Invocation {
    Component* owner;
    std::shared_ptr<const Lifetime> ownerLife;
    std::function<void()> fn;
    double due;
    double repeat;
    uint64_t seq;
    GameObject* destroyTarget;  // for Destroy(object, delay)
    std::shared_ptr<const Lifetime> targetLife;
  };

  void UpdateActive(GameObject& object, bool parentActive);
  // Enters or removes a component on the lists kept while it is attached
  // (attached true) or while it runs (false).
  void JoinLists(Component& component, bool attached);
  void LeaveLists(Component& component, bool attached);
  void Sync(Component& component);
  void Teardown(GameObject& root);
  void TeardownTree(GameObject& node);
  void TeardownComponent(Component& component);
  void Compact();
  void LoadSceneNow(const std::string& name);
  void AddInvocation(Invocation inv);
  bool ParentActive(const GameObject& object) const;
  void Reparent(Transform& child, Transform* parent);
  void MoveSubtree(GameObject& root, Scene& scene);
  GameObject* CloneTree(const GameObject& source, Scene& scene, Transform* parent, CloneMap& map);
  std::vector<std::unique_ptr<GameObject>>& StoreOf(const Scene& scene);
  template <typename Fn>
  void ForEachComponent(Fn&& fn);

  std::unique_ptr<Scene> active_;
  Scene persistent_{"DontDestroyOnLoad"};
  Scene templates_{"Templates", true};
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<GameObject>> templateObjects_;
  std::vector<Component*> startQueue_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<Invocation> invocations_;  // sorted by (due, seq)
  uint64_t invokeSeq_ = 0;
  uint64_t nextOrder_ = 0;
  ComponentLists lists_;
  bool needsCompact_ = false;
  int walkDepth_ = 0;
  bool inFrame_ = false;
  std::string pendingLoad_;
  std::string pendingAsyncLoad_;
  std::map<std::string, SceneManager::Builder, std::less<>> builders_;
  std::map<std::string, GameObject*, std::less<>> templatePaths_;
  std::map<std::string, std::function<void(GameObject&)>, std::less<>> templateBuilders_;
  Event<Scene&> sceneLoaded_;
};

template <typename Fn>
void SceneSystem::ForEachLive(Fn&& fn, bool includeInactive) {
  ++walkDepth_;
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    if (!go->alive() || go->destroyQueued()) continue;
    if (!includeInactive && !ActiveForSearch(*go)) continue;
    if (&go->scene() != active_.get() && &go->scene() != &persistent_) continue;
    if (!fn(*go)) break;
  }
  --walkDepth_;
}

}  // namespace engine
