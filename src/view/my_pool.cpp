/*
 * Hands out copies of templates and takes them back by switching them on and off. The static calls
 * find the scene's pool through the instance set in Awake and pass on to the member functions,
 * where GetPooledObject does the search. No in-use flag exists: a copy counts as free when it is
 * inactive in the hierarchy, so deactivating one by other means also frees it.
 */
#include "view/my_pool.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace {

// The name without the "(Clone)" suffixes that copies of copies pile up;
// false when "(Clone)" also stands elsewhere in it.
bool StripCloneSuffixes(std::string_view& name) {
  static constexpr std::string_view kClone = "(Clone)";
  // "Smoke(Clone)(Clone)" becomes "Smoke" by shortening the view, without building a new string.
  while (name.size() >= kClone.size() && name.substr(name.size() - kClone.size()) == kClone) {
    name.remove_suffix(kClone.size());
  }
  // "A(Clone)B(Clone)" ends here as "A(Clone)B" and returns false, which sends Release to
  // WithoutClone and the name "AB".
  return name.find(kClone) == std::string_view::npos;
}

std::string WithoutClone(std::string name) {
  static constexpr std::string_view kClone = "(Clone)";
  for (std::size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at)) {
    name.erase(at, kClone.size());
  }
  return name;
}

}  // namespace

void MyPool::Awake() { _instance = this; }

MyPool* MyPool::Instance() { return _instance.Get(); }

engine::GameObject* MyPool::Instantiate(const engine::GameObject* original) {
  MyPool* pool = Instance();
  if (pool == nullptr) {
    engine::Debug::LogError(">>>>> no MyPool in the scene");
    return nullptr;
  }
  return pool->GetPooledObject(original);
}

engine::GameObject* MyPool::Instantiate(const engine::GameObject* original, const glm::vec3& position,
                                        const glm::quat& rotation) {
  MyPool* pool = Instance();
  if (pool == nullptr) {
    engine::Debug::LogError(">>>>> no MyPool in the scene");
    return nullptr;
  }
  return pool->Acquire(original, position, rotation);
}

void MyPool::Destroy(engine::GameObject* object) {
  MyPool* pool = Instance();
  if (pool == nullptr) {
    engine::Debug::LogError(">>>>> no MyPool in the scene");
    return;
  }
  pool->Release(object);
}

engine::GameObject* MyPool::Acquire(const engine::GameObject* original) { return GetPooledObject(original); }

engine::GameObject* MyPool::Acquire(const engine::GameObject* original, const glm::vec3& position,
                                    const glm::quat& rotation) {
  engine::GameObject* copy = GetPooledObject(original);
  if (copy != nullptr) copy->transform().SetPositionAndRotation(position, rotation);
  return copy;
}

engine::GameObject* MyPool::GetPooledObject(const engine::GameObject* original) {
  if (original == nullptr) {
    engine::Debug::LogError(">>>>> MyPool: no template");
    return nullptr;
  }
  const int32_t key = original->GetInstanceID();
  auto found = _pool.find(key);
  if (found == _pool.end()) {
    found = _pool.emplace(key, std::vector<engine::WeakRef<engine::GameObject>>()).first;
    // When two templates share a name, emplace keeps the first id; Release only asks whether the
    // name is present.
    _debugName.emplace(original->name(), key);
  }
  std::vector<engine::WeakRef<engine::GameObject>>& copies = found->second;
  for (std::size_t i = 0; i < copies.size();) {
    engine::GameObject* copy = copies[i].Get();
    if (copy == nullptr || copy->destroyQueued()) {
      // The erase moves the next copy into slot i, so i must not advance here.
      copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // A copy under an inactive parent also passes this test, so holders should detach a copy
    // before releasing it.
    if (!copy->activeInHierarchy()) {
      copy->SetActive(true);
      return copy;
    }
    ++i;
  }
  engine::GameObject* copy = engine::GameObject::Instantiate(*original);
  // A template may itself be inactive, and its copy would then start inactive and look free to the
  // next caller.
  copy->SetActive(true);
  copies.emplace_back(copy);
  return copy;
}

void MyPool::Release(engine::GameObject* object) {
  if (object == nullptr) return;
  // Deactivation comes before the name check, so an object unknown to the pool is switched off too
  // and the error is only logged.
  object->SetActive(false);
  std::string_view name = object->name();
  const bool pooled = StripCloneSuffixes(name) ? _debugName.find(name) != _debugName.end()
                                               : _debugName.count(WithoutClone(object->name())) != 0;
  if (!pooled) {
    engine::Debug::LogError(">>>>> not pooled object: " + object->name());
  }
}
