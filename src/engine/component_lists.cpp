#include "engine/component_lists.h"

#include <algorithm>

#include "engine/game_object.h"

namespace engine {
bool ComponentLists::SceneOrder(const Component* a, const Component* b) {
  const uint64_t oa = a->gameObject().creationOrder(), ob = b->gameObject().creationOrder();
  if (oa != ob) return oa < ob;
  return a->order_ < b->order_;
}

void ComponentLists::Join(Component& c, ComponentList list) {
  const size_t k = static_cast<size_t>(list);
  if (!c.OnList(list) || c.listSlots_[k] != -1) return;
  List& l = lists_[k];
  c.listSlots_[k] = -2 - static_cast<int32_t>(l.pending.size());
  l.pending.push_back(&c);
}

void ComponentLists::Leave(Component& c, ComponentList list) {
  const size_t k = static_cast<size_t>(list);
  const int32_t slot = c.listSlots_[k];
  if (slot == -1) return;
  List& l = lists_[k];
  if (slot >= 0) {
    l.items[static_cast<size_t>(slot)] = nullptr;
    ++l.holes;
  } else {
    l.pending[static_cast<size_t>(-2 - slot)] = nullptr;
  }
  c.listSlots_[k] = -1;
}

void ComponentLists::Clear() {
  for (size_t k = 0; k < lists_.size(); ++k) {
    List& l = lists_[k];
    for (Component* c : l.items) {
      if (c) c->listSlots_[k] = -1;
    }
    for (Component* c : l.pending) {
      if (c) c->listSlots_[k] = -1;
    }
    l.items.clear();
    l.pending.clear();
    l.holes = 0;
  }
}

size_t ComponentLists::size(ComponentList list) {
  List& l = lists_[static_cast<size_t>(list)];
  if (l.walking == 0 && (l.holes > 0 || !l.pending.empty())) Merge(l, list);
  return l.items.size() - l.holes;
}

void ComponentLists::Merge(List& l, ComponentList list) {
  const size_t k = static_cast<size_t>(list);
  // Joins are mostly in scene order already (a copy's parts are attached in
  // order), so the sort is usually a check.
  l.pending.erase(std::remove(l.pending.begin(), l.pending.end(), nullptr), l.pending.end());
  if (!std::is_sorted(l.pending.begin(), l.pending.end(), SceneOrder)) {
    std::sort(l.pending.begin(), l.pending.end(), SceneOrder);
  }
  l.scratch.clear();
  // The two buffers trade places at every merge. Storage is taken only when
  // the list outgrows them, by half again at least and for both at once, so
  // that merges of a list that does not grow (members leaving and coming
  // back, as pooled copies do) take none.
  const size_t need = l.items.size() - l.holes + l.pending.size();
  if (l.scratch.capacity() < need) l.scratch.reserve(std::max(need, l.scratch.capacity() + l.scratch.capacity() / 2));
  size_t p = 0;
  for (Component* c : l.items) {
    if (!c) continue;
    while (p < l.pending.size() && SceneOrder(l.pending[p], c)) l.scratch.push_back(l.pending[p++]);
    l.scratch.push_back(c);
  }
  while (p < l.pending.size()) l.scratch.push_back(l.pending[p++]);
  l.items.swap(l.scratch);
  if (l.scratch.capacity() < l.items.capacity()) l.scratch.reserve(l.items.capacity());
  l.pending.clear();
  l.holes = 0;
  for (size_t i = 0; i < l.items.size(); ++i) l.items[i]->listSlots_[k] = static_cast<int32_t>(i);
}

}  // namespace engine
