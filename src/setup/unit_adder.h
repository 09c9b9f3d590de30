#pragma once
// Turns a press on the battlefield into a placement point for the scene's
// manager (the lobby, the custom battle).
//
// The placement is judged where the pointer went down; a press that moved
// by a hundredth of the screen's width or more, or that the deployment view
// took as a drag or a pinch, pans the view and places nothing. The ray from the camera through the press position hits
// the ground (layer 8) or a placed unit's pick box (layer 9). A ground hit
// sends that point, a unit hit sends the unit's own position, which lies in
// its square and so removes it. A press that starts over a widget is left to
// the widget. The right mouse button removes the unit under the pointer
// without needing a selected card.
#include <optional>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

// What a scene's manager offers the placement input.
class IUnitAdder {
 public:
  virtual ~IUnitAdder() = default;
  // Place or remove at an engine point (x, 0, z).
  virtual void AddUnit(const glm::vec3& point) = 0;
  // Remove the placed unit whose square holds point; false when none does.
  virtual bool RemoveUnit(const glm::vec3& point) {
    (void)point;
    return false;
  }
};

class UnitAdder : public engine::ComponentOf<UnitAdder> {
 public:
  // Set in the scene.
  engine::WeakRef<engine::GameObject> _mainCamera;
  engine::WeakRef<engine::GameObject> _manager;

  engine::WeakRef<engine::Camera> _camera;
  std::optional<glm::vec2> _oldTouchPosition;
  std::optional<glm::vec2> _oldRightPosition;
  glm::vec3 _unitPos{0};

  // The placement point of a press at screen point, as a release would
  // deliver it: false when the ray hits neither ground nor a placed unit.
  bool PickPoint(const glm::vec2& screenPoint, glm::vec3& point) const;

 protected:
  void Awake() override;
  void Update() override;

 private:
  IUnitAdder* Manager() const;
};
