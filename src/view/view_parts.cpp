/*
 * Finds parts and templates for the views and guards their optional pieces: the spawn and play
 * functions do nothing on a null object. Effect keeps a small table shared by all views in front
 * of Res::GetTemplate, filled from the front, so the first empty entry ends its search.
 */
#include "view/view_parts.h"

#include <array>
#include <string_view>

#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "view/my_pool.h"
#include "view/res.h"

namespace view_parts {
namespace {

struct CachedEffect {
  // Kept as a pointer and compared by address, so the text must outlive the table, and equal texts
  // at two addresses take two entries.
  const char* name = nullptr;
  engine::WeakRef<engine::GameObject> original;
};

// Room for every Str name; a name beyond it is simply not remembered.
std::array<CachedEffect, 32> cache;

}  // namespace

engine::GameObject* Effect(const char* strName) {
  CachedEffect* slot = nullptr;
  for (CachedEffect& entry : cache) {
    if (entry.name == strName) {
      if (engine::GameObject* found = entry.original.Get()) return found;
      slot = &entry;
      break;
    }
    if (entry.name == nullptr) {
      slot = &entry;
      break;
    }
  }
  engine::GameObject* found = Res::GetTemplate(strName);
  // A missing template is not remembered, so the next request asks Res again. An entry whose
  // object is gone is refilled in place.
  if (slot != nullptr && found != nullptr) {
    slot->name = strName;
    slot->original = found;
  }
  return found;
}

engine::Animator* FindAnimator(engine::GameObject& object) {
  return object.GetComponentInChildren<engine::Animator>(true);
}

engine::GameObject* Child(engine::GameObject& object, const char* path) {
  engine::Transform* t = ChildTransform(object, path);
  return t != nullptr ? &t->gameObject() : nullptr;
}

engine::Transform* ChildTransform(engine::GameObject& object, const char* path) {
  if (engine::Transform* t = object.transform().Find(path)) return t;
  // Only a single name is searched deeper; a path such as "Body/FirePoint" that Find misses gives
  // null.
  return std::string_view(path).find('/') == std::string_view::npos ? object.transform().FindDeep(path) : nullptr;
}

void SpawnAt(engine::GameObject* effect, const engine::Transform* at) {
  if (effect == nullptr || at == nullptr) return;
  MyPool::Instantiate(effect, at->position(), at->rotation());
}

void PlayOutOfStep(engine::Animator* anim, const char* state) {
  if (anim != nullptr) anim->Play(state, -1, engine::Random::Range(0.0f, 1.0f));
}

void Play(engine::Animator* anim, const char* state) {
  if (anim != nullptr) anim->Play(state);
}

}  // namespace view_parts
