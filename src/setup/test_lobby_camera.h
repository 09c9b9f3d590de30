#pragma once
// The stage editor's taps: a press that goes down and up without becoming a
// drag or a pinch of the view (DeploymentView, on the same camera) places
// or removes a unit at the point where it first touched, on release. A
// press that starts over a widget is left to the widget; the right mouse
// button removes the unit under the pointer. The camera itself, its
// framing, zoom and pan are the shared deployment view's.
#include <optional>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Camera;
}  // namespace engine

class DeploymentView;

class TestLobbyCamera : public engine::ComponentOf<TestLobbyCamera> {
 public:
  enum class STATUS { NONE = 0, DOWN = 1, SCROLL = 2 };

  engine::WeakRef<engine::Camera> _camera;
  STATUS _status = STATUS::NONE;
  glm::vec3 _unitPos{0};
  float THRESHOLD = 0;

  // The ground point under screen point input (terrain layer only).
  bool GetMousePosition(const glm::vec2& input, glm::vec3& res) const;

 protected:
  void Start() override;
  void Update() override;

 private:
  std::optional<glm::vec2> press_;
  std::optional<glm::vec2> rightDown_;
};
