/*
 * World-space setters convert their argument into the parent's space and end in a local setter,
 * which marks the cached matrices of the whole subtree stale; the next read rebuilds them,
 * ancestors first. Rotation and lossy scale bypass that cache and are composed up the chain on
 * each call. Reparenting is handed to the scene system. The parent links must stay free of cycles,
 * since the walks up and down have no other end.
 */
#include "engine/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene_system.h"
#include "engine/engine.h"

namespace engine {

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  Engine::Current().scenes().SetParent(*this, parent, worldPositionStays);
}

// Only unlinks the two sides. The cached matrix is not marked stale here, so the caller has to see
// to that when the world pose is to change.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

// Empty parts are skipped, so "A//B" equals "A/B" and an empty path returns this transform. There
// is no backtracking: if the first "A" has no "B", a second "A" is not tried.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (const Transform* child : current->children_) {
      if (child->owner_->name() == part && !child->owner_->destroyQueued()) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

// All direct children are compared before any is entered, so a direct child wins over a deeper
// match under an earlier sibling. An object queued for destruction is not returned, but its
// children are still searched.
Transform* Transform::FindDeep(std::string_view name) const {
  for (const Transform* child : children_) {
    if (child->owner_->name() == name && !child->owner_->destroyQueued()) return const_cast<Transform*>(child);
  }
  for (const Transform* child : children_) {
    if (Transform* t = child->FindDeep(name)) return t;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // The index counts positions after the removal: in A, B, C, moving A to 2 leaves B, C and
  // inserts at the end, giving B, C, A. Negative or too large values mean last.
  if (index < 0 || index > static_cast<int>(s.size())) index = static_cast<int>(s.size());
  s.insert(s.begin() + index, this);
}

std::string Transform::GetPath() const {
  std::string path = owner_->name();
  for (const Transform* t = parent_; t; t = t->parent_) path = t->owner_->name() + "/" + path;
  return path;
}

void Transform::MarkDirty() {
  // A dirty transform always has a dirty subtree: reading any descendant
  // cleans its whole chain of ancestors first.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const glm::quat& q) {
  // Normalizing here keeps rounding from building up when Rotate multiplies onto the stored value
  // again and again.
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

void Transform::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  MarkDirty();
}

glm::vec3 Transform::localEulerAngles() const { return EulerAngles(localRotation_); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(Euler(degrees)); }

const glm::mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    // Scale applies first, then rotation, then translation. With scale 2, a 90 degree turn about y
    // and position (1, 0, 0), the point (0, 0, 1) becomes (0, 0, 2), (2, 0, 0), then (3, 0, 0).
    glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_);
    local = glm::scale(local, localScale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

// Needs non-zero scales all the way up the chain; a zero scale leaves the matrix without an
// inverse.
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }

// Composed from the quaternions rather than read out of the matrix, where scale is mixed into the
// axes.
glm::quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

glm::vec3 Transform::eulerAngles() const { return EulerAngles(rotation()); }

void Transform::SetPosition(const glm::vec3& p) {
  // Under a parent at (5, 0, 0) with scale 2, the world point (9, 0, 0) is stored as local (2, 0,
  // 0).
  SetLocalPosition(parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1)) : p);
}

void Transform::SetRotation(const glm::quat& q) {
  // World rotation is parent times local, so the parent's inverse has to stand on the left.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(Euler(degrees)); }

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  SetPosition(p);
  SetRotation(q);
}

glm::vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }

void Transform::Translate(const glm::vec3& delta, Space space) {
  // A Self delta is rotated but not scaled: one unit moves the object one world unit even at scale
  // 2.
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
  const glm::quat q = Euler(eulerDegrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::Rotate(const glm::vec3& axis, float degrees, Space space) {
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * AngleAxis(degrees, axis));
  } else {
    SetRotation(AngleAxis(degrees, axis) * rotation());
  }
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
  const glm::quat q = AngleAxis(degrees, axis);
  const glm::vec3 p = position();
  // Turning (3, 0, 0) by 180 degrees about y through (1, 0, 0) rotates the offset (2, 0, 0) to
  // (-2, 0, 0) and lands on (-1, 0, 0).
  SetPosition(point + q * (p - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  const glm::vec3 dir = target - position();
  if (glm::length(dir) <= 1e-12f) return;
  SetRotation(LookRotation(dir, worldUp));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }

glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
  // The zero w leaves translation out, so moving the object does not change the result.
  return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0));
}

}  // namespace engine
