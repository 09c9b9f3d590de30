#include "engine/scene_system.h"

#include <algorithm>
#include <typeinfo>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"

namespace engine {
namespace {

std::string_view LastPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The starting scene has no builder, so it is marked loaded by hand.
SceneSystem::SceneSystem() : active_(std::make_unique<Scene>("Untitled")) { active_->loaded_ = true; }

SceneSystem::~SceneSystem() { Shutdown(); }

void SceneSystem::Shutdown() {
  // Every running object is torn down with callbacks (which may still make
  // or destroy objects, so repeat until none is left); templates never ran.
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < objects_.size(); ++i) {
      GameObject* go = objects_[i].get();
      if (go->alive() && go->transform().parent() == nullptr) {
        Teardown(*go);
        again = true;
      }
    }
    for (size_t i = 0; i < objects_.size(); ++i) {
      if (objects_[i]->alive()) {
        Teardown(*objects_[i]);
        again = true;
      }
    }
  }
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
  startQueue_.clear();
  invocations_.clear();
  lists_.Clear();
  objects_.clear();
  for (auto& t : templateObjects_) t->MarkDead();
  templateObjects_.clear();
  templatePaths_.clear();
}

// Templates have their own list, which keeps them out of updates and searches. The other scenes,
// including the persistent one, share objects_.
std::vector<std::unique_ptr<GameObject>>& SceneSystem::StoreOf(const Scene& scene) {
  return &scene == &templates_ ? templateObjects_ : objects_;
}

// A root has no parent to ask, so its scene decides: while a scene is loading, running() is false
// and its objects stay inactive.
bool SceneSystem::ParentActive(const GameObject& object) const {
  const Transform* parent = object.transform_.parent_;
  if (parent) return parent->owner_->activeInHierarchy_;
  return object.scene_->running();
}

GameObject* SceneSystem::Create(std::string name, Transform* parent, Scene* scene) {
  Scene* target = parent ? parent->owner_->scene_ : (scene ? scene : active_.get());
  auto owned = std::make_unique<GameObject>(std::move(name));
  GameObject* go = owned.get();
  go->scene_ = target;
  go->order_ = ++nextOrder_;
  StoreOf(*target).push_back(std::move(owned));
  if (parent) Reparent(go->transform_, parent);
  go->activeInHierarchy_ = go->activeSelf_ && ParentActive(*go);
  return go;
}

Component* SceneSystem::Attach(GameObject& object, std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->owner_ = &object;
  c->order_ = ++nextOrder_;
  object.components_.push_back(std::move(component));
  if (object.scene_ != &templates_) JoinLists(*c, true);
  c->OnAttached();
  if (object.activeInHierarchy_) Sync(*c);
  return c;
}

void SceneSystem::JoinLists(Component& c, bool attached) {
  if (c.listMask_ == 0) return;
  for (size_t k = 0; k < kComponentListCount; ++k) {
    const auto list = static_cast<ComponentList>(k);
    if (ListTracksAttached(list) == attached) lists_.Join(c, list);
  }
}

void SceneSystem::LeaveLists(Component& c, bool attached) {
  if (c.listMask_ == 0) return;
  for (size_t k = 0; k < kComponentListCount; ++k) {
    const auto list = static_cast<ComponentList>(k);
    if (ListTracksAttached(list) == attached) lists_.Leave(c, list);
  }
}

void SceneSystem::Sync(Component& c) {
  GameObject& go = *c.owner_;
  if (c.destroyed_) return;
  if (!go.activeInHierarchy_) {
    if (c.activeEnabled_) {
      c.activeEnabled_ = false;
      LeaveLists(c, false);
      CancelInvokes(c);
      c.OnDisable();
    }
    return;
  }
  if (!c.awakened_) {
    c.awakened_ = true;
    c.Awake();
    if (c.destroyed_ || !go.activeInHierarchy_) return;
  }
  const bool want = c.enabled_ && go.activeInHierarchy_ && !c.destroyQueued_;
  if (want && !c.activeEnabled_) {
    c.activeEnabled_ = true;
    JoinLists(c, false);
    c.OnEnable();
    if (!c.started_ && !c.startQueued_ && c.activeEnabled_) {
      c.startQueued_ = true;
      startQueue_.push_back(&c);
    }
  } else if (!want && c.activeEnabled_) {
    c.activeEnabled_ = false;
    LeaveLists(c, false);
    CancelInvokes(c);
    c.OnDisable();
  }
}

// Works from the top down: an object's components are synced before its children, and children get
// the flag as it stands after those callbacks. The raised walkDepth_ keeps objects destroyed on
// the way in memory.
void SceneSystem::UpdateActive(GameObject& go, bool parentActive) {
  if (!go.alive()) return;
  go.activeInHierarchy_ = parentActive && go.activeSelf_ && go.scene_->running() && !go.destroyQueued_;
  ++walkDepth_;
  for (size_t i = 0; i < go.components_.size(); ++i) Sync(*go.components_[i]);
  for (size_t i = 0; i < go.transform_.children_.size(); ++i) {
    UpdateActive(*go.transform_.children_[i]->owner_, go.activeInHierarchy_);
  }
  --walkDepth_;
}

void SceneSystem::SetActive(GameObject& go, bool active) {
  if (go.activeSelf_ == active) return;
  go.activeSelf_ = active;
  UpdateActive(go, ParentActive(go));
}

void SceneSystem::SetEnabled(Component& c, bool enabled) {
  if (c.enabled_ == enabled) return;
  c.enabled_ = enabled;
  // On an inactive object the flag is only stored; Sync reads it when the object becomes active.
  if (c.owner_ && c.owner_->activeInHierarchy_) Sync(c);
}

void SceneSystem::Reparent(Transform& child, Transform* parent) {
  child.DetachFromParent();
  child.parent_ = parent;
  if (parent) parent->children_.push_back(&child);
  child.MarkDirty();
}

// Stops at a node already in the target scene, relying on the rule that a subtree lies in one
// scene.
void SceneSystem::MoveSubtree(GameObject& root, Scene& scene) {
  if (root.scene_ == &scene) return;
  root.scene_ = &scene;
  for (Transform* child : root.transform_.children_) MoveSubtree(*child->owner_, scene);
}

void SceneSystem::SetParent(Transform& child, Transform* parent, bool worldPositionStays) {
  if (parent == child.parent_) return;
  if (parent && parent->IsChildOf(child)) {
    Debug::LogError("SetParent: '" + child.owner_->name_ + "' cannot become a child of its own descendant");
    return;
  }
  if (parent && (parent->owner_->scene_ == &templates_) != (child.owner_->scene_ == &templates_)) {
    Debug::LogError("SetParent: template objects and scene objects cannot be mixed ('" + child.owner_->name_ + "')");
    return;
  }
  // The world pose has to be read before Reparent, since afterwards the same local values are
  // relative to another parent.
  const glm::vec3 worldPos = child.position();
  const glm::quat worldRot = child.rotation();
  const glm::vec3 worldScale = child.lossyScale();
  Reparent(child, parent);
  // Detaching to no parent leaves the object in its present scene.
  if (parent) MoveSubtree(*child.owner_, *parent->owner_->scene_);
  if (worldPositionStays) {
    child.SetPosition(worldPos);
    child.SetRotation(worldRot);
    // The local scale is the world scale divided by the parent's: world 6 under a parent of 2
    // gives 3. An axis where the parent's scale is 0 takes the world value unchanged, avoiding a
    // division by zero.
    const glm::vec3 parentScale = parent ? parent->lossyScale() : glm::vec3(1);
    child.SetLocalScale(glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                                  parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                                  parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z));
  }
  UpdateActive(*child.owner_, ParentActive(*child.owner_));
}

void SceneSystem::DontDestroyOnLoad(GameObject& go) {
  if (go.scene_ == &templates_) return;
  if (go.transform_.parent_) {
    Debug::LogWarning("DontDestroyOnLoad only works for root objects ('" + go.name_ + "')");
    return;
  }
  MoveSubtree(go, persistent_);
  // Kept while its scene was still being built, it was dormant with that scene;
  // the kept scene always runs, so it runs from here on.
  UpdateActive(go, true);
}

GameObject* SceneSystem::CloneTree(const GameObject& src, Scene& scene, Transform* parent, CloneMap& map) {
  auto owned = std::make_unique<GameObject>(src.name_);
  GameObject* go = owned.get();
  go->scene_ = &scene;
  go->order_ = ++nextOrder_;
  go->tag_ = src.tag_;
  go->layer_ = src.layer_;
  go->activeSelf_ = src.activeSelf_;
  go->transform_.localPosition_ = src.transform_.localPosition_;
  go->transform_.localRotation_ = src.transform_.localRotation_;
  go->transform_.localScale_ = src.transform_.localScale_;
  StoreOf(scene).push_back(std::move(owned));
  map.pairs_.emplace_back(&src, go);
  if (parent) {
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
  }
  for (const auto& c : src.components_) {
    if (c->destroyQueued_) continue;
    const Component& original = *c;
    std::unique_ptr<Component> copy = original.Clone();
    const Component* made = copy.get();
    if (!made || typeid(*made) != typeid(original)) {
      Debug::LogError(std::string("Instantiate: component ") + typeid(original).name() + " on '" + src.name_ +
                      "' does not copy itself (Clone must be overridden)");
      if (!copy) continue;
    }
    copy->owner_ = go;
    copy->order_ = ++nextOrder_;
    if (&scene != &templates_) JoinLists(*copy, true);
    map.pairs_.emplace_back(c.get(), copy.get());
    go->components_.push_back(std::move(copy));
  }
  for (const Transform* child : src.transform_.children_) {
    if (child->owner_->destroyQueued_) continue;
    CloneTree(*child->owner_, scene, &go->transform_, map);
  }
  return go;
}

GameObject* SceneSystem::Instantiate(const GameObject& original, Transform* parent, const glm::vec3* position,
                                     const glm::quat* rotation) {
  if (!original.alive()) {
    Debug::LogError("Instantiate: the original object was destroyed");
    return nullptr;
  }
  Scene& scene = parent ? *parent->owner_->scene_ : *active_;
  if (&scene == &templates_) {
    Debug::LogError("Instantiate: cannot copy into the template store");
    return nullptr;
  }
  CloneMap map;
  ++walkDepth_;
  // The copy is made without a parent and attached later. If parent lies inside original,
  // attaching now would add the copy to a child list that CloneTree is still walking.
  GameObject* root = CloneTree(original, scene, nullptr, map);
  root->name_ += "(Clone)";
  // Puts the pairs in order of source pointer before the map is handed to the first hook.
  std::sort(map.pairs_.begin(), map.pairs_.end());
  // Hooks first, then activation: components see fixed references in Awake.
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    for (auto& c : go->components_) c->OnCloned(map);
    for (Transform* child : go->transform_.children_) stack.push_back(child->owner_);
  }
  if (parent) Reparent(root->transform_, parent);
  // Position and rotation are world values, so they are set after the parent is known.
  if (position) root->transform_.SetPosition(*position);
  if (rotation) root->transform_.SetRotation(*rotation);
  --walkDepth_;
  UpdateActive(*root, ParentActive(*root));
  return root;
}

void SceneSystem::TeardownComponent(Component& c) {
  if (c.destroyed_) return;
  if (c.activeEnabled_) {
    c.activeEnabled_ = false;
    LeaveLists(c, false);
    CancelInvokes(c);
    c.OnDisable();
  }
  c.destroyed_ = true;
  LeaveLists(c, true);
  LeaveLists(c, false);
  if (c.awakened_) c.OnDestroy();
  c.MarkDead();
}

// Runs the callbacks of a node and then of its children, and marks the node dead last. Memory
// stays allocated until Compact, so pointers held further up the call stack remain usable.
void SceneSystem::TeardownTree(GameObject& node) {
  if (!node.alive()) return;
  ++walkDepth_;
  node.destroyQueued_ = true;
  node.activeInHierarchy_ = false;
  for (size_t i = 0; i < node.components_.size(); ++i) TeardownComponent(*node.components_[i]);
  // Children stay linked while the walk runs (a detaching child would shift
  // the list under the index); the whole subtree is freed together.
  for (size_t i = 0; i < node.transform_.children_.size(); ++i) TeardownTree(*node.transform_.children_[i]->owner_);
  --walkDepth_;
  node.MarkDead();
  needsCompact_ = true;
}

void SceneSystem::Teardown(GameObject& root) {
  if (!root.alive()) return;
  TeardownTree(root);
  // A dead parent is going away with its own subtree, so only a living one needs its child list
  // corrected.
  if (root.transform_.parent_ && root.transform_.parent_->owner_->alive()) root.transform_.DetachFromParent();
}

void SceneSystem::Destroy(GameObject* go) {
  if (!go || !go->alive()) return;
  if (go->scene_ == &templates_) {
    Debug::LogError("Destroy: '" + go->name_ + "' is a template");
    return;
  }
  if (go->destroyQueued_) return;
  // Marked now so that searches and updates skip it for the rest of the
  // frame; callbacks run at the end of the frame.
  std::vector<GameObject*> stack{go};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->destroyQueued_ = true;
    for (Transform* child : g->transform_.children_) stack.push_back(child->owner_);
  }
  // Only the top object is queued, since Teardown takes its children along. A child queued earlier
  // may be dead when its turn comes, and Teardown then returns at once.
  destroyQueue_.push_back(go);
  // Between frames no EndFrame is due soon, so the destroy is carried out here unless a walk is
  // running.
  if (!inFrame_ && walkDepth_ == 0) EndFrame();
}

void SceneSystem::DestroyAt(GameObject* go, double due) {
  if (!go || !go->alive()) return;
  Invocation inv{};
  inv.owner = nullptr;
  inv.due = due;
  inv.repeat = 0;
  inv.destroyTarget = go;
  // The lifetime record can still be asked after the object is freed, so RunInvokes tests it
  // before touching the pointer.
  inv.targetLife = go->lifetime();
  AddInvocation(std::move(inv));
}

void SceneSystem::Destroy(Component* c) {
  if (!c || !c->alive() || c->destroyQueued_) return;
  c->destroyQueued_ = true;
  componentDestroyQueue_.push_back(c);
  if (!inFrame_ && walkDepth_ == 0) EndFrame();
}

void SceneSystem::DestroyImmediate(GameObject* go) {
  if (!go || !go->alive()) return;
  if (go->scene_ == &templates_) {
    go->MarkDead();
    for (Transform* child : go->transform_.children_) DestroyImmediate(child->owner_);
    if (go->transform_.parent_) go->transform_.DetachFromParent();
    for (auto it = templatePaths_.begin(); it != templatePaths_.end();) {
      it = it->second == go ? templatePaths_.erase(it) : std::next(it);
    }
    needsCompact_ = true;
    if (walkDepth_ == 0) Compact();
    return;
  }
  // Callbacks run inside this call; just the freeing waits if a walk is under way.
  Teardown(*go);
  if (walkDepth_ == 0) Compact();
}

void SceneSystem::Compact() {
  // When a walk is running needsCompact_ stays set, so a later call does the work.
  if (walkDepth_ > 0 || !needsCompact_) return;
  needsCompact_ = false;
  auto dead = [](const std::unique_ptr<GameObject>& g) { return !g->alive(); };
  // Pending starts and delayed calls must not keep pointers to freed parts.
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), [](Component* c) { return !c->alive(); }),
                    startQueue_.end());
  for (auto& g : objects_) {
    if (!g->alive()) {
      // Children of a freed object are freed in the same pass; drop links
      // so no destructor reaches a freed neighbour.
      g->transform_.children_.clear();
      g->transform_.parent_ = nullptr;
    }
  }
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), dead), objects_.end());
  for (auto& g : templateObjects_) {
    if (!g->alive()) {
      g->transform_.children_.clear();
      g->transform_.parent_ = nullptr;
    }
  }
  templateObjects_.erase(std::remove_if(templateObjects_.begin(), templateObjects_.end(), dead),
                         templateObjects_.end());
}

// While a scene loads, its objects are not yet active in the hierarchy. Their own flags and those
// of their ancestors are checked instead, which lets a builder find what it has made.
bool SceneSystem::ActiveForSearch(const GameObject& go) const {
  if (go.activeInHierarchy_) return true;
  if (!go.scene_->loading_) return false;
  for (const Transform* t = &go.transform_; t; t = t->parent_) {
    if (!t->owner_->activeSelf_) return false;
  }
  return true;
}

// A name without a slash matches an object at any depth. "Tank/Turret/Gun" looks for a root "Tank"
// and asks its transform for "Turret/Gun"; if that fails, the next root of the same name is tried.
GameObject* SceneSystem::Find(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) {
    GameObject* found = nullptr;
    ForEachLive([&](GameObject& go) {
      if (go.name_ != path) return true;
      found = &go;
      return false;
    });
    return found;
  }
  const std::string_view rootName = path.substr(0, slash);
  const std::string_view rest = path.substr(slash + 1);
  GameObject* found = nullptr;
  ForEachLive([&](GameObject& go) {
    if (go.transform_.parent_ || go.name_ != rootName) return true;
    Transform* t = go.transform_.Find(rest);
    if (t && ActiveForSearch(*t->owner_) && !t->owner_->destroyQueued_) {
      found = t->owner_;
      return false;
    }
    return true;
  });
  return found;
}

size_t SceneSystem::liveObjectCount() const {
  size_t n = 0;
  for (const auto& g : objects_) n += g->alive() && !g->destroyQueued_ ? 1 : 0;
  return n;
}

void SceneSystem::AddScene(std::string name, SceneManager::Builder builder) {
  builders_[std::move(name)] = std::move(builder);
}

bool SceneSystem::HasScene(std::string_view name) const { return builders_.find(name) != builders_.end(); }

std::vector<std::string> SceneSystem::SceneNames() const {
  std::vector<std::string> names;
  for (const auto& entry : builders_) names.push_back(entry.first);
  return names;
}

void SceneSystem::LoadScene(std::string_view name) {
  if (!HasScene(name)) {
    Debug::LogError("Scene '" + std::string(name) + "' is not registered");
    return;
  }
  if (inFrame_ || walkDepth_ > 0) {
    // One name is kept, so the last of several calls in a frame wins.
    pendingLoad_ = std::string(name);
    return;
  }
  LoadSceneNow(std::string(name));
}

void SceneSystem::LoadSceneAsync(std::string_view name) {
  if (!HasScene(name)) {
    Debug::LogError("Scene '" + std::string(name) + "' is not registered");
    return;
  }
  pendingAsyncLoad_ = std::string(name);
}

// Replaces the active scene in a fixed order: tear down the old objects, free them, build the new
// ones inactive, then wake them and raise sceneLoaded. The caller must not be inside a walk, or
// Compact would free nothing.
void SceneSystem::LoadSceneNow(const std::string& name) {
  const auto builder = builders_.find(name);
  if (builder == builders_.end()) return;
  // Objects made by OnDestroy callbacks of the old scene belong to it too,
  // so tear down until nothing of it is left.
  Scene* old = active_.get();
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < objects_.size(); ++i) {
      GameObject* go = objects_[i].get();
      if (go->alive() && go->scene_ == old) {
        Teardown(*go);
        again = true;
      }
    }
  }
  destroyQueue_.clear();
  componentDestroyQueue_.erase(
      std::remove_if(componentDestroyQueue_.begin(), componentDestroyQueue_.end(),
                     [](Component* c) { return !c->alive(); }),
      componentDestroyQueue_.end());
  // Delayed calls of torn-down components were cancelled on disable; delayed
  // destroys of torn-down objects are dropped here.
  invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                    [](const Invocation& inv) {
                                      return inv.destroyTarget && !inv.targetLife->alive;
                                    }),
                     invocations_.end());
  Compact();
  auto scene = std::make_unique<Scene>(name);
  scene->loading_ = true;
  // This assignment frees the old Scene, so the objects pointing to it had to be freed by Compact
  // first.
  active_ = std::move(scene);
  Scene& current = *active_;
  builder->second(current);
  // Must be cleared before UpdateActive, which keeps objects inactive while the scene is not
  // running.
  current.loading_ = false;
  current.loaded_ = true;
  std::vector<GameObject*> roots;
  // Roots are collected before the first Awake. Objects created by those callbacks activate on
  // their own, as the scene is running by then.
  current.GetRootGameObjects(roots);
  for (GameObject* root : roots) UpdateActive(*root, true);
  sceneLoaded_.Invoke(current);
}

void SceneSystem::BeginFrame() {
  inFrame_ = true;
  if (!pendingAsyncLoad_.empty()) {
    std::string name = std::move(pendingAsyncLoad_);
    // Cleared before the load, so a LoadSceneAsync made by the new scene's callbacks is kept for
    // the next frame.
    pendingAsyncLoad_.clear();
    // Lowered so that the load behaves as it does between frames: outside a walk, a Destroy made
    // by the builder takes effect at once.
    inFrame_ = false;
    LoadSceneNow(name);
    inFrame_ = true;
  }
}

void SceneSystem::RunStarts() {
  ++walkDepth_;
  // Starts may enable further components; those start in this pass too.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    // Cleared even if the component is skipped below: one that was disabled before its Start is
    // then queued again when it is next enabled.
    c->startQueued_ = false;
    if (!c->alive() || c->destroyed_ || c->started_ || !c->activeEnabled_) continue;
    c->started_ = true;
    c->Start();
  }
  startQueue_.clear();
  --walkDepth_;
}

// Indexes are used because a callback may add objects or components and move the lists. Added ones
// can be reached in the same pass, but started_ is still false and they wait for RunStarts.
template <typename Fn>
void SceneSystem::ForEachComponent(Fn&& fn) {
  ++walkDepth_;
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    if (!go->activeInHierarchy_ || go->destroyQueued_) continue;
    for (size_t k = 0; k < go->components_.size(); ++k) {
      Component* c = go->components_[k].get();
      if (c->activeEnabled_ && c->started_ && !c->destroyQueued_) fn(*c);
      if (!go->activeInHierarchy_) break;
    }
  }
  --walkDepth_;
}

void SceneSystem::FixedUpdate() {
  ForEachComponent([](Component& c) { c.FixedUpdate(); });
}

void SceneSystem::Update() {
  ForEachComponent([](Component& c) { c.Update(); });
}

void SceneSystem::LateUpdate() {
  ForEachComponent([](Component& c) { c.LateUpdate(); });
}

void SceneSystem::AddInvocation(Invocation inv) {
  inv.seq = ++invokeSeq_;
  auto pos = std::upper_bound(invocations_.begin(), invocations_.end(), inv, [](const Invocation& a, const Invocation& b) {
    return a.due < b.due || (a.due == b.due && a.seq < b.seq);
  });
  invocations_.insert(pos, std::move(inv));
}

void SceneSystem::Invoke(Component& owner, std::function<void()> fn, double due, double repeat) {
  Invocation inv{};
  inv.owner = &owner;
  inv.ownerLife = owner.lifetime();
  inv.fn = std::move(fn);
  inv.due = due;
  inv.repeat = repeat;
  inv.destroyTarget = nullptr;
  AddInvocation(std::move(inv));
}

// Sync and TeardownComponent call this before OnDisable, so deactivating a component drops its
// delayed and repeating calls.
void SceneSystem::CancelInvokes(const Component& owner) {
  invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                    [&](const Invocation& inv) { return inv.owner == &owner; }),
                     invocations_.end());
}

bool SceneSystem::IsInvoking(const Component& owner) const {
  for (const Invocation& inv : invocations_) {
    if (inv.owner == &owner) return true;
  }
  return false;
}

void SceneSystem::RunInvokes(double now) {
  ++walkDepth_;
  while (!invocations_.empty() && invocations_.front().due <= now) {
    // The entry is moved out and erased first, because fn may add or cancel calls and so shift the
    // list.
    Invocation inv = std::move(invocations_.front());
    invocations_.erase(invocations_.begin());
    if (inv.destroyTarget) {
      if (inv.targetLife->alive) Destroy(inv.destroyTarget);
      continue;
    }
    if (!inv.ownerLife->alive || !inv.owner->activeEnabled_) continue;
    if (inv.repeat > 0) {
      // The repeat is queued before fn runs, so fn can cancel it. Its time counts from the old due
      // time, not from now: due 1.0, repeat 0.5 and now 2.1 gives runs for 1.0, 1.5 and 2.0, and
      // 2.5 stays queued.
      Invocation next = inv;
      next.due = inv.due + inv.repeat;
      AddInvocation(std::move(next));
    }
    inv.fn();
  }
  --walkDepth_;
}

// The raised walkDepth_ makes a Destroy from a callback join the queue instead of starting a
// nested EndFrame; the index loop over destroyQueue_ then reaches objects added while it runs.
void SceneSystem::EndFrame() {
  ++walkDepth_;
  for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
    Component* c = componentDestroyQueue_[i];
    if (!c->alive()) continue;
    TeardownComponent(*c);
  }
  for (size_t i = 0; i < destroyQueue_.size(); ++i) Teardown(*destroyQueue_[i]);
  destroyQueue_.clear();
  --walkDepth_;
  // Frees the queued components. This comes before Compact because an owner torn down above is
  // still in memory until then.
  for (Component* c : componentDestroyQueue_) {
    GameObject* owner = c->owner_;
    if (!owner) continue;
    auto& list = owner->components_;
    startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), c), startQueue_.end());
    list.erase(std::remove_if(list.begin(), list.end(), [&](const std::unique_ptr<Component>& p) { return p.get() == c; }),
               list.end());
  }
  componentDestroyQueue_.clear();
  needsCompact_ = true;
  Compact();
  // Lowered before a pending load, which then runs as if between frames.
  inFrame_ = false;
  if (!pendingLoad_.empty()) {
    std::string name = std::move(pendingLoad_);
    pendingLoad_.clear();
    LoadSceneNow(name);
  }
}

// Replacing a path only redirects its entry; the earlier root stays in the template store.
GameObject* SceneSystem::CreateTemplate(std::string_view path) {
  GameObject* root = Create(std::string(LastPart(path)), nullptr, &templates_);
  auto it = templatePaths_.find(path);
  if (it != templatePaths_.end()) {
    it->second = root;
  } else {
    templatePaths_.emplace(std::string(path), root);
  }
  return root;
}

GameObject* SceneSystem::CreateUnregisteredTemplate(std::string name) {
  return Create(std::move(name), nullptr, &templates_);
}

void SceneSystem::AddTemplateBuilder(std::string path, std::function<void(GameObject&)> builder) {
  templateBuilders_[std::move(path)] = std::move(builder);
}

// Returns the living template or builds it on demand; null means the path has neither.
// CreateTemplate registers the root before the builder runs, so a builder that asks for its own
// path gets the unfinished root instead of recursing.
GameObject* SceneSystem::GetTemplate(std::string_view path) {
  auto it = templatePaths_.find(path);
  if (it != templatePaths_.end() && it->second->alive()) return it->second;
  auto b = templateBuilders_.find(path);
  if (b == templateBuilders_.end()) return nullptr;
  GameObject* root = CreateTemplate(path);
  b->second(*root);
  return root;
}

// Also true for a builder that has not run yet.
bool SceneSystem::HasTemplate(std::string_view path) const {
  return templatePaths_.count(path) > 0 || templateBuilders_.count(path) > 0;
}

}  // namespace engine
