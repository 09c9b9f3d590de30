#pragma once
// Position, rotation and scale of a game object, and its place in the
// hierarchy.
//
// Every GameObject has exactly one Transform (it is part of the object, not
// a separate component). Local values are stored; world values are derived
// through the parent chain and cached until something above changes. Child
// order is the sibling order (creation order unless changed).

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  Transform& root();
  // worldPositionStays keeps the world pose; otherwise the local values are
  // kept and the world pose follows the new parent. Parenting under an object
  // of another scene moves the subtree into that scene. A parent that is this
  // transform or one of its descendants is refused with an error line.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  // Finds a descendant by a path of child names separated by '/'
  // ("Scores/DownScore"); inactive children are found too. The first child of
  // a matching name is taken at each step. Null when any step is missing.
  Transform* Find(std::string_view path) const;
  // Depth-first search of the whole subtree for a name (this one excluded).
  Transform* FindDeep(std::string_view name) const;
  bool IsChildOf(const Transform& other) const;  // true for other == this too
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(-1); }
  // Names from the root down, joined by '/'.
  std::string GetPath() const;

  // Local pose.
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& q);
  void SetLocalScale(const glm::vec3& s);
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World pose.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 eulerAngles() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  void SetEulerAngles(const glm::vec3& degrees);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
  // The product of the scales up the chain (exact without rotated parents).
  glm::vec3 lossyScale() const;

  glm::vec3 right() const;    // world +x of this object
  glm::vec3 up() const;       // world +y
  glm::vec3 forward() const;  // world +z

  void Translate(const glm::vec3& delta, Space space = Space::Self);
  void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
  void Rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);
  // Turns about a world axis through a world point, moving and rotating.
  void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
  // Turns so that forward points at the target; nothing when it is here.
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;  // rotation only
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
  glm::vec3 TransformVector(const glm::vec3& v) const;  // rotation and scale

  const glm::mat4& localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;

 private:
  friend class GameObject;
  friend class SceneSystem;

  void MarkDirty();
  void DetachFromParent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1};
  mutable glm::mat4 world_{1};
  mutable bool dirty_ = true;
};

}  // namespace engine
