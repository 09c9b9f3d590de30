#pragma once
// The scene-wide pool of engine objects: every copy of a template made in a
// scene, reused once it is released.
//
// A released copy is only deactivated; it stays in its template's list and is
// handed out again by the next acquisition of that template. Copies are never
// destroyed by the pool and die with their scene, so a template ends up with as
// many copies as were ever in use at one time. A copy that something else
// destroyed is dropped from its list when the walk meets it.
//
// The free-copy search is a linear walk of the template's list.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

class MyPool : public engine::ComponentOf<MyPool> {
 public:
  // Template instance id -> every copy of it, in creation order.
  std::unordered_map<int32_t, std::vector<engine::WeakRef<engine::GameObject>>> _pool;
  // Looks texts up without making a key text (releases happen every frame).
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // Template name -> its instance id; checks releases.
  std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>> _debugName;

  // The pool of the current scene; null when the scene has none.
  static MyPool* Instance();

  // Instance().GetPooledObject(template). Null, with an error line, when the
  // scene has no pool or no template is given.
  static engine::GameObject* Instantiate(const engine::GameObject* original);
  // The same, then placed at a world position and rotation (it is active
  // before it is placed).
  static engine::GameObject* Instantiate(const engine::GameObject* original, const glm::vec3& position,
                                         const glm::quat& rotation);
  // Instance().Release(object).
  static void Destroy(engine::GameObject* object);

  engine::GameObject* Acquire(const engine::GameObject* original);
  engine::GameObject* Acquire(const engine::GameObject* original, const glm::vec3& position,
                              const glm::quat& rotation);
  // The first copy of original that is not active in the hierarchy, activated;
  // a new copy when all are in use.
  engine::GameObject* GetPooledObject(const engine::GameObject* original);
  // Deactivates the object; logs ">>>>> not pooled object: " with its name
  // when no template of that name (every "(Clone)" removed) was pooled here.
  void Release(engine::GameObject* object);

 protected:
  void Awake() override;

 private:
  static inline engine::WeakRef<MyPool> _instance;
};
