#pragma once
// The lists of components that the engine's own systems walk every frame or
// fixed step (bodies, colliders, cameras, renderers, lights, canvases,
// particle systems), kept up to date as components start and stop running,
// so that no system has to look at every component of the scene and cast it.
//
// A component says which lists it belongs to when it is constructed
// (Component::JoinList); the scene system then enters it while it is
// enabled on an active object of a running scene (cameras: while they are
// attached to a running scene's object at all, since a camera that is
// disabled still renders once on request) and takes it out again when that
// stops or the component is torn down.
//
// Each list walks in the order the old full scan had: objects in creation
// order, and an object's components in the order they were added. Changes
// are cheap (a slot cleared, an entry queued) and applied in one ordered
// merge before the next walk, so a walk costs its own entries only and a
// change made during a walk (a body enabling another) shows in the next one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

enum class ComponentList : uint8_t {
  Rigidbodies,
  GroundPlanes,
  Colliders,
  Cameras,
  Renderers,
  Lights,
  Canvases,
  ParticleSystems,
  Count
};

inline constexpr size_t kComponentListCount = static_cast<size_t>(ComponentList::Count);

// Whether a list holds its components while they are attached (true) or
// only while they are enabled and active (false).
constexpr bool ListTracksAttached(ComponentList list) { return list == ComponentList::Cameras; }

class ComponentLists {
 public:
  ComponentLists() = default;
  ComponentLists(const ComponentLists&) = delete;
  ComponentLists& operator=(const ComponentLists&) = delete;

  void Join(Component& component, ComponentList list);
  void Leave(Component& component, ComponentList list);
  // Drops every entry (the scene system is tearing everything down).
  void Clear();

  // Calls fn(T&) for the list's current entries in scene order. T is the
  // class every member of the list derives from.
  template <typename T, typename Fn>
  void ForEach(ComponentList list, Fn&& fn);
  // The same, leaving out components whose object is queued for destruction
  // (it stays listed until the end of the frame destroys it).
  template <typename T, typename Fn>
  void ForEachLive(ComponentList list, Fn&& fn);
  size_t size(ComponentList list);

 private:
  struct List {
    std::vector<Component*> items;    // ordered; null where one left
    std::vector<Component*> pending;  // joined since the last merge
    std::vector<Component*> scratch;  // merge buffer, kept for its capacity
    size_t holes = 0;
    int walking = 0;
  };

  void Merge(List& l, ComponentList list);
  static bool SceneOrder(const Component* a, const Component* b);

  std::array<List, kComponentListCount> lists_;
};

template <typename T, typename Fn>
void ComponentLists::ForEach(ComponentList list, Fn&& fn) {
  List& l = lists_[static_cast<size_t>(list)];
  if (l.walking == 0 && (l.holes > 0 || !l.pending.empty())) Merge(l, list);
  ++l.walking;
  // By index, and rereading the entry: a callback may clear a later slot.
  for (size_t i = 0; i < l.items.size(); ++i) {
    if (Component* c = l.items[i]) fn(static_cast<T&>(*c));
  }
  --l.walking;
}

template <typename T, typename Fn>
void ComponentLists::ForEachLive(ComponentList list, Fn&& fn) {
  ForEach<T>(list, [&](T& c) {
    if (!c.gameObject().destroyQueued()) fn(c);
  });
}

}  // namespace engine
